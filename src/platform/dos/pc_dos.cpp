// The machine services of platform/pc.h on a real PC under DOS.
//
// Every service is a few instructions of inline assembly around one
// interrupt or one memory access, or a block of registers handed to the
// routines of interrupt_calls.S. Conventions the compiled code relies on:
// DS = SS = ES (the compiler's string instructions use ES), FS is free for
// far reads, and the direction flag is clear. A helper that loads ES or DS
// gives it back before it returns.
#include "platform/pc.h"

#include "platform/kernel_layout.h"

// Defined in entry.S, in the code segment.
extern "C" void CriticalHookIn(uint16_t* cell);
extern "C" void CriticalHookOut();
extern "C" void BreakHooksIn();
extern "C" void BreakHooksOut();
// Defined in popup_kernel.S, in the code segment.
extern "C" {
#define KERNEL_HOOK_HANDLER(slot, interrupt, handler) void handler();
KERNEL_HOOKS(KERNEL_HOOK_HANDLER)
#undef KERNEL_HOOK_HANDLER
[[noreturn]] void LeavePopup();
// The handlers' code offsets, one word a hook slot in slot order.
extern const uint16_t KernelHandlerOffsets[KERNEL_HOOK_COUNT];
}
// Defined in interrupt_calls.S.
namespace pc {
struct DosRegs;
}
extern "C" {
void VideoBiosCall(pc::BiosRegs& regs);
void KeyboardBiosCall(pc::BiosRegs& regs);
pc::DosError DosCall(pc::DosRegs& regs);
}
// Linker symbols: the end of the stack in the data segment.
extern "C" char __stack_top[];

namespace pc {

// INT 21h with the registers that carry no pointer or a pointer into DS;
// DosCall (interrupt_calls.S) reads and writes it: the layouts must match.
struct DosRegs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
};
static_assert(sizeof(DosRegs) == 12 && __builtin_offsetof(DosRegs, si) == 8,
              "DosRegs as interrupt_calls.S reads it");
static_assert(sizeof(BiosRegs) == 10 && __builtin_offsetof(BiosRegs, dx) == 6 &&
                  __builtin_offsetof(BiosRegs, zero) == 8 &&
                  __builtin_offsetof(BiosRegs, carry) == 9,
              "BiosRegs as interrupt_calls.S reads it");

namespace {

// Near addresses are offsets in DS; the compiler's pointers are 32-bit with
// the upper half zero.
inline uint16_t Near(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// Function 35h: interrupt vector n as segment * 65536 + offset. Out of line:
// inlined into the hook loop of the pop-up's install it made that longer.
[[gnu::noinline]] uint32_t GetVector(uint8_t n) {
  uint32_t off = 0;
  uint32_t seg = 0;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%dx\n\t"
      "popw %%es"
      : "=b"(off), "=d"(seg)
      : "a"(static_cast<uint16_t>(0x3500 | n))
      : "memory");
  return (seg << 16) | (off & 0xFFFF);
}

// Function 25h: interrupt vector n := seg:off.
[[gnu::noinline]] void SetVector(uint8_t n, uint16_t seg, uint16_t off) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w1, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | n)), "r"(seg), "d"(off)
      : "memory");
}

uint16_t CodeSegment() {
  uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

}  // namespace

// ---- Real-mode memory ---------------------------------------------------

uint8_t PeekByte(uint16_t seg, uint16_t off) {
  uint8_t value;
  asm volatile(
      "movw %w1, %%fs\n\t"
      "movb %%fs:(%%bx), %0"
      : "=q"(value)
      : "r"(seg), "b"(off)
      : "memory");
  return value;
}

uint16_t PeekWord(uint16_t seg, uint16_t off) {
  // A word at offset FFFFh would fault in real mode; read it as two bytes
  // that wrap to offset 0 as the segment does.
  if (off == 0xFFFF) {
    return static_cast<uint16_t>(PeekByte(seg, off) | (PeekByte(seg, 0) << 8));
  }
  uint16_t value;
  asm volatile(
      "movw %w1, %%fs\n\t"
      "movw %%fs:(%%bx), %0"
      : "=r"(value)
      : "r"(seg), "b"(off)
      : "memory");
  return value;
}

void PokeByte(uint16_t seg, uint16_t off, uint8_t value) {
  asm volatile(
      "movw %w0, %%fs\n\t"
      "movb %2, %%fs:(%%bx)"
      :
      : "r"(seg), "b"(off), "q"(value)
      : "memory");
}

