// The page window: the expanded lines of two consecutive pages, with a
// separator line above, between and below them. It is src/document's own:
// the rest of the program reads lines by number through
// document/document_lines.h, which moves the window (the tests look inside).
//
// With linesPerPage lines a page the window has 2 x linesPerPage + 3
// elements, 0 .. 2 x linesPerPage + 2; element e holds document line
// windowFirst + e - 1. The texts of each half live in one share of a DOS
// memory block, sized at the first activation for the room the document
// records in its trailer (PageRoom): a 16-bit end offset for each line of a
// page, then the half's lines back to back. A page is read into the share it
// goes to and expanded there; a document that records no room has its pages
// read into a block buffer instead. The three separators share one length
// byte, stored behind the two shares (their text is 108 "=" or empty).
#pragma once

#include <stdint.h>

#include "document/format.h"

// windowFirst while the window holds no pages. No window starts at line 0
// (the separator above page 1 is its element 0), and a zero start puts the
// record in .bss, where it costs the program file no bytes.
constexpr int32_t kNoWindow = 0;

struct PageWindow {
  uint16_t linesPerPage = 0;
  uint16_t segment = 0;          // the block; 0 before CreateWindow
  uint16_t shareParagraphs = 0;  // each half's share of the block
  uint16_t textRoom = 0;         // characters a half holds, all its lines together
  uint16_t firstShare = 0;       // the share (0 or 1) that holds the first half
  uint16_t firstPage = 0;
  uint16_t secondPage = 0;
  int32_t windowFirst = kNoWindow;
  uint16_t separatorRule = 0;  // the trailer's flag, taken by LoadPages
  uint16_t readInPlace = 0;    // pages read into their share, not the block buffer
  // The walk of WindowText and WindowNextText: the element read next and
  // the end offset of the line before it, where its text starts.
  uint16_t walkElement = 0;
  uint16_t walkStart = 0;
  // LineText's walk (document_lines.h): the line WindowNextText gives next,
  // and the first it must not give (past the window or the document's
  // lines), which LoadPages sets; no walk while walkLine is not below
  // walkStop. LoadPages ends the walk, and so does any other page load.
  int32_t walkLine = 0;
  int32_t walkStop = 0;
};
extern PageWindow pageWindow;

enum class WindowHalf : uint8_t { First, Second };

// The bytes of text room a half has: format::PageTextRoom (the trailer's
// PageRoom, or 154 characters a line when it records none, within the
// half's segment), which the host's document reader checks pages against
// too.
uint32_t WindowTextRoom(uint16_t linesPerPage, uint16_t pageRoom);

// Allocates the empty elements for linesPerPage lines a page, with pageRoom
// bytes of text room a half (0: the worst case, see WindowTextRoom), at most
// one 64 KB segment a half; for pageRoom 0 also the page block buffer, for
// the largest block of the page index in memory. False when DOS has no room
// for either.
bool CreateWindow(uint16_t linesPerPage, uint16_t pageRoom);
// Pages p and p + 1 (p + 1 only when it exists); reuses a page it holds.
void LoadPages(uint16_t file, const DocumentTrailer& trailer, uint16_t page);
// Reads one page into a half; the record of held pages stays. Lines beyond
// the half's room (a damaged or replaced document) are cut there.
void LoadPage(uint16_t file, uint16_t page, WindowHalf half);
void EmptyWindow();

// Element count 2L + 3.
uint16_t WindowElements();
// The element that holds document line line, or -1 when the window does not
// hold it.
int32_t ElementOfLine(int32_t line);
inline bool WindowHoldsLine(int32_t line) { return ElementOfLine(line) >= 0; }
// Copies element e's text into out (room for 154 bytes); returns its length.
// An element outside 0 .. 2L + 2 reads as the empty text. The walk then
// goes on at e + 1.
uint8_t WindowText(uint16_t element, uint8_t* out);
// Starts the walk at element e without reading it.
void StartWindowWalk(uint16_t element);
// Copies the text of the element the walk stands at into out, as
// WindowText gives it, and moves the walk on by one element. While the
// window stays as it was, each line after the first starts where the one
// before it ended: it costs one end offset read. Past element 2L + 2 it
// reads the empty text.
uint8_t WindowNextText(uint8_t* out);
