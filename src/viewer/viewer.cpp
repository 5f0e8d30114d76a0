#include "viewer/viewer.h"

#include "app/program_start.h"
#include "base/bytes.h"
#include "base/text.h"
#include "document/page_window.h"
#include "print/print.h"
#include "screen/dialog.h"
#include "screen/text_screen.h"
#include "viewer/search.h"

ViewerState viewer;

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kTitleRow = 1;
constexpr uint16_t kFirstTextRow = 2;
constexpr uint16_t kLastTextRow = kFirstTextRow + kTextRows - 1;
constexpr uint16_t kLabelColumn = 63;
constexpr uint8_t kHiddenLeft = 174;
constexpr uint8_t kHiddenRight = 175;

const char kKeyHelp[] =
    " F1-Page#                   F3-Search   F/B-Colors                   ESC-Menu";
constexpr uint16_t kKeyHelpLength = sizeof(kKeyHelp) - 1;
static_assert(kKeyHelpLength == 77, "the key-help line is 77 characters");

struct Overlay {
  const char* text;
  uint16_t position;  // 1-based, in the key-help text
};
constexpr Overlay kPrintOverlay = {"F2-Print Page", 13};
constexpr Overlay kResidentOverlay = {"F10-Exit TSR", 54};
constexpr Overlay kContinueOverlay = {"SPACE BAR-Continue Search ", 1};

// ---- State -----------------------------------------------------------------

// Where the viewer goes when its key loop ends; set with exitRequested.
Screen leaveTo = Screen::MainMenu;

// ---- Helpers ---------------------------------------------------------------

void ApplyOverlay(uint8_t* line, const Overlay& overlay) {
  uint16_t n = TextLength(overlay.text);
  memcpy(line + overlay.position - 1, overlay.text, n);
}

