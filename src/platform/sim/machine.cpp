// The simulated PC: memory, boot, ports and the interrupt flag, the BIOS
// video and keyboard services, and screen access for tests. The DOS
// services live in dos.cpp, the pc:: entry points in pc_sim.cpp.
#include "platform/sim/machine.h"

#include "platform/sim/key_feed.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace sim {

// ---- Constants --------------------------------------------------------------

namespace {

constexpr uint32_t kMemoryBytes = 0x100000;
constexpr uint16_t kBiosSeg = 0x0040;
constexpr uint16_t kBdaEquipment = 0x10;
constexpr uint16_t kBdaMemoryKb = 0x13;
constexpr uint16_t kBdaShiftFlags = 0x17;
constexpr uint16_t kBdaBreakFlag = 0x71;
constexpr uint16_t kBdaKeyHead = 0x1A;
constexpr uint16_t kBdaKeyTail = 0x1C;
constexpr uint16_t kBdaKeyBufferStart = 0x1E;
constexpr uint16_t kBdaKeyBufferEnd = 0x3E;
constexpr uint16_t kBdaMode = 0x49;
constexpr uint16_t kBdaColumns = 0x4A;
constexpr uint16_t kBdaPageLength = 0x4C;
constexpr uint16_t kBdaPageOffset = 0x4E;
constexpr uint16_t kBdaCursorPositions = 0x50;
constexpr uint16_t kBdaCursorShape = 0x60;
constexpr uint16_t kBdaActivePage = 0x62;
constexpr uint16_t kBdaCrtPort = 0x63;
constexpr uint16_t kBdaRows = 0x84;
constexpr uint16_t kBdaCharHeight = 0x85;
constexpr uint16_t kBdaKeyStartPtr = 0x80;
constexpr uint16_t kBdaKeyEndPtr = 0x82;
constexpr uint16_t kPageBytes = 4096;
constexpr int kColumns = 80;
constexpr int kRows = 25;

constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kColourStatusPort = 0x3DA;

// What the adapter's BIOS answers. See the table in machine.h.
struct Profile {
  const char* name;
  uint16_t code;
  bool mono;      // monochrome controller (B4h), mode 7
  bool hercules;  // bit 7 of 3BAh changes
  bool hasCombination;
  uint8_t combination;  // active display code of AX=1A00h
  bool hasEgaInfo;
  uint8_t egaBh, egaBl, egaCh, egaCl;
  uint8_t pages;
};

const Profile& ProfileOf(Adapter a) {
  static const Profile profiles[] = {
      {"MDA", 1, true, false, false, 0, false, 0, 0, 0, 0, 1},
      {"Hercules", 2, true, true, false, 0, false, 0, 0, 0, 0, 1},
      {"CGA", 3, false, false, false, 0, false, 0, 0, 0, 0, 4},
      {"EGA mono", 4, true, false, false, 0, true, 1, 3, 0, 0x0B, 8},
      {"EGA colour", 5, false, false, false, 0, true, 0, 3, 0, 0x09, 8},
      {"EGA colour, switches 1+2", 10, false, false, false, 0, true, 0, 3, 0, 0x06, 8},
      {"VGA mono", 6, true, false, true, 0x07, true, 1, 3, 0, 0x0B, 8},
      {"VGA colour", 7, false, false, true, 0x08, true, 0, 3, 0, 0x09, 8},
      {"MCGA mono", 8, false, false, true, 0x0B, false, 0, 0, 0, 0, 8},
      {"MCGA colour", 9, false, false, true, 0x0C, false, 0, 0, 0, 0, 8},
      {"VGA colour controller, mono display", 11, false, false, true, 0x07, true, 0, 3, 0, 0x09, 8},
  };
  return profiles[static_cast<int>(a)];
}

Machine* current = nullptr;

uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

}  // namespace

