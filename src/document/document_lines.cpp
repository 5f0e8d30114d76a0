#include "document/document_lines.h"

#include "document/open_document.h"
#include "document/page_geometry.h"
#include "document/page_window.h"

uint8_t lineWork[kLineWorkBytes];

bool CreateLineWindow() {
  return CreateWindow(document.trailer.LinesPerPage, document.trailer.PageRoom);
}

uint8_t LineText(int32_t line, uint8_t* out) {
  // The line after the one read last, in the window it was read from, is
  // where the walk stands (a run of lines, as the search and the print job
  // read them, costs one end offset a line); any other starts a walk.
  if (line != pageWindow.walkLine || line >= pageWindow.walkStop) {
    if (line < 1 || line >= LineNumberCount()) return 0;
    int32_t e = ElementOfLine(line);
    if (e < 0) {
      LoadPages(document.file, document.trailer, PairPageFor(line));
      e = ElementOfLine(line);
      if (e < 0) return 0;
    }
    StartWindowWalk(static_cast<uint16_t>(e));
  }
  pageWindow.walkLine = line + 1;
  return WindowNextText(out);
}

uint16_t ReadyLines(int32_t first, int32_t last) {
  if (!WindowHoldsLine(first) || !WindowHoldsLine(last)) {
    LoadPages(document.file, document.trailer, PairPageFor(first));
  }
  return pageWindow.firstPage;
}

void ResetLineWindow() { pageWindow = PageWindow{}; }
