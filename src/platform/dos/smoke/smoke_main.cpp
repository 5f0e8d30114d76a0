// A DOS program of its own that exercises every service of the DOS
// platform: start-up (stack, .bss, static constructors, the layout behind
// the PSP), standard output, its own file, DOS memory, far memory, the
// keyboard and video BIOS, video memory, the critical-error handler, the
// break handlers and the exit code. It prints one "ok" or "FAIL" line a check and "SMOKE DONE",
// and ends with exit code 0 when every check passed, 1 otherwise.
//
// Command tail "KEY" puts Return into the BIOS keyboard buffer and ends (for
// the program run next); "KEY" followed by 4-digit hex words (scan code and
// character) puts those keys instead; "EXIT7" ends at once with exit code 7;
// "BREAKHOOK" turns DOS's break checking on, hooks the break keys and ends;
// "AFTERBREAK", run next, checks only that that end gave everything back.
#include "app/program_start.h"
#include "base/bytes.h"
#include "platform/kernel_layout.h"
#include "platform/pc.h"

extern "C" void CriticalErrorHandler();
extern "C" void BreakHandler();
extern "C" void BreakKeyHandler();

namespace {

uint16_t failures = 0;

uint16_t Length(const char* t) {
  uint16_t n = 0;
  while (t[n] != 0) ++n;
  return n;
}

void Print(const char* t) {
  uint16_t written = 0;
  pc::DosWrite(1, t, Length(t), written);
}

void PrintHex(uint32_t v) {
  char out[10];
  out[0] = ' ';
  for (int i = 0; i < 8; ++i) {
    uint32_t d = (v >> (28 - 4 * i)) & 0xF;
    out[i + 1] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
  }
  out[9] = 0;
  Print(out);
}

void Check(bool ok, const char* name) {
  Print(ok ? "ok " : "FAIL ");
  Print(name);
  Print("\r\n");
  if (!ok) ++failures;
}

// A static constructor must have run before ProgramStart.
struct Constructed {
  uint16_t value;
  Constructed() : value(0x1234) {}
};
Constructed constructed;
// .bss must be cleared at entry.
uint8_t zeroed[64];

uint16_t CodeSegment() {
  uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

bool InterruptsEnabled() {
  uint32_t flags;
  asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
  return (flags & 0x200) != 0;
}

void TailText(char* out, uint16_t room) {
  uint16_t psp = pc::DosOwnPsp();
  uint8_t n = pc::PeekByte(psp, 0x80);
  uint16_t k = 0;
  for (uint16_t i = 0; i < n && k + 1 < room; ++i) {
    char c = static_cast<char>(pc::PeekByte(psp, static_cast<uint16_t>(0x81 + i)));
    if (c != ' ') out[k++] = c;
  }
  out[k] = 0;
}

bool OwnPath(char* out) {
  uint16_t env = pc::PeekWord(pc::DosOwnPsp(), 0x2C);
  uint16_t off = 0;
  while (off < 0x7FFE &&
         !(pc::PeekByte(env, off) == 0 && pc::PeekByte(env, static_cast<uint16_t>(off + 1)) == 0))
    ++off;
  off = static_cast<uint16_t>(off + 4);
  uint16_t n = 0;
  for (; n < 127; ++n) {
    out[n] = static_cast<char>(pc::PeekByte(env, static_cast<uint16_t>(off + n)));
    if (out[n] == 0) break;
  }
  out[n] = 0;
  return n != 0;
}

void CheckStart() {
  uint32_t esp;
  asm volatile("movl %%esp, %0" : "=r"(esp));
  Check(esp > 0 && esp < 0x10000, "stack pointer has a zero upper half");
  Check(constructed.value == 0x1234, "static constructor ran");
  bool clear = true;
  for (uint8_t b : zeroed) clear = clear && b == 0;
  Check(clear, ".bss cleared");
  uint16_t psp = pc::DosOwnPsp();
  Check(CodeSegment() == psp + 0x10, "code segment follows the PSP");
  Check(pc::PeekWord(psp, 0) == 0x20CD, "PSP begins with INT 20h");
  // The pop-up kernel's area as loaded: the hook table unhooked (FFh
  // bytes), every other byte zero.
  bool areaAsLoaded = true;
  for (uint16_t i = 0; i < KERNEL_AREA_BYTES; ++i) {
    bool inTable = i >= KERNEL_HOOK_TABLE && i < KERNEL_HOOK_SLOT(KERNEL_HOOK_COUNT);
    areaAsLoaded =
        areaAsLoaded && pc::PeekByte(psp, static_cast<uint16_t>(0x100 + i)) == (inTable ? 0xFF : 0);
  }
  Check(areaAsLoaded, "the kernel's area at PSP:0100h: zero, hook table unhooked");
  Check(static_cast<uint8_t>(pc::DosVersion()) >= 3, "DOS 3 or later");
  Check(pc::DosCurrentDrive() < 26, "current drive");
  char dir[64];
  Check(pc::DosCurrentDirectory(0, dir) == pc::DosError::None, "current directory");
}

void CheckOwnFile(uint32_t& fileBytes) {
  char path[128];
  Check(OwnPath(path), "own path from the environment");
  char canonical[128];
  Check(pc::DosTrueName(path, canonical) == pc::DosError::None && canonical[1] == ':', "true name");
  uint16_t handle = 0;
  Check(pc::DosOpen(path, 0, handle) == pc::DosError::None, "open own file");
  uint8_t head[32];
  uint16_t got = 0;
  Check(pc::DosRead(handle, head, 32, got) == pc::DosError::None && got == 32 && head[0] == 'M' &&
            head[1] == 'Z',
        "read MZ header");
  uint32_t pos = 0;
  Check(pc::DosSeek(handle, 2, 0, pos) == pc::DosError::None, "seek to end");
  fileBytes = pos;
  uint32_t declared = static_cast<uint32_t>(LoadLe16(head + 4)) * 512u;
  if (LoadLe16(head + 2) != 0) declared -= 512u - LoadLe16(head + 2);
  // Bytes behind the image (a document) are the file's, not the program's.
  Check(pos >= declared && declared > 0, "file holds the image the header declares");
  Check(pc::DosSeek(handle, 0, 0x10, pos) == pc::DosError::None && pos == 0x10, "seek from start");
  Check(pc::DosSeek(handle, 1, 4, pos) == pc::DosError::None && pos == 0x14, "seek from current");
  Check(pc::DosRead(handle, head, 16, got) == pc::DosError::None && got == 16, "read after seek");
  // Far read of the same bytes into a DOS block, compared with the near copy.
  uint16_t seg = 0;
  uint16_t largest = 0;
  Check(pc::DosAllocate(2, seg, largest) == pc::DosError::None, "allocate for far read");
  pc::DosSeek(handle, 0, 0x14, pos);
  uint16_t gotFar = 0;
  Check(pc::DosReadFar(handle, seg, 3, 16, gotFar) == pc::DosError::None && gotFar == 16,
        "far read");
  uint8_t far[16];
  pc::CopyFromFar(far, seg, 3, 16);
  Check(memcmp(far, head, 16) == 0, "far read gives the same bytes");
  Check(pc::DosFree(seg) == pc::DosError::None, "free");
  Check(pc::DosRead(0xEE, head, 1, got) == pc::DosError::InvalidHandle,
        "read of a bad handle gives error 6");
  Check(pc::DosClose(handle) == pc::DosError::None, "close");
  Check(pc::DosOpen("NOSUCH.XYZ", 0, handle) == pc::DosError::FileNotFound,
        "open of a missing file gives error 2");
}

void CheckMemory() {
  uint16_t seg = 0;
  uint16_t largest = 0;
  // The program block holds exactly what the program needs, so DOS has
  // room for a full 64 KB block.
  Check(pc::DosAllocate(0x1000, seg, largest) == pc::DosError::None, "allocate 64 KB");
  uint16_t big = 0;
  Check(pc::DosAllocate(0xFFFF, big, largest) == pc::DosError::InsufficientMemory &&
            largest >= 0x1000,
        "oversized allocation fails with the largest block");
  Print("largest free block in paragraphs:");
  PrintHex(largest);
  Print("\r\n");
  pc::FillFar(seg, 0, 0xA5, 0xFFFF);
  pc::PokeByte(seg, 0xFFFF, 0xA5);
  Check(pc::PeekByte(seg, 0) == 0xA5 && pc::PeekByte(seg, 0xFFFE) == 0xA5, "fill far");
  const uint8_t pattern[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  pc::CopyToFar(seg, 0xFFF8, pattern, 16);
  Check(pc::PeekByte(seg, 0xFFFF) == 8 && pc::PeekByte(seg, 0) == 9 && pc::PeekByte(seg, 7) == 16 &&
            pc::PeekByte(seg, 8) == 0xA5,
        "copy to far wraps at the segment's end");
  uint8_t back[16];
  pc::CopyFromFar(back, seg, 0xFFF8, 16);
  Check(memcmp(back, pattern, 16) == 0, "copy from far wraps at the segment's end");
  // An odd count from an odd offset: the copies move words, then the last byte.
  pc::CopyToFar(seg, 0x201, pattern + 1, 15);
  Check(pc::PeekByte(seg, 0x200) == 0xA5 && pc::PeekByte(seg, 0x201) == 2 &&
            pc::PeekByte(seg, 0x20F) == 16 && pc::PeekByte(seg, 0x210) == 0xA5,
        "odd copy to far stores every byte and no more");
  uint8_t odd[16];
  memset(odd, 0, sizeof odd);
  pc::CopyFromFar(odd, seg, 0x1FF, 15);
  Check(odd[0] == 0xA5 && odd[1] == 0xA5 && odd[2] == 2 && odd[14] == 14 && odd[15] == 0,
        "odd copy from far loads every byte and no more");
  Check(pc::PeekWord(seg, 0xFFFF) == 0x0908, "word at FFFFh wraps");
  pc::PokeWord(seg, 0xFFFF, 0x3344);
  Check(pc::PeekByte(seg, 0xFFFF) == 0x44 && pc::PeekByte(seg, 0) == 0x33,
        "word store at FFFFh wraps");
  pc::PokeWord(seg, 0x100, 0xBEEF);
  Check(pc::PeekWord(seg, 0x100) == 0xBEEF && pc::PeekByte(seg, 0x101) == 0xBE,
        "word store and load");
  Check(pc::DosResize(seg, 0x800, largest) == pc::DosError::None, "shrink a block");
  Check(pc::DosResize(seg, 0xFFFF, largest) == pc::DosError::InsufficientMemory && largest >= 0x800,
        "oversized resize fails with the largest");
  Check(pc::DosFree(seg) == pc::DosError::None, "free 64 KB");
  // The paragraph below our code segment is inside the PSP, not a memory
  // control block: DOS refuses it, and the error comes back.
  Check(pc::DosFree(CodeSegment()) == pc::DosError::InvalidBlock,
        "free of a non-block gives error 9");
}

void CheckKeyboard() {
  pc::BiosRegs r;
  r.ax = 0x0500;  // put a key into the buffer: 'Q' with its scan code
  r.cx = 0x1051;
  pc::DisableInterrupts();
  pc::KeyboardBios(r);
  Check(InterruptsEnabled(), "keyboard BIOS returns with interrupts enabled");
  Check(static_cast<uint8_t>(r.ax) == 0, "key stored in the buffer");
  r = pc::BiosRegs{};
  r.ax = 0x0100;
  pc::KeyboardBios(r);
  Check(!r.zero && r.ax == 0x1051, "key waiting (zero flag clear)");
  r = pc::BiosRegs{};
  pc::KeyboardBios(r);
  Check(r.ax == 0x1051, "key read");
  r = pc::BiosRegs{};
  r.ax = 0x0100;
  pc::KeyboardBios(r);
  Check(r.zero, "buffer empty (zero flag set)");
}

void CheckVideo() {
  pc::BiosRegs r;
  r.ax = 0x0F00;
  pc::VideoBios(r);
  uint8_t mode = static_cast<uint8_t>(r.ax);
  Check(mode == 3 || mode == 7 || mode == 2, "video mode is text");
  uint16_t seg = mode == 7 ? 0xB000 : 0xB800;
  uint16_t cell = static_cast<uint16_t>(24 * 160 + 158);
  uint16_t saved = pc::PeekWord(seg, cell);
  pc::PokeWord(seg, cell, 0x7053);
  Check(pc::PeekWord(seg, cell) == 0x7053, "video memory write");
  pc::PokeWord(seg, cell, saved);
  r = pc::BiosRegs{};
  r.ax = 0x0300;  // cursor position of page 0
  pc::VideoBios(r);
  uint8_t row = static_cast<uint8_t>(r.dx >> 8);
  uint8_t col = static_cast<uint8_t>(r.dx);
  Check(row < 50 && col < 80, "cursor position");
  // The CRT controller's cursor location registers (0Eh, 0Fh) hold the same
  // place: ports out (index) and in (value).
  uint16_t crtc = mode == 7 ? 0x3B4 : 0x3D4;
  pc::OutPort(crtc, 0x0E);
  uint16_t high = pc::InPort(static_cast<uint16_t>(crtc + 1));
  pc::OutPort(crtc, 0x0F);
  uint16_t low = pc::InPort(static_cast<uint16_t>(crtc + 1));
  Check(static_cast<uint16_t>((high << 8) | low) == row * 80 + col,
        "ports: CRT controller cursor matches the BIOS");
}

volatile uint16_t errorCell = 0;

// Raises INT 24h as DOS would, with DS not ours; returns AL.
uint8_t RaiseCriticalError() {
  uint32_t ax = 0x0000;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%bx\n\t"
      "movw $0x40, %%bx\n\t"
      "movw %%bx, %%ds\n\t"
      "popw %%bx\n\t"
      "movb $0xFF, %%al\n\t"
      "int $0x24\n\t"
      "popw %%ds"
      : "+a"(ax)
      :
      : "memory", "cc");
  return static_cast<uint8_t>(ax);
}

void CheckCriticalError() {
  uint16_t oldOff = pc::PeekWord(0, 0x24 * 4);
  uint16_t oldSeg = pc::PeekWord(0, 0x24 * 4 + 2);
  pc::HookCriticalError(&errorCell);
  pc::HookCriticalError(&errorCell);  // second install changes nothing
  Check(pc::PeekWord(0, 0x24 * 4) == reinterpret_cast<uintptr_t>(&CriticalErrorHandler) &&
            pc::PeekWord(0, 0x24 * 4 + 2) == CodeSegment(),
        "critical-error vector points at our handler");
  errorCell = 0;
  uint8_t al = RaiseCriticalError();
  Check(errorCell == 71 && al == 0, "critical error stores 71 and answers ignore");
  pc::UnhookCriticalError();
  Check(pc::PeekWord(0, 0x24 * 4) == oldOff && pc::PeekWord(0, 0x24 * 4 + 2) == oldSeg,
        "unhook gives the previous vector back");
  pc::UnhookCriticalError();  // not installed: nothing
  Check(pc::PeekWord(0, 0x24 * 4) == oldOff, "second unhook changes nothing");
}

// Function 33h: AL = 0 reads DOS's break checking, AL = 1 sets it from DL.
uint8_t BreakChecking(uint8_t al, uint8_t dl) {
  uint32_t dx = dl;
  asm volatile("int $0x21" : "+d"(dx) : "a"(static_cast<uint16_t>(0x3300 | al)) : "memory");
  return static_cast<uint8_t>(dx);
}

uint32_t VectorAt(uint8_t n) {
  return static_cast<uint32_t>(pc::PeekWord(0, static_cast<uint16_t>(n * 4 + 2))) << 16 |
         pc::PeekWord(0, static_cast<uint16_t>(n * 4));
}

uint32_t Own(void (*handler)()) {
  return static_cast<uint32_t>(CodeSegment()) << 16 |
         static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
}

// Before anything of this run hooks them: the previous run ended after
// "BREAKHOOK", and its end must have given back INT 1Bh and BREAK=ON (DOS
// gives INT 23h back itself).
void CheckBreakGivenBack() {
  Check(BreakChecking(0, 0) == 1, "break checking given back at the end of the run");
  Check(VectorAt(0x1B) != Own(&BreakKeyHandler), "INT 1Bh given back at the end of the run");
}

void CheckBreakKeys() {
  BreakChecking(1, 1);
  uint32_t oldBreak = VectorAt(0x23);
  uint32_t oldKey = VectorAt(0x1B);
  pc::HookBreak();
  pc::HookBreak();  // second install changes nothing
  Check(VectorAt(0x23) == Own(&BreakHandler) && VectorAt(0x1B) == Own(&BreakKeyHandler),
        "break vectors point at our handlers");
  Check(BreakChecking(0, 0) == 0, "break checking off while hooked");
  // Ctrl+Break as the BIOS reports it: bit 7 of 0040:0071, then INT 1Bh.
  pc::PokeByte(0x40, 0x71, static_cast<uint8_t>(pc::PeekByte(0x40, 0x71) | 0x80));
  asm volatile("int $0x1B" : : : "memory");
  Check((pc::PeekByte(0x40, 0x71) & 0x80) == 0, "INT 1Bh clears the BIOS break flag");
  uint32_t ax = 0x1234;
  asm volatile("int $0x23" : "+a"(ax) : : "memory", "cc");
  Check(ax == 0x1234, "INT 23h comes back and changes nothing");
  // A Ctrl+C waiting while the program calls DOS stays for the program.
  pc::BiosRegs r;
  r.ax = 0x0500;
  r.cx = 0x2E03;
  pc::KeyboardBios(r);
  uint16_t written = 0;
  uint16_t handle = 0;
  Check(pc::DosOpen("NUL", 1, handle) == pc::DosError::None &&
            pc::DosWrite(handle, "x", 1, written) == pc::DosError::None &&
            pc::DosClose(handle) == pc::DosError::None,
        "DOS calls with Ctrl+C waiting");
  r = pc::BiosRegs{};
  r.ax = 0x0100;
  pc::KeyboardBios(r);
  bool waiting = !r.zero && r.ax == 0x2E03;
  r = pc::BiosRegs{};
  pc::KeyboardBios(r);  // take it
  Check(waiting, "Ctrl+C still in the keyboard buffer after DOS calls");
  pc::UnhookBreak();
  Check(VectorAt(0x23) == oldBreak && VectorAt(0x1B) == oldKey,
        "unhook gives the break vectors back");
  Check(BreakChecking(0, 0) == 1, "unhook gives the break checking back");
  pc::UnhookBreak();  // not installed: nothing
  Check(VectorAt(0x1B) == oldKey, "second break unhook changes nothing");
  BreakChecking(1, 0);
}

}  // namespace

void ProgramStart() {
  char tail[80];
  TailText(tail, sizeof(tail));
  if (memcmp(tail, "KEY", 3) == 0) {
    const char* hex = tail + 3;
    if (*hex == 0) hex = "1C0D";  // Return
    for (; Length(hex) >= 4; hex += 4) {
      uint16_t key = 0;
      for (int i = 0; i < 4; ++i) {
        char c = hex[i];
        uint16_t d = static_cast<uint16_t>(c <= '9' ? c - '0' : (c & 0xDF) - 'A' + 10);
        key = static_cast<uint16_t>((key << 4) | (d & 0xF));
      }
      pc::BiosRegs r;
      r.ax = 0x0500;
      r.cx = key;
      pc::KeyboardBios(r);
    }
    pc::DosExit(0);
  }
  if (memcmp(tail, "EXIT7", 6) == 0) pc::DosExit(7);
  if (memcmp(tail, "BREAKHOOK", 10) == 0) {
    BreakChecking(1, 1);
    pc::HookBreak();
    pc::DosExit(0);
  }
  if (memcmp(tail, "AFTERBREAK", 11) == 0) {
    CheckBreakGivenBack();
    BreakChecking(1, 0);
    pc::DosExit(failures == 0 ? 0 : 1);
  }

  Print("SMOKE START\r\n");
  CheckStart();
  uint32_t fileBytes = 0;
  CheckOwnFile(fileBytes);
  CheckMemory();
  CheckKeyboard();
  CheckVideo();
  CheckCriticalError();
  CheckBreakKeys();
  Print("SMOKE DONE");
  PrintHex(failures);
  Print("\r\n");
  pc::DosExit(failures == 0 ? 0 : 1);
}
