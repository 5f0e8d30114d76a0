// The simulated PC's memory and ports: test reads and writes, the
// processor's accesses for the program (counted as its work, video writes
// judged against the retrace), the status ports and the other ports' last
// values.
#include "platform/sim/machine.h"

#include "platform/sim/bios_data.h"

namespace sim {

// ---- Memory ----------------------------------------------------------------

uint8_t Machine::Peek(uint16_t seg, uint16_t off) const { return memory_[Linear(seg, off)]; }

uint16_t Machine::PeekWord(uint16_t seg, uint16_t off) const {
  return static_cast<uint16_t>(Peek(seg, off) | Peek(seg, static_cast<uint16_t>(off + 1)) << 8);
}

void Machine::Poke(uint16_t seg, uint16_t off, uint8_t value) { memory_[Linear(seg, off)] = value; }

void Machine::PokeWord(uint16_t seg, uint16_t off, uint16_t value) {
  Poke(seg, off, Low(value));
  Poke(seg, static_cast<uint16_t>(off + 1), High(value));
}

// Every store into A0000h..BFFFFh is a video write. Each cell is judged on
// its own: only the first cell after a status read can be inside a retrace.
void Machine::NoteVideoWrite(uint32_t linear, uint32_t bytes) {
  if (bytes == 0 || linear < 0xA0000 || linear >= 0xC0000) return;
  uint32_t cells = (linear + bytes - 1) / 2 - linear / 2 + 1;
  for (uint32_t i = 0; i < cells; ++i) {
    ++counters_.videoCellWrites;
    if (!videoStatus_.WriteInsideRetrace(interruptsEnabled_)) ++counters_.writesOutsideRetrace;
  }
}

void Machine::BusRead(uint16_t seg, uint16_t off, void* dst, uint16_t n) {
  NoteIo();
  auto* d = static_cast<uint8_t*>(dst);
  for (uint16_t i = 0; i < n; ++i) d[i] = memory_[Linear(seg, static_cast<uint16_t>(off + i))];
}

// One cell is counted per character byte stored, and one for a lone
// attribute byte at the start: a word at an even offset is one cell, one
// at an odd offset touches two.
void Machine::BusWrite(uint16_t seg, uint16_t off, const void* src, uint16_t n) {
  NoteIo();
  const auto* s = static_cast<const uint8_t*>(src);
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t a = Linear(seg, static_cast<uint16_t>(off + i));
    memory_[a] = s[i];
    if ((a & 1) == 0 || i == 0) NoteVideoWrite(a, 1);
  }
}

void Machine::BusFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t n) {
  NoteIo();
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t a = Linear(seg, static_cast<uint16_t>(off + i));
    memory_[a] = value;
    if ((a & 1) == 0 || i == 0) NoteVideoWrite(a, 1);
  }
}

// ---- Ports -----------------------------------------------------------------

uint8_t VideoStatus::Read(bool monoPort, bool hercules) {
  uint32_t n = reads_++;
  bool vertical = n % 1000 >= 900;
  bool retrace = vertical || n % 10 >= 7;
  lastReadRetrace_ = retrace;
  writeSinceRead_ = false;
  uint8_t value = static_cast<uint8_t>((retrace ? 0x01 : 0) | (vertical ? 0x08 : 0));
  if (monoPort) {
    bool bit7 = hercules ? ((herculesReads_++ / 8) & 1) != 0 : true;
    return static_cast<uint8_t>(value | 0x70 | (bit7 ? 0x80 : 0));
  }
  return static_cast<uint8_t>(value | 0xF0);
}

// Only the first cell after a status read can be inside its retrace.
bool VideoStatus::WriteInsideRetrace(bool interruptsEnabled) {
  bool inside = !interruptsEnabled && lastReadRetrace_ && !writeSinceRead_;
  writeSinceRead_ = true;
  return inside;
}

uint8_t Machine::BusIn(uint16_t port) {
  NoteIo();
  ++counters_.portReads;
  const Profile& p = ProfileOf(adapter_);
  const uint16_t status = IsMonoMode() ? kMonoStatusPort : kColourStatusPort;
  if (port == status) return videoStatus_.Read(port == kMonoStatusPort, p.hercules);
  if (port == kMonoStatusPort || port == kColourStatusPort) return 0xFF;
  auto it = lastOut_.find(port);
  return it == lastOut_.end() ? 0xFF : it->second;  // FFh before any write
}

void Machine::BusOut(uint16_t port, uint8_t value) {
  NoteIo();
  lastOut_[port] = value;
}

}  // namespace sim
