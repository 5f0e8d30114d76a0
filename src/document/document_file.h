// Reading the document that ends the program's own file: the trailer, the
// page index and the page blocks. File errors go to the last-error code.
#pragma once

#include <stdint.h>

#include "document/format.h"

// Reads the last 112 bytes of the open file; true only when all of them came
// and the signature is right. The trailer is decoded either way, with its
// page geometry bounded: PageCount to 1..8191 (the entries the index holds)
// and LinesPerPage to 1..kMaxViewerLinesPerPage. Every value the viewer
// derives from them (the line numbers, the top limit, the page label, the
// page prompt's clamp, the window's size) then stays in range, whatever a
// damaged or replaced file holds.
// With raw, the 112 bytes are read there (zeros where the file gave none),
// rather than into a buffer of its own.
bool ReadTrailer(uint16_t file, DocumentTrailer& trailer, uint8_t* raw = nullptr);

// The in-memory page index: PageCount entries of 8 bytes in a DOS memory
// block of its own, allocated once for the page count read at program start.
struct PageIndex {
  uint16_t segment = 0;  // 0 = not allocated
  uint16_t capacity = 0;
};
extern PageIndex pageIndex;

// Allocates the index for count entries (zero-filled). False when DOS has no
// room.
bool AllocatePageIndex(uint16_t count);
// Reads the trailer's PageCount entries (at most the capacity) in one
// read at IndexPosition. Entries not filled keep what they held.
void ReadPageIndex(uint16_t file, const DocumentTrailer& trailer);
// Entry of page 1..capacity; an empty entry outside that range.
PageIndexEntry IndexEntry(uint16_t page);
// LineCount of page 1..capacity, 0 outside that range. For callers that
// need only the count: an entry held as a local (8 bytes with a 32-bit
// member) makes the 16-bit build realign its stack frame.
uint16_t IndexLineCount(uint16_t page);

// The page block buffer: one DOS memory block, sized at start for the
// largest block of the index (at most 64 KB).
struct BlockBuffer {
  uint16_t segment = 0;   // 0 = not allocated
  uint16_t capacity = 0;  // bytes
  uint16_t length = 0;    // bytes of the block held
};
extern BlockBuffer blockBuffer;

// Fills length bytes at seg:off with blanks, then reads the bytes at the
// 1-based file position over them in one read (position 0 reads nothing).
// Bytes the file cannot supply stay blank, and so do all of them after a
// critical error (DOS then hands over its sector buffer, not the file).
void ReadBlockBytes(uint16_t file, uint32_t position, uint16_t seg, uint16_t off, uint16_t length);

// Makes blockBuffer hold entry's block: BlockLength blanks, then one read
// at BlockPosition over them. Never fails; bytes the file cannot supply stay
// blank, and a block longer than the buffer is cut at the buffer's end.
void ReadPageBlock(uint16_t file, const PageIndexEntry& entry);

// The largest BlockLength among pages 1..pageCount of the index in memory.
uint16_t LargestBlockLength(uint16_t pageCount);
// Allocates the block buffer once, for blocks of up to bytes.
bool AllocateBlockBuffer(uint16_t bytes);

void ResetDocumentState();
