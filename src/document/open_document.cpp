#include "document/open_document.h"

#include "base/bytes.h"
#include "document/document_file.h"
#include "document/file_io.h"

DocumentValues document;
FirstTrailer firstTrailer;

bool OpenDocumentFile() {
  document.file = FileOpenRead(document.path);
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

uint16_t PairPageFor(int32_t line) {
  int32_t pages = document.trailer.PageCount;
  int32_t p = line / LineNumbersPerPage() + 1;
  if (p >= pages) p = pages - 1;
  if (p < 1) p = 1;
  return static_cast<uint16_t>(p);
}

void ResetOpenDocument() {
  document = DocumentValues{};
  firstTrailer = FirstTrailer{};
}
