#include "document/page_window.h"

#include "base/bytes.h"
#include "document/document_file.h"
#include "document/file_io.h"
#include "document/line_expand.h"
#include "document/page_geometry.h"
#include "platform/pc.h"

PageWindow pageWindow;

namespace {

constexpr uint8_t kSeparatorLength = 108;
// The separator, which the three separator elements share, behind the two
// shares: its length byte (0, or 108 characters of "="), one paragraph.
constexpr uint16_t kSeparatorParagraphs = 1;
// The walk's start while it is still to be read from the end offsets (a
// walk just started): no end offset reaches it, a half's text ending below
// 65,535.
constexpr uint16_t kNoWalkStart = 0xFFFF;

// A share: one word a line, the end of line k's text at word k - 1 (counted
// from the first text byte, behind the words), then the texts of lines 1,
// 2, ... back to back.
uint16_t ShareSegment(WindowHalf half) {
  uint16_t share = half == WindowHalf::First ? pageWindow.firstShare
                                             : static_cast<uint16_t>(pageWindow.firstShare ^ 1u);
  return static_cast<uint16_t>(pageWindow.segment + share * pageWindow.shareParagraphs);
}

uint16_t TextBase() { return static_cast<uint16_t>(2u * pageWindow.linesPerPage); }

uint16_t LineEnd(uint16_t seg, uint16_t line) {
  return line == 0 ? 0 : pc::PeekWord(seg, static_cast<uint16_t>(2u * (line - 1u)));
}

uint16_t SeparatorSegment() {
  return static_cast<uint16_t>(pageWindow.segment + 2u * pageWindow.shareParagraphs);
}

void StoreSeparator() {
  pc::PokeByte(SeparatorSegment(), 0, pageWindow.separatorRule != 0 ? kSeparatorLength : 0);
}

// Where LoadPage finds a page's block: the half itself or the block buffer.
struct PageSource {
  uint16_t segment = 0;
  uint16_t lengths = 0;  // offset of line 1's length byte
  uint16_t at = 0;       // offset of the block's first byte
  uint16_t length = 0;   // bytes of the block there
};

uint16_t Smaller(uint16_t a, uint16_t b) { return a < b ? a : b; }

// Moves n bytes to a lower offset of the same segment, a stretch at a time
// through the near buffer (kMaxEncodedLine bytes); each stretch is read
// before the one above it is written, so the two may overlap.
void MoveDown(uint16_t seg, uint16_t to, uint16_t from, uint16_t n, uint8_t* stretch) {
  while (n != 0) {
    uint16_t step = Smaller(n, format::kMaxEncodedLine);
    pc::CopyFromFar(stretch, seg, from, step);
    pc::CopyToFar(seg, to, stretch, step);
    to = static_cast<uint16_t>(to + step);
    from = static_cast<uint16_t>(from + step);
    n = static_cast<uint16_t>(n - step);
  }
}

// Reads the page's block into the half so that its codes end where the
// half's room ends, and moves its first L length bytes into the upper half
// of the end-offset table, where writing the end offset of line k reaches
// no length byte above k. The lines are then expanded from the room's
// start, each line's codes taken out before its text is written, and a text
// may grow only up to the next code still to be read. The recorded room
// makes that enough for every line; where a damaged document records too
// little, the page is cut, and nothing is written outside the half. Codes
// beyond the room and length bytes beyond L are not read.
// A document that records no room has the block read into the buffer.
// scratch: kMaxEncodedLine bytes.
PageSource ReadPage(uint16_t file, const PageIndexEntry& entry, uint16_t seg, uint8_t* scratch) {
  PageSource source;
  if (pageWindow.readInPlace == 0) {
    ReadPageBlock(file, entry);
    source.segment = blockBuffer.segment;
    source.length = blockBuffer.length;
    return source;
  }
  uint16_t linesPerPage = pageWindow.linesPerPage;
  uint16_t lengths = Smaller(entry.LineCount, linesPerPage);
  uint16_t room = pageWindow.textRoom;
  // room + lengths stays below the share's end (2L + room).
  source.length = Smaller(entry.BlockLength, static_cast<uint16_t>(room + lengths));
  source.at = static_cast<uint16_t>(TextBase() + room - source.length);
  ReadBlockBytes(file, entry.BlockPosition, seg, source.at, source.length);
  source.segment = seg;
  source.lengths = linesPerPage;
  MoveDown(seg, linesPerPage, source.at, Smaller(lengths, source.length), scratch);
  return source;
}

}  // namespace

