// The document the program shows: the path of its file, the handle while an
// activation has it open, and the trailer read when it was opened last.
#pragma once

#include <stdint.h>

#include "document/file_io.h"
#include "document/format.h"

// Every value starts as zero, so that the record costs the program file no
// bytes: the handle, which is kNoHandle while no file is open, is set so by
// the program's start (StartOpenDocument) before anything can close it.
struct DocumentValues {
  uint16_t file;  // open during an activation
  DocumentTrailer trailer;
};
extern DocumentValues document;
// The path, ASCIIZ (DOS full paths are shorter).
extern char documentPath[128];

// The trailer's bytes as the first open read them; every later open must
// find the same, or the file is no longer this document.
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

// The document's values as a run starts: no file open.
void StartOpenDocument();
void ResetOpenDocument();