void PokeWord(uint16_t seg, uint16_t off, uint16_t value) {
  if (off == 0xFFFF) {
    PokeByte(seg, off, static_cast<uint8_t>(value));
    PokeByte(seg, 0, static_cast<uint8_t>(value >> 8));
    return;
  }
  asm volatile(
      "movw %w0, %%fs\n\t"
      "movw %2, %%fs:(%%bx)"
      :
      : "r"(seg), "b"(off), "r"(value)
      : "memory");
}

// The string instructions use 16-bit SI, DI and CX here, so the far offset
// wraps within its segment. The two copies move a word a step (every line
// of a loaded or printed page passes through them), then the odd last byte;
// a word must not straddle offset FFFFh (the processor faults there), which
// no caller's range reaches: each lies inside its own block.
void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t n) {
  uint32_t si = off;
  uint32_t di = Near(dst);
  uint32_t cx = n;
  asm volatile(
      "movw %w3, %%fs\n\t"
      "shrw $1, %%cx\n\t"
      "rep movsw %%fs:(%%si), %%es:(%%di)\n\t"
      "adcw %%cx, %%cx\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)"
      : "+S"(si), "+D"(di), "+c"(cx)
      : "r"(seg)
      : "memory");
}

void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t n) {
  uint32_t si = Near(src);
  uint32_t di = off;
  uint32_t cx = n;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "shrw $1, %%cx\n\t"
      "rep movsw %%ds:(%%si), %%es:(%%di)\n\t"
      "adcw %%cx, %%cx\n\t"
      "rep movsb %%ds:(%%si), %%es:(%%di)\n\t"
      "popw %%es"
      : "+S"(si), "+D"(di), "+c"(cx)
      : "r"(seg)
      : "memory");
}

void FillFar(uint16_t seg, uint16_t off, uint8_t value, uint16_t n) {
  uint32_t di = off;
  uint32_t cx = n;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w2, %%es\n\t"
      "rep stosb %%al, %%es:(%%di)\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx)
      : "r"(seg), "a"(value)
      : "memory");
}

// ---- Text cells ------------------------------------------------------------

// The retrace wait of one cell, on DX = 3DAh; the cell's move follows, then
// STI. Clobbers AL.
#define SELFDOC_WAIT_FOR_RETRACE \
  "2:\n\t"                       \
  "inb %%dx, %%al\n\t"           \
  "testb $1, %%al\n\t"           \
  "jnz 2b\n\t"                   \
  "cli\n"                        \
  "3:\n\t"                       \
  "inb %%dx, %%al\n\t"           \
  "testb $1, %%al\n\t"           \
  "jz 3b\n\t"

void PokeCells(uint16_t seg, uint16_t off, const uint8_t* text, uint16_t n, uint8_t attr,
               bool eachInRetrace) {
  if (n == 0) return;
  uint32_t si = Near(text);
  uint32_t di = off;
  uint32_t cx = n;
  uint32_t ax = static_cast<uint32_t>(attr) << 8;
  if (!eachInRetrace) {
    asm volatile(
        "pushw %%es\n\t"
        "movw %w4, %%es\n"
        "1:\n\t"
        "lodsb (%%si), %%al\n\t"
        "stosw %%ax, %%es:(%%di)\n\t"
        "loop 1b\n\t"
        "popw %%es"
        : "+S"(si), "+D"(di), "+c"(cx), "+a"(ax)
        : "r"(seg)
        : "memory", "cc");
    return;
  }
  asm volatile(
      "pushw %%es\n\t"
      "movw %w4, %%es\n\t"
      "movw $0x3DA, %%dx\n"
      "1:\n\t"
      "lodsb (%%si), %%al\n\t"
      "movb %%al, %%bl\n" SELFDOC_WAIT_FOR_RETRACE
      "movb %%bl, %%al\n\t"
      "stosw %%ax, %%es:(%%di)\n\t"
      "sti\n\t"
      "loop 1b\n\t"
      "popw %%es"
      : "+S"(si), "+D"(di), "+c"(cx), "+a"(ax)
      : "r"(seg)
      : "ebx", "edx", "memory", "cc");
}

