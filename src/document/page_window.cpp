#include "document/page_window.h"

#include "base/bytes.h"
#include "document/document_file.h"
#include "document/line_expand.h"
#include "platform/pc.h"

PageWindow pageWindow;

namespace {

constexpr uint8_t kSeparatorLength = 108;
// The separator text, which the three separator elements share, behind the
// two shares: its length byte, then its characters.
constexpr uint16_t kSeparatorParagraphs = (1 + kSeparatorLength + 15) / 16;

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
  uint8_t rule[kSeparatorLength];
  memset(rule, '=', kSeparatorLength);
  uint8_t length = pageWindow.separatorRule != 0 ? kSeparatorLength : 0;
  pc::PokeByte(SeparatorSegment(), 0, length);
  if (length != 0) pc::CopyToFar(SeparatorSegment(), 1, rule, length);
}

bool IsSeparator(uint16_t element) {
  uint16_t linesPerPage = pageWindow.linesPerPage;
  return element == 0 || element == linesPerPage + 1 || element == 2 * linesPerPage + 2;
}

}  // namespace

uint16_t WindowElements() { return static_cast<uint16_t>(2 * pageWindow.linesPerPage + 3); }

int32_t ElementOfLine(int32_t line) {
  if (pageWindow.windowFirst == kNoWindow) return -1;
  int32_t e = line - pageWindow.windowFirst + 1;
  if (e < 0 || e >= static_cast<int32_t>(WindowElements())) return -1;
  return e;
}

uint32_t WindowTextRoom(uint16_t linesPerPage, uint16_t largestPageText) {
  return format::PageTextRoom(linesPerPage, largestPageText);
}

bool CreateWindow(uint16_t linesPerPage, uint16_t largestPageText) {
  uint32_t table = 2u * static_cast<uint32_t>(linesPerPage);
  if (linesPerPage == 0 || table >= format::kPageShareBytes) return false;
  uint32_t room = WindowTextRoom(linesPerPage, largestPageText);
  uint16_t shareParagraphs = static_cast<uint16_t>((table + room + 15u) / 16u);
  uint16_t seg = 0;
  uint16_t largest = 0;
  uint16_t paragraphs = static_cast<uint16_t>(2u * shareParagraphs + kSeparatorParagraphs);
  if (pc::DosAllocate(paragraphs, seg, largest) != pc::DosError::None) return false;
  pageWindow = PageWindow{};
  pageWindow.linesPerPage = linesPerPage;
  pageWindow.segment = seg;
  pageWindow.shareParagraphs = shareParagraphs;
  pageWindow.textRoom = static_cast<uint16_t>(room);
  // Every line of both halves empty: all end offsets 0.
  pc::FillFar(seg, 0, 0, static_cast<uint16_t>(table));
  pc::FillFar(static_cast<uint16_t>(seg + shareParagraphs), 0, 0, static_cast<uint16_t>(table));
  pc::PokeByte(SeparatorSegment(), 0, 0);
  // The loader's block buffer is sized once, for the largest block of the
  // index read at this activation; nothing is allocated later, when the
  // program may be running as a pop-up.
  if (blockBuffer.segment == 0) AllocateBlockBuffer(LargestBlockLength(pageIndex.capacity));
  return true;
}

void LoadPage(uint16_t file, uint16_t page, WindowHalf half) {
  if (pageWindow.segment == 0) return;
  uint16_t linesPerPage = pageWindow.linesPerPage;
  uint16_t seg = ShareSegment(half);
  PageIndexEntry entry = IndexEntry(page);
  ReadPageBlock(file, entry);

  uint16_t blockLength = blockBuffer.length;
  uint16_t stored = entry.LineCount < blockLength ? entry.LineCount : blockLength;
  uint32_t pos = entry.LineCount;  // 0-based offset of the first encoded line
  uint16_t used = 0;               // characters of the half's room taken
  uint8_t encoded[format::kMaxEncodedLine];
  for (uint16_t k = 1; k <= linesPerPage; ++k) {
    int16_t n = k <= stored ? pc::PeekByte(blockBuffer.segment, static_cast<uint16_t>(k - 1)) : -1;
    uint16_t length = 0;
    if (n > 0) {
      uint16_t take = static_cast<uint16_t>(n);
      if (pos >= blockLength) {
        take = 0;
      } else if (pos + take > blockLength) {
        take = static_cast<uint16_t>(blockLength - pos);
      }
      if (take != 0)
        pc::CopyFromFar(encoded, blockBuffer.segment, static_cast<uint16_t>(pos), take);
      const ExpandedLine& line = ExpandLine(encoded, take);
      // A page larger than the recorded room is cut where the room ends.
      length = line.length;
      if (length > pageWindow.textRoom - used)
        length = static_cast<uint16_t>(pageWindow.textRoom - used);
      if (length != 0)
        pc::CopyToFar(seg, static_cast<uint16_t>(TextBase() + used), line.chars, length);
      pos += static_cast<uint16_t>(n);
    }
    used = static_cast<uint16_t>(used + length);
    pc::PokeWord(seg, static_cast<uint16_t>(2u * (k - 1u)), used);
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
  pageWindow.windowFirst =
      static_cast<int32_t>(page - 1) * static_cast<int32_t>(linesPerPage + 1) + 1;
  pageWindow.firstPage = page;
  pageWindow.secondPage = next;
  pageWindow.separatorRule = trailer.SeparatorRule;
  StoreSeparator();
}

void EmptyWindow() {
  pageWindow.firstPage = 0;
  pageWindow.secondPage = 0;
  pageWindow.windowFirst = kNoWindow;
}

uint8_t WindowText(uint16_t element, uint8_t* out) {
  if (pageWindow.segment == 0 || element >= WindowElements()) return 0;
  if (IsSeparator(element)) {
    uint8_t length = pc::PeekByte(SeparatorSegment(), 0);
    if (length > kSeparatorLength) length = kSeparatorLength;
    if (length != 0) pc::CopyFromFar(out, SeparatorSegment(), 1, length);
    return length;
  }
  uint16_t linesPerPage = pageWindow.linesPerPage;
  WindowHalf half = element <= linesPerPage ? WindowHalf::First : WindowHalf::Second;
  uint16_t line =
      element <= linesPerPage ? element : static_cast<uint16_t>(element - linesPerPage - 1);
  uint16_t seg = ShareSegment(half);
  uint16_t start = LineEnd(seg, static_cast<uint16_t>(line - 1));
  uint16_t end = LineEnd(seg, line);
  if (end < start || end > pageWindow.textRoom) return 0;
  uint16_t length = static_cast<uint16_t>(end - start);
  if (length > format::kMaxLineChars) length = format::kMaxLineChars;
  if (length != 0) pc::CopyFromFar(out, seg, static_cast<uint16_t>(TextBase() + start), length);
  return static_cast<uint8_t>(length);
}
