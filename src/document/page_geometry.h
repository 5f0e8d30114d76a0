// The open document's pages as numbered lines: the one place where page and
// line numbers are turned into each other. With L the trailer's LinesPerPage
// and N its PageCount, every page takes L + 1 numbers: line k of page p
// (1 <= k <= L) is (p - 1) x (L + 1) + k, and (p - 1) x (L + 1) is the
// separator above page p, the one that follows page p - 1. Numbers are 32-bit
// and signed; the separator after the last page, N x (L + 1), is never shown.
// The values come from document.trailer, whose geometry ReadTrailer bounds,
// so that no product here overflows.
#pragma once

#include <stdint.h>

// L + 1: a page's lines and the separator after them.
int32_t LineNumbersPerPage();
// N x (L + 1): the numbers before the closing separator. Lines 1 .. this - 1
// are the document's; others read as empty.
int32_t LineNumberCount();
// The page that line belongs to: line / (L + 1) + 1, so that the separator
// above a page counts as that page (for the page label and the pair rule).
int32_t PageOfLine(int32_t line);
// (page - 1) x (L + 1): the separator above page; its first line is one more.
int32_t SeparatorAbove(uint16_t page);
// The same for linesPerPage lines a page: the page window numbers its
// elements by the lines a page it was made for.
inline int32_t SeparatorAbove(uint16_t page, uint16_t linesPerPage) {
  return static_cast<int32_t>(page - 1) * (static_cast<int32_t>(linesPerPage) + 1);
}
// The number of line L of page.
int32_t LastLineOf(uint16_t page);
// The pair rule: the first page of the window pair (p, p + 1) for line,
// the line's own page but never the last page (a pair starting there would
// hold one page) and never below page 1. Lines past the last page give the
// pair that ends with the last page.
uint16_t PairPageFor(int32_t line);
// The top limit of a view of rows rows: N x (L + 1) - (rows - 1), one past
// the last top line, so that the last row shows at most the last line of
// the last page.
int32_t TopLimit(uint16_t rows);
