#include "viewer/view.h"

#include "base/bytes.h"
#include "base/text.h"
#include "document/document_lines.h"
#include "document/open_document.h"
#include "document/page_geometry.h"
#include "screen/dialog.h"
#include "screen/text_screen.h"

ViewerState viewer;

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kTitleRow = 1;
constexpr uint16_t kLabelColumn = 63;
constexpr uint8_t kHiddenLeft = 174;
constexpr uint8_t kHiddenRight = 175;

const char kKeyHelp[] =
    " F1-Page#                   F3-Search   F/B-Colors                   ESC-Menu";
constexpr uint16_t kKeyHelpLength = sizeof(kKeyHelp) - 1;
static_assert(kKeyHelpLength == 77, "the key-help line is 77 characters");

// An overlay of the key-help line: the 1-based position it starts at (13,
// 54, 1), as its first byte, then its text. No table of pointers and
// positions beside the texts.
constexpr char kPrintOverlay[] =
    "\x0D"
    "F2-Print Page";
constexpr char kResidentOverlay[] =
    "\x36"
    "F10-Exit TSR";
constexpr char kContinueOverlay[] =
    "\x01"
    "SPACE BAR-Continue Search ";

// ---- Helpers ---------------------------------------------------------------

void ApplyOverlay(uint8_t* line, const char* overlay) {
  const char* text = overlay + 1;
  memcpy(line + static_cast<uint8_t>(overlay[0]) - 1, text, TextLength(text));
}

// Appends value in decimal behind a blank, or behind its minus sign when it
// is negative. Returns the new length.
uint16_t AppendNumber(uint8_t* out, uint16_t at, int32_t value) {
  if (value >= 0) out[at++] = ' ';
  return static_cast<uint16_t>(at + WriteDecimal(value, out + at));
}

__attribute__((noinline)) uint16_t AppendText(uint8_t* out, uint16_t at, const char* text) {
  uint16_t n = TextLength(text);
  memcpy(out + at, text, n);
  return static_cast<uint16_t>(at + n);
}

// The 80 cells of one text row: the line's view from horizontalOffset, the
// left marker when the view does not start at the line's first character,
// and the right marker when the line goes on past column 80.
void ComposeRow(const uint8_t* text, uint8_t length, uint8_t* row) {
  memset(row, ' ', kScreenColumns);
  int16_t h = viewer.horizontalOffset;
  // Column c shows character h + c - 1 of the line (1-based): the view is
  // one block of the line from index h - 1 on. The keys keep h at 1 or
  // more.
  uint16_t first = static_cast<uint16_t>(h - 1);
  if (first < length) {
    uint16_t shown = static_cast<uint16_t>(length - first);
    memcpy(row, text + first, shown < kScreenColumns ? shown : kScreenColumns);
  }
  if (h > 1) row[0] = kHiddenLeft;
  if (static_cast<int32_t>(length) > h + 79) row[kScreenColumns - 1] = kHiddenRight;
}

void DrawPageLabel() {
  viewer.pageShown = static_cast<int16_t>(PageOfLine(viewer.topLine));
  uint8_t label[40];
  uint16_t n = AppendText(label, 0, "Page ");
  n = AppendNumber(label, n, viewer.pageShown);
  n = AppendText(label, n, " of");
  n = AppendNumber(label, n, document.trailer.PageCount);
  n = AppendText(label, n, "   ");
  // The label stays in the title bar: what would pass column 80 is only the
  // trailing blanks of four-digit page counts, and writing them would run
  // on into the first text row.
  constexpr uint16_t kRoom = kScreenColumns - kLabelColumn + 1;
  if (n > kRoom) n = kRoom;
  WriteText(label, n, kTitleRow, kLabelColumn, kDialogAttr);
}

}  // namespace

void DrawTitleBar() {
  uint8_t row[kScreenColumns];
  memset(row, ' ', kScreenColumns);
  memcpy(row + 1, document.trailer.Title1, format::kTitleSize);
  WriteText(row, kScreenColumns, kTitleRow, 1, kDialogAttr);
}

void RedrawView() {
  DrawPageLabel();
  DrawTextRows();
}

void ShowKeyHelp() {
  uint8_t line[kKeyHelpLength];
  memcpy(line, kKeyHelp, kKeyHelpLength);
  if (document.trailer.PrintAllowed != 0) ApplyOverlay(line, kPrintOverlay);
  if (viewer.resident) ApplyOverlay(line, kResidentOverlay);
  if (viewer.continueHint) ApplyOverlay(line, kContinueOverlay);
  ShowMessage(line, kKeyHelpLength);
}

void DrawTextRows() {
  // The window moves only when the 23 rows leave it. A document with few
  // lines a page needs more than its two pages for one screen; the rows are
  // read from the last up, so that the window then ends on the pages of the
  // top row, where a search from the view begins.
  ReadyLines(viewer.topLine, viewer.topLine + kTextRows - 1);
  uint8_t text[format::kMaxLineChars];
  uint8_t row[kScreenColumns];
  for (uint16_t r = kTextRows; r >= 1; --r) {
    uint8_t length = LineText(viewer.topLine + r - 1, text);
    ComposeRow(text, length, row);
    WriteText(row, kScreenColumns, static_cast<uint16_t>(kFirstTextRow + r - 1), 1,
              viewer.textColour);
  }
  viewer.shownTop = viewer.topLine;
}

void StartViewerValues(uint16_t textColour) {
  viewer.topLine = 1;
  viewer.horizontalOffset = 1;
  viewer.textColour = textColour;
}

void ResetViewerState() {
  viewer = ViewerState{};
  StartViewerValues(0x07);
  ForceRedraw();
}
