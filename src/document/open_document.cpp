#include "document/open_document.h"

#include "document/document_file.h"
#include "document/file_io.h"

DocumentValues document;
char documentPath[128];

bool OpenDocumentFile() {
  document.file = FileOpenRead(documentPath);
  if (lastError != 0) return false;
  return ReadTrailer(document.file, document.trailer);
}

void CloseDocumentFile() { FileClose(document.file); }

void ResetOpenDocument() {
  document = DocumentValues{};
  documentPath[0] = 0;
}
