#include "viewer/viewer.h"

#include "document/open_document.h"
#include "document/page_geometry.h"
#include "platform/display_adapters.h"
#include "print/print.h"
#include "screen/dialog.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "viewer/page_prompt.h"
#include "viewer/search.h"

namespace {

// ---- State -----------------------------------------------------------------

// Where the viewer goes when its key loop ends; set with exitRequested.
ViewerExit leaveTo = ViewerExit::ToMenu;

// ---- Helpers ---------------------------------------------------------------

// Clamps topLine into 1 .. topLimit - 1. A document shorter than one screen
// has a limit below 2 and keeps top line 1.
void ClampTopLine() {
  int32_t top = viewer.topLine;
  if (top >= viewer.topLimit) top = viewer.topLimit - 1;
  if (top < 1) top = 1;
  viewer.topLine = top;
}

// The page prompt's answer: the view starts at the separator above the
// page, which labels as that page; 0 (no answer) leaves the view where it is.
void JumpToPage(int32_t page) {
  if (page != 0) viewer.topLine = SeparatorAbove(static_cast<uint16_t>(page));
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
        ForceRedraw();
      }
      break;
    case key::Right:
      if (viewer.horizontalOffset < kMaxHorizontalOffset) {
        viewer.horizontalOffset += 1;
        ForceRedraw();
      }
      break;
    case key::Tab:
      viewer.horizontalOffset = static_cast<int16_t>(viewer.horizontalOffset + kSideStep);
      if (viewer.horizontalOffset > kMaxHorizontalOffset)
        viewer.horizontalOffset = kMaxHorizontalOffset;
      ForceRedraw();
      break;
    case key::ShiftTab:
      if (viewer.horizontalOffset > 1) {
        viewer.horizontalOffset = static_cast<int16_t>(viewer.horizontalOffset - kSideStep);
        if (viewer.horizontalOffset < 1) viewer.horizontalOffset = 1;
        ForceRedraw();
      }
      break;
    case key::CtrlLeft:
      viewer.horizontalOffset = 1;
      ForceRedraw();
      break;
    case key::CtrlRight:
      viewer.horizontalOffset = kMaxHorizontalOffset;
      ForceRedraw();
      break;
    case key::F1:
      JumpToPage(PagePrompt());
      ForceRedraw();
      ShowKeyHelp();
      break;
    case key::F3: SearchPrompt(); break;
    case key::Space: RunSearch(); break;
    case key::F2:
      if (document.trailer.PrintAllowed != 0) {
        PrintCurrentPage(viewer.pageShown);
        ForceRedraw();
        ShowKeyHelp();
      }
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
      if (viewer.resident) {
        viewer.exitRequested = true;
        leaveTo = ViewerExit::EndActivation;
      }
      break;
    case key::Esc:
      // Back to the menu when it has something to offer; a document that
      // allows neither printing nor resident use started in the viewer and
      // ends the program here.
      viewer.exitRequested = true;
      leaveTo = document.trailer.PrintAllowed != 0 || document.trailer.ResidentAllowed != 0
                    ? ViewerExit::ToMenu
                    : ViewerExit::EndActivation;
      break;
    default: break;
  }
}

}  // namespace

void BeginViewerActivation(AdapterCode adapter, bool firstActivation, bool resident) {
  const DocumentTrailer& t = document.trailer;
  // The last row shows line topLine + 22: the limit keeps the closing
  // separator of the last page on the bottom row at most.
  viewer.topLimit = TopLimit(kTextRows);
  viewer.resident = resident;
  if (firstActivation)
    StartViewerValues(AdapterTakesColourAttr(adapter) ? t.ColorAttr : t.MonoAttr);
}

ViewerExit RunViewer() {
  CursorOff();
  DrawTitleBar();
  ShowKeyHelp();
  // Style 0 frames the text area with character 0, which shows as blank.
  DrawFilledBox(kFirstTextRow, 1, kFirstTextRow + kTextRows - 1, kScreenColumns, 0,
                viewer.textColour);
  ForceRedraw();
  viewer.exitRequested = false;
  leaveTo = ViewerExit::ToMenu;

  while (!viewer.exitRequested) {
    ClampTopLine();
    if (viewer.topLine != viewer.shownTop) RedrawView();
    if (viewer.hitColumn != 0) {
      DrawSearchHighlight();
      ShowKeyHelp();
    } else if (viewer.continueHint) {
      viewer.continueHint = false;
      ShowKeyHelp();
    }
    HandleKey(WaitKey());
  }

  // The screen that follows draws over the rows.
  ForceRedraw();
  return leaveTo;
}
