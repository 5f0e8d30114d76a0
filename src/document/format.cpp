/*
 * Converts the trailer and the page index entries between their stored bytes and their structs,
 * field by field at fixed offsets. Each encoder mirrors its decoder, so a field changed in one
 * must change in the other. Values pass through unchecked, so a wrong signature or an excessive
 * page count reaches the caller as stored.
 */
#include "document/format.h"

#include "base/bytes.h"

namespace {
using namespace format::trailer;
}

void DecodeTrailer(const uint8_t (&raw)[format::kTrailerSize], DocumentTrailer& t) {
  // The bare name Signature is the byte offset from format::trailer, while t.Signature is the
  // struct member; the same holds for the fields below.
  t.Signature = LoadLe16(raw + Signature);
  // Text fields are copied at full width with no terminator added, so a 12-character name fills
  // FileName completely and must not be read as a C string.
  memcpy(t.FileName, raw + FileName, format::kFileNameSize);
  memcpy(t.Title1, raw + Title1, format::kTitleSize);
  memcpy(t.Title2, raw + Title2, format::kTitleSize);
  t.IndexPosition = LoadLe32(raw + IndexPosition);
  t.PageCount = LoadLe16(raw + PageCount);
  t.LinesPerPage = LoadLe16(raw + LinesPerPage);
  t.Reserved1 = LoadLe16(raw + Reserved1);
  t.PrintMargin = LoadLe16(raw + PrintMargin);
  t.MonoAttr = LoadLe16(raw + MonoAttr);
  t.ColorAttr = LoadLe16(raw + ColorAttr);
  t.PageRoom = LoadLe16(raw + PageRoom);
  t.BackgroundAttr = LoadLe16(raw + BackgroundAttr);
  t.StartInViewer = LoadLe16(raw + StartInViewer);
  t.PrintAllowed = LoadLe16(raw + PrintAllowed);
  t.ResidentAllowed = LoadLe16(raw + ResidentAllowed);
  t.SeparatorRule = LoadLe16(raw + SeparatorRule);
}

// The fields cover all 112 bytes without gaps, the last word taking 110 and 111, so raw needs no
// clearing beforehand.
void EncodeTrailer(const DocumentTrailer& t, uint8_t (&raw)[format::kTrailerSize]) {
  StoreLe16(raw + Signature, t.Signature);
  memcpy(raw + FileName, t.FileName, format::kFileNameSize);
  memcpy(raw + Title1, t.Title1, format::kTitleSize);
  memcpy(raw + Title2, t.Title2, format::kTitleSize);
  StoreLe32(raw + IndexPosition, t.IndexPosition);
  StoreLe16(raw + PageCount, t.PageCount);
  StoreLe16(raw + LinesPerPage, t.LinesPerPage);
  StoreLe16(raw + Reserved1, t.Reserved1);
  StoreLe16(raw + PrintMargin, t.PrintMargin);
  StoreLe16(raw + MonoAttr, t.MonoAttr);
  StoreLe16(raw + ColorAttr, t.ColorAttr);
  StoreLe16(raw + PageRoom, t.PageRoom);
  StoreLe16(raw + BackgroundAttr, t.BackgroundAttr);
  StoreLe16(raw + StartInViewer, t.StartInViewer);
  StoreLe16(raw + PrintAllowed, t.PrintAllowed);
  StoreLe16(raw + ResidentAllowed, t.ResidentAllowed);
  StoreLe16(raw + SeparatorRule, t.SeparatorRule);
}

// The bare pointer carries no size: the caller must supply eight readable bytes. For example, 00
// 02 00 00 50 00 03 00 gives position 512, length 80 and 3 lines.
void DecodeIndexEntry(const uint8_t* raw8, PageIndexEntry& e) {
  e.BlockPosition = LoadLe32(raw8 + format::index_entry::BlockPosition);
  e.BlockLength = LoadLe16(raw8 + format::index_entry::BlockLength);
  e.LineCount = LoadLe16(raw8 + format::index_entry::LineCount);
}

// Writes exactly eight bytes, 4 + 2 + 2, so entries can be packed back to back.
void EncodeIndexEntry(const PageIndexEntry& e, uint8_t* raw8) {
  StoreLe32(raw8 + format::index_entry::BlockPosition, e.BlockPosition);
  StoreLe16(raw8 + format::index_entry::BlockLength, e.BlockLength);
  StoreLe16(raw8 + format::index_entry::LineCount, e.LineCount);
}
