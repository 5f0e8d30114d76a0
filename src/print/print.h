// Printing: the print dialog, the viewer's F2 and the print job.
#pragma once

#include <stdint.h>

struct PrintSettings {
  char outputName[80] = {};  // ASCIIZ, at most 79 characters
  bool translateToAscii = false;
  int16_t leftMargin = 0;
  int16_t firstPage = 0;
  int16_t lastPage = 0;
  bool abandon = false;
};
extern PrintSettings printSettings;

// From the main menu; always returns to it.
void PrintDialog();
// The viewer's F2: page pageShown to PRN.
void PrintCurrentPage();
void PrintRange(int16_t first, int16_t last);

void ResetPrintState();