const Adapter kAllAdapters[11] = {
    Adapter::Mda,       Adapter::Hercules,  Adapter::Cga,
    Adapter::EgaMono,   Adapter::EgaColour, Adapter::VgaMono,
    Adapter::VgaColour, Adapter::McgaMono,  Adapter::McgaColour,
    Adapter::EgaColourSwitches6, Adapter::VgaColourControllerMonoDisplay,
};

uint16_t ExpectedAdapterCode(Adapter adapter) { return ProfileOf(adapter).code; }
const char* AdapterName(Adapter adapter) { return ProfileOf(adapter).name; }

Machine& Current() {
  if (current == nullptr) throw std::logic_error("simulated PC: a machine service was called with no machine");
  return *current;
}

uint8_t ScanCodeOf(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  static const char top[] = "1234567890-=";
  static const char topShift[] = "!@#$%^&*()_+";
  static const char q[] = "qwertyuiop[]";
  static const char qShift[] = "QWERTYUIOP{}";
  static const char a[] = "asdfghjkl;'`";
  static const char aShift[] = "ASDFGHJKL:\"~";
  static const char z[] = "zxcvbnm,./";
  static const char zShift[] = "ZXCVBNM<>?";
  for (int i = 0; i < 12; ++i) {
    if (c == top[i] || c == topShift[i]) return static_cast<uint8_t>(0x02 + i);
    if (c == q[i] || c == qShift[i]) return static_cast<uint8_t>(0x10 + i);
    if (c == a[i] || c == aShift[i]) return static_cast<uint8_t>(0x1E + i);
  }
  for (int i = 0; i < 10; ++i) {
    if (c == z[i] || c == zShift[i]) return static_cast<uint8_t>(0x2C + i);
  }
  switch (c) {
    case 8: return 0x0E;    // Backspace
    case 9: return 0x0F;    // Tab
    case 13: return 0x1C;   // Enter
    case 10: return 0x1C;   // Ctrl+Enter
    case 27: return 0x01;   // Esc
    case 32: return 0x39;   // Space
    case '\\': case '|': return 0x2B;
    case 127: return 0x0E;  // Ctrl+Backspace
    default: break;
  }
  // Ctrl+A .. Ctrl+Z give 1..26 with the letter's scan code.
  if (c >= 1 && c <= 26) return ScanCodeOf(static_cast<uint8_t>('a' + c - 1));
  return 0;
}

// ---- Screen -----------------------------------------------------------------

uint8_t Screen::Char(int row, int col) const {
  return bytes[static_cast<size_t>(((row - 1) * kColumns + (col - 1)) * 2)];
}
uint8_t Screen::Attr(int row, int col) const {
  return bytes[static_cast<size_t>(((row - 1) * kColumns + (col - 1)) * 2 + 1)];
}
uint16_t Screen::Cell(int row, int col) const {
  return static_cast<uint16_t>(Attr(row, col) << 8 | Char(row, col));
}
std::string Screen::RowText(int row) const {
  std::string s(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) s[static_cast<size_t>(c - 1)] = static_cast<char>(Char(row, c));
  return s;
}
int Screen::CursorRow() const { return High(cursorPosition) + 1; }
int Screen::CursorCol() const { return Low(cursorPosition) + 1; }
bool Screen::CursorHidden() const { return (High(cursorShape) & 0x20) != 0; }

// ---- Counters ---------------------------------------------------------------

uint64_t Counters::BiosCalls(uint8_t interrupt, uint8_t ah) const {
  auto it = biosCalls.find(static_cast<uint16_t>(interrupt << 8 | ah));
  return it == biosCalls.end() ? 0 : it->second;
}
uint64_t Counters::BiosCalls(uint8_t interrupt) const {
  uint64_t n = 0;
  for (const auto& [key, count] : biosCalls) {
    if (High(key) == interrupt) n += count;
  }
  return n;
}
uint64_t Counters::DosCalls(uint8_t function) const {
  auto it = dosCalls.find(function);
  return it == dosCalls.end() ? 0 : it->second;
}

// ---- Set-up -----------------------------------------------------------------

