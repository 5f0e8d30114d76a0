// The values the program's start, its activations and its screens share:
// the program-wide values that live until the program ends, the values of
// the current activation, the screens the activation passes control
// between, and the texts and services every one of them uses.
#pragma once

#include <stdint.h>

#include "screen/text_screen.h"

// The program-wide values set up at start; the document itself is in
// document/open_document.h.
struct ProgramValues {
  uint16_t residentRequest = 0;  // TSR:n, a hot key 1 .. kHotKeyCount; 0 none
  bool isResident = false;
};
extern ProgramValues program;

enum class Screen : uint8_t {
  MainMenu,
  Viewer,
  PrintDialog,
  HotKeyMenu,
  InstallResident,  // with the hot key chosen in the hot-key box
  RemoveResident,
  Exit,
};

struct ActivationValues {
  uint16_t screenSaveBuffer = 0;  // segment of 2001 cells; 0 = not allocated
  AdapterCode adapterCode = 0;
  CursorState savedCursor = 0;
  bool quitRequested = false;
  bool windowCreated = false;
  // The viewer was the last screen shown: the next pop-up opens it again.
  bool viewerActive = false;
  uint16_t hotKeyChoice = 0;  // 1 .. kHotKeyCount, chosen in the hot-key box
};
extern ActivationValues activation;

// The 76-character identification text.
extern const char ResidentId[77];
// Written when DOS cannot give the memory the viewer needs.
extern const char NotEnoughMemory[];

// Writes bytes to standard output through DOS.
void WriteStdout(const char* text);

// Opens the document and reads its trailer; reports a failure (two beeps,
// and outside a pop-up the message and a key wait).
bool OpenDocument();

void ResetProgramValues();
void ResetActivationState();
