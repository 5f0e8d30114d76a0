#include "viewer/search.h"

#include "base/bytes.h"
#include "base/text.h"
#include "document/document_lines.h"
#include "document/open_document.h"
#include "document/page_geometry.h"
#include "screen/dialog.h"
#include "screen/keyboard.h"
#include "screen/prompt.h"
#include "screen/text_screen.h"
#include "viewer/view.h"

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint8_t kHighlightOnDark = 0x70;
constexpr uint8_t kHighlightOnLight = 0x0F;
constexpr uint16_t kLastDarkColour = 0x6F;  // background 0..6

// ---- State -----------------------------------------------------------------

// The line under comparison, as stored, is the shared working line
// (document_lines.h): one buffer for the whole run, so that the search
// allocates nothing and keeps the stack small.
static_assert(format::kMaxLineChars <= kLineWorkBytes, "a line fits the working line");

// ---- Helpers ---------------------------------------------------------------

// True when the n characters at text, upper-cased, begin the search text.
bool MatchesAt(const uint8_t* text, uint8_t n) {
  for (uint8_t k = 0; k < n; ++k) {
    if (UpperCase(text[k]) != viewer.searchText[k]) return false;
  }
  return true;
}

// Index of the first c in text[at .. limit - 1], or limit; one string scan.
__attribute__((noinline)) uint16_t NextOf(const uint8_t* text, uint16_t at, uint16_t limit,
                                          uint8_t c) {
  const void* p = __builtin_memchr(text + at, c, static_cast<uint16_t>(limit - at));
  return p != nullptr ? static_cast<uint16_t>(static_cast<const uint8_t*>(p) - text) : limit;
}

// 1-based position of the first occurrence of searchText (upper-cased) in
// text, with the letter case of text folded, or 0. One pass over the line:
// string scans find the places of the search text's first character, in
// each case once, and only there is the rest compared.
int16_t FindInLine(const uint8_t* text, uint8_t length) {
  uint8_t n = viewer.searchLength;
  if (n == 0 || n > length) return 0;
  uint8_t first = viewer.searchText[0];
  uint8_t firstOther =
      first >= 'A' && first <= 'Z' ? static_cast<uint8_t>(first + ('a' - 'A')) : first;
  const uint16_t starts = static_cast<uint16_t>(length - n + 1);
  uint16_t next = NextOf(text, 0, starts, first);
  uint16_t nextOther = firstOther != first ? NextOf(text, 0, starts, firstOther) : starts;
  for (;;) {
    uint16_t hit = next < nextOther ? next : nextOther;
    if (hit == starts) return 0;
    if (MatchesAt(text + hit, n)) return static_cast<int16_t>(hit + 1);
    if (hit == next) {
      next = NextOf(text, static_cast<uint16_t>(hit + 1), starts, first);
    } else {
      nextOther = NextOf(text, static_cast<uint16_t>(hit + 1), starts, firstOther);
    }
  }
}

// The last line a pass over the pair from page p reads: the last line of
// page p + 1, or of page p when there is no page p + 1 (a one-page document),
// so that the search never reads a page the document does not have. The
// separator after that page ends the pair and is not searched.
int32_t LastSearchedLine(uint16_t p) {
  return LastLineOf(p < document.trailer.PageCount ? static_cast<uint16_t>(p + 1) : p);
}

enum class PassEnd : uint8_t { Hit, Esc, Exhausted };

// Searches lines from .. last, one keyboard poll per line. On a hit sets the
// hit fields.
PassEnd SearchPass(int32_t from, int32_t last) {
  for (int32_t line = from; line <= last; ++line) {
    // Esc stops at once; any other key typed during the search is dropped.
    if (PollKey() == key::Esc) return PassEnd::Esc;
    uint8_t length = LineText(line, lineWork);
    int16_t column = FindInLine(lineWork, length);
    if (column != 0) {
      viewer.hitColumn = column;
      viewer.hitLine = line;
      viewer.topLine = viewer.hitLine - 1;
      viewer.continueHint = true;
      return PassEnd::Hit;
    }
  }
  return PassEnd::Exhausted;
}