Machine::Machine(Adapter adapter) : adapter_(adapter), previous_(current) {
  current = this;
  Boot();
}

Machine::~Machine() {
  if (current == this) current = previous_;
}

void Machine::Boot() {
  memory_.assign(kMemoryBytes, 0);
  const Profile& p = ProfileOf(adapter_);

  // Interrupt vectors.
  InstallHandlers();

  // BIOS data area.
  PokeWord(kBiosSeg, kBdaEquipment, p.mono ? 0x0031 : 0x0021);  // 80x25 mono / colour
  PokeWord(kBiosSeg, kBdaMemoryKb, 640);
  PokeWord(kBiosSeg, kBdaKeyHead, kBdaKeyBufferStart);
  PokeWord(kBiosSeg, kBdaKeyTail, kBdaKeyBufferStart);
  PokeWord(kBiosSeg, kBdaKeyStartPtr, kBdaKeyBufferStart);
  PokeWord(kBiosSeg, kBdaKeyEndPtr, kBdaKeyBufferEnd);
  Poke(kBiosSeg, kBdaMode, p.mono ? 7 : 3);
  PokeWord(kBiosSeg, kBdaColumns, kColumns);
  PokeWord(kBiosSeg, kBdaPageLength, kPageBytes);
  PokeWord(kBiosSeg, kBdaPageOffset, 0);
  PokeWord(kBiosSeg, kBdaCursorShape, p.mono ? 0x0B0C : 0x0607);
  Poke(kBiosSeg, kBdaActivePage, 0);
  PokeWord(kBiosSeg, kBdaCrtPort, p.mono ? 0x03B4 : 0x03D4);
  if (p.hasEgaInfo || p.hasCombination) {
    Poke(kBiosSeg, kBdaRows, kRows - 1);
    Poke(kBiosSeg, kBdaCharHeight, p.mono ? 14 : 16);
  }

  // Video memory: blanks in light grey on black, on both segments.
  for (uint32_t a = 0xB0000; a < 0xC0000; a += 2) {
    memory_[a] = ' ';
    memory_[a + 1] = 0x07;
  }

  // DOS.
  currentDirs_['C'] = "";
  environment_ = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G"};
  handles_[0] = Handle{HandleKind::Stdin, "CON", 0, 2};
  handles_[1] = Handle{HandleKind::Stdout, "CON", 0, 2};
  handles_[2] = Handle{HandleKind::Stderr, "CON", 0, 2};
  handles_[3] = Handle{HandleKind::Device, "AUX", 0, 2};
  handles_[4] = Handle{HandleKind::Printer, "PRN", 0, 2};

  // PSP: INT 20h, top of memory, environment, DOS call, command tail.
  Poke(kPsp, 0x00, 0xCD);
  Poke(kPsp, 0x01, 0x20);
  PokeWord(kPsp, 0x02, memoryTop_);
  PokeWord(kPsp, 0x2C, kEnvironment);
  Poke(kPsp, 0x50, 0xCD);
  Poke(kPsp, 0x51, 0x21);
  Poke(kPsp, 0x52, 0xCB);
  WriteCommandTail();
  WriteEnvironment();
  BuildMemoryChain(static_cast<uint16_t>(memoryTop_ - (kPsp + kProgramParagraphs) - 1));
  BootResident();
}

void Machine::WriteCommandTail() {
  size_t n = std::min<size_t>(commandTail_.size(), 126);
  Poke(kPsp, 0x80, static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) {
    Poke(kPsp, static_cast<uint16_t>(0x81 + i), static_cast<uint8_t>(commandTail_[i]));
  }
  Poke(kPsp, static_cast<uint16_t>(0x81 + n), 0x0D);
}

