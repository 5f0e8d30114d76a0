// The program's start from DOS, the document check and the program-wide
// values that live until the program ends.
#pragma once

#include <stdint.h>

#include "document/format.h"

// The program-wide values set up at start.
struct ProgramValues {
  char documentPath[128] = {};  // ASCIIZ; DOS full paths are shorter
  uint16_t residentRequest = 0;  // 0..4
  bool isResident = false;
  uint16_t documentFile = 0xFFFF;  // open during an activation
  DocumentTrailer trailer;
};
extern ProgramValues program;

// The 76-character identification text.
extern const char ResidentId[77];

// Entry from DOS. Never returns.
[[noreturn]] void ProgramStart();

// Writes the running program's full path into out (ASCIIZ, room for 128);
// returns false (empty text) before DOS 3.0.
bool FindOwnPath(char* out);

// Opens documentPath and reads the trailer into program.trailer; reports a
// failure (two beeps, and outside a pop-up the message and a key wait).
bool OpenDocument();

// Writes bytes to standard output through DOS.
void WriteStdout(const char* text);

// Written when DOS cannot give the memory the viewer needs.
extern const char NotEnoughMemory[];

void ResetProgramValues();
