// The contents page: headings found in the stored lines (Markdown headings,
// manual page section headings, lines matching a pattern, each input's
// start) listed with the page numbers the reader types into the page prompt.
#include <regex.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "internal.h"

namespace selfdoc {
namespace {

// Characters a contents line may take: the viewer shows 78 of them
// between its markers without shifting; fewer when the line length is less.
constexpr size_t kContentsWidth = 76;
constexpr size_t kMaxIndentLevel = 4;

// Whether a line can stand in the contents: it holds a letter or a digit
// (code page 437's accented and Greek letters count), so that a border of
// box drawing, a rule or a row of punctuation does not.
bool IsEntryText(std::string_view cp437) {
  return std::any_of(cp437.begin(), cp437.end(), [](char c) {
    const uint8_t b = static_cast<uint8_t>(c);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           (b >= 0x80 && b <= 0xA5) || (b >= 0xE0 && b <= 0xEB) || b == 0xED || b == 0xEE;
  });
}

// A contents entry's text: box drawing at its ends gone ("║ Title ║"),
// blanks squeezed, and in Markdown the backslash escapes ("\_" is "_") and
// the marks of inline code undone.
std::string EntryText(std::string_view s, bool markdown) {
  auto isFrame = [](char c) {
    const uint8_t b = static_cast<uint8_t>(c);
    return c == ' ' || (b >= 0xB3 && b <= 0xDA);
  };
  while (!s.empty() && isFrame(s.front())) s.remove_prefix(1);
  while (!s.empty() && isFrame(s.back())) s.remove_suffix(1);
  if (!markdown) return Squeezed(s);
  std::string plain;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '`') continue;
    if (s[i] == '\\' && i + 1 < s.size() && std::ispunct(static_cast<unsigned char>(s[i + 1]))) ++i;
    plain += s[i];
  }
  return Squeezed(plain);
}

// "## Title ##" gives level 2 and "Title"; 0 for a line that is no heading.
uint16_t AtxLevel(std::string_view s, std::string& text) {
  if (Indentation(s) > 3) return 0;
  s.remove_prefix(Indentation(s));
  size_t hashes = 0;
  while (hashes < s.size() && s[hashes] == '#') ++hashes;
  if (hashes == 0 || hashes > 6 || (hashes < s.size() && s[hashes] != ' ')) return 0;
  std::string_view rest = s.substr(hashes);
  while (!rest.empty() && (rest.back() == '#' || rest.back() == ' ')) rest.remove_suffix(1);
  text = Squeezed(rest);
  return text.empty() ? 0 : static_cast<uint16_t>(hashes);
}

uint16_t UnderlineLevel(std::string_view s) {
  if (Indentation(s) > 3) return 0;
  s.remove_prefix(Indentation(s));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty() || (s[0] != '=' && s[0] != '-')) return 0;
  if (s.find_first_not_of(s[0]) != std::string_view::npos) return 0;
  if (s[0] == '-' && s.size() < 3) return 0;
  return s[0] == '=' ? 1 : 2;
}

void MarkdownHeadings(const std::vector<TextLine>& lines, const InputSpan& span,
                      std::vector<Heading>& out) {
  bool inFence = false;
  for (size_t i = span.firstLine; i < span.endLine; ++i) {
    const std::string& s = lines[i].text;
    if (IsFence(s)) {
      inFence = !inFence;
      continue;
    }
    if (inFence) continue;
    std::string text;
    if (uint16_t level = AtxLevel(s, text)) {
      out.push_back({i, level, text});
      continue;
    }
    const bool afterBreak = i == span.firstLine || IsBlankLine(lines[i - 1].text);
    if (i + 1 < span.endLine && afterBreak && !IsBlankLine(s) && Indentation(s) < 4) {
      if (uint16_t level = UnderlineLevel(lines[i + 1].text)) {
        out.push_back({i, level, Squeezed(s)});
        ++i;
      }
    }
  }
}

