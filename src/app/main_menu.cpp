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

// The background unit: four blanks, a diamond, a blank, the title, a blank, a
// diamond, four blanks.
constexpr uint8_t kDiamond = 4;
constexpr uint16_t kUnitExtra = 12;
// The longest repeated text: (80 \ U + 2) x U is at most 80 + 2U, and U is
// at most the title's 35 characters plus 12.
constexpr uint16_t kPatternRoom = kScreenColumns + 2 * (format::kTitleSize + kUnitExtra);

// ---- Helpers ---------------------------------------------------------------

// Copies the 80 characters of pattern from 1-based position start into row;
// positions outside the pattern stay blank.
void TakeSpan(const uint8_t* pattern, uint16_t patternLength, int32_t start, uint8_t* row) {
  for (int32_t i = 0; i < kScreenColumns; ++i) {
    int32_t at = start - 1 + i;
    row[i] = at >= 0 && at < patternLength ? pattern[at] : ' ';
  }
}

}  // namespace

void DrawMenuBackground() {
  uint8_t patterns[4][kScreenColumns];  // P1 .. P4
  for (auto& p : patterns) memcpy(p, BlankLine, kScreenColumns);

  const char* title = document.trailer.Title2;
  uint16_t t = TrimmedLength(title, format::kTitleSize);
  if (t != 0) {
    uint8_t unit[format::kTitleSize + kUnitExtra];
    uint16_t U = static_cast<uint16_t>(t + kUnitExtra);
    memset(unit, ' ', U);
    unit[4] = kDiamond;
    memcpy(unit + 6, title, t);
    unit[U - 5] = kDiamond;

    uint8_t pattern[kPatternRoom];
    uint16_t repeats = static_cast<uint16_t>(kScreenColumns / U + 2);
    uint16_t length = 0;
    for (uint16_t i = 0; i < repeats; ++i) {
      memcpy(pattern + length, unit, U);
      length = static_cast<uint16_t>(length + U);
    }
    int32_t centre = length / 2 - 39;
    TakeSpan(pattern, length, centre, patterns[3]);          // P4: centred
    TakeSpan(pattern, length, centre + U / 2, patterns[1]);  // P2: half a unit on
  }

  // Rows 1, 5, 9 ... take P2, rows 2, 6 ... P3, rows 3, 7 ... P4, rows 4, 8 ... P1.
  for (uint16_t r = 1; r <= kScreenRows; ++r) {
    uint16_t which = static_cast<uint16_t>(r % 4);  // index 0 is P1, 1 is P2 ...
    WriteText(patterns[which], kScreenColumns, r, 1, document.trailer.BackgroundAttr);
  }
}

void ShowDisabledNotice() {
  DrawFilledBox(22, 13, 24, 67, kSingleLine, kDialogAttr);
  WriteText("This feature has been disabled.  Press Return", 23, 18, kDialogAttr);
  Locate(23, 64);
  Beep();
  WaitKey();
}

Screen MainMenu() {
  DrawMenuBackground();

  DrawDialogFrame(DialogBands::TitleAndSelection);

  const DocumentTrailer& t = document.trailer;
  uint16_t titleLength = TrimmedLength(t.Title1, format::kTitleSize);
  WriteText(reinterpret_cast<const uint8_t*>(t.Title1), titleLength, dialog::kTitleRow,
            static_cast<uint16_t>(40 - titleLength / 2), kDialogAttr);
  WriteText("1) - View Document", 10, kItemColumn, kDialogAttr);
  WriteText("2) - Print Document", 12, kItemColumn, kDialogAttr);
  WriteText(program.isResident ? "3) - Remove TSR" : "3) - Install as TSR", 14, kItemColumn, kDialogAttr);
  WriteText("4) - Exit Program", 16, kItemColumn, kDialogAttr);
  WriteText("Enter Selection:", dialog::kSelectionRow, 29, kDialogAttr);

  for (;;) {
    CursorOn();
    Locate(dialog::kSelectionRow, kSelectionCursorColumn);
    switch (WaitKey()) {
      case '1':
      case key::F1:
        return Screen::Viewer;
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
      case key::Esc:
        activation.quitRequested = true;
        return Screen::Exit;
      default:
        break;  // ignored: nothing is redrawn
    }
  }
}
