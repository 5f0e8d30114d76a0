// The stored format of a document: the trailer that ends the file, the page
// index entries, the page blocks and the limits that follow from the field
// widths. Shared by
// the viewer and the host builder, so both read and write the same bytes.
#pragma once

#include <stdint.h>

namespace format {

constexpr uint16_t kSignature = 0xFFEE;
constexpr uint16_t kTrailerSize = 112;
constexpr uint16_t kIndexEntrySize = 8;
constexpr uint16_t kTitleSize = 35;
constexpr uint16_t kFileNameSize = 12;
constexpr uint16_t kMaxPages = 8191;
// The most lines per page the viewer numbers: the page window's 2L + 3
// elements are counted in 16 bits.
constexpr uint16_t kMaxViewerLinesPerPage = 32766;
constexpr uint16_t kMaxLineChars = 154;
// Each half of the viewer's page window is one 64 KB segment: a word of
// line end for each of the page's lines, then the page's text.
constexpr uint32_t kPageShareBytes = 0x10000;
constexpr uint16_t kMaxEncodedLine = 255;
constexpr uint16_t kFlagTrue = 0xFFFF;

// Byte offsets of the trailer fields. The trailer is handled as its raw
// 112 bytes and read through these offsets, so no compiler layout is relied
// on.
namespace trailer {
constexpr uint16_t Signature = 0;
constexpr uint16_t FileName = 2;
constexpr uint16_t Title1 = 14;
constexpr uint16_t Title2 = 49;
constexpr uint16_t IndexPosition = 84;
constexpr uint16_t PageCount = 88;
constexpr uint16_t LinesPerPage = 90;
constexpr uint16_t Reserved1 = 92;
constexpr uint16_t PrintMargin = 94;
constexpr uint16_t MonoAttr = 96;
constexpr uint16_t ColorAttr = 98;
constexpr uint16_t PageRoom = 100;
constexpr uint16_t BackgroundAttr = 102;
constexpr uint16_t StartInViewer = 104;
constexpr uint16_t PrintAllowed = 106;
constexpr uint16_t ResidentAllowed = 108;
constexpr uint16_t SeparatorRule = 110;
}  // namespace trailer

namespace index_entry {
constexpr uint16_t BlockPosition = 0;
constexpr uint16_t BlockLength = 4;
constexpr uint16_t LineCount = 6;
}  // namespace index_entry

// Line codes.
constexpr uint8_t kBlankPairFirst = 0x80;  // 80..FB: blank + (lead - 80h)
constexpr uint8_t kBlankPairLast = 0xFB;
constexpr uint8_t kLiteral = 0xFC;  // FC c: c unchanged
constexpr uint8_t kRunA = 0xFD;     // FD n c: n copies of c
constexpr uint8_t kRunB = 0xFE;     // FE n c: as FD
constexpr uint8_t kBlanks = 0xFF;   // FF n: n blanks

// The bytes of text room each half of the viewer's page window has: the
// trailer's PageRoom, or room for kMaxLineChars a line when it records none,
// at most what the half's segment leaves beside the line ends. A page that
// needs more is cut there.
constexpr uint32_t PageTextRoom(uint16_t linesPerPage, uint16_t pageRoom) {
  uint32_t wanted = pageRoom != 0 ? pageRoom : static_cast<uint32_t>(linesPerPage) * kMaxLineChars;
  uint32_t table = 2u * static_cast<uint32_t>(linesPerPage);
  uint32_t left = table < kPageShareBytes ? kPageShareBytes - table : 0;
  return wanted < left ? wanted : left;
}

}  // namespace format

// The decoded trailer, as the viewer and the builder use it.
struct DocumentTrailer {
  uint16_t Signature = 0;
  char FileName[format::kFileNameSize] = {};
  char Title1[format::kTitleSize] = {};
  char Title2[format::kTitleSize] = {};
  uint32_t IndexPosition = 0;
  uint16_t PageCount = 0;
  uint16_t LinesPerPage = 0;
  uint16_t Reserved1 = 0;  // pack writes FFFFh
  uint16_t PrintMargin = 0;
  uint16_t MonoAttr = 0;
  uint16_t ColorAttr = 0;
  // The most characters the lines of one page expand to, all lines
  // together, so that the viewer sizes its page window for this document;
  // 0 when the writer recorded none.
  uint16_t PageRoom = 0;
  uint16_t BackgroundAttr = 0;
  uint16_t StartInViewer = 0;
  uint16_t PrintAllowed = 0;
  uint16_t ResidentAllowed = 0;
  uint16_t SeparatorRule = 0;
};

struct PageIndexEntry {
  uint32_t BlockPosition = 0;
  uint16_t BlockLength = 0;
  uint16_t LineCount = 0;
};
static_assert(sizeof(PageIndexEntry) == 8, "index entries are 8 bytes in DOS memory");

// ---- Page blocks ----------------------------------------------------------
//
// A page's block, BlockLength bytes at BlockPosition, holds LineCount length
// bytes (line k's at offset k - 1), then the lines' encoded bytes back to
// back from offset LineCount on, line 1's first. pack writes exactly that;
// readers walk it with PageBlockLines, which cuts what a damaged block lacks.

// Offset of line k's length byte, k = 1 .. LineCount.
constexpr uint16_t BlockLengthByteAt(uint16_t k) { return static_cast<uint16_t>(k - 1u); }

// The encoded lines of one page block, in order.
class PageBlockLines {
 public:
  PageBlockLines(uint16_t lineCount, uint16_t blockLength)
      : next_(lineCount < blockLength ? lineCount : blockLength),
        blockLength_(blockLength),
        stored_(next_) {}

  // The length bytes the block holds: LineCount, or fewer when it is shorter.
  uint16_t Stored() const { return stored_; }

  struct Span {
    uint16_t at = 0;     // offset in the block
    uint16_t count = 0;  // bytes inside the block
  };
  // The next line, whose length byte is length: its bytes from at, as many
  // of them as the block holds. Past the block's end a line has none, and
  // its offset stays at the end: the offsets are 16-bit, as the block's
  // length is.
  Span Next(uint8_t length) {
    Span s;
    s.at = next_;
    uint16_t room = static_cast<uint16_t>(blockLength_ - next_);
    s.count = length < room ? length : room;
    next_ = static_cast<uint16_t>(next_ + s.count);
    return s;
  }

 private:
  uint16_t next_;
  uint16_t blockLength_;
  uint16_t stored_;
};

// Raw <-> decoded trailer. Both sides use these, so the byte layout is
// written down once.
void DecodeTrailer(const uint8_t (&raw)[format::kTrailerSize], DocumentTrailer& t);
void EncodeTrailer(const DocumentTrailer& t, uint8_t (&raw)[format::kTrailerSize]);
void DecodeIndexEntry(const uint8_t* raw8, PageIndexEntry& e);
void EncodeIndexEntry(const PageIndexEntry& e, uint8_t* raw8);
