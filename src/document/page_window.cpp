#include "document/page_window.h"

#include "base/bytes.h"
#include "document/document_file.h"
#include "document/line_expand.h"
#include "platform/pc.h"

PageWindow pageWindow;

namespace {

constexpr uint16_t kSlotParagraphs = kWindowSlotBytes / 16;
constexpr uint8_t kSeparatorLength = 108;

// Element e's slot: a segment of its own, ten paragraphs above the last, so
// any lines-per-page is reached with offset 0.
uint16_t SlotSegment(uint16_t element) {
  return static_cast<uint16_t>(pageWindow.segment + element * kSlotParagraphs);
}

bool HasElement(uint16_t element) { return pageWindow.segment != 0 && element < WindowElements(); }

void StoreText(uint16_t element, const uint8_t* text, uint8_t length) {
  if (!HasElement(element)) return;
  pc::PokeByte(SlotSegment(element), 0, length);
  if (length != 0) pc::CopyToFar(SlotSegment(element), 1, text, length);
}

// An expanded line has its length byte right before its characters, as a
// slot has: both go into the slot in one far copy.
static_assert(__builtin_offsetof(ExpandedLine, chars) == 1, "length byte, then the characters");
void StoreExpanded(uint16_t element, const ExpandedLine& line) {
  if (!HasElement(element)) return;
  pc::CopyToFar(SlotSegment(element), 0, reinterpret_cast<const uint8_t*>(&line),
                static_cast<uint16_t>(line.length + 1u));
}

void CopyElement(uint16_t from, uint16_t to) {
  uint8_t text[format::kMaxLineChars];
  uint8_t length = WindowText(from, text);
  StoreText(to, text, length);
}

void StoreSeparators() {
  uint8_t rule[kSeparatorLength];
  memset(rule, '=', kSeparatorLength);
  uint8_t length = pageWindow.separatorRule != 0 ? kSeparatorLength : 0;
  uint16_t linesPerPage = pageWindow.linesPerPage;
  StoreText(0, rule, length);
  StoreText(static_cast<uint16_t>(linesPerPage + 1), rule, length);
  StoreText(static_cast<uint16_t>(2 * linesPerPage + 2), rule, length);
}

}  // namespace

uint16_t WindowElements() { return static_cast<uint16_t>(2 * pageWindow.linesPerPage + 3); }

int32_t ElementOfLine(int32_t line) {
  if (pageWindow.windowFirst == kNoWindow) return -1;
  int32_t e = line - pageWindow.windowFirst + 1;
  if (e < 0 || e >= static_cast<int32_t>(WindowElements())) return -1;
  return e;
}

bool CreateWindow(uint16_t linesPerPage) {
  // The slots, ten paragraphs each, must fit a 16-bit paragraph count.
  uint32_t paragraphs = (2u * static_cast<uint32_t>(linesPerPage) + 3u) * kSlotParagraphs;
  if (paragraphs > 0xFFFFu) return false;
  uint16_t seg = 0;
  uint16_t largest = 0;
  if (pc::DosAllocate(static_cast<uint16_t>(paragraphs), seg, largest) != pc::DosError::None)
    return false;
  pageWindow = PageWindow{};
  pageWindow.linesPerPage = linesPerPage;
  pageWindow.segment = seg;
  for (uint16_t e = 0; e < WindowElements(); ++e) pc::PokeByte(SlotSegment(e), 0, 0);
  // The loader's block buffer is sized once, for the largest block of the
  // index read at this activation; nothing is allocated later, when the
  // program may be running as a pop-up.
  if (blockBuffer.segment == 0) AllocateBlockBuffer(LargestBlockLength(pageIndex.capacity));
  return true;
}

void LoadPage(uint16_t file, uint16_t page, WindowHalf half) {
  if (pageWindow.segment == 0) return;
  uint16_t linesPerPage = pageWindow.linesPerPage;
  uint16_t base = half == WindowHalf::First ? 1 : static_cast<uint16_t>(linesPerPage + 2);
  PageIndexEntry entry = IndexEntry(page);
  ReadPageBlock(file, entry);

  uint16_t blockLength = blockBuffer.length;
  uint16_t stored = entry.LineCount < blockLength ? entry.LineCount : blockLength;
  uint32_t pos = entry.LineCount;  // 0-based offset of the first encoded line
  uint8_t encoded[format::kMaxEncodedLine];
  for (uint16_t k = 1; k <= linesPerPage; ++k) {
    uint16_t element = static_cast<uint16_t>(base + k - 1);
    int16_t n = k <= stored ? pc::PeekByte(blockBuffer.segment, static_cast<uint16_t>(k - 1)) : -1;
    if (n <= 0) {
      StoreText(element, nullptr, 0);
      continue;
    }
    uint16_t take = static_cast<uint16_t>(n);
    if (pos >= blockLength) {
      take = 0;
    } else if (pos + take > blockLength) {
      take = static_cast<uint16_t>(blockLength - pos);
    }
    if (take != 0) pc::CopyFromFar(encoded, blockBuffer.segment, static_cast<uint16_t>(pos), take);
    const ExpandedLine& line = ExpandLine(encoded, take);
    StoreExpanded(element, line);
    pos += static_cast<uint16_t>(n);
  }
  blockBuffer.length = 0;
}

void LoadPages(uint16_t file, const DocumentTrailer& trailer, uint16_t page) {
  if (pageWindow.segment == 0) return;
  uint16_t linesPerPage = pageWindow.linesPerPage;
  uint16_t next = static_cast<uint16_t>(page + 1);
  bool needFirst = page != pageWindow.firstPage;
  bool needSecond = next != pageWindow.secondPage;
  if (page == pageWindow.secondPage) {
    // Moving on by one page: the second half becomes the first.
    for (uint16_t k = 1; k <= linesPerPage; ++k)
      CopyElement(static_cast<uint16_t>(linesPerPage + 1 + k), k);
    needFirst = false;
  } else if (next == pageWindow.firstPage) {
    // Moving back by one page: the first half becomes the second.
    for (uint16_t k = 1; k <= linesPerPage; ++k)
      CopyElement(k, static_cast<uint16_t>(linesPerPage + 1 + k));
    needSecond = false;
  }
  if (needFirst) LoadPage(file, page, WindowHalf::First);
  if (needSecond && next <= trailer.PageCount) LoadPage(file, next, WindowHalf::Second);
  pageWindow.windowFirst =
      static_cast<int32_t>(page - 1) * static_cast<int32_t>(linesPerPage + 1) + 1;
  pageWindow.firstPage = page;
  pageWindow.secondPage = next;
  pageWindow.separatorRule = trailer.SeparatorRule;
  StoreSeparators();
}

void EmptyWindow() {
  pageWindow.firstPage = 0;
  pageWindow.secondPage = 0;
  pageWindow.windowFirst = kNoWindow;
}

uint8_t WindowText(uint16_t element, uint8_t* out) {
  if (!HasElement(element)) return 0;
  uint8_t length = pc::PeekByte(SlotSegment(element), 0);
  if (length > format::kMaxLineChars) length = format::kMaxLineChars;
  if (length != 0) pc::CopyFromFar(out, SlotSegment(element), 1, length);
  return length;
}
