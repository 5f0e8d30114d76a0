// Text normalisation: the author's texts become pages of code page 437
// lines. Line ends CR LF, LF or CR; overstrike and ANSI escapes taken out;
// tabs expanded; trailing blanks dropped; characters mapped to code page
// 437; prose reflowed on request; a form feed ends the page; lines too long
// to see or store wrapped, cut or refused; a contents page on request.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "internal.h"

namespace selfdoc {
namespace {

std::string CodePointName(int32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

std::string Glyph(char32_t ch) {
  std::string glyph;
  AppendUtf8(glyph, ch);
  return glyph;
}

// A character code page 437 lacks, where it first stands and how often.
struct Unmapped {
  char32_t ch = 0;
  std::string source;
  uint32_t line = 0, column = 0;
  size_t count = 0;
};

// The most characters a listing of those without a form names one by one.
constexpr size_t kListedCharacters = 20;

// Characters with no code page 437 form, gathered over every input so
// that one error lists them all.
class UnmappedList {
 public:
  void Add(char32_t ch, const std::string& source, uint32_t line, uint32_t column) {
    auto [it, added] = index_.try_emplace(ch, list_.size());
    if (added) list_.push_back({ch, source, line, column, 0});
    ++list_[it->second].count;
  }

  // One indented line a character, in order of first place, at most
  // kListedCharacters of them and then how many more there are.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (size_t k = 0; k < list_.size() && k < kListedCharacters; ++k) {
      const Unmapped& u = list_[k];
      lines.push_back("  " + Place(u) + ": " + CodePointName(static_cast<int32_t>(u.ch)) + " \"" +
                      Glyph(u.ch) + "\"" + Times(u.count));
    }
    if (list_.size() > kListedCharacters) {
      lines.push_back("  and " + std::to_string(list_.size() - kListedCharacters) + " more");
    }
    return lines;
  }

  void ThrowIfAny() const {
    if (list_.empty()) return;
    const char* advice = "(use --replace to write \"?\")";
    if (list_.size() == 1) {
      const Unmapped& u = list_[0];
      throw BuildError(Place(u) + ": character " + CodePointName(static_cast<int32_t>(u.ch)) +
                       " \"" + Glyph(u.ch) + "\" has no code page 437 form " + advice +
                       Times(u.count));
    }
    throw BuildError(
        std::to_string(list_.size()) + " characters have no code page 437 form " + advice + ":",
        Lines());
  }

 private:
  static std::string Place(const Unmapped& u) {
    return u.source + ":" + std::to_string(u.line) + ":" + std::to_string(u.column);
  }
  static std::string Times(size_t n) {
    return n == 1 ? std::string() : ", " + std::to_string(n) + " times";
  }

  std::vector<Unmapped> list_;
  std::unordered_map<char32_t, size_t> index_;
};

// Markdown's list items: "- ", "* ", "+ ", "1. ", "1) ".
bool IsListItem(std::string_view s) {
  s.remove_prefix(Indentation(s));
  if (s.size() >= 2 && (s[0] == '-' || s[0] == '*' || s[0] == '+') && s[1] == ' ') return true;
  size_t digits = 0;
  while (digits < s.size() && digits < 9 && s[digits] >= '0' && s[digits] <= '9') ++digits;
  return digits > 0 && digits + 1 < s.size() && (s[digits] == '.' || s[digits] == ')') &&
         s[digits + 1] == ' ';
}

// A line of one repeated "=", "-", "*" or "_" (blanks allowed): a heading's
// underline or a rule.
bool IsUnderlineOrRule(std::string_view s) {
  s.remove_prefix(Indentation(s));
  if (s.size() < 3 || std::string_view("=-*_").find(s[0]) == std::string_view::npos) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return c == s[0] || c == ' '; });
}

// Lines whose layout is their meaning: headings, tables, quotes, HTML,
// box drawing.
bool IsStructured(std::string_view s) {
  std::string_view t = s.substr(Indentation(s));
  if (t.empty()) return false;
  if (t[0] == '#' || t[0] == '|' || t[0] == '>' || t[0] == '<') return true;
  return std::any_of(s.begin(), s.end(), [](char c) {
    uint8_t b = static_cast<uint8_t>(c);
    return c == '|' || (b >= 0xB3 && b <= 0xDA);
  });
}