uint16_t WindowElements() { return static_cast<uint16_t>(2 * pageWindow.linesPerPage + 3); }

int32_t ElementOfLine(int32_t line) {
  if (pageWindow.windowFirst == kNoWindow) return -1;
  int32_t e = line - pageWindow.windowFirst + 1;
  if (e < 0 || e >= static_cast<int32_t>(WindowElements())) return -1;
  return e;
}

uint32_t WindowTextRoom(uint16_t linesPerPage, uint16_t pageRoom) {
  return format::PageTextRoom(linesPerPage, pageRoom);
}

bool CreateWindow(uint16_t linesPerPage, uint16_t pageRoom) {
  uint32_t table = 2u * static_cast<uint32_t>(linesPerPage);
  if (linesPerPage == 0 || table >= format::kPageShareBytes) return false;
  uint32_t room = WindowTextRoom(linesPerPage, pageRoom);
  uint16_t shareParagraphs = static_cast<uint16_t>((table + room + 15u) / 16u);
  // A document that records no room has its pages read into a buffer of
  // their own, sized once for the largest block of the index read at this
  // activation; nothing is allocated later, when the program may be running
  // as a pop-up.
  if (pageRoom == 0 && blockBuffer.segment == 0 &&
      !AllocateBlockBuffer(LargestBlockLength(pageIndex.capacity)))
    return false;
  uint16_t seg = 0;
  uint16_t largest = 0;
  uint16_t paragraphs = static_cast<uint16_t>(2u * shareParagraphs + kSeparatorParagraphs);
  if (pc::DosAllocate(paragraphs, seg, largest) != pc::DosError::None) return false;
  pageWindow = PageWindow{};
  pageWindow.linesPerPage = linesPerPage;
  pageWindow.segment = seg;
  pageWindow.shareParagraphs = shareParagraphs;
  pageWindow.textRoom = static_cast<uint16_t>(room);
  pageWindow.readInPlace = pageRoom != 0;
  // Every line of both halves empty: all end offsets 0.
  pc::FillFar(seg, 0, 0, static_cast<uint16_t>(table));
  pc::FillFar(static_cast<uint16_t>(seg + shareParagraphs), 0, 0, static_cast<uint16_t>(table));
  pc::PokeByte(SeparatorSegment(), 0, 0);
  return true;
}

void LoadPage(uint16_t file, uint16_t page, WindowHalf half) {
  if (pageWindow.segment == 0) return;
  pageWindow.walkStop = 0;
  uint16_t seg = ShareSegment(half);
  uint8_t encoded[format::kMaxEncodedLine];
  PageIndexEntry entry = IndexEntry(page);
  PageSource source = ReadPage(file, entry, seg, encoded);
  PageBlockLines lines(entry.LineCount, source.length);
  uint16_t textBase = TextBase();
  // Where the texts may reach: the room's end, or in place the next code
  // still to be read. That may be offset 65536, 0 in 16 bits: limit - out
  // is counted modulo 65536 and stays right.
  uint16_t limit = static_cast<uint16_t>(textBase + pageWindow.textRoom);
  uint16_t out = textBase;  // where the next text goes
  for (uint16_t k = 1; k <= pageWindow.linesPerPage; ++k) {
    uint8_t n = k <= lines.Stored()
                    ? pc::PeekByte(source.segment,
                                   static_cast<uint16_t>(source.lengths + BlockLengthByteAt(k)))
                    : 0;
    if (n != 0) {
      PageBlockLines::Span bytes = lines.Next(n);
      uint16_t from = static_cast<uint16_t>(source.at + bytes.at);
      if (bytes.count != 0) {
        pc::CopyFromFar(encoded, source.segment, from, bytes.count);
        if (pageWindow.readInPlace != 0) limit = static_cast<uint16_t>(from + bytes.count);
      }
      const ExpandedLine& line = ExpandLine(encoded, bytes.count);
      uint16_t length = Smaller(line.length, static_cast<uint16_t>(limit - out));
      pc::CopyToFar(seg, out, line.chars, length);
      out = static_cast<uint16_t>(out + length);
    }
    pc::PokeWord(seg, static_cast<uint16_t>(2u * (k - 1u)), static_cast<uint16_t>(out - textBase));
  }
  blockBuffer.length = 0;
}

