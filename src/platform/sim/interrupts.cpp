// The simulated PC's interrupts: the vector table at 0000:0000, entry
// stubs that hand control to host routines, dispatch through a vector and
// the far call by which a handler passes a call on to the one it replaced.
#include <stdexcept>
#include <string>

#include "platform/sim/machine.h"

namespace sim {

// ---- Constants --------------------------------------------------------------

namespace {

// An entry stub: FE 38 is no instruction of the processor, so the
// simulator takes it as "run host routine number <word>"; the IRET behind
// it is what the processor would meet on the way out.
constexpr uint8_t kStubOpcode = 0xFE;
constexpr uint8_t kStubMarker = 0x38;
constexpr uint8_t kIret = 0xCF;
constexpr uint16_t kStubBytes = 5;
constexpr uint16_t kCallbackSlotBytes = 8;

std::string Hex(uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    s[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return s;
}

uint16_t SegmentOf(uint32_t address) { return static_cast<uint16_t>(address >> 16); }
uint16_t OffsetOf(uint32_t address) { return static_cast<uint16_t>(address & 0xFFFF); }

}  // namespace

// ---- The vector table -------------------------------------------------------

uint32_t Machine::Vector(uint8_t n) const {
  uint16_t off = PeekWord(0, static_cast<uint16_t>(n * 4));
  uint16_t seg = PeekWord(0, static_cast<uint16_t>(n * 4 + 2));
  return FarAddress(seg, off);
}

void Machine::SetVector(uint8_t n, uint16_t seg, uint16_t off) {
  PokeWord(0, static_cast<uint16_t>(n * 4), off);
  PokeWord(0, static_cast<uint16_t>(n * 4 + 2), seg);
}

// The program's own handlers, past the pop-up kernel's area at offset 0
// and its handlers at 100h.
uint32_t Machine::CriticalHookVector() const { return FarAddress(kPsp + 0x10, 0x0200); }
uint32_t Machine::BreakHookVector() const { return FarAddress(kPsp + 0x10, 0x0208); }
uint32_t Machine::BreakKeyHookVector() const { return FarAddress(kPsp + 0x10, 0x0210); }

// ---- Host routines ----------------------------------------------------------

uint32_t Machine::PlaceRoutine(uint32_t address, HostRoutine routine) {
  const uint16_t seg = SegmentOf(address);
  const uint16_t off = OffsetOf(address);
  // A routine placed again where one already stands replaces it, so that a
  // program hooking and unhooking in a loop keeps one stub.
  uint16_t number = PeekWord(seg, static_cast<uint16_t>(off + 2));
  if (Peek(seg, off) == kStubOpcode && Peek(seg, static_cast<uint16_t>(off + 1)) == kStubMarker &&
      number < routines_.size()) {
    routines_[number] = std::move(routine);
    return address;
  }
  number = static_cast<uint16_t>(routines_.size());
  routines_.push_back(std::move(routine));
  Poke(seg, off, kStubOpcode);
  Poke(seg, static_cast<uint16_t>(off + 1), kStubMarker);
  PokeWord(seg, static_cast<uint16_t>(off + 2), number);
  Poke(seg, static_cast<uint16_t>(off + 4), kIret);
  return address;
}

uint32_t Machine::AddRoutine(HostRoutine routine) {
  const auto off = static_cast<uint16_t>(callbackSlots_++ * kCallbackSlotBytes);
  static_assert(kStubBytes <= kCallbackSlotBytes);
  return PlaceRoutine(FarAddress(kCallbackSegment, off), std::move(routine));
}

// ---- Dispatch ---------------------------------------------------------------

void Machine::Interrupt(uint8_t n, Registers& regs) {
  // Every service but the keyboard's is work of the program (run.h).
  if (n != 0x16) NoteIo();
  const bool enabled = interruptsEnabled_;
  interruptsEnabled_ = false;
  CallHandler(Vector(n), regs);
  interruptsEnabled_ = enabled;
}

void Machine::CallHandler(uint32_t address, Registers& regs) {
  const uint16_t seg = SegmentOf(address);
  const uint16_t off = OffsetOf(address);
  const uint8_t first = Peek(seg, off);
  if (first == kIret) return;
  const uint16_t number = PeekWord(seg, static_cast<uint16_t>(off + 2));
  if (first != kStubOpcode || Peek(seg, static_cast<uint16_t>(off + 1)) != kStubMarker ||
      number >= routines_.size()) {
    throw std::logic_error("simulated PC: a handler call reached " + Hex(seg, 4) + ":" +
                           Hex(off, 4) + ", where no handler is");
  }
  routines_[number](regs);
}

// ---- Set-up -----------------------------------------------------------------

void Machine::InstallHandlers() {
  Poke(SegmentOf(kIretVector), OffsetOf(kIretVector), kIret);
  for (int n = 0; n < 256; ++n) SetVector(static_cast<uint8_t>(n), kIretVector);
  SetVector(0x10, PlaceRoutine(kVideoBiosVector, [this](Registers& r) { VideoService(r); }));
  SetVector(0x16, PlaceRoutine(kKeyboardBiosVector, [this](Registers& r) { KeyboardService(r); }));
  SetVector(0x21, PlaceRoutine(kDosVector, [this](Registers& r) { DosService(r); }));
  // DOS's own critical-error handler answers "fail".
  SetVector(0x24, PlaceRoutine(kDosCriticalVector, [](Registers& r) { r.SetAl(3); }));
  // DOS's own break handler ends the program, as after Ctrl+C at a prompt.
  SetVector(0x23, PlaceRoutine(kDosBreakVector, [this](Registers&) {
              endedByBreak_ = true;
              DosExit(0);
            }));
}

}  // namespace sim
