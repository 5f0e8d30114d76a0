// platform/pc.h on the simulated PC: every service acts on sim::Current().
#include "platform/pc.h"

#include "platform/sim/machine.h"

namespace pc {

uint8_t PeekByte(uint16_t seg, uint16_t off) { return sim::Current().PcPeekByte(seg, off); }

uint16_t PeekWord(uint16_t seg, uint16_t off) {
  sim::Machine& m = sim::Current();
  return static_cast<uint16_t>(m.PcPeekByte(seg, off) |
                               m.PcPeekByte(seg, static_cast<uint16_t>(off + 1)) << 8);
}

void PokeByte(uint16_t seg, uint16_t off, uint8_t value) { sim::Current().PcPokeByte(seg, off, value); }

void PokeWord(uint16_t seg, uint16_t off, uint16_t value) { sim::Current().PcPokeWord(seg, off, value); }

void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t n) {
  sim::Current().PcCopyFromFar(dst, seg, off, n);
}

void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t n) {
  sim::Current().PcCopyToFar(seg, off, src, n);
}

void FillFar(uint16_t seg, uint16_t off, uint8_t value, uint16_t n) {
  sim::Current().PcFillFar(seg, off, value, n);
}

uint8_t InPort(uint16_t port) { return sim::Current().PcInPort(port); }
void OutPort(uint16_t port, uint8_t value) { sim::Current().PcOutPort(port, value); }
void DisableInterrupts() { sim::Current().PcSetInterrupts(false); }
void EnableInterrupts() { sim::Current().PcSetInterrupts(true); }

void VideoBios(BiosRegs& regs) { sim::Current().PcVideoBios(regs); }

// The frame address of this call shows how deep the program's stack is
// whenever it reads the keyboard.
[[gnu::noinline]] void KeyboardBios(BiosRegs& regs) {
  sim::Current().PcKeyboardBios(regs, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

uint16_t DosVersion() { return sim::Current().PcDosVersion(); }
uint16_t DosOwnPsp() { return sim::Current().PcDosOwnPsp(); }
uint8_t DosCurrentDrive() { return sim::Current().PcDosCurrentDrive(); }
uint16_t DosCurrentDirectory(uint8_t drive, char* out64) {
  return sim::Current().PcDosCurrentDirectory(drive, out64);
}

uint16_t DosOpen(const char* path, uint8_t mode, uint16_t& handle) {
  return sim::Current().PcDosOpen(path, mode, handle);
}
uint16_t DosCreate(const char* path, uint16_t attribute, uint16_t& handle) {
  return sim::Current().PcDosCreate(path, attribute, handle);
}
uint16_t DosClose(uint16_t handle) { return sim::Current().PcDosClose(handle); }
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& got) {
  return sim::Current().PcDosRead(handle, buffer, count, got);
}
uint16_t DosReadFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count, uint16_t& got) {
  return sim::Current().PcDosReadFar(handle, seg, off, count, got);
}
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written) {
  return sim::Current().PcDosWrite(handle, buffer, count, written);
}
uint16_t DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t& pos) {
  return sim::Current().PcDosSeek(handle, whence, offset, pos);
}
uint16_t DosTrueName(const char* path, char* out128) { return sim::Current().PcDosTrueName(path, out128); }

uint16_t DosAllocate(uint16_t paragraphs, uint16_t& seg, uint16_t& largest) {
  return sim::Current().PcDosAllocate(paragraphs, seg, largest);
}
uint16_t DosFree(uint16_t seg) { return sim::Current().PcDosFree(seg); }
uint16_t DosResize(uint16_t seg, uint16_t paragraphs, uint16_t& largest) {
  return sim::Current().PcDosResize(seg, paragraphs, largest);
}

void DosExit(uint8_t code) { sim::Current().PcDosExit(code); }

void HookCriticalError(volatile uint16_t* lastErrorCell) { sim::Current().PcHookCriticalError(lastErrorCell); }
void UnhookCriticalError() { sim::Current().PcUnhookCriticalError(); }

}  // namespace pc
