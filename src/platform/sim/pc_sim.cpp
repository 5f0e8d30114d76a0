// platform/pc.h on the simulated PC. Memory, ports and the interrupt flag
// act on sim::Current() directly; every BIOS and DOS service is an
// interrupt dispatched through the machine's vector table, with the
// registers loaded as pc_dos.cpp loads them, so that a handler hooked above
// the BIOS or DOS sees the program's calls as on a real PC.
#include "platform/pc.h"
#include "platform/pc_numbers.h"

#include "platform/sim/machine.h"

namespace pc {

namespace {

// The machine as the program's bus, its handlers' places and the state kept
// between calls (program_port.h).
sim::ProgramPort& Port() { return sim::Current(); }

sim::Registers FromBios(const BiosRegs& regs) {
  sim::Registers r;
  r.ax = regs.ax;
  r.bx = regs.bx;
  r.cx = regs.cx;
  r.dx = regs.dx;
  return r;
}

void ToBios(const sim::Registers& r, BiosRegs& regs) {
  regs.ax = r.ax;
  regs.bx = r.bx;
  regs.cx = r.cx;
  regs.dx = r.dx;
  regs.zero = r.zero;
  regs.carry = r.carry;
}

// INT 21h; returns the DOS error code (AX when carry is set), else None.
DosError CallDos(sim::Registers& r) {
  sim::Current().Interrupt(0x21, r);
  return r.carry ? static_cast<DosError>(r.ax) : DosError::None;
}

sim::Registers DosCall(uint16_t ax) {
  sim::Registers r;
  r.ax = ax;
  return r;
}

}  // namespace

// ---- Real-mode memory ---------------------------------------------------

uint8_t PeekByte(uint16_t seg, uint16_t off) {
  uint8_t value = 0;
  Port().BusRead(seg, off, &value, 1);
  return value;
}

uint16_t PeekWord(uint16_t seg, uint16_t off) {
  uint8_t bytes[2] = {0, 0};
  Port().BusRead(seg, off, bytes, 2);
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void PokeByte(uint16_t seg, uint16_t off, uint8_t value) { Port().BusWrite(seg, off, &value, 1); }

void PokeWord(uint16_t seg, uint16_t off, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  Port().BusWrite(seg, off, bytes, 2);
}

void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t n) {
  Port().BusRead(seg, off, dst, n);
}

void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t n) {
  Port().BusWrite(seg, off, src, n);
}

void FillFar(uint16_t seg, uint16_t off, uint8_t value, uint16_t n) {
  Port().BusFill(seg, off, value, n);
}

// ---- Text cells ---------------------------------------------------------------

// The cell moves as the DOS side makes them, one cell at a time through the
// machine's own word accesses, so that every cell and status read counts.
namespace {

constexpr uint16_t kColourStatusPort = 0x3DA;

void WaitForRetrace() {
  while ((InPort(kColourStatusPort) & 1) != 0) {
  }
  DisableInterrupts();
  while ((InPort(kColourStatusPort) & 1) == 0) {
  }
}

template <typename Move>
void EachCell(uint16_t n, bool eachInRetrace, Move move) {
  for (uint16_t i = 0; i < n; ++i) {
    if (eachInRetrace) WaitForRetrace();
    move(static_cast<uint16_t>(i * 2u));
    if (eachInRetrace) EnableInterrupts();
  }
}

}  // namespace

void PokeCells(uint16_t seg, uint16_t off, const uint8_t* text, uint16_t n, uint8_t attr,
               bool eachInRetrace) {
  EachCell(n, eachInRetrace, [&](uint16_t step) {
    PokeWord(seg, static_cast<uint16_t>(off + step),
             static_cast<uint16_t>(text[step / 2] | attr << 8));
  });
}

void FillCells(uint16_t seg, uint16_t off, uint16_t cell, uint16_t n, bool eachInRetrace) {
  EachCell(n, eachInRetrace,
           [&](uint16_t step) { PokeWord(seg, static_cast<uint16_t>(off + step), cell); });
}

