// The machine as the viewer core sees it: real-mode memory, ports, the
// interrupt flag, the BIOS video and keyboard services and the DOS services
// the viewer uses.
//
// Two implementations exist: src/platform/dos (the real thing, 16-bit code
// under DOS) and src/platform/sim (a simulated PC for host tests and the
// terminal preview). The core includes this header and nothing else of the
// platform; it never tests which platform it runs on.
//
// Conventions:
// - Far memory is named by segment:offset, both 16-bit.
// - Near buffers (void*, const char*) live in the program's own data. On DOS
//   they are offsets in DS (= SS); on the host they are ordinary pointers.
// - DOS calls return the DOS error code (AX when carry is set), `DosError::None`
//   on success.
//   An output argument (handle, count, position, segment) is written only
//   on success, except that counts read or written are 0 on failure and
//   `largest` is written only on failure.
#pragma once

#include <stdint.h>

namespace pc {

// ---- Real-mode memory ---------------------------------------------------

// Offsets wrap within the segment as real-mode addressing does, for every
// function here: a word at offset FFFFh has its high byte at offset 0.
uint8_t PeekByte(uint16_t seg, uint16_t off);
uint16_t PeekWord(uint16_t seg, uint16_t off);
void PokeByte(uint16_t seg, uint16_t off, uint8_t value);
void PokeWord(uint16_t seg, uint16_t off, uint16_t value);
// Copies n bytes between the program's data and far memory.
void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t n);
void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t n);
// Fills n bytes of far memory with one byte value.
void FillFar(uint16_t seg, uint16_t off, uint8_t value, uint16_t n);

// ---- Text cells ----------------------------------------------------------

// Cells are words (character, then attribute) in far memory, moved in one
// tight loop each. With eachInRetrace every cell moves inside a horizontal
// retrace of its own, the way to touch a CGA's memory without snow: the
// colour status port (3DAh) is read until a retrace in progress ends,
// interrupts are disabled, the port is read until the next retrace begins,
// the one cell moves and interrupts are enabled again.

// Writes n cells: character text[i] with attribute attr.
void PokeCells(uint16_t seg, uint16_t off, const uint8_t* text, uint16_t n, uint8_t attr,
               bool eachInRetrace);
// Writes n copies of one cell.
void FillCells(uint16_t seg, uint16_t off, uint16_t cell, uint16_t n, bool eachInRetrace);
// Copies n cells from one far area to another.
void CopyCells(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t n,
               bool eachInRetrace);

// ---- Ports and the interrupt flag -----------------------------------------

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI

// ---- BIOS services ------------------------------------------------------

// Registers for the BIOS calls, which pass no pointers. `zero` and `carry`
// are the flags after the call (in: ignored).
struct BiosRegs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  bool zero = false;
  bool carry = false;
};

// INT 10h. The interrupt flag is as it was before the call.
void VideoBios(BiosRegs& regs);
// INT 33h, the mouse driver's service, with AX = function and nothing else
// (01h show the cursor, 02h hide it). Only for an installed driver.
void MouseCall(uint16_t function);
// INT 16h. Returns with interrupts enabled, whatever the flag was before
// and whatever the BIOS left: some BIOSes return from it with interrupts
// off, and the program polls it in loops that must let the timer and
// keyboard interrupts through.
void KeyboardBios(BiosRegs& regs);

// ---- DOS services (INT 21h) -----------------------------------------------

// The error codes DOS returns in AX with carry set, by their DOS numbers.
// A code DOS has and this list lacks still passes through as its number.
enum class DosError : uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  MemoryBlocksDestroyed = 7,
  InsufficientMemory = 8,
  InvalidBlock = 9,
  InvalidAccessCode = 12,
  InvalidDrive = 15,
  WriteFault = 29,
  ReadFault = 30,
  FailOnCriticalError = 83,  // the INT 24h handler answered "fail"
};

// Function 30h: major version in the low byte, minor in the high byte (AX).
uint16_t DosVersion();
// Function 62h: segment of the running program's PSP.
uint16_t DosOwnPsp();
// Function 19h: current drive, 0 = A.
uint8_t DosCurrentDrive();
// Function 47h: current directory of drive (0 = default, 1 = A) into out
// (64 bytes, ASCIIZ, no leading backslash); the empty string on failure.
DosError DosCurrentDirectory(uint8_t drive, char* out64);

