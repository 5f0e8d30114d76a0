/*
 * Converts between page and line numbers from the current document.trailer, read anew at each
 * call.
 */
#include "document/page_geometry.h"

#include "document/open_document.h"

int32_t LineNumbersPerPage() { return static_cast<int32_t>(document.trailer.LinesPerPage) + 1; }

int32_t LineNumberCount() {
  return static_cast<int32_t>(document.trailer.PageCount) * LineNumbersPerPage();
}

int32_t PageOfLine(int32_t line) { return line / LineNumbersPerPage() + 1; }

int32_t SeparatorAbove(uint16_t page) {
  return SeparatorAbove(page, document.trailer.LinesPerPage);
}

int32_t LastLineOf(uint16_t page) {
  return SeparatorAbove(page) + static_cast<int32_t>(document.trailer.LinesPerPage);
}

uint16_t PairPageFor(int32_t line) {
  int32_t pages = document.trailer.PageCount;
  int32_t p = PageOfLine(line);
  if (p >= pages) p = pages - 1;
  if (p < 1) p = 1;
  return static_cast<uint16_t>(p);
}

int32_t TopLimit(uint16_t rows) { return LineNumberCount() - (static_cast<int32_t>(rows) - 1); }