void Machine::WriteEnvironment() {
  std::string block;
  for (const std::string& s : environment_) {
    block += s;
    block.push_back('\0');
  }
  if (environment_.empty()) block.push_back('\0');
  block.push_back('\0');
  block.push_back('\1');  // count of strings behind the environment
  block.push_back('\0');
  block += programPath_;
  block.push_back('\0');
  const size_t room = static_cast<size_t>(kEnvironmentParagraphs) * 16;
  if (block.size() > room) throw std::length_error("simulated environment block too long");
  for (size_t i = 0; i < room; ++i) {
    Poke(kEnvironment, static_cast<uint16_t>(i), i < block.size() ? static_cast<uint8_t>(block[i]) : 0);
  }
}

void Machine::SetDosVersion(uint8_t major, uint8_t minor) {
  dosVersion_ = static_cast<uint16_t>(minor << 8 | major);
}

void Machine::SetCommandTail(std::string_view tail) {
  commandTail_ = std::string(tail);
  WriteCommandTail();
}

void Machine::SetProgramPath(std::string_view path) {
  programPath_ = std::string(path);
  WriteEnvironment();
}

void Machine::SetEnvironment(const std::vector<std::string>& strings) {
  environment_ = strings;
  WriteEnvironment();
}

// ---- Memory -----------------------------------------------------------------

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
    bool inside = !interruptsEnabled_ && lastStatusRetrace_ && !videoWriteSinceStatus_;
    if (!inside) ++counters_.writesOutsideRetrace;
    videoWriteSinceStatus_ = true;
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

// ---- Ports ------------------------------------------------------------------

uint8_t Machine::BusIn(uint16_t port) {
  NoteIo();
  ++counters_.portReads;
  const Profile& p = ProfileOf(adapter_);
  const uint16_t status = IsMonoMode() ? kMonoStatusPort : kColourStatusPort;
  if (port == status) {
    uint32_t n = statusReads_++;
    bool vertical = n % 1000 >= 900;
    bool retrace = vertical || n % 10 >= 7;
    lastStatusRetrace_ = retrace;
    videoWriteSinceStatus_ = false;
    uint8_t value = static_cast<uint8_t>((retrace ? 0x01 : 0) | (vertical ? 0x08 : 0));
    if (port == kMonoStatusPort) {
      bool bit7 = p.hercules ? ((herculesReads_++ / 8) & 1) != 0 : true;
      return static_cast<uint8_t>(value | 0x70 | (bit7 ? 0x80 : 0));
    }
    return static_cast<uint8_t>(value | 0xF0);
  }
  if (port == kMonoStatusPort || port == kColourStatusPort) return 0xFF;
  return LastOut(port);
}

void Machine::BusOut(uint16_t port, uint8_t value) {
  NoteIo();
  lastOut_[port] = value;
}

uint8_t Machine::LastOut(uint16_t port) const {
  auto it = lastOut_.find(port);
  return it == lastOut_.end() ? 0xFF : it->second;
}

// ---- Video BIOS -------------------------------------------------------------

bool Machine::IsMonoMode() const { return Peek(kBiosSeg, kBdaMode) == 7; }
uint8_t Machine::ActivePage() const { return Peek(kBiosSeg, kBdaActivePage); }
uint16_t Machine::PageCount() const { return ProfileOf(adapter_).pages; }
uint16_t Machine::VideoSegment() const { return IsMonoMode() ? 0xB000 : 0xB800; }

