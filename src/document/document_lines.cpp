#include "document/document_lines.h"

#include "document/open_document.h"
#include "document/page_geometry.h"
#include "document/page_window.h"

uint8_t lineWork[kLineWorkBytes];

bool CreateLineWindow() {
  return CreateWindow(document.trailer.LinesPerPage, document.trailer.PageRoom);
}

uint8_t LineText(int32_t line, uint8_t* out) {
  if (line < 1 || line >= LineNumberCount()) return 0;
  int32_t e = ElementOfLine(line);
  if (e < 0) {
    LoadPages(document.file, document.trailer, PairPageFor(line));
    e = ElementOfLine(line);
    if (e < 0) return 0;
  }
  return WindowText(static_cast<uint16_t>(e), out);
}

uint16_t ReadyLines(int32_t first, int32_t last) {
  if (!WindowHoldsLine(first) || !WindowHoldsLine(last)) {
    LoadPages(document.file, document.trailer, PairPageFor(first));
  }
  return pageWindow.firstPage;
}

void ResetLineWindow() { pageWindow = PageWindow{}; }