void CopyCells(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t n,
               bool eachInRetrace) {
  EachCell(n, eachInRetrace, [&](uint16_t step) {
    PokeWord(dstSeg, static_cast<uint16_t>(dstOff + step),
             PeekWord(srcSeg, static_cast<uint16_t>(srcOff + step)));
  });
}

// ---- Ports and the interrupt flag -----------------------------------------

uint8_t InPort(uint16_t port) { return Port().BusIn(port); }
void OutPort(uint16_t port, uint8_t value) { Port().BusOut(port, value); }
void DisableInterrupts() { Port().SetInterruptFlag(false); }
void EnableInterrupts() { Port().SetInterruptFlag(true); }

// ---- BIOS services ------------------------------------------------------

void VideoBios(BiosRegs& regs) {
  sim::Registers r = FromBios(regs);
  sim::Current().Interrupt(0x10, r);
  ToBios(r, regs);
}

void MouseCall(uint16_t function) {
  sim::Registers r;
  r.ax = function;
  sim::Current().Interrupt(0x33, r);
}

// The frame address of this call shows how deep the program's stack is
// whenever it reads the keyboard.
[[gnu::noinline]] void KeyboardBios(BiosRegs& regs) {
  sim::ProgramPort& port = Port();
  port.NoteKeyboardFrame(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  sim::Registers r = FromBios(regs);
  sim::Current().Interrupt(0x16, r);
  ToBios(r, regs);
  port.SetInterruptFlag(true);
}

// ---- DOS services (INT 21h) -----------------------------------------------

uint16_t DosVersion() {
  sim::Registers r = DosCall(0x3000);
  CallDos(r);
  return r.ax;
}

uint16_t DosOwnPsp() {
  sim::Registers r = DosCall(0x6200);
  CallDos(r);
  return r.bx;
}

uint8_t DosCurrentDrive() {
  sim::Registers r = DosCall(0x1900);
  CallDos(r);
  return r.al();
}

DosError DosCurrentDirectory(uint8_t drive, char* out64) {
  sim::Registers r = DosCall(0x4700);
  r.dx = drive;
  r.nearOut = out64;
  DosError err = CallDos(r);
  if (err != DosError::None) out64[0] = 0;
  return err;
}

DosError DosOpen(const char* path, uint8_t mode, uint16_t& handle) {
  sim::Registers r = DosCall(static_cast<uint16_t>(0x3D00 | mode));
  r.nearIn = path;
  DosError err = CallDos(r);
  if (err == DosError::None) handle = r.ax;
  return err;
}

DosError DosCreate(const char* path, uint16_t attribute, uint16_t& handle) {
  sim::Registers r = DosCall(0x3C00);
  r.cx = attribute;
  r.nearIn = path;
  DosError err = CallDos(r);
  if (err == DosError::None) handle = r.ax;
  return err;
}

DosError DosClose(uint16_t handle) {
  sim::Registers r = DosCall(0x3E00);
  r.bx = handle;
  return CallDos(r);
}

DosError DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& got) {
  sim::Registers r = DosCall(0x3F00);
  r.bx = handle;
  r.cx = count;
  r.nearOut = buffer;
  DosError err = CallDos(r);
  got = err == DosError::None ? r.ax : 0;
  return err;
}

DosError DosReadFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count, uint16_t& got) {
  sim::Registers r = DosCall(0x3F00);
  r.bx = handle;
  r.cx = count;
  r.ds = seg;
  r.dx = off;
  DosError err = CallDos(r);
  got = err == DosError::None ? r.ax : 0;
  return err;
}

DosError DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written) {
  sim::Registers r = DosCall(0x4000);
  r.bx = handle;
  r.cx = count;
  r.nearIn = buffer;
  DosError err = CallDos(r);
  written = err == DosError::None ? r.ax : 0;
  return err;
}