void FillCells(uint16_t seg, uint16_t off, uint16_t cell, uint16_t n, bool eachInRetrace) {
  if (n == 0) return;
  uint32_t di = off;
  uint32_t cx = n;
  if (!eachInRetrace) {
    uint32_t ax = cell;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "rep stosw %%ax, %%es:(%%di)\n\t"
        "popw %%es"
        : "+D"(di), "+c"(cx), "+a"(ax)
        : "r"(seg)
        : "memory");
    return;
  }
  uint32_t bx = cell;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "movw $0x3DA, %%dx\n"
      "1:\n\t" SELFDOC_WAIT_FOR_RETRACE
      "movw %%bx, %%ax\n\t"
      "stosw %%ax, %%es:(%%di)\n\t"
      "sti\n\t"
      "loop 1b\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx), "+b"(bx)
      : "r"(seg)
      : "eax", "edx", "memory", "cc");
}

void CopyCells(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t n,
               bool eachInRetrace) {
  if (n == 0) return;
  uint32_t si = srcOff;
  uint32_t di = dstOff;
  uint32_t cx = n;
  uint32_t es = dstSeg;
  uint32_t ds = srcSeg;
  if (!eachInRetrace) {
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "movw %w4, %%ds\n\t"
        "rep movsw %%ds:(%%si), %%es:(%%di)\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+S"(si), "+D"(di), "+c"(cx)
        : "b"(es), "d"(ds)
        : "memory");
    return;
  }
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "movw %w4, %%ds\n\t"
      "movw $0x3DA, %%dx\n"
      "1:\n\t" SELFDOC_WAIT_FOR_RETRACE
      "movsw %%ds:(%%si), %%es:(%%di)\n\t"
      "sti\n\t"
      "loop 1b\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+S"(si), "+D"(di), "+c"(cx), "+b"(es), "+d"(ds)
      :
      : "eax", "memory", "cc");
}

#undef SELFDOC_WAIT_FOR_RETRACE

// ---- Ports and the interrupt flag -----------------------------------------

uint8_t InPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %%dx, %%al" : "=a"(value) : "d"(port));
  return value;
}

void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %%al, %%dx" : : "a"(value), "d"(port));
}

void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

// ---- BIOS services ------------------------------------------------------

void VideoBios(BiosRegs& regs) { VideoBiosCall(regs); }

// Functions 01h and 02h take and give back nothing but AX; a mouse driver
// keeps the other registers.
void MouseCall(uint16_t function) { asm volatile("int $0x33" : "+a"(function) : : "memory", "cc"); }

// Returns with interrupts enabled: the keyboard
// service of some BIOSes returns with them off, and the viewer polls it in
// a loop that must let the timer and keyboard interrupts through.
void KeyboardBios(BiosRegs& regs) { KeyboardBiosCall(regs); }

// ---- DOS services (INT 21h) -----------------------------------------------

uint16_t DosVersion() {
  DosRegs r;
  r.ax = 0x3000;
  DosCall(r);
  return r.ax;
}

uint16_t DosOwnPsp() {
  DosRegs r;
  r.ax = 0x6200;
  DosCall(r);
  return r.bx;
}

uint8_t DosCurrentDrive() {
  DosRegs r;
  r.ax = 0x1900;
  DosCall(r);
  return static_cast<uint8_t>(r.ax);
}

DosError DosCurrentDirectory(uint8_t drive, char* out64) {
  DosRegs r;
  r.ax = 0x4700;
  r.dx = drive;
  r.si = Near(out64);
  DosError err = DosCall(r);
  if (err != DosError::None) out64[0] = 0;
  return err;
}

DosError DosOpen(const char* path, uint8_t mode, uint16_t& handle) {
  DosRegs r;
  r.ax = static_cast<uint16_t>(0x3D00 | mode);
  r.dx = Near(path);
  DosError err = DosCall(r);
  if (err == DosError::None) handle = r.ax;
  return err;
}

DosError DosCreate(const char* path, uint16_t attribute, uint16_t& handle) {
  DosRegs r;
  r.ax = 0x3C00;
  r.cx = attribute;
  r.dx = Near(path);
  DosError err = DosCall(r);
  if (err == DosError::None) handle = r.ax;
  return err;
}

DosError DosClose(uint16_t handle) {
  DosRegs r;
  r.ax = 0x3E00;
  r.bx = handle;
  return DosCall(r);
}

DosError DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& got) {
  DosRegs r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = count;
  r.dx = Near(buffer);
  DosError err = DosCall(r);
  got = err == DosError::None ? r.ax : 0;
  return err;
}