class Paginator {
 public:
  Paginator(const PackOptions& options, PackReport* report) : options_(options), report_(report) {}

  void Input(const InputText& input) {
    const std::string& name = input.name;
    PackOptions inputOptions = options_;
    inputOptions.sourceName = name;
    std::string_view bytes = input.bytes;
    std::string unpacked;
    if (!input.unpacked && UnpackInput(bytes, inputOptions, unpacked)) bytes = unpacked;
    bool cp437 = false;
    std::string text = DecodeInput(bytes, inputOptions, report_, &cp437);
    unpacked = std::string();  // the decoded copy is what is read from here on
    source_ = name;
    cp437_ = cp437;
    text_ = text;
    FlushParagraph();
    inFence_ = inList_ = false;
    breakNext_ = true;
    InputSpan span;
    span.name = name;
    span.firstLine = out_.lines.size();
    span.markdown = IsMarkdown(name, text);
    uint32_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
      // A line ends at LF, CR LF or a CR alone (old Macintosh files).
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const void* cr = std::memchr(text.data() + pos, '\r', end - pos);
      if (cr) end = static_cast<size_t>(static_cast<const char*>(cr) - text.data());
      size_t next = end;
      if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
      Line(std::string_view(text).substr(pos, end - pos), ++lineNo);
      pos = next;
    }
    FlushParagraph();
    span.endLine = out_.lines.size();
    out_.inputs.push_back(std::move(span));
    text_ = {};
  }

  TextLines Finish() {
    if (!transliterate_) unmapped_.ThrowIfAny();
    if (report_) {
      report_->mappedChars += mapped_.count;
      report_->transliteratedChars += transliterated_.count;
      report_->replacedChars += replaced_.count;
      report_->firstMapped = mapped_.first;
      report_->firstTransliterated = transliterated_.first;
      report_->firstReplaced = replaced_.first;
      report_->scripts.assign(scripts_.begin(), scripts_.end());
      std::stable_sort(report_->scripts.begin(), report_->scripts.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
      report_->unmapped = unmapped_.Lines();
    }
    return std::move(out_);
  }

 private:
  static bool IsMarkdown(const std::string& name, std::string_view text) {
    auto endsWith = [&](std::string_view suffix) {
      if (name.size() < suffix.size()) return false;
      return std::equal(
          suffix.begin(), suffix.end(), name.end() - static_cast<ptrdiff_t>(suffix.size()),
          [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
    };
    if (endsWith(".md") || endsWith(".markdown") || endsWith(".md.gz") || endsWith(".md.xz") ||
        endsWith(".md.bz2"))
      return true;
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text.compare(first, 2, "# ") == 0;
  }

  BuildError Error(uint32_t lineNo, uint32_t column, const std::string& what) const {
    return BuildError(source_ + ":" + std::to_string(lineNo) + ":" + std::to_string(column) + ": " +
                      what);
  }

  std::string MalformedAdvice() const {
    return LooksLikeCp437(text_)
               ? "malformed UTF-8 (the text looks like code page 437: use --cp437)"
               : "malformed UTF-8 (for another encoding use --encoding NAME,"
                 " for example --encoding latin1)";
  }

  // The line's characters with their columns, in composed form.
  void Decode(std::string_view raw, uint32_t lineNo) {
    cps_.clear();
    columns_.clear();
    if (cp437_) {
      for (char c : raw) cps_.push_back(static_cast<uint8_t>(c));
    } else {
      bool combining = false;
      for (size_t pos = 0; pos < raw.size();) {
        int32_t ch = DecodeUtf8(raw, pos);
        if (ch < 0) throw Error(lineNo, static_cast<uint32_t>(cps_.size() + 1), MalformedAdvice());
        cps_.push_back(static_cast<char32_t>(ch));
        combining = combining || IsMark(static_cast<char32_t>(ch));
      }
      if (combining) ComposeMarks(raw);
    }
    for (size_t i = 0; i < cps_.size(); ++i) columns_.push_back(static_cast<uint32_t>(i + 1));
  }

  static bool IsMark(char32_t ch) { return ch >= 0x300 && IsCombiningMark(ch); }

  // The line in composed form (e and a combining acute become one
  // character), composed a piece at a time: a blank composes with nothing
  // on either side, so the pieces in front of each blank compose apart,
  // and a piece of characters below U+0300 (UTF-8 lead bytes below CCh) is
  // composed already. A long line with a few marks then costs no more than
  // its characters.
  void ComposeMarks(std::string_view raw) {
    std::string composed;
    composed.reserve(raw.size());
    for (size_t start = 0; start < raw.size();) {
      size_t end = raw.find(' ', start + 1);
      if (end == std::string_view::npos) end = raw.size();
      std::string_view piece = raw.substr(start, end - start);
      if (std::any_of(piece.begin(), piece.end(),
                      [](char c) { return static_cast<uint8_t>(c) >= 0xCC; })) {
        composed += ComposeUtf8(piece);
      } else {
        composed += piece;
      }
      start = end;
    }
    cps_.clear();
    for (size_t pos = 0; pos < composed.size();)
      cps_.push_back(static_cast<char32_t>(DecodeUtf8(composed, pos)));
  }

  // Takes out what terminals draw rather than show: ANSI escape sequences
  // (colours, cursor moves, titles) and overstrike ("X\bX" is bold X,
  // "_\bX" underlined X; the character struck last stays, an underline
  // keeps the one beneath it).
  void RemoveTerminalCodes() {
    size_t out = 0;
    size_t unended = SIZE_MAX;
    for (size_t i = 0; i < cps_.size(); ++i) {
      const char32_t ch = cps_[i];
      if (ch == 0x1B) {
        size_t end = EscapeEnd(i, unended);
        if (end != i) {
          i = end - 1;
          continue;
        }
      } else if (ch == '\b') {
        if (out > 0 && i + 1 < cps_.size() && cps_[i + 1] != '\b') {
          const char32_t under = cps_[out - 1];
          const char32_t over = cps_[i + 1];
          cps_[out - 1] = over == '_' && under != ' ' ? under : over;
          ++i;
        }
        continue;
      }
      cps_[out] = ch;
      columns_[out] = columns_[i];
      ++out;
    }
    cps_.resize(out);
    columns_.resize(out);
  }

  // One past the escape sequence at i, or i when it is not a complete one.
  // `unended`: an operating system command from which on the line holds no
  // end of one (SIZE_MAX while none is known); those that start later have
  // none either, so a line of many unended ones is read once, not once for
  // each.
  size_t EscapeEnd(size_t i, size_t& unended) const {
    size_t k = i + 1;
    if (k >= cps_.size()) return i;
    if (cps_[k] == '[') {  // control sequence: parameters, intermediates, final byte
      for (++k; k < cps_.size() && cps_[k] >= 0x20 && cps_[k] <= 0x3F; ++k) {
      }
      return k < cps_.size() && cps_[k] >= 0x40 && cps_[k] <= 0x7E ? k + 1 : i;
    }
    if (cps_[k] == ']') {  // operating system command, ended by BEL or ESC backslash
      if (unended != SIZE_MAX && i > unended) return i;
      for (++k; k < cps_.size(); ++k) {
        if (cps_[k] == 0x07) return k + 1;
        if (cps_[k] == 0x1B && k + 1 < cps_.size() && cps_[k + 1] == '\\') return k + 2;
      }
      unended = i;
      return i;
    }
    for (; k < cps_.size() && cps_[k] >= 0x20 && cps_[k] <= 0x2F; ++k) {
    }
    return k < cps_.size() && cps_[k] >= 0x30 && cps_[k] <= 0x7E ? k + 1 : i;
  }

  static bool PlainAscii(std::string_view raw) {
    return std::all_of(raw.begin(), raw.end(),
                       [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; });
  }

  void Line(std::string_view raw, uint32_t lineNo) {
    lineNo_ = lineNo;
    chars_.clear();
    charColumns_.clear();
    if (PlainAscii(raw)) {  // most lines: nothing to decode or map
      uint32_t column = 0;
      for (char c : raw) AddChar(c, ++column);
      EndSegment(false);
      return;
    }
    Decode(raw, lineNo);
    RemoveTerminalCodes();
    if (!cp437_) RepairMisdecoded(cps_, columns_);  // also where overstrike spelled it out twice
    MarkTransliteration();
    bool afterFormFeed = false;
    for (size_t i = 0; i < cps_.size(); ++i) {
      const char32_t ch = cps_[i];
      const uint32_t column = columns_[i];
      if (ch == '\t' || (ch < 0x80 && !IsControlCharacter(ch))) {
        AddChar(static_cast<char>(ch), column);
      } else if (!runs_.empty() && runs_[i]) {
        size_t end = i + 1;
        while (end < cps_.size() && runs_[end]) ++end;
        Transliterate(i, end);
        i = end - 1;
      } else if (ch == '\f') {
        // The text in front of the form feed ends the page; a form feed on
        // a line of its own adds no empty line on either side.
        EndSegment(true);
        PageBreak();
        afterFormFeed = true;
      } else if (cp437_ && ch != 0 && ch != '\n' && ch != '\r') {
        AddChar(static_cast<char>(ch), column);  // the code page's own glyphs, also 01h-1Fh
      } else if (IsControlCharacter(ch)) {
        throw Error(
            lineNo, column,
            "control character " + CodePointName(static_cast<int32_t>(ch)) + " in the text");
      } else {
        MapChar(ch, column);
      }
    }
    EndSegment(afterFormFeed);
  }

  void AddChar(char c, uint32_t column) {
    if (c == '\t') {
      size_t blanks = options_.tabWidth - chars_.size() % options_.tabWidth;
      chars_.append(blanks, ' ');
      if (columnsKept_) charColumns_.insert(charColumns_.end(), blanks, column);
    } else {
      chars_ += c;
      if (columnsKept_) charColumns_.push_back(column);
    }
  }

  void MapChar(char32_t ch, uint32_t column) {
    int byte = UnicodeToCp437(ch);
    if (byte >= 0) {
      chars_ += static_cast<char>(byte);
      if (columnsKept_) charColumns_.push_back(column);
      return;
    }
    const std::string* form = options_.strictMapping ? nullptr : Nearest(ch);
    if (form) {
      Count(mapped_, 1);
      chars_ += *form;
      if (columnsKept_) charColumns_.insert(charColumns_.end(), form->size(), column);
      return;
    }
    chars_ += '?';
    if (columnsKept_) charColumns_.push_back(column);
    Replaced(ch, column);
  }

  // A "?" written for the character: listed unless --replace asked for it.
  void Replaced(char32_t ch, uint32_t column) {
    Count(replaced_, 1);
    if (!options_.replaceUnmappable) unmapped_.Add(ch, source_, lineNo_, column);
  }

  // --- Transliteration ----------------------------------------------------

  // How many characters took one way into the code page, and the first
  // line where one did.
  struct Tally {
    size_t count = 0;
    TextPlace first;
  };

  void Count(Tally& tally, size_t n) {
    if (n == 0) return;
    if (tally.count == 0) tally.first = {source_, lineNo_};
    tally.count += n;
  }

  // Which characters of the line go to transliteration: only lines that
  // hold a character with no form of its own or near ask.
  void MarkTransliteration() {
    runs_.clear();
    if (!transliterate_ || cp437_) return;
    TransliterationRuns(
        cps_,
        [this](char32_t ch) {
          return UnicodeToCp437(ch) >= 0 || IsControlCharacter(ch) || Nearest(ch) != nullptr;
        },
        runs_);
  }

  // The characters cps_[begin, end) in Latin letters, mapped as any text.
  void Transliterate(size_t begin, size_t end) {
    const uint32_t column = columns_[begin];
    const std::u32string run(cps_.begin() + static_cast<ptrdiff_t>(begin),
                             cps_.begin() + static_cast<ptrdiff_t>(end));
    const std::string& latin = Latin(run);
    const size_t at = chars_.size();
    if (begin > 0 && BlankBeside(run.front(), cps_[begin - 1])) chars_ += ' ';
    leftovers_.clear();
    MapLatin(latin, chars_, &leftovers_);
    if (end < cps_.size() && BlankBeside(run.back(), cps_[end])) chars_ += ' ';
    if (columnsKept_) charColumns_.insert(charColumns_.end(), chars_.size() - at, column);
    for (char32_t ch : run) {
      if (const char* script = ScriptName(ch)) ++scripts_[script];
    }
    Count(transliterated_, run.size() - std::min(run.size(), leftovers_.size()));
    for (char32_t ch : leftovers_) Replaced(ch, column);
  }

  // ICU's Latin for a run, remembered: names and words come back often.
  const std::string& Latin(const std::u32string& run) {
    auto it = latinRuns_.find(run);
    if (it != latinRuns_.end()) return it->second;
    if (latinRuns_.size() >= kKnownRuns) latinRuns_.clear();
    return latinRuns_.emplace(run, TransliterateToLatin(run)).first->second;
  }

  // The nearest form, remembered per character; nullptr when there is none.
  const std::string* Nearest(char32_t ch) {
    auto it = nearest_.find(ch);
    if (it == nearest_.end()) {
      std::string form;
      bool found = NearestCp437(ch, form);
      it = nearest_.emplace(ch, found ? std::optional<std::string>(form) : std::nullopt).first;
    }
    return it->second ? &*it->second : nullptr;
  }

  void PageBreak() {
    FlushParagraph();
    breakNext_ = true;
  }

  // The characters gathered since the line's start or the last form feed.
  void EndSegment(bool dropIfEmpty) {
    size_t end = chars_.size();
    while (end > 0 && chars_[end - 1] == ' ') --end;
    if (!(end == 0 && dropIfEmpty)) {
      chars_.resize(end);
      if (columnsKept_) charColumns_.resize(end);
      Segment();
    }
    chars_.clear();
    charColumns_.clear();
  }

  // --- Reflow -------------------------------------------------------------

  struct ParagraphLine {
    std::string text;
    std::vector<uint32_t> columns;
    uint32_t lineNo;
  };

  // With a reflow width, runs of prose lines are gathered into paragraphs;
  // code (fenced or indented after a blank), lists, headings, tables and
  // rules keep their lines.
  void Segment() {
    if (options_.reflowWidth == 0) {
      StoreLine(chars_, charColumns_, lineNo_);
      return;
    }
    const std::string_view s = chars_;
    if (inFence_ || IsFence(s)) {
      if (IsFence(s)) inFence_ = !inFence_;
      Keep();
    } else if (IsBlankLine(s)) {
      inList_ = false;
      Keep();
    } else if (IsUnderlineOrRule(s)) {
      KeepParagraphAsIs();
      Keep();
    } else if (IsListItem(s)) {
      inList_ = true;
      Keep();
    } else if (inList_ || IsStructured(s) || (Indentation(s) >= 4 && paragraph_.empty())) {
      Keep();
    } else {
      paragraph_.push_back({chars_, charColumns_, lineNo_});
    }
  }

  void Keep() {
    FlushParagraph();
    StoreLine(chars_, charColumns_, lineNo_);
  }

  // A paragraph followed by an underline is a heading: its lines stay.
  void KeepParagraphAsIs() {
    for (const ParagraphLine& p : paragraph_) StoreLine(p.text, p.columns, p.lineNo);
    paragraph_.clear();
  }

  // The paragraph's words filled into lines of at most reflowWidth
  // characters; the first line keeps its indentation, the others take the
  // second line's (a hanging indent stays).
  void FlushParagraph() {
    if (paragraph_.empty()) return;
    const size_t width = options_.reflowWidth;
    const size_t firstIndent = Indentation(paragraph_[0].text);
    const size_t restIndent = paragraph_.size() > 1 ? Indentation(paragraph_[1].text) : firstIndent;
    std::string line(firstIndent, ' ');
    // Columns are kept only for the messages of --long-lines error.
    std::vector<uint32_t> columns;
    auto columnOf = [&](const ParagraphLine& p, size_t pos) {
      return columnsKept_ ? p.columns[pos] : 0;
    };
    if (columnsKept_) columns.assign(firstIndent, columnOf(paragraph_[0], firstIndent));
    uint32_t lineNo = paragraph_[0].lineNo;
    bool empty = true;
    for (const ParagraphLine& p : paragraph_) {
      for (size_t pos = p.text.find_first_not_of(' '); pos != std::string::npos;) {
        size_t end = std::min(p.text.find(' ', pos), p.text.size());
        std::string_view word = std::string_view(p.text).substr(pos, end - pos);
        if (!empty && line.size() + 1 + word.size() > width) {
          StoreLine(line, columns, lineNo);
          line.assign(restIndent, ' ');
          if (columnsKept_) columns.assign(restIndent, columnOf(p, pos));
          lineNo = p.lineNo;
          empty = true;
        }
        if (!empty) {
          line += ' ';
          if (columnsKept_) columns.push_back(columnOf(p, pos));
        }
        line += word;
        if (columnsKept_) {
          columns.insert(columns.end(), p.columns.begin() + static_cast<ptrdiff_t>(pos),
                         p.columns.begin() + static_cast<ptrdiff_t>(end));
        }
        empty = false;
        pos = p.text.find_first_not_of(' ', end);
      }
    }
    if (!empty) StoreLine(line, columns, lineNo);
    paragraph_.clear();
  }

  // --- Long lines ---------------------------------------------------------

  bool Fits(std::string_view s) const {
    if (s.size() > options_.lineLength) return false;
    // No character takes more than two bytes, so short lines always fit.
    return s.size() * 2 <= format::kMaxEncodedLine || EncodedSize(s) <= format::kMaxEncodedLine;
  }

  // Longest prefix that can be stored. Fits is monotone in the prefix
  // length: cutting an encoding short leaves an encoding of the prefix that
  // is no longer.
  size_t LongestFit(std::string_view s) const {
    size_t lo = 0, hi = std::min<size_t>(s.size(), options_.lineLength);
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (Fits(s.substr(0, mid)))
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }

  static std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  void StoreLine(std::string_view line, const std::vector<uint32_t>& columns, uint32_t lineNo) {
    if (Fits(line)) {
      AddLine(line);
      return;
    }
    const size_t fit = LongestFit(line);
    switch (options_.longLines) {
      case LongLines::Error: {
        const uint32_t column = fit < columns.size() ? columns[fit] : 1;
        if (line.size() > options_.lineLength) {
          const bool stored = options_.lineLength >= format::kMaxLineChars;
          throw Error(lineNo, column,
                      "line is " + std::to_string(line.size()) + " characters long; at most " +
                          std::to_string(options_.lineLength) +
                          (stored ? " can be stored (see --long-lines)"
                                  : " can be seen on screen (see --long-lines, --line-length)"));
        }
        throw Error(lineNo, column,
                    "line needs " + std::to_string(EncodedSize(line)) +
                        " bytes when stored; at most 255 fit (see --long-lines)");
      }
      case LongLines::Cut: AddLine(TrimEnd(line.substr(0, fit))); return;
      case LongLines::Wrap: Wrap(line); return;
    }
  }

  // Breaks at the last blank that keeps the piece storable (the blanks at
  // the break go; with no such blank, breaks hard). Continuation lines keep
  // the line's indentation while it leaves room for text. Each piece looks
  // at no more of the line than a stored line can take, so a line of any
  // length is wrapped in time linear in its length.
  void Wrap(std::string_view line) {
    size_t indent = Indentation(line);
    if (indent * 2 > options_.lineLength) indent = 0;
    std::string_view tail = line;  // the text not yet stored
    size_t lead = 0;               // blanks in front of the next piece
    std::string piece;
    for (;;) {
      // The piece's lead, then the tail up to one character more than a
      // line holds: whether the rest fits, the longest fit and the last
      // blank within it all lie there.
      piece.assign(lead, ' ');
      piece.append(tail.substr(0, options_.lineLength + 1u));
      if (piece.size() - lead == tail.size() && Fits(piece)) {
        AddLine(piece);
        return;
      }
      const size_t fit = LongestFit(piece);
      size_t at = fit;
      while (at > lead && piece[at] != ' ') --at;
      std::string_view stored = TrimEnd(std::string_view(piece).substr(0, at));
      size_t next = at;
      if (stored.size() <= lead) {
        // No blank to break at: the piece is cut where it stops fitting.
        // When all of that is blanks (a line that starts with more blanks
        // than a line holds), they go like the blanks at a break.
        stored = TrimEnd(std::string_view(piece).substr(0, fit));
        next = fit;
      }
      if (stored.size() > lead) AddLine(stored);
      // Past the piece and the blanks behind it, counted in the tail (the
      // piece reaches beyond its lead: fit > lead, at > lead).
      next -= lead;
      while (next < tail.size() && tail[next] == ' ') ++next;
      tail.remove_prefix(next);
      if (tail.empty()) return;
      lead = indent;
    }
  }

  void AddLine(std::string_view line) {
    if (line.size() > kMaxVisibleLineChars && report_) ++report_->hiddenLines;
    TextLine& out = out_.lines.emplace_back();
    out.text.assign(line);
    out.breakBefore = breakNext_;
    breakNext_ = false;
  }

  const PackOptions& options_;
  PackReport* report_;
  TextLines out_;
  std::string source_;
  bool cp437_ = false;
  std::string_view text_;
  uint32_t lineNo_ = 0;
  bool breakNext_ = false;
  std::vector<char32_t> cps_;
  std::vector<uint32_t> columns_;      // input column of each character in cps_
  std::string chars_;                  // the segment in code page 437
  std::vector<uint32_t> charColumns_;  // input column of each character in chars_
  const bool columnsKept_ = options_.longLines == LongLines::Error;  // only its messages need them
  std::vector<ParagraphLine> paragraph_;
  bool inFence_ = false, inList_ = false;
  UnmappedList unmapped_;
  std::unordered_map<char32_t, std::optional<std::string>> nearest_;
  Tally mapped_, replaced_;
  const bool transliterate_ = options_.transliterate && !options_.strictMapping;
  static constexpr size_t kKnownRuns = 1 << 16;
  Tally transliterated_;
  std::vector<uint8_t> runs_;  // 1 for each character of the line that goes to transliteration
  std::unordered_map<std::u32string, std::string> latinRuns_;
  std::unordered_map<std::string, size_t> scripts_;  // transliterated characters by script name
  std::vector<char32_t> leftovers_;
};

// --- Pages ------------------------------------------------------------------

// A heading below this line of its page starts a new page, so that the page
// prompt shows it with some of its text (the viewer shows 23 lines).
constexpr size_t kLastHeadingLine = 20;

// The index of the first line of each page with L lines a page: a page
// also ends in front of a form feed or an input's start, and in front of a
// heading that would stand below kLastHeadingLine.
std::vector<size_t> PageStarts(const TextLines& text, const std::vector<uint8_t>& isHeading,
                               uint32_t L) {
  std::vector<size_t> starts;
  size_t inPage = 0;
  for (size_t i = 0; i < text.lines.size(); ++i) {
    bool heading = !isHeading.empty() && isHeading[i];
    if (inPage > 0 && (inPage == L || text.lines[i].breakBefore ||
                       (heading && L > kLastHeadingLine && inPage >= kLastHeadingLine))) {
      inPage = 0;
    }
    if (inPage == 0) starts.push_back(i);
    ++inPage;
  }
  return starts;
}

size_t PageOfLine(const std::vector<size_t>& starts, size_t line) {
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), line) -
                             starts.begin()) -
         1;
}

