/*
 * Finds a document at the end of an open file and brings its parts into DOS memory step by step.
 * ReadTrailer yields the page count and index position, AllocatePageIndex and ReadPageIndex use
 * them to fill the far-memory index, and an entry from IndexEntry tells ReadPageBlock what to
 * load. LargestBlockLength needs the index filled first, and its result can size
 * AllocateBlockBuffer. The two globals carry the state between calls, with segment 0 meaning no
 * memory yet, and the lookups test for that before touching far memory.
 */
#include "document/document_file.h"

#include "base/bytes.h"
#include "document/file_io.h"
#include "platform/pc.h"

PageIndex pageIndex;
BlockBuffer blockBuffer;

namespace {

// Zero becomes 1 rather than staying below the range: with a highest of 8191, 0 gives 1 and 9000
// gives 8191.
uint16_t Bounded(uint16_t value, uint16_t highest) {
  if (value == 0) return 1;
  return value > highest ? highest : value;
}

void DecodeBounded(const uint8_t (&raw)[format::kTrailerSize], DocumentTrailer& trailer) {
  DecodeTrailer(raw, trailer);
  trailer.PageCount = Bounded(trailer.PageCount, format::kMaxPages);
  trailer.LinesPerPage = Bounded(trailer.LinesPerPage, format::kMaxViewerLinesPerPage);
}

}  // namespace

bool ReadTrailer(uint16_t file, DocumentTrailer& trailer, uint8_t* rawOut) {
  // The bytes go straight into rawOut when there is one.
  uint8_t own[format::kTrailerSize];
  // Viewed as an array reference because the decoder takes a fixed-size array; a caller's rawOut
  // must therefore have room for kTrailerSize bytes.
  uint8_t(&raw)[format::kTrailerSize] =
      *reinterpret_cast<uint8_t(*)[format::kTrailerSize]>(rawOut != nullptr ? rawOut : own);
  // Cleared before any read, so a short file or short read decodes zeros instead of stack
  // leftovers.
  memset(raw, 0, format::kTrailerSize);
  uint32_t size = FileSeek(file, 2, 0);
  if (lastError != 0) return false;
  // Tested before the subtraction below, which is unsigned and would wrap to a huge offset for a
  // shorter file.
  if (size < format::kTrailerSize) {
    DecodeBounded(raw, trailer);
    return false;
  }
  FileSeek(file, 0, size - format::kTrailerSize);
  if (lastError != 0) return false;
  uint16_t got = FileRead(file, raw, format::kTrailerSize);
  DecodeBounded(raw, trailer);
  return lastError == 0 && got == format::kTrailerSize && trailer.Signature == format::kSignature;
}

bool AllocatePageIndex(uint16_t count) {
  // Keeps the byte count within 16 bits: 8191 entries of 8 bytes are 65528.
  if (count > format::kMaxPages) count = format::kMaxPages;
  uint16_t bytes = static_cast<uint16_t>(count * format::kIndexEntrySize);
  uint16_t paragraphs = static_cast<uint16_t>((bytes + 15u) / 16u);
  if (paragraphs == 0) paragraphs = 1;
  uint16_t seg = 0;
  uint16_t largest = 0;
  if (pc::DosAllocate(paragraphs, seg, largest) != pc::DosError::None) return false;
  // An entry that is never read then has position 0 and length 0, which ReadPageBlock turns into
  // an empty block.
  pc::FillFar(seg, 0, 0, bytes);
  pageIndex.segment = seg;
  pageIndex.capacity = count;
  return true;
}

void ReadPageIndex(uint16_t file, const DocumentTrailer& trailer) {
  if (pageIndex.segment == 0) return;
  uint16_t count = trailer.PageCount;
  // The trailer passed in may name more pages than the index was allocated for; the read must end
  // inside the block.
  if (count > pageIndex.capacity) count = pageIndex.capacity;
  if (count == 0) return;
  // Positions are 1-based; position 0 lies before the file and reads nothing.
  if (trailer.IndexPosition == 0) return;
  FileSeek(file, 0, trailer.IndexPosition - 1);
  if (lastError != 0) return;
  FileReadFar(file, pageIndex.segment, 0, static_cast<uint16_t>(count * format::kIndexEntrySize));
}