// DS is the far segment for the call only. A critical error during the read
// reaches our handler with this DS; the handler loads our own from CS.
DosError DosReadFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count, uint16_t& got) {
  uint32_t ax = 0x3F00;
  uint32_t bx = handle;
  uint32_t cx = count;
  uint32_t dx = off;
  uint32_t si = seg;
  bool carry = false;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "movw %%si, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "=@ccc"(carry)
      :
      : "edi", "memory");
  if (carry) {
    got = 0;
    return static_cast<DosError>(ax);
  }
  got = static_cast<uint16_t>(ax);
  return DosError::None;
}

// Its own INT 21h rather than DosCall: the print job makes one call a line.
DosError DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written) {
  uint32_t ax = 0x4000;
  uint32_t bx = handle;
  uint32_t cx = count;
  uint32_t dx = Near(buffer);
  bool carry = false;
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x21\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry)
      :
      : "esi", "edi", "memory");
  written = carry ? 0 : static_cast<uint16_t>(ax);
  return carry ? static_cast<DosError>(ax) : DosError::None;
}

DosError DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t& pos) {
  DosRegs r;
  r.ax = static_cast<uint16_t>(0x4200 | whence);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  DosError err = DosCall(r);
  if (err == DosError::None) pos = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  return err;
}

DosError DosTrueName(const char* path, char* out128) {
  DosRegs r;
  r.ax = 0x6000;
  r.si = Near(path);
  r.di = Near(out128);  // ES:DI, and ES = DS
  DosError err = DosCall(r);
  if (err != DosError::None) out128[0] = 0;
  return err;
}

DosError DosAllocate(uint16_t paragraphs, uint16_t& seg, uint16_t& largest) {
  DosRegs r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  DosError err = DosCall(r);
  if (err == DosError::None) {
    seg = r.ax;
  } else {
    largest = r.bx;
  }
  return err;
}

// Functions 49h and 4Ah name the block in ES.
namespace {
DosError CallDosOnBlock(uint16_t ax, uint16_t seg, uint16_t& bx) {
  uint32_t a = ax;
  uint32_t b = bx;
  uint32_t s = seg;
  bool carry = false;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%es\n\t"
      "movw %%si, %%es\n\t"
      "int $0x21\n\t"
      "popw %%es\n\t"
      "popl %%ebp"
      : "+a"(a), "+b"(b), "+S"(s), "=@ccc"(carry)
      :
      : "ecx", "edx", "edi", "memory");
  bx = static_cast<uint16_t>(b);
  return carry ? static_cast<DosError>(a) : DosError::None;
}
}  // namespace

[[gnu::noinline]] DosError DosFree(uint16_t seg) {
  uint16_t bx = 0;
  return CallDosOnBlock(0x4900, seg, bx);
}

DosError DosResize(uint16_t seg, uint16_t paragraphs, uint16_t& largest) {
  uint16_t bx = paragraphs;
  DosError err = CallDosOnBlock(0x4A00, seg, bx);
  if (err != DosError::None) largest = bx;
  return err;
}

#ifdef SELFDOC_STACK_PROBE
// The stack probe build (viewer_stack.exe): at the end of the run, and at
// the end of each pop-up, the deepest stack word written since the entry
// code marked them all, as "Deepest stack: N of M bytes": on standard
// output at the end, into STACKPOP.OUT (made anew each time) at a pop-up's
// end, as a pop-up's standard output is the interrupted program's.
extern "C" char __stack_bottom[];
extern "C" char __stack_top[];

namespace {

uint16_t AppendDecimal(char* out, uint16_t at, uint16_t value) {
  char digits[5];
  uint16_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10u);
    value = static_cast<uint16_t>(value / 10u);
  } while (value != 0);
  while (n != 0) out[at++] = digits[--n];
  return at;
}

uint16_t AppendText(char* out, uint16_t at, const char* text) {
  while (*text != 0) out[at++] = *text++;
  return at;
}

void ReportStackDepth(uint16_t handle) {
  const uint16_t* word = reinterpret_cast<const uint16_t*>(__stack_bottom);
  const uint16_t* top = reinterpret_cast<const uint16_t*>(__stack_top);
  while (word < top && *word == 0x5AA5) ++word;
  char line[48];
  uint16_t n = AppendText(line, 0, "Deepest stack: ");
  n = AppendDecimal(line, n, static_cast<uint16_t>((top - word) * 2));
  n = AppendText(line, n, " of ");
  n = AppendDecimal(
      line, n,
      static_cast<uint16_t>((top - reinterpret_cast<const uint16_t*>(__stack_bottom)) * 2));
  n = AppendText(line, n, " bytes\r\n");
  uint16_t written = 0;
  DosWrite(handle, line, n, written);
}

