// The simulated PC: the adapter profiles, boot, the program's PSP and
// environment, and the helpers tests read results with. Each service lives
// in a file of its own: memory.cpp (memory and ports), video_bios.cpp,
// keyboard_bios.cpp, dos_files.cpp, dos_memory.cpp, dos_names.cpp, dos.cpp
// (the INT 21h dispatcher), interrupts.cpp; pc_sim.cpp holds the pc::
// entry points.
#include "platform/sim/machine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/sim/bios_data.h"

namespace sim {

// ---- The current machine ---------------------------------------------------

namespace {

// The machine constructed last, or null. Each machine remembers the one before it in previous_, so
// a machine in an inner scope hides the outer one until it is destroyed.
Machine* current = nullptr;

}  // namespace

Machine& Current() {
  if (current == nullptr)
    throw std::logic_error("simulated PC: a machine service was called with no machine");
  return *current;
}

// ---- Screen ----------------------------------------------------------------

uint8_t Screen::Char(int row, int col) const {
  // Rows and columns count from 1 and must lie on the screen. A cell is two bytes, character then
  // attribute: with 80 columns, row 2, column 3 starts at (80 + 2) * 2 = 164.
  return bytes[static_cast<size_t>(((row - 1) * kColumns + (col - 1)) * 2)];
}

uint8_t Screen::Attr(int row, int col) const {
  return bytes[static_cast<size_t>(((row - 1) * kColumns + (col - 1)) * 2 + 1)];
}

// The attribute is the high byte, as a word read from video memory has it: 'A' in attribute 07h is
// 0741h.
uint16_t Screen::Cell(int row, int col) const {
  return static_cast<uint16_t>(Attr(row, col) << 8 | Char(row, col));
}

std::string Screen::RowText(int row) const {
  std::string s(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c)
    s[static_cast<size_t>(c - 1)] = static_cast<char>(Char(row, c));
  return s;
}

// The BIOS position holds the row in the high byte and the column in the low one, both from 0:
// 0A05h is row 11, column 6.
int Screen::CursorRow() const { return High(cursorPosition) + 1; }

int Screen::CursorCol() const { return Low(cursorPosition) + 1; }

// Bit 5 of the cursor's start line turns the cursor off, whatever the other bits say.
bool Screen::CursorHidden() const { return (High(cursorShape) & 0x20) != 0; }

// ---- Counters --------------------------------------------------------------

uint64_t Counters::BiosCalls(uint8_t interrupt, uint8_t ah) const {
  // The key joins interrupt and function: INT 16h with AH=01h is counted under 1601h. A call never
  // made has no entry and counts as 0.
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

// ---- Set-up ----------------------------------------------------------------

Machine::Machine(Adapter adapter) : adapter_(adapter), previous_(current) {
  // Set before Boot, so that Current() already gives this machine while it starts up.
  current = this;
  Boot();
}

Machine::~Machine() {
  // A machine that is no longer the current one leaves the pointer alone.
  if (current == this) current = previous_;
}

void Machine::Boot() {
  // This must come first: it gives memory its size, and PlaceRoutine reads the old bytes at an
  // address to see whether a stub already stands there.
  memory_.assign(kMemoryBytes, 0);
  const Profile& p = ProfileOf(adapter_);

  // Interrupt vectors.
  InstallHandlers();

  // BIOS data area.
  PokeWord(kBiosSeg, kBdaEquipment, p.mono ? 0x0031 : 0x0021);  // 80x25 mono / colour
  PokeWord(kBiosSeg, kBdaMemoryKb, 640);
  // Equal head and tail mean an empty buffer. The start and end pointers must be set too, because
  // BufferPut and BufferTake wrap by them and BufferedKeys divides by their distance.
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
    // The BIOS keeps the number of the last row, not the count of rows. Without such an adapter
    // both fields stay 0.
    Poke(kBiosSeg, kBdaRows, kRows - 1);
    Poke(kBiosSeg, kBdaCharHeight, p.mono ? 14 : 16);
  }

  // Video memory: blanks in light grey on black, on both segments.
  for (uint32_t a = 0xB0000; a < 0xC0000; a += 2) {
    memory_[a] = ' ';
    memory_[a + 1] = 0x07;
  }

  // DOS.
  environment_ = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G"};
  // The five handles a DOS program finds open at its start, at their fixed numbers 0 to 4.
  handles_[0] = Handle{HandleKind::Stdin, "CON", 0, 2};
  handles_[1] = Handle{HandleKind::Stdout, "CON", 0, 2};
  handles_[2] = Handle{HandleKind::Stderr, "CON", 0, 2};
  handles_[3] = Handle{HandleKind::Device, "AUX", 0, 2};
  handles_[4] = Handle{HandleKind::Printer, "PRN", 0, 2};

  // PSP: INT 20h, top of memory, environment, DOS call, command tail.
  Poke(kPsp, 0x00, 0xCD);
  Poke(kPsp, 0x01, 0x20);
  PokeWord(kPsp, 0x02, memoryTop_);
  PokeWord(kPsp, PSP_ENVIRONMENT, kEnvironment);
  // INT 21h followed by a far return, so a far call to this offset makes a DOS call and comes
  // back.
  Poke(kPsp, 0x50, 0xCD);
  Poke(kPsp, 0x51, 0x21);
  Poke(kPsp, 0x52, 0xCB);
  WriteCommandTail();
  WriteEnvironment();
  // The paragraphs between the program's end and the top of memory, less one, the size of a DOS
  // memory block's header.
  BuildMemoryChain(static_cast<uint16_t>(memoryTop_ - (kPsp + kProgramParagraphs) - 1));
  BootResident();
}

void Machine::WriteCommandTail() {
  // The count is at 80h and the text begins at 81h, so 126 characters put the carriage return at
  // FFh, the last byte of the PSP. The return is not part of the count.
  size_t n = std::min<size_t>(commandTail_.size(), 126);
  Poke(kPsp, 0x80, static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) {
    Poke(kPsp, static_cast<uint16_t>(0x81 + i), static_cast<uint8_t>(commandTail_[i]));
  }
  Poke(kPsp, static_cast<uint16_t>(0x81 + n), 0x0D);
}

// Lays out each string with its NUL, one more NUL as the end mark, the word 1 and then the
// program's path.
void Machine::WriteEnvironment() {
  std::string block;
  for (const std::string& s : environment_) {
    block += s;
    block.push_back('\0');
  }
  // An environment without strings still needs two NULs before the count.
  if (environment_.empty()) block.push_back('\0');
  block.push_back('\0');
  block.push_back('\1');  // count of strings behind the environment
  block.push_back('\0');
  block += programPath_;
  block.push_back('\0');
  const size_t room = static_cast<size_t>(kEnvironmentParagraphs) * 16;
  // Checked before the first Poke, so a block that is too long leaves the simulated memory as it
  // was.
  if (block.size() > room) throw std::length_error("simulated environment block too long");
  // Filling the whole area with zeros clears what a longer, earlier block left behind.
  for (size_t i = 0; i < room; ++i) {
    Poke(kEnvironment, static_cast<uint16_t>(i),
         i < block.size() ? static_cast<uint8_t>(block[i]) : 0);
  }
}

void Machine::SetDosVersion(uint8_t major, uint8_t minor) {
  // The major number goes in the low byte, as DOS returns it in AL: version 3.30 is stored as
  // 1E03h.
  dosVersion_ = static_cast<uint16_t>(minor << 8 | major);
}

void Machine::SetCommandTail(std::string_view tail) {
  commandTail_ = std::string(tail);
  WriteCommandTail();
}

void Machine::SetProgramPath(std::string_view path) {
  programPath_ = std::string(path);
  // The path stands behind the strings, at a place that depends on their length, so the whole
  // block is written again.
  WriteEnvironment();
}

void Machine::SetEnvironment(const std::vector<std::string>& strings) {
  environment_ = strings;
  WriteEnvironment();
}

}  // namespace sim