// Appends value in decimal behind a blank, or behind a minus sign when it is
// negative. Returns the new length.
uint16_t AppendNumber(uint8_t* out, uint16_t at, int32_t value) {
  uint32_t magnitude = value < 0 ? static_cast<uint32_t>(-(value + 1)) + 1u
                                 : static_cast<uint32_t>(value);
  out[at++] = value < 0 ? '-' : ' ';
  uint8_t digits[10];
  uint16_t n = 0;
  do {
    digits[n++] = static_cast<uint8_t>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  while (n != 0) out[at++] = digits[--n];
  return at;
}

uint16_t AppendText(uint8_t* out, uint16_t at, const char* text) {
  uint16_t n = TextLength(text);
  memcpy(out + at, text, n);
  return static_cast<uint16_t>(at + n);
}

// Pages p and p + 1 around line: the page of the line, one page earlier when
// that is the last page, never below page 1.
uint16_t WindowPageFor(int32_t line) {
  int32_t pages = program.trailer.PageCount;
  int32_t p = line / LineNumbersPerPage() + 1;
  if (p >= pages) p = p - 1;
  if (p <= 0) p = 1;
  return static_cast<uint16_t>(p);
}

// The element of the page window that holds line, or -1 when the window does
// not hold it.
int32_t ElementOf(int32_t line) {
  if (pageWindow.windowFirst == kRedraw) return -1;
  int32_t e = line - pageWindow.windowFirst + 1;
  if (e < 0 || e >= static_cast<int32_t>(WindowElements())) return -1;
  return e;
}

// Copies the text of document line into out; the lines past the last line of
// the last page (the closing separator and beyond) are empty. A line that the
// window does not hold moves the window to it first; only a document with
// fewer lines per page than the screen has rows ever needs that.
uint8_t LineText(int32_t line, uint8_t* out) {
  int32_t lineCount = static_cast<int32_t>(program.trailer.PageCount) * LineNumbersPerPage();
  if (line < 1 || line >= lineCount) return 0;
  int32_t e = ElementOf(line);
  if (e < 0) {
    LoadPages(program.documentFile, program.trailer, WindowPageFor(line));
    e = ElementOf(line);
    if (e < 0) return 0;
  }
  return WindowText(static_cast<uint16_t>(e), out);
}

// The 80 cells of one text row: the line's view from horizontalOffset, the
// left marker when the view does not start at the line's first character,
// and the right marker when the line goes on past column 80.
void ComposeRow(const uint8_t* text, uint8_t length, uint8_t* row) {
  memcpy(row, BlankLine, kScreenColumns);
  int32_t h = viewer.horizontalOffset;
  // Column c shows character h + c - 1 of the line (1-based), that is index
  // h + c - 2.
  for (int32_t c = 1; c <= kScreenColumns; ++c) {
    int32_t index = h + c - 2;
    if (index >= 0 && index < length) row[c - 1] = text[index];
  }
  if (h > 1) row[0] = kHiddenLeft;
  if (static_cast<int32_t>(length) > h + 79) row[kScreenColumns - 1] = kHiddenRight;
}

// Clamps topLine into 1 .. topLimit - 1. A document shorter than one screen
// has a limit below 2 and keeps top line 1.
void ClampTopLine() {
  if (viewer.topLine < 1) viewer.topLine = 1;
  if (viewer.topLine >= viewer.topLimit) viewer.topLine = viewer.topLimit - 1;
  if (viewer.topLine < 1) viewer.topLine = 1;
}

void DrawPageLabel() {
  viewer.pageShown = static_cast<int16_t>(viewer.topLine / LineNumbersPerPage() + 1);
  uint8_t label[40];
  uint16_t n = AppendText(label, 0, "Page ");
  n = AppendNumber(label, n, viewer.pageShown);
  n = AppendText(label, n, " of");
  n = AppendNumber(label, n, program.trailer.PageCount);
  n = AppendText(label, n, "   ");
  // The label stays in the title bar: what would pass column 80 is only the
  // trailing blanks of four-digit page counts, and writing them would run
  // on into the first text row.
  constexpr uint16_t kRoom = kScreenColumns - kLabelColumn + 1;
  if (n > kRoom) n = kRoom;
  WriteText(label, n, kTitleRow, kLabelColumn, kDialogAttr);
}

void DrawTitleBar() {
  uint8_t row[kScreenColumns];
  memcpy(row, BlankLine, kScreenColumns);
  memcpy(row + 1, program.trailer.Title1, format::kTitleSize);
  WriteText(row, kScreenColumns, kTitleRow, 1, kDialogAttr);
}

// Redraws the label and the rows for topLine, moving the window first when
// the 23 rows leave it.
void Redraw() {
  int32_t F = pageWindow.windowFirst;
  int32_t L = program.trailer.LinesPerPage;
  if (F == kRedraw || viewer.topLine < F || viewer.topLine + kTextRows > F + 2 * L + 2) {
    LoadPages(program.documentFile, program.trailer, WindowPageFor(viewer.topLine));
  }
  DrawPageLabel();
  DrawTextRows();
}

void NextForeground() {
  uint16_t c = viewer.textColour;
  uint16_t fg = static_cast<uint16_t>(c % 16 + 1);
  if (fg > 15) fg = 0;
  viewer.textColour = static_cast<uint16_t>(c / 16 * 16 + fg);
}

void NextBackground() {
  uint16_t c = viewer.textColour;
  uint16_t bg = static_cast<uint16_t>(c / 16 + 1);
  if (bg > 7) bg = 0;
  viewer.textColour = static_cast<uint16_t>(c % 16 + bg * 16);
}

// Acts on one key of the viewer's loop.
void HandleKey(KeyCode k) {
  switch (k) {
    case key::Up: viewer.topLine -= 1; break;
    case key::Down: viewer.topLine += 1; break;
    case key::PgUp: viewer.topLine -= kPageStep; break;
    case key::PgDn: viewer.topLine += kPageStep; break;
    case key::Home: viewer.topLine = 1; break;
    case key::End: viewer.topLine = viewer.topLimit; break;
    case key::Left:
      if (viewer.horizontalOffset > 1) {
        viewer.horizontalOffset -= 1;
        viewer.shownTop = kRedraw;
      }
      break;
    case key::Right:
      if (viewer.horizontalOffset < kMaxHorizontalOffset) {
        viewer.horizontalOffset += 1;
        viewer.shownTop = kRedraw;
      }
      break;
    case key::Tab:
      viewer.horizontalOffset = static_cast<int16_t>(viewer.horizontalOffset + kSideStep);
      if (viewer.horizontalOffset > kMaxHorizontalOffset) viewer.horizontalOffset = kMaxHorizontalOffset;
      viewer.shownTop = kRedraw;
      break;
    case key::ShiftTab:
      if (viewer.horizontalOffset > 1) {
        viewer.horizontalOffset = static_cast<int16_t>(viewer.horizontalOffset - kSideStep);
        if (viewer.horizontalOffset < 1) viewer.horizontalOffset = 1;
        viewer.shownTop = kRedraw;
      }
      break;
    case key::CtrlLeft:
      viewer.horizontalOffset = 1;
      viewer.shownTop = kRedraw;
      break;
    case key::CtrlRight:
      viewer.horizontalOffset = kMaxHorizontalOffset;
      viewer.shownTop = kRedraw;
      break;
    case key::F1:
      PagePrompt();
      viewer.shownTop = kRedraw;
      ShowKeyHelp();
      break;
    case key::F3: SearchPrompt(); break;
    case key::Space: RunSearch(); break;
    case key::F2:
      if (program.trailer.PrintAllowed != 0) PrintCurrentPage();
      break;
    case 'F':
    case 'f':
      NextForeground();
      DrawTextRows();
      break;
    case 'B':
    case 'b':
      NextBackground();
      DrawTextRows();
      break;
    case key::F10:
      // Leaving the pop-up ends the activation; viewerActive stays set so
      // that the next pop-up opens the viewer again.
      if (program.isResident) {
        viewer.exitRequested = true;
        leaveTo = Screen::Exit;
      }
      break;
    case key::Esc:
      // Back to the menu when it has something to offer; a document that
      // allows neither printing nor resident use started in the viewer and
      // ends the program here.
      viewer.exitRequested = true;
      leaveTo = program.trailer.PrintAllowed != 0 || program.trailer.ResidentAllowed != 0
                    ? Screen::MainMenu
                    : Screen::Exit;
      break;
    default: break;
  }
}

}  // namespace