DosError DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t& pos) {
  sim::Registers r = DosCall(static_cast<uint16_t>(0x4200 | whence));
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  DosError err = CallDos(r);
  if (err == DosError::None) pos = static_cast<uint32_t>(r.dx) << 16 | r.ax;
  return err;
}

DosError DosTrueName(const char* path, char* out128) {
  sim::Registers r = DosCall(0x6000);
  r.nearIn = path;
  r.nearOut = out128;
  DosError err = CallDos(r);
  if (err != DosError::None) out128[0] = 0;
  return err;
}

DosError DosAllocate(uint16_t paragraphs, uint16_t& seg, uint16_t& largest) {
  sim::Registers r = DosCall(0x4800);
  r.bx = paragraphs;
  DosError err = CallDos(r);
  if (err == DosError::None) {
    seg = r.ax;
  } else {
    largest = r.bx;
  }
  return err;
}

DosError DosFree(uint16_t seg) {
  sim::Registers r = DosCall(0x4900);
  r.es = seg;
  return CallDos(r);
}

DosError DosResize(uint16_t seg, uint16_t paragraphs, uint16_t& largest) {
  sim::Registers r = DosCall(0x4A00);
  r.es = seg;
  r.bx = paragraphs;
  DosError err = CallDos(r);
  if (err != DosError::None) largest = r.bx;
  return err;
}

void DosExit(uint8_t code) {
  UnhookBreak();  // as the DOS platform does before function 4Ch
  sim::Registers r = DosCall(static_cast<uint16_t>(0x4C00 | code));
  CallDos(r);
  __builtin_unreachable();
}

// ---- Critical-error interrupt (INT 24h) ------------------------------------

// The program's handler, as entry.S has it: stores 71 into the cell and
// answers "ignore". It is placed in the program's code segment and
// installed through DOS functions 35h and 25h, as on DOS.
void HookCriticalError(volatile uint16_t* lastErrorCell) {
  sim::Machine& m = sim::Current();
  sim::ProgramSide& side = Port().programSide();
  if (side.criticalHooked) return;
  sim::Registers get = DosCall(0x3524);
  CallDos(get);
  side.criticalPrevious = sim::FarAddress(get.es, get.bx);
  side.criticalCell = lastErrorCell;
  const uint32_t handler = Port().PlaceRoutine(m.CriticalHookVector(), [&side](sim::Registers& r) {
    *side.criticalCell = CRITICAL_ERROR_CODE;
    r.SetAl(0);
  });
  sim::Registers set = DosCall(0x2524);
  set.ds = static_cast<uint16_t>(handler >> 16);
  set.dx = static_cast<uint16_t>(handler);
  CallDos(set);
  side.criticalHooked = true;
}

void UnhookCriticalError() {
  sim::ProgramSide& side = Port().programSide();
  if (!side.criticalHooked) return;
  sim::Registers set = DosCall(0x2524);
  set.ds = static_cast<uint16_t>(side.criticalPrevious >> 16);
  set.dx = static_cast<uint16_t>(side.criticalPrevious);
  CallDos(set);
  side.criticalHooked = false;
}

// ---- Break keys (Ctrl+C, Ctrl+Break) -------------------------------------

namespace {

uint32_t GetVector(uint8_t n) {
  sim::Registers r = DosCall(static_cast<uint16_t>(0x3500 | n));
  CallDos(r);
  return sim::FarAddress(r.es, r.bx);
}

void SetVector(uint8_t n, uint32_t address) {
  sim::Registers r = DosCall(static_cast<uint16_t>(0x2500 | n));
  r.ds = static_cast<uint16_t>(address >> 16);
  r.dx = static_cast<uint16_t>(address);
  CallDos(r);
}

uint8_t BreakChecking(uint8_t al, uint8_t dl) {
  sim::Registers r = DosCall(static_cast<uint16_t>(0x3300 | al));
  r.dx = dl;
  CallDos(r);
  return static_cast<uint8_t>(r.dx);
}

}  // namespace