void LoadPages(uint16_t file, const DocumentTrailer& trailer, uint16_t page) {
  if (pageWindow.segment == 0) return;
  uint16_t linesPerPage = pageWindow.linesPerPage;
  uint16_t next = static_cast<uint16_t>(page + 1);
  bool needFirst = page != pageWindow.firstPage;
  bool needSecond = next != pageWindow.secondPage;
  // Moving by one page, the page that stays changes halves: the two shares
  // trade places, and the one that is then reloaded is free to be written.
  if (page == pageWindow.secondPage) {
    pageWindow.firstShare ^= 1u;
    needFirst = false;
  } else if (next == pageWindow.firstPage) {
    pageWindow.firstShare ^= 1u;
    needSecond = false;
  }
  if (needFirst) LoadPage(file, page, WindowHalf::First);
  if (needSecond && next <= trailer.PageCount) LoadPage(file, next, WindowHalf::Second);
  int32_t first = SeparatorAbove(page, linesPerPage) + 1;
  pageWindow.windowFirst = first;
  // LineText's walk may give the window's lines up to its last element
  // (2L + 2), the closing separator excepted; none of them yet.
  int32_t held = first + 2 * static_cast<int32_t>(linesPerPage) + 2;
  int32_t closing = SeparatorAbove(static_cast<uint16_t>(trailer.PageCount + 1), linesPerPage);
  pageWindow.walkStop = held < closing ? held : closing;
  pageWindow.walkLine = pageWindow.walkStop;
  pageWindow.firstPage = page;
  pageWindow.secondPage = next;
  pageWindow.separatorRule = trailer.SeparatorRule;
  StoreSeparator();
}

void EmptyWindow() {
  pageWindow.firstPage = 0;
  pageWindow.secondPage = 0;
  pageWindow.windowFirst = kNoWindow;
  pageWindow.walkStop = 0;
}

void StartWindowWalk(uint16_t element) {
  pageWindow.walkElement = element;
  pageWindow.walkStart = kNoWalkStart;
}

uint8_t WindowText(uint16_t element, uint8_t* out) {
  StartWindowWalk(element);
  return WindowNextText(out);
}

uint8_t WindowNextText(uint8_t* out) {
  uint16_t element = pageWindow.walkElement;
  if (pageWindow.segment == 0 || element >= WindowElements()) return 0;
  pageWindow.walkElement = static_cast<uint16_t>(element + 1);
  // Element e is line k of a half; k = 0 is the separator above the half,
  // and k = L + 1 of the second half the separator below it.
  uint16_t linesPerPage = pageWindow.linesPerPage;
  WindowHalf half = element <= linesPerPage ? WindowHalf::First : WindowHalf::Second;
  uint16_t k =
      element <= linesPerPage ? element : static_cast<uint16_t>(element - linesPerPage - 1);
  uint16_t start = pageWindow.walkStart;
  if (k == 0 || k > linesPerPage) {
    // A separator; line 1 of the half below it starts at offset 0.
    pageWindow.walkStart = 0;
    uint8_t length = pc::PeekByte(SeparatorSegment(), 0) != 0 ? kSeparatorLength : 0;
    memset(out, '=', length);
    return length;
  }
  uint16_t seg = ShareSegment(half);
  if (start == kNoWalkStart) start = LineEnd(seg, static_cast<uint16_t>(k - 1));
  uint16_t end = pc::PeekWord(seg, static_cast<uint16_t>(2u * (k - 1u)));
  pageWindow.walkStart = end;
  // An end offset out of order or past the room reads as the empty text.
  if (end < start || end > pageWindow.textRoom) return 0;
  uint16_t length = static_cast<uint16_t>(end - start);
  if (length > format::kMaxLineChars) length = format::kMaxLineChars;
  if (length != 0) pc::CopyFromFar(out, seg, static_cast<uint16_t>(TextBase() + start), length);
  return static_cast<uint8_t>(length);
}
