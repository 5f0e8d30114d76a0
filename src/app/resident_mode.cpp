#include "app/resident_mode.h"

#include "app/main_menu.h"
#include "app/program_values.h"
#include "platform/pc.h"
#include "screen/dialog.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

const HotKey kHotKeys[4] = {
    {"Ctrl+Alt-D", 0x0C20},
    {"Ctrl+Alt-V", 0x0C2F},
    {"Ctrl+Alt-Tab", 0x0C0F},
    {"Ctrl+Alt-BackSpace", 0x0C0E},
};

const char AlreadyResident[] = "TSR is already installed.";
const char AlreadyResidentNotice[] = "TSR is already installed.  Press Return";

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kChoiceColumn = 28;

const char* const kChoiceLabels[4] = {"1) - ", "2) - ", "3) - ", "4) - "};

// ---- Helpers ---------------------------------------------------------------

void DrawHotKeyMenu() {
  DrawDialogFrame(DialogBands::TitleAndSelection);
  WriteText("TSR Hot Keys", dialog::kTitleRow, 33, kDialogAttr);
  for (uint16_t i = 0; i < 4; ++i) {
    uint16_t row = static_cast<uint16_t>(10 + 2 * i);
    WriteText(kChoiceLabels[i], row, kChoiceColumn, kDialogAttr);
    WriteText(kHotKeys[i].name, row, kChoiceColumn + 5, kDialogAttr);
  }
  WriteText("Enter Selection:", dialog::kSelectionRow, 29, kDialogAttr);
  CursorOn();
  Locate(dialog::kSelectionRow, 46);
}

// The hot key a key of the box chooses: 1..4, or 0 for none.
uint16_t ChosenHotKey(KeyCode k) {
  if (k >= '1' && k <= '4') return static_cast<uint16_t>(k - '0');
  if (k <= key::F1 && k >= key::F4) return static_cast<uint16_t>(-k - 58);
  return 0;
}

}  // namespace

Screen HotKeyMenu() {
  DrawHotKeyMenu();
  for (;;) {
    KeyCode k = WaitKey();
    if (k == key::Esc) return Screen::MainMenu;
    uint16_t n = ChosenHotKey(k);
    if (n == 0) continue;
    activation.hotKeyChoice = n;
    return Screen::InstallResident;
  }
}

Screen RemoveFromPopup() {
  if (RemoveResident()) {
    ShowMessage("TSR Removed.  Press Return to Exit");
    Locate(25, 45);
    WaitKey();
    activation.quitRequested = true;
    return Screen::Exit;
  }
  ShowMessage("Unable to remove TSR.  Reboot Now");
  Locate(25, 40);
  WaitKey();
  return Screen::MainMenu;
}
