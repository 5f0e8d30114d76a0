/*
 * Shows a screen, waits for a key and returns the Screen to go to next, so control passes by
 * return value. The hot-key number travels in the shared activation values and must be stored
 * before the install is requested. Removal acts first, then reports its result.
 */
#include "app/resident_mode.h"

#include "app/hot_keys.h"
#include "app/main_menu.h"
#include "app/program_values.h"
#include "platform/pc.h"
#include "screen/dialog.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

const char AlreadyResident[] = "TSR is already installed.";
const char AlreadyResidentNotice[] = "TSR is already installed.  Press Return";

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kChoiceColumn = 28;

// ---- Helpers ---------------------------------------------------------------

void DrawHotKeyMenu() {
  DrawDialogFrame(DialogBands::TitleAndSelection);
  WriteText("TSR Hot Keys", dialog::kTitleRow, 33, kDialogAttr);
  // One row a hot key: "n) - " and its name.
  char label[] = "n) - ";
  for (uint16_t i = 0; i < kHotKeyCount; ++i) {
    // Rows are two apart: i = 0 gives row 10, i = 3 row 16.
    uint16_t row = static_cast<uint16_t>(10 + 2 * i);
    label[0] = static_cast<char>(kHotKeys[i].digit);
    WriteText(label, row, kChoiceColumn, kDialogAttr);
    // The label fills five cells, so the name starts at column 33.
    WriteText(kHotKeys[i].name, row, kChoiceColumn + 5, kDialogAttr);
  }
  WriteText("Enter Selection:", dialog::kSelectionRow, 29, kDialogAttr);
  CursorOn();
  Locate(dialog::kSelectionRow, 46);
}

}  // namespace

Screen HotKeyMenu() {
  DrawHotKeyMenu();
  for (;;) {
    KeyCode k = WaitKey();
    if (k == key::Esc) return Screen::MainMenu;
    uint16_t n = HotKeyOfKey(k);
    // Zero means the key picks no hot key; the box stays as drawn.
    if (n == 0) continue;
    activation.hotKeyChoice = n;
    return Screen::InstallResident;
  }
}

Screen RemoveFromPopup() {
  bool removed = RemoveResident();
  ShowMessage(removed ? "TSR Removed.  Press Return to Exit" : "Unable to remove TSR.  Reboot Now");
  Locate(25, removed ? 45 : 40);
  WaitKey();
  // After a refusal the copy stays resident, so quitRequested is left alone and the pop-up
  // continues.
  if (!removed) return Screen::MainMenu;
  activation.quitRequested = true;
  return Screen::Exit;
}