void CheckNamedPages(const TextLines& text, const std::vector<uint8_t>& isHeading, size_t headings,
                     const PackOptions& options, size_t pages) {
  if (pages <= kMaxNamedPages || options.allowManyPages) return;
  auto total = [&](uint32_t L) {
    return PageStarts(text, isHeading, L).size() +
           (options.contents ? ContentsPageCount(headings, static_cast<uint16_t>(L)) : 0);
  };
  std::string advice;
  uint32_t L = options.linesPerPage + 1u;
  while (L <= kMaxLinesPerPage && total(L) > kMaxNamedPages) ++L;
  if (L <= kMaxLinesPerPage) {
    advice = "--lines-per-page " + std::to_string(L) + " brings it to " + std::to_string(total(L));
  } else {
    advice = "even --lines-per-page " + std::to_string(kMaxLinesPerPage) + " leaves " +
             std::to_string(total(kMaxLinesPerPage)) + "; split the text";
  }
  throw BuildError("the document has " + std::to_string(pages) +
                   " pages; the viewer's page prompt and print dialog can name at most 999 (" +
                   advice + ", or --allow-many-pages packs it as it is)");
}

std::vector<Cp437Page> LayOut(TextLines text, const PackOptions& options) {
  std::vector<Heading> headings;
  std::vector<uint8_t> isHeading;
  if (options.contents) {
    headings = FindHeadings(text, options);
    isHeading.assign(text.lines.size(), 0);
    for (const Heading& h : headings) isHeading[h.line] = 1;
  }
  const std::vector<size_t> starts = PageStarts(text, isHeading, options.linesPerPage);
  const uint32_t contentsPages =
      options.contents ? ContentsPageCount(headings.size(), options.linesPerPage) : 0;
  CheckNamedPages(text, isHeading, headings.size(), options, starts.size() + contentsPages);

  std::vector<Cp437Page> pages;
  if (options.contents) {
    std::vector<uint32_t> numbers;
    for (const Heading& h : headings) {
      numbers.push_back(static_cast<uint32_t>(contentsPages + PageOfLine(starts, h.line) + 1));
    }
    pages = ContentsPages(headings, numbers, options.linesPerPage, options.lineLength);
  }
  for (size_t p = 0; p < starts.size(); ++p) {
    const size_t end = p + 1 < starts.size() ? starts[p + 1] : text.lines.size();
    Cp437Page& page = pages.emplace_back();
    page.reserve(end - starts[p]);
    for (size_t i = starts[p]; i < end; ++i) page.push_back(std::move(text.lines[i].text));
  }
  if (pages.empty()) pages.emplace_back();
  return pages;
}

}  // namespace

