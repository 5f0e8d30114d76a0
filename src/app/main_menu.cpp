#include "app/main_menu.h"

#include "app/program_values.h"
#include "base/bytes.h"
#include "base/text.h"
#include "document/open_document.h"
#include "screen/dialog.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kItemColumn = 28;
constexpr uint16_t kSelectionCursorColumn = 46;

// The background repeats a unit made of the subtitle: four blanks, a
// diamond, a blank, the subtitle, a blank, a diamond, four blanks.
constexpr uint8_t kDiamond = 4;
constexpr uint16_t kFirstDiamondAt = 4;
constexpr uint16_t kSubtitleAt = 6;
constexpr uint16_t kUnitFrame = 12;  // the blanks and diamonds around the subtitle
constexpr uint16_t kLongestUnit = format::kTitleSize + kUnitFrame;
// The repeated units cover the screen from any start within the first unit:
// as many whole units as fit the screen, and two more. That is never more
// than the screen's width and two of the longest units.
constexpr uint16_t kPatternRoom = kScreenColumns + 2 * kLongestUnit;

// ---- Helpers ---------------------------------------------------------------

// Copies the 80 characters of pattern from 1-based position start into row;
// positions outside the pattern stay blank.
void TakeSpan(const uint8_t* pattern, uint16_t patternLength, int16_t start, uint8_t* row) {
  for (uint16_t i = 0; i < kScreenColumns; ++i) {
    uint16_t at = static_cast<uint16_t>(start - 1 + i);  // below 0: wraps past the pattern
    row[i] = at < patternLength ? pattern[at] : ' ';
  }
}

}  // namespace

// The subtitle laid like bricks: the even rows are blank, and the odd rows
// show the repeated unit, centred on rows 3, 7, 11 ... and half a unit on
// from there on rows 1, 5, 9 ... A document without a subtitle gets a blank
// background.
void DrawMenuBackground() {
  uint8_t centredRow[kScreenColumns];
  uint8_t shiftedRow[kScreenColumns];
  memset(centredRow, ' ', kScreenColumns);
  memset(shiftedRow, ' ', kScreenColumns);
  // The blank rows first, while the rows are still blank: no table of 80
  // blanks in the program for them.
  for (uint16_t r = 2; r <= kScreenRows; r = static_cast<uint16_t>(r + 2))
    WriteText(centredRow, kScreenColumns, r, 1, document.trailer.BackgroundAttr);

  const char* subtitle = document.trailer.Title2;
  uint16_t subtitleLength = TrimmedLength(subtitle, format::kTitleSize);
  if (subtitleLength != 0) {
    uint8_t unit[kLongestUnit];
    uint16_t unitLength = static_cast<uint16_t>(subtitleLength + kUnitFrame);
    memset(unit, ' ', unitLength);
    unit[kFirstDiamondAt] = kDiamond;
    memcpy(unit + kSubtitleAt, subtitle, subtitleLength);
    unit[unitLength - 1 - kFirstDiamondAt] = kDiamond;

    uint8_t pattern[kPatternRoom];
    uint16_t units = static_cast<uint16_t>(kScreenColumns / unitLength + 2);
    uint16_t length = 0;
    for (uint16_t i = 0; i < units; ++i) {
      memcpy(pattern + length, unit, unitLength);
      length = static_cast<uint16_t>(length + unitLength);
    }
    // Where the 80 columns centred on the pattern begin (1-based).
    int16_t centredStart = static_cast<int16_t>(length / 2 - (kScreenColumns / 2 - 1));
    TakeSpan(pattern, length, centredStart, centredRow);
    TakeSpan(pattern, length, static_cast<int16_t>(centredStart + unitLength / 2), shiftedRow);
  }

  for (uint16_t r = 1; r <= kScreenRows; r = static_cast<uint16_t>(r + 2)) {
    const uint8_t* row = r % 4 == 1 ? shiftedRow : centredRow;
    WriteText(row, kScreenColumns, r, 1, document.trailer.BackgroundAttr);
  }
}

void ShowNotice(const char* text) {
  DrawFilledBox(22, 13, 24, 67, kSingleLine, kDialogAttr);
  WriteText(text, 23, 18, kDialogAttr);
  Locate(23, static_cast<uint16_t>(18 + TextLength(text) + 1));
  Beep();
  WaitKey();
}

void ShowDisabledNotice() { ShowNotice("This feature has been disabled.  Press Return"); }

Screen MainMenu() {
  DrawMenuBackground();

  DrawDialogFrame(DialogBands::TitleAndSelection);

  const DocumentTrailer& t = document.trailer;
  uint16_t titleLength = TrimmedLength(t.Title1, format::kTitleSize);
  WriteText(reinterpret_cast<const uint8_t*>(t.Title1), titleLength, dialog::kTitleRow,
            static_cast<uint16_t>(40 - titleLength / 2), kDialogAttr);
  WriteText("1) - View Document", 10, kItemColumn, kDialogAttr);
  WriteText("2) - Print Document", 12, kItemColumn, kDialogAttr);
  WriteText(program.isResident ? "3) - Remove TSR" : "3) - Install as TSR", 14, kItemColumn,
            kDialogAttr);
  WriteText("4) - Exit Program", 16, kItemColumn, kDialogAttr);
  WriteText("Enter Selection:", dialog::kSelectionRow, 29, kDialogAttr);

  for (;;) {
    CursorOn();
    Locate(dialog::kSelectionRow, kSelectionCursorColumn);
    switch (WaitKey()) {
      case '1':
      case key::F1: return Screen::Viewer;
      case '2':
      case key::F2:
        if (t.PrintAllowed != 0) return Screen::PrintDialog;
        ShowDisabledNotice();
        return Screen::MainMenu;
      case '3':
      case key::F3:
        if (t.ResidentAllowed == 0) {
          ShowDisabledNotice();
          return Screen::MainMenu;
        }
        return program.isResident ? Screen::RemoveResident : Screen::HotKeyMenu;
      case '4':
      case key::F4:
      case key::Esc: activation.quitRequested = true; return Screen::Exit;
      default: break;  // ignored: nothing is redrawn
    }
  }
}
