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

// At every activation: a left margin of 0 (none chosen in the dialog yet)
// becomes the document's own; a margin chosen survives later pop-ups.
void BeginPrintActivation();
// From the main menu; always returns to it.
void PrintDialog();
// The viewer's F2: the page on view to PRN.
void PrintCurrentPage(int16_t page);
// Prints pages first..last to the output name; nothing at all for a range
// outside 1..PageCount or with last before first.
void PrintRange(int16_t first, int16_t last);
// Prints page p, its lines read from the document by number.
void PrintPage(int16_t page);
// Writes one text (a line with its CR LF, or a form feed) to the print
// output; returns once it is written or the user has abandoned the job.
void WriteOutput(const uint8_t* text, uint16_t length);
// Replaces codes 128..255 in place by plain ASCII look-alikes.
void ToAscii(uint8_t* text, uint16_t length);

void ResetPrintState();
