/*
 * Holds the open document's state and accepts a reopened file only while its trailer matches the
 * first one read.
 */
#include "document/open_document.h"

#include "base/bytes.h"
#include "document/document_file.h"
#include "document/file_io.h"

DocumentValues document{};
char documentPath[128];
FirstTrailer firstTrailer;

bool OpenDocumentFile() {
  document.file = FileOpenRead(documentPath);
  if (lastError != 0) return false;
  uint8_t raw[format::kTrailerSize];
  if (!ReadTrailer(document.file, document.trailer, raw)) return false;
  if (!firstTrailer.kept) {
    memcpy(firstTrailer.bytes, raw, format::kTrailerSize);
    firstTrailer.kept = true;
  }
  return memcmp(raw, firstTrailer.bytes, format::kTrailerSize) == 0;
}

void CloseDocumentFile() { FileClose(document.file); }

void StartOpenDocument() { document.file = kNoHandle; }

// Clearing firstTrailer lets the next open record its own trailer; StartOpenDocument must follow
// the zeroing, which wipes the handle.
void ResetOpenDocument() {
  document = DocumentValues{};
  StartOpenDocument();
  documentPath[0] = 0;
  firstTrailer = FirstTrailer{};
}
