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

// The trailer's bytes as the first open read them; every later open must
// find the same, or the file is no longer this document. Kept apart from
// DocumentValues, whose initial values place that record in the program's
// file: this one starts zero and takes no room there.
struct FirstTrailer {
  uint8_t bytes[format::kTrailerSize] = {};
  bool kept = false;
};
extern FirstTrailer firstTrailer;

// Opens the document's path and reads the trailer into document.trailer;
// true when both succeeded and the trailer is, byte for byte, the one the
// first open read (another document copied over the file is no longer
// this one). A failed open leaves its code in lastError.
bool OpenDocumentFile();
void CloseDocumentFile();

void ResetOpenDocument();
