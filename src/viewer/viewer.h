// The viewer: its key loop over the view of src/viewer/view.h.
#pragma once

#include <stdint.h>

#include "screen/text_screen.h"
#include "viewer/view.h"

constexpr uint16_t kPageStep = 22;
constexpr uint16_t kSideStep = 5;
constexpr int16_t kMaxHorizontalOffset = 30;

// Where the viewer hands control when the reader leaves it.
enum class ViewerExit : uint8_t {
  ToMenu,
  EndActivation,
};

// Sets up the viewer for an activation of the document just opened: its
// scroll limit, and whether the activation is a pop-up (F10 ends it). The
// first activation also starts the view at line 1 in the text colour for
// the display (the colour attribute where the adapter table says so).
void BeginViewerActivation(AdapterCode adapter, bool firstActivation, bool resident);

// Runs the viewer until the reader leaves.
ViewerExit RunViewer();