// ---- The viewer --------------------------------------------------------------

void ShowKeyHelp() {
  uint8_t line[kKeyHelpLength];
  memcpy(line, kKeyHelp, kKeyHelpLength);
  if (program.trailer.PrintAllowed != 0) ApplyOverlay(line, kPrintOverlay);
  if (program.isResident) ApplyOverlay(line, kResidentOverlay);
  if (viewer.continueHint) ApplyOverlay(line, kContinueOverlay);
  ShowMessage(line, kKeyHelpLength);
}

void DrawTextRows() {
  // A document with few lines per page needs more than the window's two
  // pages for one screen; LineText then moves the window, and it is put
  // back on the pages it held so that the search finds the view where it
  // expects it.
  uint16_t heldPage = pageWindow.firstPage;
  uint8_t text[format::kMaxLineChars];
  uint8_t row[kScreenColumns];
  for (uint16_t r = 1; r <= kTextRows; ++r) {
    int32_t line = viewer.topLine + r - 1;
    uint8_t length = LineText(line, text);
    ComposeRow(text, length, row);
    WriteText(row, kScreenColumns, static_cast<uint16_t>(kFirstTextRow + r - 1), 1, viewer.textColour);
  }
  if (heldPage != 0 && pageWindow.firstPage != heldPage) {
    LoadPages(program.documentFile, program.trailer, heldPage);
  }
  viewer.shownTop = viewer.topLine;
}

Screen RunViewer() {
  CursorOff();
  viewer.viewerActive = true;
  DrawTitleBar();
  ShowKeyHelp();
  DrawFilledBox(kFirstTextRow, 1, kLastTextRow, kScreenColumns, 0, viewer.textColour);
  viewer.exitRequested = false;
  leaveTo = Screen::MainMenu;

  while (!viewer.exitRequested) {
    ClampTopLine();
    if (viewer.topLine != viewer.shownTop) Redraw();
    if (viewer.hitColumn != 0) {
      DrawSearchHighlight();
      ShowKeyHelp();
    } else if (viewer.continueHint) {
      viewer.continueHint = false;
      ShowKeyHelp();
    }
    HandleKey(WaitKey());
  }

  return leaveTo;
}

void ResetViewerState() { viewer = ViewerState{}; }
