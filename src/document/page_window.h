// The page window: the expanded lines of two consecutive pages, with a
// separator line above, between and below them.
//
// With linesPerPage lines a page the window has 2 x linesPerPage + 3
// elements, 0 .. 2 x linesPerPage + 2; element e holds document line
// windowFirst + e - 1. The texts live in a DOS memory block, one 160-byte
// slot per element (length byte, then up to 154 characters).
#pragma once

#include <stdint.h>

#include "document/format.h"

// windowFirst while the window holds no pages.
constexpr int32_t kNoWindow = -999;

struct PageWindow {
  uint16_t linesPerPage = 0;
  uint16_t segment = 0;  // the slots; 0 before CreateWindow
  uint16_t firstPage = 0;
  uint16_t secondPage = 0;
  int32_t windowFirst = kNoWindow;
  uint16_t separatorRule = 0;  // the trailer's flag, taken by LoadPages
};
extern PageWindow pageWindow;

constexpr uint16_t kWindowSlotBytes = 160;

enum class WindowHalf : uint8_t { First, Second };

// Allocates the empty elements for linesPerPage lines a page, and the page block buffer for the
// largest block of the page index in memory. False when DOS has no room.
bool CreateWindow(uint16_t linesPerPage);
// Pages p and p + 1 (p + 1 only when it exists); reuses a page it holds.
void LoadPages(uint16_t file, const DocumentTrailer& trailer, uint16_t page);
// Reads one page into a half; the record of held pages stays.
void LoadPage(uint16_t file, uint16_t page, WindowHalf half);
void EmptyWindow();

// The element count, 2 x linesPerPage + 3.
uint16_t WindowElements();
// The element that holds document line line, or -1 when the window does not
// hold it.
int32_t ElementOfLine(int32_t line);
inline bool WindowHoldsLine(int32_t line) { return ElementOfLine(line) >= 0; }
// Copies element e's text into out (room for 154 bytes); returns its length.
// An element outside the window reads as the empty text.
uint8_t WindowText(uint16_t element, uint8_t* out);
