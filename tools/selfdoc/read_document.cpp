// Reading a document back for info and unpack. Unlike the viewer, which
// trusts the writer, this checks every position and length against the
// file before it touches the bytes, so a damaged file gives one message.
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "document/line_expand.h"
#include "internal.h"

namespace selfdoc {
namespace {

[[noreturn]] void Damaged(const std::string& what) { throw BuildError("damaged document: " + what); }

std::string PageName(size_t p) { return "page " + std::to_string(p + 1); }

}  // namespace

DocumentContents ReadDocument(std::span<const uint8_t> file) {
  const uint64_t size = file.size();
  if (size < format::kTrailerSize) {
    throw BuildError("not a document: the file is " + std::to_string(size) +
                     " bytes long, shorter than a document trailer (112 bytes)");
  }
  const uint64_t trailerOffset = size - format::kTrailerSize;
  uint8_t raw[format::kTrailerSize];
  std::memcpy(raw, file.data() + trailerOffset, sizeof raw);
  DocumentContents doc;
  DocumentTrailer& t = doc.trailer;
  DecodeTrailer(raw, t);
  if (t.Signature != format::kSignature) {
    throw BuildError("not a document: the file does not end in a document trailer");
  }
  if (t.PageCount < 1 || t.PageCount > format::kMaxPages) {
    Damaged("page count " + std::to_string(t.PageCount) + " is outside 1..8191");
  }
  if (t.LinesPerPage < 1) Damaged("lines per page is 0");
  const uint64_t indexBytes = uint64_t{t.PageCount} * format::kIndexEntrySize;
  if (t.IndexPosition < 1 || t.IndexPosition - 1 + indexBytes > trailerOffset) {
    Damaged("the page index (position " + std::to_string(t.IndexPosition) + ", " +
            std::to_string(indexBytes) + " bytes) does not lie between the file's start and its trailer");
  }
  const uint8_t* index = file.data() + (t.IndexPosition - 1);
  uint64_t firstByte = t.IndexPosition - 1;
  doc.index.resize(t.PageCount);
  doc.pages.resize(t.PageCount);
  for (size_t p = 0; p < t.PageCount; ++p) {
    PageIndexEntry& e = doc.index[p];
    DecodeIndexEntry(index + p * format::kIndexEntrySize, e);
    if (e.BlockPosition < 1 || uint64_t{e.BlockPosition} - 1 + e.BlockLength > trailerOffset) {
      Damaged(PageName(p) + "'s block (position " + std::to_string(e.BlockPosition) + ", " +
              std::to_string(e.BlockLength) + " bytes) does not lie inside the file");
    }
    if (e.LineCount > t.LinesPerPage) {
      Damaged(PageName(p) + " stores " + std::to_string(e.LineCount) + " lines; a page has " +
              std::to_string(t.LinesPerPage));
    }
    if (e.LineCount > e.BlockLength) {
      Damaged(PageName(p) + "'s block of " + std::to_string(e.BlockLength) +
              " bytes cannot hold " + std::to_string(e.LineCount) + " line lengths");
    }
    if (e.BlockPosition - 1 < firstByte) firstByte = e.BlockPosition - 1;
    std::span<const uint8_t> block = file.subspan(e.BlockPosition - 1, e.BlockLength);
    uint64_t sum = e.LineCount;
    for (size_t k = 0; k < e.LineCount; ++k) sum += block[k];
    if (sum != e.BlockLength) {
      Damaged(PageName(p) + "'s line lengths add up to " + std::to_string(sum) +
              " bytes, its block holds " + std::to_string(e.BlockLength));
    }
    Cp437Page& lines = doc.pages[p];
    lines.reserve(e.LineCount);
    size_t at = e.LineCount;
    for (size_t k = 0; k < e.LineCount; ++k) {
      std::span<const uint8_t> encoded = block.subspan(at, block[k]);
      at += block[k];
      if (const char* fault = EncodedLineFault(encoded)) {
        Damaged(PageName(p) + ", line " + std::to_string(k + 1) + ": " + fault);
      }
      const ExpandedLine& text = ExpandLine(encoded.data(), static_cast<uint16_t>(encoded.size()));
      lines.emplace_back(reinterpret_cast<const char*>(text.chars), text.length);
    }
  }
  doc.imageBytes = static_cast<uint32_t>(firstByte);
  return doc;
}

std::string DocumentText(const DocumentContents& doc, bool cp437) {
  std::string out;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    if (doc.pages[p].empty()) continue;
    if (p > 0 && doc.pages[p - 1].size() < doc.trailer.LinesPerPage) out += '\f';
    for (size_t k = 0; k < doc.pages[p].size(); ++k) {
      const std::string& line = doc.pages[p][k];
      if (cp437) {
        // Tab, line feed, form feed and carriage return would read back as
        // layout, not as the glyphs the viewer shows for them.
        size_t at = line.find_first_of("\t\n\f\r");
        if (at != std::string::npos) {
          char code[8];
          std::snprintf(code, sizeof code, "%02Xh", static_cast<uint8_t>(line[at]));
          throw BuildError(PageName(p) + ", line " + std::to_string(k + 1) + " holds the character " +
                           code + ", which code page 437 text cannot carry (unpack to UTF-8 instead)");
        }
        out += line;
      } else {
        out += Cp437ToUtf8(line);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace selfdoc