void Machine::VideoService(Registers& r) {
  const Profile& p = ProfileOf(adapter_);
  const uint8_t ah = High(r.ax);
  ++counters_.biosCalls[static_cast<uint16_t>(0x10 << 8 | ah)];
  switch (ah) {
    case 0x01:  // set cursor shape: CH start (bit 5 hides), CL end
      PokeWord(kBiosSeg, kBdaCursorShape, r.cx);
      break;
    case 0x02:  // set cursor position of page BH to DH, DL
      if (High(r.bx) < PageCount()) {
        PokeWord(kBiosSeg, static_cast<uint16_t>(kBdaCursorPositions + 2 * High(r.bx)), r.dx);
      }
      break;
    case 0x03:  // read cursor position of page BH and the shape
      r.dx = PeekWord(kBiosSeg, static_cast<uint16_t>(kBdaCursorPositions + 2 * (High(r.bx) & 7)));
      r.cx = PeekWord(kBiosSeg, kBdaCursorShape);
      break;
    case 0x05:  // select the active page
      if (Low(r.ax) < PageCount()) {
        Poke(kBiosSeg, kBdaActivePage, Low(r.ax));
        PokeWord(kBiosSeg, kBdaPageOffset, static_cast<uint16_t>(Low(r.ax) * kPageBytes));
      }
      break;
    case 0x08: {  // read character and attribute at the cursor of page BH
      uint8_t page = static_cast<uint8_t>(High(r.bx) & 7);
      uint16_t pos = PeekWord(kBiosSeg, static_cast<uint16_t>(kBdaCursorPositions + 2 * page));
      uint16_t off = static_cast<uint16_t>(page * kPageBytes + (High(pos) * kColumns + Low(pos)) * 2);
      r.ax = PeekWord(VideoSegment(), off);
      break;
    }
    case 0x0E:  // teletype output of AL on the active page
      Teletype(Low(r.ax), ActivePage());
      break;
    case 0x0F:  // video mode: AL mode, AH columns, BH active page
      r.ax = static_cast<uint16_t>(Low(PeekWord(kBiosSeg, kBdaColumns)) << 8 | Peek(kBiosSeg, kBdaMode));
      r.bx = static_cast<uint16_t>(ActivePage() << 8 | Low(r.bx));
      break;
    case 0x12:  // alternate select; BL = 10h: EGA information
      if (Low(r.bx) == 0x10 && p.hasEgaInfo) {
        r.bx = static_cast<uint16_t>(p.egaBh << 8 | p.egaBl);
        r.cx = static_cast<uint16_t>(p.egaCh << 8 | p.egaCl);
      }
      break;
    case 0x1A:  // display combination; AL = 00h: read
      if (Low(r.ax) == 0x00 && p.hasCombination) {
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | 0x1A);
        r.bx = p.combination;  // BH: no alternate display
      }
      break;
    default:  // not used by the program: registers unchanged
      break;
  }
}

void Machine::Teletype(uint8_t ch, uint8_t page) {
  if (ch == 7) {
    ++bellCount_;
    return;
  }
  const uint16_t posOff = static_cast<uint16_t>(kBdaCursorPositions + 2 * page);
  uint16_t pos = PeekWord(kBiosSeg, posOff);
  int row = High(pos);
  int col = Low(pos);
  switch (ch) {
    case 8:
      if (col > 0) --col;
      break;
    case 10:
      ++row;
      break;
    case 13:
      col = 0;
      break;
    default: {
      uint16_t off = static_cast<uint16_t>(page * kPageBytes + (row * kColumns + col) * 2);
      Poke(VideoSegment(), off, ch);
      if (++col >= kColumns) {
        col = 0;
        ++row;
      }
      break;
    }
  }
  if (row >= kRows) {
    ScrollUp(page);
    row = kRows - 1;
  }
  PokeWord(kBiosSeg, posOff, static_cast<uint16_t>(row << 8 | col));
}

void Machine::ScrollUp(uint8_t page) {
  const uint32_t base = Linear(VideoSegment(), static_cast<uint16_t>(page * kPageBytes));
  const uint32_t rowBytes = kColumns * 2;
  std::copy(memory_.begin() + base + rowBytes, memory_.begin() + base + rowBytes * kRows,
            memory_.begin() + base);
  // The new bottom row takes the attribute of the last row's first cell.
  uint8_t attr = memory_[base + rowBytes * (kRows - 1) + 1];
  for (uint32_t c = 0; c < kColumns; ++c) {
    memory_[base + rowBytes * (kRows - 1) + c * 2] = ' ';
    memory_[base + rowBytes * (kRows - 1) + c * 2 + 1] = attr;
  }
}

// ---- Keyboard BIOS ----------------------------------------------------------

