// The viewer: its state and its screen.
#pragma once

#include <stdint.h>

#include "app/activation.h"
#include "app/program_start.h"
#include "screen/keyboard.h"

constexpr uint16_t kTextRows = 23;
constexpr uint16_t kPageStep = 22;
constexpr uint16_t kSideStep = 5;
constexpr int16_t kMaxHorizontalOffset = 30;
constexpr uint16_t kSearchTextRoom = 25;
constexpr int32_t kRedraw = -999;

struct ViewerState {
  int32_t topLine = 1;
  int32_t shownTop = kRedraw;
  int32_t topLimit = 0;  // N x (L + 1) - 22, set at every activation
  int16_t horizontalOffset = 1;
  uint16_t textColour = 0x07;
  int16_t pageShown = 0;
  bool exitRequested = false;
  bool viewerActive = false;
  // The search state.
  uint8_t searchText[kSearchTextRoom] = {};
  uint8_t searchLength = 0;
  int32_t hitLine = 0;
  int16_t hitColumn = 0;
  bool continueHint = false;
};
extern ViewerState viewer;

// Runs the viewer until the reader leaves; gives the screen to go to next
// (the main menu, or the exit sequence).
Screen RunViewer();
void DrawTextRows();
// L + 1: the line numbers every page takes (its lines and a separator).
inline int32_t LineNumbersPerPage() {
  return static_cast<int32_t>(program.trailer.LinesPerPage) + 1;
}
void ShowKeyHelp();

void ResetViewerState();