void ReportPopupStackDepth() {
  uint16_t handle = 0;
  if (DosCreate("STACKPOP.OUT", 0, handle) != DosError::None) return;
  ReportStackDepth(handle);
  DosClose(handle);
}

}  // namespace
#endif

void DosExit(uint8_t code) {
#ifdef SELFDOC_STACK_PROBE
  ReportStackDepth(1);
#endif
  UnhookBreak();
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
  __builtin_unreachable();
}

// ---- Critical-error interrupt (INT 24h) ------------------------------------

void HookCriticalError(volatile uint16_t* lastErrorCell) {
  CriticalHookIn(const_cast<uint16_t*>(lastErrorCell));
}

void UnhookCriticalError() { CriticalHookOut(); }

// ---- Break keys (Ctrl+C, Ctrl+Break) -------------------------------------

void HookBreak() { BreakHooksIn(); }

void UnhookBreak() { BreakHooksOut(); }

// ---- Interrupt vectors and the resident life -------------------------------

void DosGetVector(uint8_t vector, uint16_t& seg, uint16_t& off) {
  uint32_t v = GetVector(vector);
  seg = static_cast<uint16_t>(v >> 16);
  off = static_cast<uint16_t>(v);
}

void DosSetVector(uint8_t vector, uint16_t seg, uint16_t off) { SetVector(vector, seg, off); }

namespace {
// A DOS call that answers with a far address in ES:BX.
void DosFarAnswer(uint16_t ax, uint16_t& seg, uint16_t& off) {
  uint32_t bx = 0;
  uint32_t es = 0;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%dx\n\t"
      "popw %%es"
      : "=b"(bx), "=d"(es), "+a"(ax)
      :
      : "memory");
  off = static_cast<uint16_t>(bx);
  seg = static_cast<uint16_t>(es);
}
}  // namespace

void DosInDosAddress(uint16_t& seg, uint16_t& off) { DosFarAnswer(0x3400, seg, off); }
void DosListOfLists(uint16_t& seg, uint16_t& off) { DosFarAnswer(0x5200, seg, off); }
void DosGetDta(uint16_t& seg, uint16_t& off) { DosFarAnswer(0x2F00, seg, off); }

uint16_t DosGetCurrentPsp() {
  DosRegs r;
  r.ax = 0x5100;
  DosCall(r);
  return r.bx;
}

void DosSetCurrentPsp(uint16_t psp) {
  DosRegs r;
  r.ax = 0x5000;
  r.bx = psp;
  DosCall(r);
}

void DosSetDta(uint16_t seg, uint16_t off) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w1, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(0x1A00), "r"(seg), "d"(off)
      : "memory");
}

DosError DosKeepResident(uint8_t code, uint16_t paragraphs) {
  UnhookBreak();
  DosRegs r;
  r.ax = static_cast<uint16_t>(0x3100 | code);
  r.dx = paragraphs;
  return DosCall(r);
}

namespace {
uint16_t DataSegment() {
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  return ds;
}
}  // namespace

// The code segment starts 10h paragraphs after the PSP; the data segment
// follows the code and ends with the stack.
[[gnu::noinline]] uint16_t ProgramParagraphs() {
  uint16_t psp = static_cast<uint16_t>(CodeSegment() - 0x10);
  uint16_t stackParas = static_cast<uint16_t>((Near(__stack_top) + 15u) >> 4);
  return static_cast<uint16_t>(DataSegment() - psp + stackParas);
}

uint16_t KernelSegment() { return CodeSegment(); }

uint16_t KernelHandler(uint8_t slot) { return KernelHandlerOffsets[slot]; }

void SetResumePoint(void (*entry)()) {
  PokeWord(CodeSegment(), KERNEL_RESUME_POINT,
           static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry)));
  PokeWord(CodeSegment(), KERNEL_RESUME_POINT + 2, CodeSegment());
}

void LeavePopup() {
#ifdef SELFDOC_STACK_PROBE
  ReportPopupStackDepth();
#endif
  ::LeavePopup();
}

}  // namespace pc
