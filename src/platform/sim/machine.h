// The simulated PC: the host implementation of platform/pc.h.
//
// One `Machine` holds 1 MiB of real-mode memory (interrupt vectors, BIOS
// data area, DOS memory control blocks, video memory at B000h and B800h),
// the BIOS video and keyboard services of a chosen display adapter, the
// video status ports, the interrupt flag, and DOS: PSP, environment, a file
// system of in-memory files and devices with injectable faults, memory
// allocation, standard output and program exit.
//
// This class is the one face of the machine to tests; its services are
// implemented a file each: memory.cpp (memory and ports), video_bios.cpp,
// keyboard_bios.cpp, dos_files.cpp, dos_memory.cpp, dos_names.h (names and
// paths, a class of its own), dos.cpp (the INT 21h dispatcher),
// interrupts.cpp (the vector table and dispatch), resident.cpp (the
// resident life); adapters.h holds the display profiles, run.h the run
// driver, pc_sim.cpp the pc:: entry points. What only those entry points
// use (the program's bus accesses, the places of its own handlers) is
// behind program_port.h, not here.
//
// The pc:: functions act on the current machine, `sim::Current()`.
// Constructing a Machine makes it current; destroying the current one makes
// the one current before it current again. A pc:: call with no machine is a
// fault of the caller (std::logic_error): no machine is made up for it.
//
// Memory map after boot (segments):
//   0000        interrupt vectors: 10h and 16h at the BIOS's handlers
//               (F000:F065, F000:E82E), 21h at DOS's (0070:0B00), 24h at
//               DOS's critical-error handler (0070:0AB6), every other one at
//               an IRET in the BIOS ROM (F000:FF53)
//   0040        BIOS data area
//   0070        DOS's handlers (entry stubs of host routines)
//   0600        MCB of the environment, environment block at 0601 (30h paras)
//   0631        MCB of the program, PSP at 0632, 1000h paragraphs
//   1632        MCB of the free memory, up to A000h (settable)
//   B000/B800   video memory (page length 4096 bytes)
//   F100        the callback segment: stubs of handlers added by tests
//
// Interrupts: every BIOS and DOS call of the program is an INT through the
// vector table, so a handler hooked above the BIOS or DOS sees it and may
// pass it on (CallHandler on the vector it replaced), as on a real PC. A
// new BIOS interrupt is one PlaceRoutine and SetVector in InstallHandlers;
// a new DOS function is one case of the switch in DosService.
//
// Display adapters: see adapters.h.
//
// Status ports: reads of the adapter's status port (3DAh on mode 3, 3BAh on
// mode 7) run through a fixed cycle: bit 0 (retrace) is set on reads 7-9 of
// every 10 and on reads 900-999 of every 1,000, where bit 3 (vertical
// retrace) is set too. On the Hercules bit 7 of 3BAh flips every 8 reads; on
// the other monochrome adapters it stays set.
//
// Retrace tracking: a video-memory write counts as inside a retrace when
// interrupts are disabled, the last read of the status port showed bit 0 set,
// and no other video write came since that read. Every other write adds one
// to `Counters::writesOutsideRetrace`.
//
// Keyboard: the BIOS buffer lives in the BIOS data area (head 041Ah, tail
// 041Ch, 15 keys from 041Eh). A test gives a script of keys and snapshot
// markers. Each time the program polls an empty buffer (INT 16h 00h or 01h)
// the next script item is taken: a key goes into the buffer; a snapshot
// records page 0 of the video segment and the cursor into `Snapshots()`.
// With the script used up, the feed of the run (run.h) is asked, as busy or
// as waiting by the one rule written there; outside a run, a busy poll
// finds nothing and a wait throws `RunStopped`.
//
// DOS: version 5.00, current drive C:, directory C:\, handles 0-4 open (0
// stdin reads nothing, 1 stdout captured, 2 stderr discarded, 3 AUX, 4 PRN),
// 20 handles in all. Function 08h reads a key through INT 16h 00h, as DOS
// reads the console, without a break check. Names are canonicalised as
// function 60h does: drive letter, colon, backslash, upper case, "." and ".."
// resolved, each part cut to 8.3. The last part of a name whose base name is
// a device (CON, PRN, LPT1-3, AUX, COM1, NUL) names the device in any
// directory, and its canonical form is "C:/PRN" (drive, colon, forward slash,
// device name), as DOS writes it. PRN and LPT1 share one printer output; NUL
// discards; CON output joins standard output. ".." above the root is error 3.
// Writes stay in memory. A write of 0 bytes truncates the file at the
// position, as DOS does. Files cannot grow beyond 64 MiB (a write there is a
// short write, disk full).
//
// Breaks: DOS looks for a break at the start of every file or device call
// (functions 3Ch-42h) while its extended break checking (function 33h,
// BREAK=ON) is on, and of every read or write on the console (stdin,
// stdout, stderr, CON) also while it is off (the default). A break is bit 7
// of the BIOS break flag (0040:0071), which the BIOS sets on Ctrl+Break, or
// Ctrl+C (character 3) as the next key in the buffer. DOS then clears the
// bit or takes the key, writes "^C" CR LF at the cursor through the BIOS
// teletype, and raises INT 23h: a handler that returns lets the call go on;
// DOS's own (the vector at boot) ends the program (ProgramExit, exit code
// 0, `EndedByBreak`). INT 1Bh is an IRET at boot, so the flag stays set for
// DOS to see.
#pragma once