// After no match or Esc: the rows come back as they were before the search,
// also under the prompt box of F3.
void PutViewBack(int32_t topLine) {
  viewer.continueHint = false;
  ShowKeyHelp();
  viewer.hitLine = 0;
  viewer.topLine = topLine;
  DrawTextRows();
}

}  // namespace

void RunSearch() {
  if (viewer.searchLength == 0) return;
  const int32_t savedTop = viewer.topLine;
  ShowMessage("Searching....");

  const uint16_t pageCount = document.trailer.PageCount;
  int32_t from = viewer.hitLine == 0 ? viewer.topLine : viewer.hitLine + 1;

  // The search goes through the document two pages at a time. The first
  // pair is the one the window holds the resume line in: the view's pages,
  // or the pages around the last hit when the reader has moved since.
  uint16_t pair = ReadyLines(from, from);
  for (;;) {
    PassEnd end = SearchPass(from, LastSearchedLine(pair));
    if (end == PassEnd::Hit) {
      // Forces the redraw even when the clamp keeps the top line where it was
      // (hits near the end), so that an older highlight and the prompt box go.
      ForceRedraw();
      return;
    }
    if (end == PassEnd::Esc) break;
    if (pair + 1 >= pageCount) {
      ShowMessage("Search found no match.  Press Return.");
      WaitKey();
      break;
    }
    pair = static_cast<uint16_t>(pair + 2);
    from = SeparatorAbove(pair) + 1;
    if (pair >= pageCount) {
      // The page before the last was the second page of the pass just
      // ended; the last pass begins at the separator above the last page.
      pair = static_cast<uint16_t>(pageCount - 1);
      from = SeparatorAbove(pageCount);
    }
    ReadyLines(from, LastSearchedLine(pair));
  }
  PutViewBack(savedTop);
}

void DrawSearchHighlight() {
  int16_t column = viewer.hitColumn;
  viewer.hitColumn = 0;
  if (column <= 0) return;
  int32_t row = viewer.hitLine - viewer.topLine + kFirstTextRow;
  if (row < kFirstTextRow || row >= kFirstTextRow + kTextRows) return;
  uint8_t length = LineText(viewer.hitLine, lineWork);
  int32_t h = viewer.horizontalOffset;
  // Column c shows character h + c - 1. The markers of a shifted view
  // (column 1) and of a line that goes on past the screen (column 80) keep
  // their cells; the highlight covers only the hit's characters that stand
  // on screen.
  int32_t firstColumn = h > 1 ? 2 : 1;
  int32_t lastColumn = static_cast<int32_t>(length) > h + 79 ? kScreenColumns - 1 : kScreenColumns;
  int32_t hitEnd = column + viewer.searchLength - 1;
  if (hitEnd > length) hitEnd = length;
  int32_t from = column - h + 1;
  int32_t to = hitEnd - h + 1;
  if (from < firstColumn) from = firstColumn;
  if (to > lastColumn) to = lastColumn;
  if (from > to) return;

  uint16_t attr = viewer.textColour <= kLastDarkColour ? kHighlightOnDark : kHighlightOnLight;
  WriteText(lineWork + (from + h - 2), static_cast<uint16_t>(to - from + 1),
            static_cast<uint16_t>(row), static_cast<uint16_t>(from), attr);
}

void SearchPrompt() {
  uint8_t field[kSearchTextRoom];
  // The field offers the current search text again.
  AskInPromptBox("Text to Search For:", field, kSearchTextRoom, viewer.searchText,
                 viewer.searchLength);
  viewer.hitColumn = 0;
  uint16_t n = TrimmedLength(field, kSearchTextRoom);
  for (uint16_t k = 0; k < n; ++k) viewer.searchText[k] = UpperCase(field[k]);
  viewer.searchLength = static_cast<uint8_t>(n);
  ForceRedraw();
  // A blank answer starts nothing; the redraw removes the box.
  if (viewer.searchLength != 0) RunSearch();
}
