// The open document as numbered lines (document/page_geometry.h): what the
// viewer, the search and the print job read. They ask by line number; the
// page window behind these calls is src/document's own (page_window.h) and
// loads the pages a caller needs.
#pragma once

#include <stdint.h>

// Makes the page window for the open document (its lines a page and the
// largest page its trailer records), at the first activation: nothing is
// allocated later, when the program may be running as a pop-up. False when
// DOS has no room.
bool CreateLineWindow();

// Copies the text of document line line (a page line or a separator) into
// out (room for 154 bytes) and returns its length. Lines outside
// 1 .. LineNumberCount() - 1 are empty. When the window does not hold the
// line it first moves to the pair that the pair rule gives for it. The line
// after the one read last, while the window stays, is read on from where
// that one ended (one end offset): runs of lines are cheapest read forward.
uint8_t LineText(int32_t line, uint8_t* out);

// Makes lines first .. last ready to be read together, as far as two pages
// hold them: when the window holds both ends nothing is read; otherwise it
// moves to the pair the pair rule gives for first, keeping a page it already
// holds (a move by one page reads one block). Returns the first page of the
// pair the window then holds.
uint16_t ReadyLines(int32_t first, int32_t last);

void ResetLineWindow();

// Room for one line and what goes round it (a margin, CR LF), which the
// search and the print job take in turn as their working line: they never
// run at the same time, so neither keeps a buffer of its own.
constexpr uint16_t kLineWorkBytes = 256;
extern uint8_t lineWork[kLineWorkBytes];