#include <stdint.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "platform/sim/adapters.h"
#include "platform/sim/dos_names.h"
#include "platform/sim/program_port.h"
#include "platform/sim/video_status.h"

namespace sim {

// Thrown by pc::DosExit: the program ended with this exit code.
struct ProgramExit {
  uint8_t code = 0;
};

// Thrown out of the keyboard service when the feed ends the run (or, outside
// a run, when the program waits with the script used up).
struct RunStopped {};

class KeyFeed;

// Thrown by pc::LeavePopup: the pop-up has ended and control goes back to
// whatever raised it (Machine::RunPopup).
struct PopupEnded {};

// Page 0 of the video segment (80 x 25 cells, character then attribute, as
// in video memory) and the cursor of the active page. Rows and columns of
// the accessors are 1-based.
struct Screen {
  std::array<uint8_t, 4000> bytes{};
  uint16_t cursorPosition = 0;  // DH row, DL column, 0-based, as INT 10h 03h
  uint16_t cursorShape = 0;     // CH start line, CL end line

  uint8_t Char(int row, int col) const;
  uint8_t Attr(int row, int col) const;
  uint16_t Cell(int row, int col) const;  // attribute * 256 + character
  // The 80 character bytes of the row, as code page 437 bytes.
  std::string RowText(int row) const;
  int CursorRow() const;  // 1-based
  int CursorCol() const;  // 1-based
  bool CursorHidden() const;  // bit 5 of the start line
};

// Faults injected on one file (by canonical name) or device (by device
// name in any directory; LPT1 and PRN are one printer). Calls are
// counted per name from the moment the faults are set, across handles.
// "At" values are 1-based call numbers, 0 = never; a fault fires on calls
// at .. at + repeat - 1 (repeat 0 = on every call from `at` on).
struct FileFaults {
  pc::DosError openError = pc::DosError::None;  // for every open and create
  uint32_t readErrorAt = 0;
  uint32_t readErrorRepeat = 1;
  pc::DosError readError = pc::DosError::AccessDenied;
  uint32_t writeErrorAt = 0;
  uint32_t writeErrorRepeat = 1;
  pc::DosError writeError = pc::DosError::AccessDenied;
  uint16_t maxBytesPerRead = 0;   // short reads: at most this many; 0 = off
  int64_t diskFullAfter = -1;     // writes stop after this many bytes in all
  // A critical error (INT 24h): with the program's handler installed, 71 is
  // stored in its cell and the call ends as after "ignore" (no error, the
  // count reported as asked; a write moves no data, a read hands over stale
  // bytes, the file's first ones, as DOS hands over its sector buffer); with
  // DOS's own handler the call fails with error 83.
  uint32_t criticalReadAt = 0;
  uint32_t criticalReadRepeat = 1;
  uint32_t criticalWriteAt = 0;
  uint32_t criticalWriteRepeat = 1;
  // A critical error during a create (a drive not ready when DOS reads its
  // directory): with the program's handler, 71 is stored and the create
  // ends as after "ignore" as FreeDOS ends it, with a handle although no
  // file was made (its writes go nowhere); with DOS's own handler it fails
  // with error 83.
  bool criticalCreate = false;
};

struct Counters {
  uint64_t videoCellWrites = 0;       // direct writes into video memory
  uint64_t writesOutsideRetrace = 0;  // of those, outside a retrace
  uint64_t portReads = 0;
  uint64_t readCalls = 0;     // DOS function 3Fh
  uint64_t bytesRead = 0;
  uint64_t writeCalls = 0;    // DOS function 40h
  uint64_t bytesWritten = 0;
  std::map<uint16_t, uint64_t> biosCalls;  // key: interrupt * 256 + AH
  std::map<uint8_t, uint64_t> dosCalls;    // key: INT 21h function

