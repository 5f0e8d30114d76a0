#include "document/open_document.h"

#include "document/document_file.h"
#include "document/file_io.h"

DocumentValues document;

bool OpenDocumentFile() {
  document.file = FileOpenRead(document.path);
  if (lastError != 0) return false;
  return ReadTrailer(document.file, document.trailer);
}

void CloseDocumentFile() { FileClose(document.file); }

uint16_t PairPageFor(int32_t line) {
  int32_t pages = document.trailer.PageCount;
  int32_t p = line / LineNumbersPerPage() + 1;
  if (p >= pages) p = pages - 1;
  if (p < 1) p = 1;
  return static_cast<uint16_t>(p);
}

void ResetOpenDocument() { document = DocumentValues{}; }