// Function 3Dh: open an ASCIIZ path; mode 0 = read only, 1 = write only.
DosError DosOpen(const char* path, uint8_t mode, uint16_t& handle);
// Function 3Ch: create (or truncate) an ASCIIZ path with the attribute.
DosError DosCreate(const char* path, uint16_t attribute, uint16_t& handle);
// Function 3Eh.
DosError DosClose(uint16_t handle);
// Function 3Fh into near memory, and into far memory.
DosError DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& got);
DosError DosReadFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count, uint16_t& got);
// Function 40h from near memory.
DosError DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& written);
// Function 42h: whence 0 = start, 1 = current, 2 = end. pos receives the new
// position (0-based).
DosError DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t& pos);
// Function 60h: canonical form of an ASCIIZ name into out (128 bytes); the
// empty string on failure.
DosError DosTrueName(const char* path, char* out128);

// Functions 48h, 49h, 4Ah. On failure `largest` receives BX (the largest
// block available) where DOS gives it.
DosError DosAllocate(uint16_t paragraphs, uint16_t& seg, uint16_t& largest);
DosError DosFree(uint16_t seg);
DosError DosResize(uint16_t seg, uint16_t paragraphs, uint16_t& largest);

// Function 4Ch, after giving back what HookBreak took (DOS restores INT 23h
// from the PSP itself, but not INT 1Bh nor its break checking). Never
// returns.
[[noreturn]] void DosExit(uint8_t code);

// ---- Critical-error interrupt (INT 24h) ------------------------------------

// Makes the platform's handler DOS's critical-error handler. While installed,
// every critical error stores CRITICAL_ERROR_CODE (71, platform/pc_numbers.h)
// into *lastErrorCell and answers "ignore".
// Installing remembers the previous vector the first time only; calling it
// again while installed changes nothing.
void HookCriticalError(volatile uint16_t* lastErrorCell);
// Gives the vector remembered by HookCriticalError back; nothing when the
// handler is not installed.
void UnhookCriticalError();

// ---- Break keys (Ctrl+C, Ctrl+Break) -------------------------------------

// Keeps Ctrl+C and Ctrl+Break from ending the program or writing "^C" over
// its screen: DOS's extended break checking is turned off (function 33h;
// DOS then looks for a break only in its character I/O calls), INT 23h
// points at a handler that lets the program go on when DOS does see one,
// and INT 1Bh at one that clears the BIOS break flag (bit 7 of 0040:0071)
// and tells DOS nothing. A Ctrl+C typed stays in the keyboard buffer as the
// key 3; a Ctrl+Break leaves the BIOS's empty key (0 and 0). Installing
// remembers the two vectors and the break checking the first time only;
// calling it again while installed changes nothing.
void HookBreak();
// Gives back the vectors and the break checking that HookBreak remembered;
// nothing when it is not installed. Function 31h (stay resident) gives
// nothing back: call this before it.
void UnhookBreak();
// ---- Interrupt vectors and the resident life -------------------------------

// Functions 35h and 25h.
void DosGetVector(uint8_t vector, uint16_t& seg, uint16_t& off);
void DosSetVector(uint8_t vector, uint16_t seg, uint16_t off);
// Function 34h: the address of DOS's InDOS flag byte.
void DosInDosAddress(uint16_t& seg, uint16_t& off);
// Function 52h: the address of DOS's list of lists; the word before it is
// the segment of the first memory control block.
void DosListOfLists(uint16_t& seg, uint16_t& off);
// Functions 51h and 50h: the current process (PSP segment).
uint16_t DosGetCurrentPsp();
void DosSetCurrentPsp(uint16_t psp);
// Functions 2Fh and 1Ah: the current disk transfer area.
void DosGetDta(uint16_t& seg, uint16_t& off);
void DosSetDta(uint16_t seg, uint16_t off);
// Function 31h, after giving back what HookBreak took: ends the program and
// keeps `paragraphs` from its PSP in memory. Returns (the DOS error) only if
// DOS refused.
DosError DosKeepResident(uint8_t code, uint16_t paragraphs);

// The program's size from its PSP to the end of its stack, in paragraphs.
uint16_t ProgramParagraphs();
// The segment of the pop-up kernel's state (platform/kernel_layout.h).
uint16_t KernelSegment();
// The offset, in KernelSegment(), of the kernel's handler for hook slot
// `slot` (HOOK_INT08 ...).
uint16_t KernelHandler(uint8_t slot);
// Where a pop-up enters the program.
void SetResumePoint(void (*entry)());
// Ends a pop-up: the BIOS keyboard buffer as the interrupted program left it
// (a pop-up starts with it empty), then back on that program's stack with
// its registers and flags, into the handler that started the pop-up.
[[noreturn]] void LeavePopup();

}  // namespace pc
