#include "app/activation.h"

#include "app/main_menu.h"
#include "app/program_values.h"
#include "document/document_file.h"
#include "document/file_io.h"
#include "document/open_document.h"
#include "document/page_window.h"
#include "platform/pc.h"
#include "print/print.h"
#include "screen/dialog.h"
#include "screen/text_screen.h"
#include "viewer/viewer.h"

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
  if (pc::DosAllocate(kSaveParagraphs, seg, largest) != pc::DosError::None) return false;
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
  CloseDocumentFile();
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
  const DocumentTrailer& t = document.trailer;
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
  ReadPageIndex(document.file, document.trailer);

  activation.quitRequested = false;

  // The page window is made once, at the first activation; a pop-up never
  // allocates.
  bool firstActivation = !activation.windowCreated;
  if (firstActivation) {
    if (!CreateWindow(document.trailer.LinesPerPage)) EndForLackOfMemory();
    activation.windowCreated = true;
  }
  BeginViewerActivation(activation.adapterCode, firstActivation, program.isResident);
  BeginPrintActivation();

  if (program.isResident) RunScreens(activation.viewerActive ? Screen::Viewer : Screen::MainMenu);
  RunScreens(FirstScreen());
}

void RunScreens(Screen first) {
  Screen next = first;
  for (;;) {
    switch (next) {
      case Screen::MainMenu:
        activation.viewerActive = false;
        next = MainMenu();
        break;
      case Screen::Viewer:
        activation.viewerActive = true;
        next = RunViewer() == ViewerExit::ToMenu ? Screen::MainMenu : Screen::Exit;
        break;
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