  uint64_t BiosCalls(uint8_t interrupt, uint8_t ah) const;
  uint64_t BiosCalls(uint8_t interrupt) const;  // all functions
  uint64_t DosCalls(uint8_t function) const;
};

// The registers an interrupt handler receives and gives back. The
// program's own data are host memory, not simulated memory: a DOS call that
// names a near buffer (DS:DX, DS:SI or ES:DI into the program's data)
// carries its host address here as well. A far buffer (a read into a DOS
// memory block) has nearOut null and is named by DS:DX alone.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  bool carry = false;  // CF and ZF as the handler returns them
  bool zero = false;
  const void* nearIn = nullptr;  // what the call reads: a name, data to write
  void* nearOut = nullptr;       // what the call fills

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  void SetAl(uint8_t value) { ax = static_cast<uint16_t>((ax & 0xFF00) | value); }
};

// A far address as segment * 65536 + offset, the layout of a vector.
constexpr uint32_t FarAddress(uint16_t seg, uint16_t off) {
  return static_cast<uint32_t>(seg) << 16 | off;
}

// One memory control block of the chain.
struct MemoryBlock {
  uint16_t mcbSegment = 0;
  uint16_t owner = 0;       // PSP segment, 0 = free
  uint16_t paragraphs = 0;  // size behind the MCB
  bool last = false;        // 'Z' block
};

class Machine final : public ProgramPort {
 public:
  explicit Machine(Adapter adapter = Adapter::VgaColour);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Adapter adapter() const { return adapter_; }

  // ---- Memory ---------------------------------------------------------------
  uint8_t* memory() { return memory_.data(); }
  uint8_t Peek(uint16_t seg, uint16_t off) const;
  uint16_t PeekWord(uint16_t seg, uint16_t off) const;
  // Test writes: no video tracking, no counting.
  void Poke(uint16_t seg, uint16_t off, uint8_t value);
  void PokeWord(uint16_t seg, uint16_t off, uint16_t value);
  // ---- Interrupts ---------------------------------------------------------
  // The vectors at 0000:0000 point at code in simulated memory. A handler
  // of the host is an entry stub there (bytes FE 38, its number, then
  // IRET): reaching it runs the host routine. A vector that points at a
  // bare IRET returns at once; one that points anywhere else stops the run
  // with std::logic_error, as the processor would run off into nothing.
  uint32_t Vector(uint8_t n) const;
  void SetVector(uint8_t n, uint16_t seg, uint16_t off);
  void SetVector(uint8_t n, uint32_t address) {
    SetVector(n, static_cast<uint16_t>(address >> 16), static_cast<uint16_t>(address));
  }
  // Places a routine in the next free slot of the callback segment (for
  // handlers that belong to no modelled program: a test's "other program").
  uint32_t AddRoutine(HostRoutine routine);
  // INT n: interrupts are disabled while the handler runs and the flag is
  // as before afterwards (IRET), CF and ZF as the handler left them.
  void Interrupt(uint8_t n, Registers& regs);
  // What a handler does to pass the call on to the handler it replaced
  // (PUSHF, CALL FAR): runs the code at address as an interrupt handler.
  void CallHandler(uint32_t address, Registers& regs);

