// The viewer's state and the drawing of its screen, shared by the key loop,
// the page prompt and the search.
#pragma once

#include <stdint.h>

constexpr uint16_t kTextRows = 23;
constexpr uint16_t kFirstTextRow = 2;
constexpr uint16_t kSearchTextRoom = 25;
// shownTop while the rows on screen are not the view's: the loop draws them
// before it waits for the next key. No top line is 0 (the loop keeps it at 1
// or more before it compares), and a zero is the shortest value to store.
constexpr int32_t kRedraw = 0;

// Every value starts as zero, so that the record costs the program file no
// bytes; the first activation gives the view its start (StartViewerValues),
// and RunViewer marks the rows as not shown before it draws.
struct ViewerState {
  int32_t topLine = 0;
  int32_t shownTop = 0;
  int32_t topLimit = 0;  // one past the last top line; set at every activation
  int16_t horizontalOffset = 0;
  uint16_t textColour = 0;
  int16_t pageShown = 0;
  bool exitRequested = false;
  bool resident = false;  // this activation is a pop-up: F10 leaves it
  // The search state.
  uint8_t searchText[kSearchTextRoom] = {};
  uint8_t searchLength = 0;
  int32_t hitLine = 0;
  int16_t hitColumn = 0;
  bool continueHint = false;
};
extern ViewerState viewer;

// Marks the rows as not shown, after something else has drawn over them.
inline void ForceRedraw() { viewer.shownTop = kRedraw; }

void DrawTitleBar();
// Redraws the page label and the rows for topLine.
void RedrawView();
// Draws the 23 text rows from topLine, at the horizontal offset in the text
// colour; the document's window moves when the rows leave it.
void DrawTextRows();
void ShowKeyHelp();

// The view's start: line 1 at the top, no columns hidden, in textColour.
void StartViewerValues(uint16_t textColour);
// The values before any activation: the start in light grey on black, the
// rows not shown.
void ResetViewerState();