void CheckTextOptions(const PackOptions& options) {
  if (options.tabWidth < 1 || options.tabWidth > kMaxTabWidth) {
    throw BuildError("tab width " + std::to_string(options.tabWidth) + " is outside 1.." +
                     std::to_string(kMaxTabWidth));
  }
  if (options.linesPerPage < 1) throw BuildError("lines per page must be at least 1");
  if (options.lineLength < kMinReflowWidth || options.lineLength > format::kMaxLineChars) {
    throw BuildError("line length " + std::to_string(options.lineLength) + " is outside " +
                     std::to_string(kMinReflowWidth) + ".." +
                     std::to_string(format::kMaxLineChars));
  }
  if (options.reflowWidth != 0 &&
      (options.reflowWidth < kMinReflowWidth || options.reflowWidth > options.lineLength)) {
    throw BuildError("width " + std::to_string(options.reflowWidth) + " is outside " +
                     std::to_string(kMinReflowWidth) + ".." + std::to_string(options.lineLength) +
                     " (the line length)");
  }
  if (!options.headingPattern.empty()) CheckHeadingPattern(options.headingPattern);
}

size_t Indentation(std::string_view s) {
  size_t n = s.find_first_not_of(' ');
  return n == std::string_view::npos ? s.size() : n;
}

bool IsBlankLine(std::string_view s) { return Indentation(s) == s.size(); }

bool IsFence(std::string_view s) {
  if (Indentation(s) > 3) return false;
  s.remove_prefix(Indentation(s));
  return s.substr(0, 3) == "```" || s.substr(0, 3) == "~~~";
}

int32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const uint8_t b0 = static_cast<uint8_t>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t extra;
  int32_t ch, min;
  if ((b0 & 0xE0) == 0xC0)
    extra = 1, ch = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0)
    extra = 2, ch = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0)
    extra = 3, ch = b0 & 0x07, min = 0x10000;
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

std::vector<Cp437Page> PaginateInputs(const std::vector<InputText>& inputs,
                                      const PackOptions& options, PackReport* report) {
  CheckTextOptions(options);
  Paginator paginator(options, report);
  for (const InputText& input : inputs) paginator.Input(input);
  return LayOut(paginator.Finish(), options);
}

std::vector<Cp437Page> PaginateText(std::string_view text, const PackOptions& options,
                                    PackReport* report) {
  return PaginateInputs({InputText{options.sourceName, text}}, options, report);
}

}  // namespace selfdoc