  // Where the BIOS and DOS keep their handlers. Every other vector points
  // at an IRET in the BIOS ROM.
  static constexpr uint32_t kIretVector = FarAddress(0xF000, 0xFF53);
  static constexpr uint32_t kVideoBiosVector = FarAddress(0xF000, 0xF065);
  static constexpr uint32_t kKeyboardBiosVector = FarAddress(0xF000, 0xE82E);
  static constexpr uint32_t kDosVector = FarAddress(0x0070, 0x0B00);
  // DOS's own critical-error handler, the vector 24h at boot: it fails the
  // call (AL = 3), so the call ends with error 83.
  static constexpr uint32_t kDosCriticalVector = FarAddress(0x0070, 0x0AB6);
  static constexpr uint16_t kCallbackSegment = 0xF100;
  // Where pc::HookCriticalError places the program's own handler: in the
  // program's code segment (PSP + 10h).
  uint32_t CriticalHookVector() const;
  // DOS's own break handler, the vector 23h at boot: it ends the program.
  static constexpr uint32_t kDosBreakVector = FarAddress(0x0070, 0x0AC8);
  // Where pc::HookBreak places the program's INT 23h and INT 1Bh handlers.
  uint32_t BreakHookVector() const;
  uint32_t BreakKeyHookVector() const;

  // ---- Interrupt flag and ports -------------------------------------------
  bool InterruptsEnabled() const { return interruptsEnabled_; }

  // ---- Keyboard -------------------------------------------------------------
  // Script items, taken one per poll of an empty buffer.
  void AddKey(int16_t keyCode);  // KeyCode: >0 character, <0 minus scan code
  void AddKeys(std::initializer_list<int16_t> keyCodes);
  void AddRawKey(uint8_t character, uint8_t scan);
  void AddSnapshot();
  size_t ScriptRemaining() const { return script_.size(); }
  // Straight into the BIOS buffer (as INT 16h 05h); false when full.
  bool StoreKey(uint8_t character, uint8_t scan);
  bool StoreKeyCode(int16_t keyCode);
  size_t BufferedKeys() const;
  const std::vector<Screen>& Snapshots() const { return snapshots_; }
  // The feed asked at polls of an empty keyboard with the script used up;
  // set by Run for the length of a run, null otherwise.
  void SetFeed(KeyFeed* feed) { feed_ = feed; }
  // Polls of an empty keyboard in a row with nothing else done between
  // them (run.h): 1 on the first poll of a wait, 2 when it shows the wait.
  uint32_t EmptyPollsInARow() const { return emptyPolls_; }
  static constexpr uint32_t kPollsThatShowAWait = 2;
  // The counters as they were at the first poll of the wait now under way:
  // the work up to the wait, without the polls that showed it.
  Counters CountersAtWaitStart() const;
  // Lowest frame address seen in KeyboardBios (the deepest stack), and a
  // reset to "none seen" (UINTPTR_MAX).
  uintptr_t LowestKeyboardFrame() const { return lowestKeyboardFrame_; }
  void ResetStackDepth() { lowestKeyboardFrame_ = UINTPTR_MAX; }

  // ---- Break keys -----------------------------------------------------------
  // DOS's extended break checking (function 33h, BREAK=ON); off at boot.
  void SetBreakChecking(bool on) { breakChecking_ = on; }
  bool BreakChecking() const { return breakChecking_; }
  // Ctrl+Break as the BIOS keyboard interrupt gives it: the buffer emptied,
  // bit 7 of 0040:0071 set, INT 1Bh raised, the empty key (0000h) stored.
  void PressCtrlBreak();
  // True once DOS has ended the program through its own INT 23h handler.
  bool EndedByBreak() const { return endedByBreak_; }

  // ---- Screen ---------------------------------------------------------------
  uint16_t VideoSegment() const;  // B000h in mode 7, else B800h
  Screen CaptureScreen() const;   // page 0 and the active page's cursor
  uint8_t CharAt(int row, int col) const;
  uint8_t AttrAt(int row, int col) const;
  uint16_t CellAt(int row, int col) const;
  std::string RowText(int row) const;
  int CursorRow() const;  // 1-based, active page
  int CursorCol() const;
  uint16_t CursorShape() const;
  uint32_t BellCount() const { return bellCount_; }