// Pages count from 1 and entries from 0, so page 3 is read from offset 16.
PageIndexEntry IndexEntry(uint16_t page) {
  PageIndexEntry entry;
  if (pageIndex.segment == 0 || page == 0 || page > pageIndex.capacity) return entry;
  uint8_t raw[format::kIndexEntrySize];
  pc::CopyFromFar(raw, pageIndex.segment,
                  static_cast<uint16_t>((page - 1u) * format::kIndexEntrySize),
                  format::kIndexEntrySize);
  DecodeIndexEntry(raw, entry);
  return entry;
}

uint16_t IndexLineCount(uint16_t page) {
  if (pageIndex.segment == 0 || page == 0 || page > pageIndex.capacity) return 0;
  return pc::PeekWord(pageIndex.segment,
                      static_cast<uint16_t>((page - 1u) * format::kIndexEntrySize +
                                            format::index_entry::LineCount));
}

void ReadBlockBytes(uint16_t file, uint32_t position, uint16_t seg, uint16_t off, uint16_t length) {
  if (length == 0) return;
  // Blanking comes before the early returns, so a zero position, failed seek or short read leaves
  // blanks rather than the previous page's bytes.
  pc::FillFar(seg, off, ' ', length);
  if (position == 0) return;
  FileSeek(file, 0, position - 1);
  if (lastError != 0) return;
  FileReadFar(file, seg, off, length);
  // After a critical error (a drive not ready) DOS was told to go on: it
  // reports the bytes as read and leaves in the buffer whatever its own
  // sector buffer held. None of them is the file's: the block is blank.
  if (lastError == last_error::kCriticalError) pc::FillFar(seg, off, ' ', length);
}

void ReadPageBlock(uint16_t file, const PageIndexEntry& entry) {
  uint16_t length = entry.BlockLength;
  // Without an allocated buffer the capacity is 0, so the length becomes 0 and ReadBlockBytes
  // returns before writing to segment 0.
  if (length > blockBuffer.capacity) length = blockBuffer.capacity;
  blockBuffer.length = length;
  ReadBlockBytes(file, entry.BlockPosition, blockBuffer.segment, 0, length);
}

// The index is read in stretches of entries into the stack, one far copy
// each, and the lengths compared there.
uint16_t LargestBlockLength(uint16_t pageCount) {
  if (pageIndex.segment == 0) return 0;
  if (pageCount > pageIndex.capacity) pageCount = pageIndex.capacity;
  constexpr uint16_t kStretch = 32;
  uint8_t raw[kStretch * format::kIndexEntrySize];
  uint16_t largest = 0;
  for (uint16_t first = 0; first < pageCount; first = static_cast<uint16_t>(first + kStretch)) {
    // The last stretch may be partial: 70 pages are copied as 32, 32 and 6 entries.
    uint16_t n = pageCount - first < kStretch ? static_cast<uint16_t>(pageCount - first) : kStretch;
    pc::CopyFromFar(raw, pageIndex.segment, static_cast<uint16_t>(first * format::kIndexEntrySize),
                    static_cast<uint16_t>(n * format::kIndexEntrySize));
    for (uint16_t i = 0; i < n; ++i) {
      uint16_t length =
          LoadLe16(raw + i * format::kIndexEntrySize + format::index_entry::BlockLength);
      if (length > largest) largest = length;
    }
  }
  return largest;
}

bool AllocateBlockBuffer(uint16_t bytes) {
  // Widened to 32 bits so that adding 15 cannot wrap: 65535 bytes give 4096 paragraphs.
  uint16_t paragraphs = static_cast<uint16_t>((static_cast<uint32_t>(bytes) + 15u) / 16u);
  if (paragraphs == 0) paragraphs = 1;
  uint16_t seg = 0;
  uint16_t largest = 0;
  if (pc::DosAllocate(paragraphs, seg, largest) != pc::DosError::None) return false;
  blockBuffer.segment = seg;
  // Holds the bytes asked for, not the rounded-up paragraphs, so ReadPageBlock cuts at exactly
  // this size.
  blockBuffer.capacity = bytes;
  blockBuffer.length = 0;
  return true;
}

// Only forgets the segments; the DOS blocks themselves are not freed here.
void ResetDocumentState() {
  pageIndex = PageIndex{};
  blockBuffer = BlockBuffer{};
}