// The program's handlers, as entry.S has them: INT 23h returns (DOS goes
// on), INT 1Bh clears bit 7 of the BIOS break flag and passes nothing on.
void HookBreak() {
  sim::Machine& m = sim::Current();
  sim::ProgramSide& side = Port().programSide();
  if (side.breakHooked) return;
  side.breakCheckingPrevious = BreakChecking(0, 0);
  side.breakPrevious = GetVector(0x23);
  side.breakKeyPrevious = GetVector(0x1B);
  BreakChecking(1, 0);
  SetVector(0x23, Port().PlaceRoutine(m.BreakHookVector(), [](sim::Registers&) {}));
  SetVector(0x1B, Port().PlaceRoutine(m.BreakKeyHookVector(), [](sim::Registers&) {
    PokeByte(BDA_SEGMENT, BDA_BREAK_FLAG,
             static_cast<uint8_t>(PeekByte(BDA_SEGMENT, BDA_BREAK_FLAG) & 0x7F));
  }));
  side.breakHooked = true;
}

void UnhookBreak() {
  sim::ProgramSide& side = Port().programSide();
  if (!side.breakHooked) return;
  SetVector(0x1B, side.breakKeyPrevious);
  SetVector(0x23, side.breakPrevious);
  BreakChecking(1, side.breakCheckingPrevious);
  side.breakHooked = false;
}

// ---- Interrupt vectors and the resident life -------------------------------

void DosGetVector(uint8_t vector, uint16_t& seg, uint16_t& off) {
  sim::Registers r = DosCall(static_cast<uint16_t>(0x3500 | vector));
  CallDos(r);
  seg = r.es;
  off = r.bx;
}

void DosSetVector(uint8_t vector, uint16_t seg, uint16_t off) {
  sim::Registers r = DosCall(static_cast<uint16_t>(0x2500 | vector));
  r.ds = seg;
  r.dx = off;
  CallDos(r);
}

namespace {
// A DOS call that answers with a far address in ES:BX.
void DosFarAnswer(uint16_t ax, uint16_t& seg, uint16_t& off) {
  sim::Registers r = DosCall(ax);
  CallDos(r);
  seg = r.es;
  off = r.bx;
}
}  // namespace

void DosInDosAddress(uint16_t& seg, uint16_t& off) { DosFarAnswer(0x3400, seg, off); }
void DosListOfLists(uint16_t& seg, uint16_t& off) { DosFarAnswer(0x5200, seg, off); }
void DosGetDta(uint16_t& seg, uint16_t& off) { DosFarAnswer(0x2F00, seg, off); }

uint16_t DosGetCurrentPsp() {
  sim::Registers r = DosCall(0x5100);
  CallDos(r);
  return r.bx;
}

void DosSetCurrentPsp(uint16_t psp) {
  sim::Registers r = DosCall(0x5000);
  r.bx = psp;
  CallDos(r);
}

void DosSetDta(uint16_t seg, uint16_t off) {
  sim::Registers r = DosCall(0x1A00);
  r.ds = seg;
  r.dx = off;
  CallDos(r);
}

DosError DosKeepResident(uint8_t code, uint16_t paragraphs) {
  UnhookBreak();  // as the DOS platform does before function 31h
  sim::Registers r = DosCall(static_cast<uint16_t>(0x3100 | code));
  r.dx = paragraphs;
  return CallDos(r);
}

uint16_t ProgramParagraphs() { return sim::Machine::kProgramParagraphs; }
uint16_t KernelSegment() { return sim::Machine::kKernelSegment; }
uint16_t KernelHandler(uint8_t slot) {
  return static_cast<uint16_t>(Port().KernelHandlerAddress(slot));
}
void SetResumePoint(void (*entry)()) { Port().SetResumePoint(entry); }
void LeavePopup() { throw sim::PopupEnded{}; }

}  // namespace pc
