#include "app/activation.h"

#include "app/main_menu.h"
#include "app/program_start.h"
#include "document/document_file.h"
#include "document/file_io.h"
#include "document/page_window.h"
#include "platform/pc.h"
#include "print/print.h"
#include "screen/dialog.h"
#include "screen/text_screen.h"
#include "viewer/viewer.h"

ActivationValues activation;

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kSaveCells = 2001;
constexpr uint16_t kSaveParagraphs = (kSaveCells * 2 + 15) / 16;
constexpr int16_t kActivePage = -1;

// ---- Helpers ---------------------------------------------------------------

// The ScreenSaveBuffer: a DOS block of its own, cleared, allocated once for
// the whole run (a pop-up allocates nothing).
bool AllocateScreenSaveBuffer() {
  uint16_t seg = 0;
  uint16_t largest = 0;
  if (pc::DosAllocate(kSaveParagraphs, seg, largest) != 0) return false;
  pc::FillFar(seg, 0, 0, kSaveCells * 2);
  activation.screenSaveBuffer = seg;
  return true;
}

void SaveScreen() {
  activation.savedCursor = ReadCursor();
  SaveRect(1, 1, kScreenRows, kScreenColumns, activation.screenSaveBuffer, 0, kActivePage);
}

// The exit sequence's first three steps: the document closed, the handler
// given back, the screen and cursor as they were before the activation.
void CloseActivation() {
  FileClose(program.documentFile);
  RemoveCriticalErrorHook();
  if (activation.screenSaveBuffer != 0) {
    RestoreRect(1, 1, kScreenRows, kScreenColumns, activation.screenSaveBuffer, 0, kActivePage);
    RestoreCursor(activation.savedCursor);
  }
}

// Ends the first activation when DOS has no room for what the viewer needs.
// The message comes after the screen is restored, so that it stays visible.
[[noreturn]] void EndForLackOfMemory() {
  CloseActivation();
  WriteStdout(NotEnoughMemory);
  WriteStdout("\r\n");
  pc::DosExit(0);
}

Screen FirstScreen() {
  const DocumentTrailer& t = program.trailer;
  // FIXME: a TSR: switch (residentRequest 1..4) should install the resident
  // pop-up with that hot key here; until resident mode exists the program
  // starts at its main menu instead.
  if (program.residentRequest >= 1 && program.residentRequest <= 4) return Screen::MainMenu;
  if (t.PrintAllowed == 0 && t.ResidentAllowed == 0) return Screen::Viewer;
  if (t.StartInViewer != 0) return Screen::Viewer;
  return Screen::MainMenu;
}

}  // namespace

void InstallCriticalErrorHook() { pc::HookCriticalError(&lastError); }

void RemoveCriticalErrorHook() { pc::UnhookCriticalError(); }

void ActivationStart() {
  if (activation.screenSaveBuffer == 0) {
    if (!AllocateScreenSaveBuffer()) {
      WriteStdout(NotEnoughMemory);
      WriteStdout("\r\n");
      pc::DosExit(0);
    }
    activation.adapterCode = DetectAdapter();
  }

  SaveScreen();
  InstallCriticalErrorHook();
  if (!OpenDocument()) ExitSequence();
  ReadPageIndex(program.documentFile, program.trailer);

  const DocumentTrailer& t = program.trailer;
  viewer.topLimit = static_cast<int32_t>(t.PageCount) * (static_cast<int32_t>(t.LinesPerPage) + 1) - 22;
  activation.quitRequested = false;
  // A margin chosen in the print dialog survives later pop-ups.
  if (printSettings.leftMargin == 0) printSettings.leftMargin = static_cast<int16_t>(t.PrintMargin);
  viewer.shownTop = kRedraw;

  if (program.isResident) RunScreens(viewer.viewerActive ? Screen::Viewer : Screen::MainMenu);

  if (!activation.windowCreated) {
    if (!CreateWindow(t.LinesPerPage)) EndForLackOfMemory();
    activation.windowCreated = true;
    viewer.topLine = 1;
    viewer.textColour = activation.adapterCode >= 3 ? t.ColorAttr : t.MonoAttr;
  }

  RunScreens(FirstScreen());
}

void RunScreens(Screen first) {
  Screen next = first;
  for (;;) {
    switch (next) {
      case Screen::MainMenu: next = MainMenu(); break;
      case Screen::Viewer: next = RunViewer(); break;
      case Screen::PrintDialog:
        PrintDialog();
        next = Screen::MainMenu;
        break;
      // FIXME: the hot-key menu and the removal of the resident copy come
      // with resident mode; until then the menu is drawn again.
      case Screen::HotKeyMenu: next = Screen::MainMenu; break;
      case Screen::RemoveResident: next = Screen::MainMenu; break;
      case Screen::Exit: ExitSequence();
    }
    if (activation.quitRequested) next = Screen::Exit;
  }
}

void ExitSequence() {
  CloseActivation();
  // FIXME: in the resident copy (program.isResident) control goes back to
  // the interrupted program through PopDown; until resident mode exists the
  // program ends here in every case.
  pc::DosExit(0);
}

void ResetActivationState() { activation = ActivationValues{}; }
