#include "app/activation.h"

#include "app/hot_keys.h"
#include "app/main_menu.h"
#include "app/program_values.h"
#include "app/resident_mode.h"
#include "document/document_file.h"
#include "document/document_lines.h"
#include "document/file_io.h"
#include "document/open_document.h"
#include "platform/pc.h"
#include "print/print.h"
#include "resident/popup_kernel.h"
#include "screen/dialog.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "viewer/viewer.h"

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kSaveCells = 2001;
constexpr uint16_t kSaveParagraphs = (kSaveCells * 2 + 15) / 16;
constexpr int16_t kActivePage = -1;
constexpr uint16_t kResidentIdLength = 76;
// Standard input, output, error, auxiliary and printer.
constexpr uint16_t kInheritedHandles = 5;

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
  HideMouseCursor();
  activation.savedCursor = ReadCursor();
  SaveRect(1, 1, kScreenRows, kScreenColumns, activation.screenSaveBuffer, 0, kActivePage);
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
  if (t.PrintAllowed == 0 && t.ResidentAllowed == 0) return Screen::Viewer;
  if (t.StartInViewer != 0) return Screen::Viewer;
  return Screen::MainMenu;
}

}  // namespace

void InstallResident(uint16_t n) {
  const HotKey& hotKey = HotKeyRow(n);
  if (ArmPopup(CodeOf(hotKey), ResidentId, kResidentIdLength, &ActivationStart) !=
      ArmOutcome::Armed)
    return;
  CloseActivation();
  program.isResident = true;
  WriteStdout("TSR Installed.  Press <");
  WriteStdout(hotKey.name);
  WriteStdout("> to view document.\r\n");
  // The standard handles came from the shell: kept by a resident copy, a
  // redirected output would stay open, incomplete, until the next reboot.
  // The install line above was their last use.
  for (uint16_t handle = 0; handle < kInheritedHandles; ++handle) pc::DosClose(handle);
  StayResident(ResidentId, kResidentIdLength);
}

void CloseActivation() {
  CloseDocumentFile();
  RemoveCriticalErrorHook();
  if (activation.screenSaveBuffer != 0) {
    RestoreRect(1, 1, kScreenRows, kScreenColumns, activation.screenSaveBuffer, 0, kActivePage);
    RestoreCursor(activation.savedCursor);
    ShowMouseCursor();
  }
}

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

  // A pop-up comes only where it can be seen and undone: over an 80-column
  // text mode, on its active page. Over any other screen the hot key gets
  // the refusal of a document gone, and the screen is not touched.
  if (!UseActiveTextPage() && program.isResident) {
    Beep();
    Beep();
    PopDown();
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
    if (!CreateLineWindow()) EndForLackOfMemory();
    activation.windowCreated = true;
  }
  BeginViewerActivation(activation.adapterCode, firstActivation, program.isResident);
  BeginPrintActivation();

  if (program.isResident) RunScreens(activation.viewerActive ? Screen::Viewer : Screen::MainMenu);
  // TSR:n (resident use allowed, as the start checked) installs at once.
  if (program.residentRequest >= 1 && program.residentRequest <= kHotKeyCount) {
    InstallResident(program.residentRequest);
    CloseActivation();
    WriteStdout(AlreadyResident);
    WriteStdout("\r\n");
    pc::DosExit(1);
  }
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
      case Screen::HotKeyMenu: next = HotKeyMenu(); break;
      case Screen::InstallResident:
        InstallResident(activation.hotKeyChoice);
        // Refused: a copy is resident already; this one stays an ordinary run.
        ShowNotice(AlreadyResidentNotice);
        next = Screen::MainMenu;
        break;
      case Screen::RemoveResident: next = RemoveFromPopup(); break;
      case Screen::Exit: ExitSequence();
    }
    if (activation.quitRequested) next = Screen::Exit;
  }
}

void ExitSequence() {
  CloseActivation();
  if (program.isResident) PopDown();
  pc::DosExit(0);
}
