// The start of every activation, the screens it passes control between and
// the exit sequence that ends it.
//
// Screens never call each other: each returns the screen to go to next and
// one loop runs them, so a thousand round trips between the menu and the
// viewer leave the stack as deep as one.
#pragma once

#include <stdint.h>

#include "screen/text_screen.h"

enum class Screen : uint8_t {
  MainMenu,
  Viewer,
  PrintDialog,
  HotKeyMenu,
  RemoveResident,
  Exit,
};

struct ActivationValues {
  uint16_t screenSaveBuffer = 0;  // segment of 2001 cells; 0 = not allocated
  AdapterCode adapterCode = 0;
  CursorState savedCursor = 0;
  bool quitRequested = false;
  bool windowCreated = false;
};
extern ActivationValues activation;

// Opens an activation and runs its screens. Never returns.
[[noreturn]] void ActivationStart();
// Runs screens from `first` until one ends the activation.
[[noreturn]] void RunScreens(Screen first);
// Ends the activation: closes the document, gives the critical-error handler
// back, restores the screen and cursor, then ends the program (or, resident,
// returns to the interrupted program). Never returns.
[[noreturn]] void ExitSequence();

// The program-wide critical-error handler (INT 24h).
void InstallCriticalErrorHook();
void RemoveCriticalErrorHook();

void ResetActivationState();