  // ---- DOS: program --------------------------------------------------------
  void SetDosVersion(uint8_t major, uint8_t minor);
  void SetCommandTail(std::string_view tail);  // text behind the program name
  void SetProgramPath(std::string_view path);  // default "C:\DOC.EXE"
  void SetEnvironment(const std::vector<std::string>& strings);  // NAME=value
  uint16_t PspSegment() const { return kPsp; }
  std::optional<uint8_t> ExitCode() const { return exitCode_; }
  const std::string& StdoutText() const { return stdout_; }
  const std::string& PrinterOutput() const { return printer_; }
  // Output written to a device other than CON, PRN/LPT1 and NUL, by name.
  const std::map<std::string, std::string>& DeviceOutputs() const { return deviceOutput_; }

  // ---- DOS: files ----------------------------------------------------------
  // Sets the current directory of its drive, e.g. "C:\DOCS" (created).
  void SetCurrentDirectory(std::string_view path) { names_.SetCurrentDirectory(path); }
  void AddDirectory(std::string_view path) { names_.AddDirectory(path); }
  void AddFile(std::string_view path, std::string_view contents,
               uint8_t attribute = 0x20);
  bool HasFile(std::string_view path) const;
  std::string FileContents(std::string_view path) const;
  // Every file's canonical name ("C:\\OUT.TXT"), in name order.
  std::vector<std::string> FileNames() const;
  uint8_t FileAttribute(std::string_view path) const;
  void RemoveFile(std::string_view path);
  void SetFaults(std::string_view path, const FileFaults& faults);
  size_t OpenHandleCount() const;  // handles in use, 0-4 included

  // ---- DOS: memory ---------------------------------------------------------
  // Rebuilds the free memory above the program as one block of this many
  // paragraphs (call before any allocation).
  void SetFreeParagraphs(uint16_t paragraphs);
  std::vector<MemoryBlock> MemoryBlocks() const;
  uint16_t LargestFreeBlock() const;

  // ---- Counters ------------------------------------------------------------
  Counters& counters() { return counters_; }
  const Counters& counters() const { return counters_; }
  void ResetCounters() {
    counters_ = Counters{};
    pollsShowingTheWait_.clear();
  }

  // ---- Resident life ----
  // The copy's memory kept by DOS function 31h, in paragraphs; empty while
  // the program has not gone resident.
  std::optional<uint16_t> ResidentParagraphs() const { return residentParagraphs_; }
  uint16_t CurrentPsp() const { return currentPsp_; }
  void SetCurrentPsp(uint16_t psp) { currentPsp_ = psp; }
  void SetInDos(uint8_t value) { Poke(kDosDataSegment, kInDosOffset, value); }
  void SetCriticalErrorFlag(uint8_t value) { Poke(kDosDataSegment, kInDosOffset - 1, value); }
  // Refuses function 31h with this DOS error (0 = keep resident).
  void SetKeepResidentError(uint16_t error) { keepResidentError_ = error; }
  // Hardware and DOS events, raised through the vector table: a key's make
  // code on port 60h with the BIOS shift flags (low four bits of 0040:0017)
  // and INT 09h; a timer tick, INT 08h; DOS's idle call, INT 28h.
  void PressKey(uint8_t scan, uint8_t shiftFlags);
  void TimerTick();
  void DosIdle();
  // What ends a halt of the processor (the HLT of the pop-up kernel's key
  // wait, between two tests of the keyboard): an event the test raises
  // there, such as a TimerTick. Without one the halt ends at once.
  void SetHaltEvent(std::function<void()> event) { haltEvent_ = std::move(event); }
  // How many pop-ups have started.
  uint32_t PopupCount() const { return popupCount_; }
  static constexpr uint16_t kKernelSegment = 0x0642;  // PSP + 10h, as the loader places the code
  static constexpr uint16_t kKernelHandlers = 0x0100;  // handler k at 100h + 8k in that segment
  static constexpr uint16_t kDosDataSegment = 0x00B2;
  static constexpr uint16_t kInDosOffset = 0x0001;
  static constexpr uint16_t kListOfLists = 0x0026;

