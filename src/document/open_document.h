// The document the program shows: the path of its file, the handle while an
// activation has it open, and the trailer read when it was opened last.
#pragma once

#include <stdint.h>

#include "document/file_io.h"
#include "document/format.h"

struct DocumentValues {
  uint16_t file = kNoHandle;  // open during an activation
  DocumentTrailer trailer;
};
extern DocumentValues document;
// The path, ASCIIZ (DOS full paths are shorter). Apart from the values
// above, which do not start as zeros, so that it costs the program file no
// bytes.
extern char documentPath[128];

// Opens the document's path and reads the trailer into document.trailer;
// true when both succeeded. A failed open leaves its code in lastError.
bool OpenDocumentFile();
void CloseDocumentFile();

void ResetOpenDocument();