bool Machine::BufferEmpty() const {
  return PeekWord(kBiosSeg, kBdaKeyHead) == PeekWord(kBiosSeg, kBdaKeyTail);
}

uint16_t Machine::BufferPeek() const { return PeekWord(kBiosSeg, PeekWord(kBiosSeg, kBdaKeyHead)); }

uint16_t Machine::BufferTake() {
  uint16_t head = PeekWord(kBiosSeg, kBdaKeyHead);
  uint16_t key = PeekWord(kBiosSeg, head);
  head = static_cast<uint16_t>(head + 2);
  if (head >= PeekWord(kBiosSeg, kBdaKeyEndPtr)) head = PeekWord(kBiosSeg, kBdaKeyStartPtr);
  PokeWord(kBiosSeg, kBdaKeyHead, head);
  return key;
}

bool Machine::BufferPut(uint16_t key) {
  uint16_t tail = PeekWord(kBiosSeg, kBdaKeyTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= PeekWord(kBiosSeg, kBdaKeyEndPtr)) next = PeekWord(kBiosSeg, kBdaKeyStartPtr);
  if (next == PeekWord(kBiosSeg, kBdaKeyHead)) return false;  // one slot stays free: 15 keys
  PokeWord(kBiosSeg, tail, key);
  PokeWord(kBiosSeg, kBdaKeyTail, next);
  return true;
}

size_t Machine::BufferedKeys() const {
  uint16_t head = PeekWord(kBiosSeg, kBdaKeyHead);
  uint16_t tail = PeekWord(kBiosSeg, kBdaKeyTail);
  uint16_t size = static_cast<uint16_t>(PeekWord(kBiosSeg, kBdaKeyEndPtr) - PeekWord(kBiosSeg, kBdaKeyStartPtr));
  return static_cast<size_t>((tail + size - head) % size) / 2;
}

bool Machine::StoreKey(uint8_t character, uint8_t scan) {
  return BufferPut(static_cast<uint16_t>(scan << 8 | character));
}

namespace {
void KeyBytes(int16_t keyCode, uint8_t& character, uint8_t& scan) {
  if (keyCode > 0) {
    character = static_cast<uint8_t>(keyCode);
    scan = ScanCodeOf(character);
  } else {
    character = 0;
    scan = static_cast<uint8_t>(-keyCode);
  }
}
}  // namespace

bool Machine::StoreKeyCode(int16_t keyCode) {
  uint8_t c = 0;
  uint8_t s = 0;
  KeyBytes(keyCode, c, s);
  return StoreKey(c, s);
}

void Machine::AddKey(int16_t keyCode) {
  ScriptItem item;
  KeyBytes(keyCode, item.character, item.scan);
  script_.push_back(item);
}

void Machine::AddKeys(std::initializer_list<int16_t> keyCodes) {
  for (int16_t k : keyCodes) AddKey(k);
}

void Machine::AddRawKey(uint8_t character, uint8_t scan) {
  script_.push_back(ScriptItem{false, character, scan});
}

void Machine::AddSnapshot() { script_.push_back(ScriptItem{true, 0, 0, false}); }

void Machine::AddCtrlBreak() { script_.push_back(ScriptItem{false, 0, 0, true}); }

void Machine::PressCtrlBreak() {
  PokeWord(kBiosSeg, kBdaKeyHead, PeekWord(kBiosSeg, kBdaKeyTail));
  Poke(kBiosSeg, kBdaBreakFlag, static_cast<uint8_t>(Peek(kBiosSeg, kBdaBreakFlag) | 0x80));
  Registers r;
  Interrupt(0x1B, r);
  BufferPut(0x0000);
}