  static constexpr uint16_t kEnvironmentMcb = 0x0600;
  static constexpr uint16_t kEnvironment = 0x0601;
  static constexpr uint16_t kEnvironmentParagraphs = 0x30;
  static constexpr uint16_t kProgramMcb = 0x0631;
  static constexpr uint16_t kPsp = 0x0632;
  static constexpr uint16_t kProgramParagraphs = 0x1000;
  static constexpr int kHandleCount = 20;

 private:
  // ---- ProgramPort (program_port.h) -----------------------------------------
  ProgramSide& programSide() override { return programSide_; }
  void BusRead(uint16_t seg, uint16_t off, void* dst, uint16_t n) override;
  void BusWrite(uint16_t seg, uint16_t off, const void* src, uint16_t n) override;
  void BusFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t n) override;
  uint8_t BusIn(uint16_t port) override;
  void BusOut(uint16_t port, uint8_t value) override;
  void SetInterruptFlag(bool enabled) override { interruptsEnabled_ = enabled; }
  void NoteKeyboardFrame(uintptr_t frame) override {
    if (frame < lowestKeyboardFrame_) lowestKeyboardFrame_ = frame;
  }
  uint32_t PlaceRoutine(uint32_t address, HostRoutine routine) override;
  uint32_t KernelHandlerAddress(uint8_t slot) override;
  void SetResumePoint(void (*entry)()) override { resumePoint_ = entry; }

  struct ScriptItem {
    bool snapshot = false;
    uint8_t character = 0;
    uint8_t scan = 0;
  };
  enum class HandleKind : uint8_t { Free, File, Stdin, Stdout, Stderr, Con, Nul, Printer, Device };
  struct Handle {
    HandleKind kind = HandleKind::Free;
    std::string name;  // canonical file name or device name
    uint32_t position = 0;
    uint8_t mode = 0;  // 0 read, 1 write, 2 read/write
  };
  struct File {
    std::string data;
    uint8_t attribute = 0x20;
  };
  struct FaultState {
    FileFaults faults;
    uint32_t reads = 0;
    uint32_t writes = 0;
    int64_t written = 0;
  };

  void Boot();
  // Points the vectors at the BIOS's and DOS's handlers.
  void InstallHandlers();
  void BootResident();
  void ResidentDosService(Registers& r);
  void KernelRoutine(uint8_t slot, Registers& r);
  void EnterPopup();
  void WriteEnvironment();
  void WriteCommandTail();
  void BuildMemoryChain(uint16_t freeParagraphs);
  uint32_t Linear(uint16_t seg, uint16_t off) const {
    return ((static_cast<uint32_t>(seg) << 4) + off) & 0xFFFFFu;
  }
  void NoteVideoWrite(uint32_t linear, uint32_t bytes);
  // Anything the program does through the machine but read the keyboard.
  void NoteIo() {
    emptyPolls_ = 0;
    pollsShowingTheWait_.clear();
  }
  bool IsMonoMode() const;
  uint8_t ActivePage() const;
  uint16_t PageCount() const;
  // BIOS teletype and its helpers.
  void Teletype(uint8_t ch, uint8_t page);
  void ScrollUp(uint8_t page);
  // Keyboard buffer in the BIOS data area.
  bool BufferEmpty() const;
  uint16_t BufferPeek() const;
  uint16_t BufferTake();
  bool BufferPut(uint16_t key);
  // At a poll of an empty buffer (function ah; reading: function 00h or
  // 10h): returns true once a key is in the buffer, false when the poll
  // found nothing (a snapshot, or the feed had nothing).
  bool FeedEmptyBuffer(uint8_t ah, bool reading);
  static std::string FaultKey(const DosPath& p);
  // Faults by handle name: a file's canonical name or a device name.
  FaultState* FaultsFor(const std::string& key);
  // The handlers the BIOS and DOS install at boot: one switch on AH each.
  void VideoService(Registers& r);
  void KeyboardService(Registers& r);
  void DosService(Registers& r);
  // The DOS functions behind DosService: each returns the DOS error code.
  pc::DosError DosOpen(const char* path, uint8_t mode, uint16_t& handle);
  pc::DosError DosCreate(const char* path, uint16_t attribute, uint16_t& handle);
  pc::DosError DosClose(uint16_t handle);
  pc::DosError DosRead(uint16_t handle, Registers& r, uint16_t& got);
  pc::DosError DosWrite(uint16_t handle, const void* src, uint16_t count, uint16_t& written);
  pc::DosError DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t& pos);
  pc::DosError DosAllocate(uint16_t paragraphs, uint16_t& seg, uint16_t& largest);
  pc::DosError DosFree(uint16_t seg);
  pc::DosError DosResize(uint16_t seg, uint16_t paragraphs, uint16_t& largest);
  [[noreturn]] void DosExit(uint8_t code);
  // Raises a critical error through vector 24h, as DOS does: true when the
  // handler answered "ignore" (the call then ends as if done), false when
  // it answered anything else (the call fails with error 83).
  bool RaiseCriticalError(bool writing);
  // DOS's break check at the start of a call of function (see Breaks above).
  void CheckBreak(uint8_t function, const Registers& r);
  bool IsConsole(uint16_t handle);
  Handle* HandleAt(uint16_t handle);
  // Function 3Fh up to the transfer: data receives the bytes to store, got
  // the count reported (more than data holds after an ignored critical
  // error).
  pc::DosError ReadBytes(uint16_t handle, uint16_t count, std::string& data,
                     uint16_t& got);
  int FreeHandle() const;
  pc::DosError OpenPath(const DosPath& p, uint8_t mode, uint16_t& handle);
  // MCB helpers.
  bool WalkChain(std::vector<MemoryBlock>& out) const;
  void WriteMcb(uint16_t mcbSeg, bool last, uint16_t owner, uint16_t paras);
  void JoinFree();

  Adapter adapter_;
  std::vector<uint8_t> memory_;
  bool interruptsEnabled_ = true;
  std::map<uint16_t, uint8_t> lastOut_;
  VideoStatus videoStatus_;
  uint32_t bellCount_ = 0;

  std::deque<ScriptItem> script_;
  std::vector<Screen> snapshots_;
  KeyFeed* feed_ = nullptr;
  uint32_t emptyPolls_ = 0;
  // Keyboard calls of the current wait after its first poll, by
  // interrupt * 256 + AH, as in Counters::biosCalls.
  std::map<uint16_t, uint64_t> pollsShowingTheWait_;
  uintptr_t lowestKeyboardFrame_ = UINTPTR_MAX;

  uint16_t dosVersion_ = 0x0005;
  std::string commandTail_;
  std::string programPath_ = "C:\\DOC.EXE";
  std::vector<std::string> environment_;
  DosNames names_;
  std::map<std::string, File> files_;
  std::map<std::string, FaultState> faults_;
  Handle handles_[kHandleCount];
  std::string stdout_;
  std::string printer_;
  std::map<std::string, std::string> deviceOutput_;
  std::optional<uint8_t> exitCode_;
  bool breakChecking_ = false;
  bool endedByBreak_ = false;
  ProgramSide programSide_;
  std::deque<HostRoutine> routines_;  // by stub number; a deque keeps them in place
  uint16_t callbackSlots_ = 0;
  uint16_t memoryTop_ = 0xA000;
  Machine* previous_ = nullptr;
  uint16_t currentPsp_ = kPsp;
  uint16_t dtaSegment_ = kPsp;
  uint16_t dtaOffset_ = 0x80;
  uint16_t keepResidentError_ = 0;
  std::optional<uint16_t> residentParagraphs_;
  void (*resumePoint_)() = nullptr;
  std::function<void()> haltEvent_;
  uint32_t popupCount_ = 0;

  Counters counters_;
};

// The machine the pc:: functions act on.
Machine& Current();

// Scan code that the keyboard gives with a character (US layout), 0 when
// the character has no key of its own.
uint8_t ScanCodeOf(uint8_t character);

}  // namespace sim
