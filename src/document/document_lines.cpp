#include "document/document_lines.h"

#include "document/open_document.h"
#include "document/page_geometry.h"
#include "document/page_window.h"

uint8_t lineWork[kLineWorkBytes];

bool CreateLineWindow() {
  return CreateWindow(document.trailer.LinesPerPage, document.trailer.PageRoom);
}

uint8_t LineText(int32_t line, uint8_t* out) {
  // The line after the one read last, in the window it was read from: the
  // walk gives it (a run of lines, as the search, the print job and a
  // redraw read them, costs one end offset a line).
  if (line == pageWindow.walkLine && line < pageWindow.walkStop) {
    pageWindow.walkLine = line + 1;
    return WindowNextText(out);
  }
  int32_t count = LineNumberCount();
  if (line < 1 || line >= count) return 0;
  int32_t e = ElementOfLine(line);
  if (e < 0) {
    LoadPages(document.file, document.trailer, PairPageFor(line));
    e = ElementOfLine(line);
    if (e < 0) return 0;
  }
  // The walk stops at the window's last element or before the closing
  // separator, whichever comes first.
  int32_t held = pageWindow.windowFirst + static_cast<int32_t>(WindowElements()) - 1;
  pageWindow.walkLine = line + 1;
  pageWindow.walkStop = held < count ? held : count;
  return WindowText(static_cast<uint16_t>(e), out);
}

uint16_t ReadyLines(int32_t first, int32_t last) {
  if (!WindowHoldsLine(first) || !WindowHoldsLine(last)) {
    LoadPages(document.file, document.trailer, PairPageFor(first));
  }
  return pageWindow.firstPage;
}

void ResetLineWindow() { pageWindow = PageWindow{}; }