bool Machine::FeedEmptyBuffer(uint8_t ah, bool reading) {
  // The one rule of run.h: a second empty poll with nothing done since
  // the first, or a read from an empty buffer, is the program waiting.
  ++emptyPolls_;
  const bool waiting = reading || emptyPolls_ >= kPollsThatShowAWait;
  if (emptyPolls_ > 1) ++pollsShowingTheWait_[static_cast<uint16_t>(0x16 << 8 | ah)];
  FeedAnswer answer = FeedAnswer::Nothing();
  if (!script_.empty()) {
    ScriptItem item = script_.front();
    script_.pop_front();
    if (item.snapshot) {
      snapshots_.push_back(CaptureScreen());
      return false;
    }
    if (item.ctrlBreak) {
      PressCtrlBreak();
      NoteIo();
      return true;
    }
    answer = FeedAnswer::Key(0);
    BufferPut(static_cast<uint16_t>(item.scan << 8 | item.character));
  } else if (feed_ != nullptr) {
    answer = waiting ? feed_->WhenWaiting(*this) : feed_->WhenBusy(*this);
    if (answer.kind == FeedAnswer::Kind::Key) StoreKeyCode(answer.key);
  } else if (waiting) {
    answer = FeedAnswer::Stop();
  }
  switch (answer.kind) {
    case FeedAnswer::Kind::Key:
      NoteIo();  // a key starts the program's next piece of work
      return true;
    case FeedAnswer::Kind::Nothing:
      return false;
    case FeedAnswer::Kind::Stop:
      break;
  }
  throw RunStopped{};
}

Counters Machine::CountersAtWaitStart() const {
  Counters c = counters_;
  for (const auto& [key, count] : pollsShowingTheWait_) c.biosCalls[key] -= count;
  return c;
}

void Machine::KeyboardService(Registers& r) {
  const uint8_t ah = High(r.ax);
  ++counters_.biosCalls[static_cast<uint16_t>(0x16 << 8 | ah)];
  switch (ah) {
    case 0x00:  // read a key, waiting for one
    case 0x10:
      while (BufferEmpty()) FeedEmptyBuffer(ah, true);
      r.ax = BufferTake();
      break;
    case 0x01:  // key status: ZF set when none, else AX = the next key
    case 0x11:
      if (BufferEmpty()) FeedEmptyBuffer(ah, false);
      r.zero = BufferEmpty();
      if (!r.zero) r.ax = BufferPeek();
      break;
    case 0x02:  // shift flags in AL
      r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | Peek(kBiosSeg, kBdaShiftFlags));
      break;
    case 0x05:  // store CX in the buffer: AL 0 stored, 1 buffer full
      r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (BufferPut(r.cx) ? 0 : 1));
      break;
    default:
      break;
  }
}

// ---- Screen access ----------------------------------------------------------

Screen Machine::CaptureScreen() const {
  Screen s;
  const uint32_t base = Linear(VideoSegment(), 0);
  std::copy(memory_.begin() + base, memory_.begin() + base + s.bytes.size(), s.bytes.begin());
  s.cursorPosition = PeekWord(kBiosSeg, static_cast<uint16_t>(kBdaCursorPositions + 2 * (ActivePage() & 7)));
  s.cursorShape = PeekWord(kBiosSeg, kBdaCursorShape);
  return s;
}

uint8_t Machine::CharAt(int row, int col) const {
  return Peek(VideoSegment(), static_cast<uint16_t>(((row - 1) * kColumns + col - 1) * 2));
}
uint8_t Machine::AttrAt(int row, int col) const {
  return Peek(VideoSegment(), static_cast<uint16_t>(((row - 1) * kColumns + col - 1) * 2 + 1));
}
uint16_t Machine::CellAt(int row, int col) const {
  return static_cast<uint16_t>(AttrAt(row, col) << 8 | CharAt(row, col));
}
std::string Machine::RowText(int row) const { return CaptureScreen().RowText(row); }
int Machine::CursorRow() const { return CaptureScreen().CursorRow(); }
int Machine::CursorCol() const { return CaptureScreen().CursorCol(); }
uint16_t Machine::CursorShape() const { return PeekWord(kBiosSeg, kBdaCursorShape); }

}  // namespace sim
