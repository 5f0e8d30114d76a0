// Text normalisation: the author's text becomes pages of code page 437
// lines. Line ends CR LF or LF; tabs expanded; trailing blanks dropped; a
// form feed ends the page; lines too long to store wrapped, cut or refused.
#include <cstdio>

#include "internal.h"

namespace selfdoc {
namespace {

std::string CodePointName(int32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

class Paginator {
 public:
  explicit Paginator(const PackOptions& options) : options_(options) {}

  void Line(std::string_view raw, uint32_t lineNo) {
    lineNo_ = lineNo;
    chars_.clear();
    columns_.clear();
    bool afterFormFeed = false;
    uint32_t column = 0;
    for (size_t pos = 0; pos < raw.size();) {
      ++column;
      int32_t ch;
      if (options_.inputCp437) {
        ch = static_cast<uint8_t>(raw[pos++]);
      } else {
        ch = DecodeUtf8(raw, pos);
        if (ch < 0) throw Error(column, "malformed UTF-8 (use --cp437 for code page 437 input)");
        if (ch == 0xFEFF && lineNo == 1 && column == 1) {  // byte order mark
          column = 0;
          continue;
        }
      }
      if (ch == '\t') {
        size_t blanks = options_.tabWidth - chars_.size() % options_.tabWidth;
        chars_.append(blanks, ' ');
        columns_.insert(columns_.end(), blanks, column);
      } else if (ch == '\f') {
        // The text in front of the form feed ends the page; a form feed on
        // a line of its own adds no empty line on either side.
        EndSegment(true);
        PageBreak();
        afterFormFeed = true;
      } else {
        int byte = options_.inputCp437 ? ch : UnicodeToCp437(static_cast<char32_t>(ch));
        if (byte < 0) {
          if (!options_.replaceUnmappable) {
            std::string glyph;
            AppendUtf8(glyph, static_cast<char32_t>(ch));
            throw Error(column, "character " + CodePointName(ch) + " \"" + glyph +
                                    "\" has no code page 437 form (use --replace to write \"?\")");
          }
          byte = '?';
        }
        chars_ += static_cast<char>(byte);
        columns_.push_back(column);
      }
    }
    EndSegment(afterFormFeed);
  }

  std::vector<Cp437Page> Finish() {
    PageBreak();
    if (pages_.empty()) pages_.emplace_back();
    return std::move(pages_);
  }

 private:
  BuildError Error(uint32_t column, const std::string& what) const {
    return BuildError(options_.sourceName + ":" + std::to_string(lineNo_) + ":" +
                      std::to_string(column) + ": " + what);
  }

  // A page ends early only when it holds a line: a form feed at the top of
  // a page (the document's start, right after a full page or another form
  // feed) makes no empty page.
  void PageBreak() {
    if (!page_.empty()) {
      pages_.push_back(std::move(page_));
      page_.clear();
    }
  }

  void AddLine(std::string_view line) {
    if (page_.size() == options_.linesPerPage) PageBreak();
    page_.emplace_back(line);
  }

  // The characters gathered since the line's start or the last form feed.
  void EndSegment(bool dropIfEmpty) {
    size_t end = chars_.size();
    while (end > 0 && chars_[end - 1] == ' ') --end;
    if (end == 0 && dropIfEmpty) {
      chars_.clear();
      columns_.clear();
      return;
    }
    StoreLine(std::string_view(chars_).substr(0, end));
    chars_.clear();
    columns_.clear();
  }

  static bool Fits(std::string_view s) {
    if (s.size() > format::kMaxLineChars) return false;
    // No character takes more than two bytes, so short lines always fit.
    return s.size() * 2 <= format::kMaxEncodedLine || EncodedSize(s) <= format::kMaxEncodedLine;
  }

  // Longest prefix that can be stored. Fits is monotone in the prefix
  // length: cutting an encoding short leaves an encoding of the prefix that
  // is no longer.
  static size_t LongestFit(std::string_view s) {
    size_t lo = 0, hi = std::min<size_t>(s.size(), format::kMaxLineChars);
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (Fits(s.substr(0, mid))) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  static std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  void StoreLine(std::string_view line) {
    size_t start = 0;
    for (;;) {
      std::string_view rest = line.substr(start);
      if (Fits(rest)) {
        AddLine(rest);
        return;
      }
      size_t fit = LongestFit(rest);
      switch (options_.longLines) {
        case LongLines::Error:
          if (rest.size() > format::kMaxLineChars) {
            throw Error(columns_[start + fit], "line is " + std::to_string(rest.size()) +
                                                   " characters long; at most 154 can be stored"
                                                   " (see --long-lines)");
          }
          throw Error(columns_[start + fit], "line needs " + std::to_string(EncodedSize(rest)) +
                                                 " bytes when stored; at most 255 fit (see --long-lines)");
        case LongLines::Cut:
          AddLine(TrimEnd(rest.substr(0, fit)));
          return;
        case LongLines::Wrap: {
          // Break at the last blank that keeps the piece storable; the
          // blanks at the break go. With no such blank, break hard.
          size_t at = fit;
          while (at > 0 && rest[at] != ' ') --at;
          std::string_view piece = TrimEnd(rest.substr(0, at));
          size_t next;
          if (piece.empty()) {
            piece = rest.substr(0, fit);
            next = start + fit;
          } else {
            next = start + at;
            while (next < line.size() && line[next] == ' ') ++next;
          }
          AddLine(piece);
          start = next;
          break;
        }
      }
    }
  }

  const PackOptions& options_;
  std::vector<Cp437Page> pages_;
  Cp437Page page_;
  std::string chars_;
  std::vector<uint32_t> columns_;  // input column of each character in chars_
  uint32_t lineNo_ = 0;
};

}  // namespace

int32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const uint8_t b0 = static_cast<uint8_t>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t extra;
  int32_t ch, min;
  if ((b0 & 0xE0) == 0xC0) extra = 1, ch = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) extra = 2, ch = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) extra = 3, ch = b0 & 0x07, min = 0x10000;
  else {
    ++pos;
    return -1;
  }
  if (text.size() - pos <= extra) {
    ++pos;
    return -1;
  }
  for (size_t k = 1; k <= extra; ++k) {
    const uint8_t b = static_cast<uint8_t>(text[pos + k]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ++pos;
    return -1;
  }
  pos += extra + 1;
  return ch;
}

std::vector<Cp437Page> PaginateText(std::string_view text, const PackOptions& options) {
  if (options.tabWidth < 1 || options.tabWidth > kMaxTabWidth) {
    throw BuildError("tab width " + std::to_string(options.tabWidth) + " is outside 1.." +
                     std::to_string(kMaxTabWidth));
  }
  if (options.linesPerPage < 1) throw BuildError("lines per page must be at least 1");
  Paginator paginator(options);
  uint32_t lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    paginator.Line(raw, ++lineNo);
    pos = next;
  }
  return paginator.Finish();
}

}  // namespace selfdoc