// A manual page's section heading: a line at column 1 in capitals (NAME,
// SYNOPSIS, SEE ALSO) followed by indented text.
bool IsSectionHeading(const std::vector<TextLine>& lines, const InputSpan& span, size_t i) {
  const std::string& s = lines[i].text;
  if (s.empty() || s[0] < 'A' || s[0] > 'Z' || s.size() > 60) return false;
  size_t letters = 0;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') return false;
    letters += c >= 'A' && c <= 'Z';
  }
  if (letters < 2) return false;
  for (size_t k = i + 1; k < span.endLine; ++k) {
    if (lines[k].breakBefore) return false;
    if (!IsBlankLine(lines[k].text)) return Indentation(lines[k].text) > 0;
  }
  return false;
}

// A POSIX extended regular expression, compiled once.
class Pattern {
 public:
  explicit Pattern(const std::string& text) {
    int rc = regcomp(&re_, text.c_str(), REG_EXTENDED | REG_NOSUB);
    if (rc != 0) {
      char reason[128];
      regerror(rc, &re_, reason, sizeof reason);
      throw BuildError("--heading: \"" + text + "\" is not a regular expression (" + reason + ")");
    }
  }
  ~Pattern() { regfree(&re_); }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  bool Matches(const std::string& s) const { return regexec(&re_, s.c_str(), 0, nullptr, 0) == 0; }

 private:
  regex_t re_{};
};

}  // namespace

std::string Squeezed(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void CheckHeadingPattern(const std::string& pattern) { Pattern compiled(pattern); }

std::vector<Heading> FindHeadings(const TextLines& text, const PackOptions& options) {
  std::unique_ptr<Pattern> pattern;
  if (!options.headingPattern.empty()) pattern = std::make_unique<Pattern>(options.headingPattern);
  std::vector<Heading> all;
  for (const InputSpan& span : text.inputs) {
    std::vector<Heading> found;
    if (pattern) {
      for (size_t i = span.firstLine; i < span.endLine; ++i) {
        const std::string& s = text.lines[i].text;
        if (!IsBlankLine(s) && pattern->Matches(Cp437ToUtf8(s)))
          found.push_back({i, 1, Squeezed(s)});
      }
    } else if (span.markdown) {
      MarkdownHeadings(text.lines, span, found);
    } else {
      for (size_t i = span.firstLine; i < span.endLine; ++i) {
        if (IsSectionHeading(text.lines, span, i))
          found.push_back({i, 1, Squeezed(text.lines[i].text)});
      }
    }
    std::erase_if(found, [](const Heading& h) { return !IsEntryText(h.text); });
    for (Heading& h : found) h.text = EntryText(h.text, span.markdown);
    size_t first = span.firstLine;
    while (first < span.endLine && !IsEntryText(text.lines[first].text)) ++first;
    if (first < span.endLine && (found.empty() || found[0].line != first)) {
      all.push_back({first, 1, EntryText(text.lines[first].text, span.markdown)});
    }
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

uint32_t ContentsPageCount(size_t headings, uint16_t linesPerPage) {
  return static_cast<uint32_t>((headings + 2 + linesPerPage - 1) / linesPerPage);
}

std::vector<Cp437Page> ContentsPages(const std::vector<Heading>& headings,
                                     const std::vector<uint32_t>& pages, uint16_t linesPerPage,
                                     uint16_t lineLength) {
  // The shortest line length (kMinReflowWidth) still leaves room for the
  // deepest indentation, a four-digit page number and " ... ".
  const size_t width = std::min<size_t>(kContentsWidth, lineLength);
  std::vector<std::string> lines = {"Contents", ""};
  for (size_t k = 0; k < headings.size(); ++k) {
    const std::string number = std::to_string(pages[k]);
    const size_t indent = 2 * (std::min<size_t>(headings[k].level, kMaxIndentLevel) - 1);
    // At least " ... " between the text and its number.
    const size_t room = width - indent - number.size() - 5;
    std::string left = std::string(indent, ' ') + headings[k].text.substr(0, room);
    const size_t dots = width - left.size() - number.size() - 2;
    lines.push_back(left + " " + std::string(dots, '.') + " " + number);
  }
  std::vector<Cp437Page> out;
  for (size_t i = 0; i < lines.size(); i += linesPerPage) {
    const size_t end = std::min(lines.size(), i + linesPerPage);
    out.emplace_back(lines.begin() + static_cast<ptrdiff_t>(i),
                     lines.begin() + static_cast<ptrdiff_t>(end));
  }
  return out;
}

}  // namespace selfdoc
