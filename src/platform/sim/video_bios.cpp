// The simulated PC's video BIOS (INT 10h) and the screen as tests read it.
#include "platform/sim/machine.h"

#include <algorithm>

#include "platform/sim/bios_data.h"

namespace sim {

// ---- Mode and pages --------------------------------------------------------

bool Machine::IsMonoMode() const { return Peek(kBiosSeg, kBdaMode) == 7; }

uint8_t Machine::ActivePage() const { return Peek(kBiosSeg, kBdaActivePage); }

uint16_t Machine::PageCount() const { return ProfileOf(adapter_).pages; }

uint16_t Machine::VideoSegment() const {
  return IsMonoMode() ? MONO_TEXT_SEGMENT : COLOUR_TEXT_SEGMENT;
}

// ---- The service (INT 10h) -------------------------------------------------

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
      uint16_t off =
          static_cast<uint16_t>(page * kPageBytes + (High(pos) * kColumns + Low(pos)) * 2);
      r.ax = PeekWord(VideoSegment(), off);
      break;
    }
    case 0x0E:  // teletype output of AL on the active page
      Teletype(Low(r.ax), ActivePage());
      break;
    case 0x0F:  // video mode: AL mode, AH columns, BH active page
      r.ax = static_cast<uint16_t>(Low(PeekWord(kBiosSeg, kBdaColumns)) << 8 |
                                   Peek(kBiosSeg, kBdaMode));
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
    case 10: ++row; break;
    case 13: col = 0; break;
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

// ---- Screen access ---------------------------------------------------------

Screen Machine::CaptureScreen() const {
  Screen s;
  const uint32_t base = Linear(VideoSegment(), 0);
  std::copy(memory_.begin() + base, memory_.begin() + base + s.bytes.size(), s.bytes.begin());
  s.cursorPosition =
      PeekWord(kBiosSeg, static_cast<uint16_t>(kBdaCursorPositions + 2 * (ActivePage() & 7)));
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
