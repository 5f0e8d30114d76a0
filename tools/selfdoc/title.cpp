// The title a text gets when the author names none: what a person would
// choose from the text itself (a manual page's NAME line, the first
// heading that is a title), else the file's own name.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "internal.h"

namespace selfdoc {
namespace {

std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// --- Lines as they read ----------------------------------------------------

// The line without what terminals draw rather than show: overstrike
// ("N\bN" is a bold N) and ANSI escape sequences.
std::string Shown(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\b') {
      // The character struck before the backspace gives way to the one after.
      while (!out.empty() && (static_cast<uint8_t>(out.back()) & 0xC0) == 0x80) out.pop_back();
      if (!out.empty()) out.pop_back();
      continue;
    }
    if (c == '\x1B' && i + 1 < line.size() && line[i + 1] == '[') {
      size_t k = i + 2;
      while (k < line.size() && static_cast<uint8_t>(line[k]) >= 0x20 &&
             static_cast<uint8_t>(line[k]) <= 0x3F)
        ++k;
      i = k;  // the final byte goes too
      continue;
    }
    out += c;
  }
  return out;
}

using Lines = std::vector<std::string_view>;

Lines SplitLines(std::string_view text) {
  Lines lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\n\f", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// --- Manual pages ----------------------------------------------------------

// How far into a rendered manual page its NAME section is looked for.
constexpr size_t kManualHeadLines = 12;

// The NAME section's text of a rendered manual page ("ls - list directory
// contents"), its lines joined; nullopt for other texts.
std::optional<std::string> ManualName(const Lines& raw) {
  // Rendered pages may show their words in bold or underlined by overstrike.
  auto line = [&](size_t k) { return Shown(raw[k]); };
  for (size_t i = 0; i < raw.size() && i < kManualHeadLines; ++i) {
    const std::string heading = line(i);
    if (Trim(heading) != "NAME" || heading[0] != 'N') continue;
    std::string name;
    size_t k = i + 1;
    while (k < raw.size() && Trim(line(k)).empty()) ++k;
    for (; k < raw.size(); ++k) {
      const std::string text = line(k);
      if (Trim(text).empty() || (text[0] != ' ' && text[0] != '\t')) break;
      name += ' ';
      name += Trim(text);
    }
    if (!name.empty()) return Squeezed(name);
  }
  return std::nullopt;
}

// --- Markdown headings -----------------------------------------------------

// "# Title", up to six "#" then a blank; closing "#"s dropped. Gives the
// level (0 for no heading) and the text.
size_t AtxHeading(std::string_view line, std::string_view& text) {
  size_t level = line.find_first_not_of('#');
  if (level == 0 || level > 6 || level == std::string_view::npos) return 0;
  if (line[level] != ' ' && line[level] != '\t') return 0;
  text = Trim(line.substr(level));
  size_t closing = text.find_last_not_of('#');
  if (closing == std::string_view::npos) return 0;
  if (closing + 1 < text.size() && (text[closing] == ' ' || text[closing] == '\t')) {
    text = Trim(text.substr(0, closing + 1));
  }
  return level;
}

// A line of three or more "=" or of three or more "-" under a line of text.
bool IsSetextUnderline(std::string_view line) {
  line = Trim(line);
  return line.size() >= 3 && (line.find_first_not_of('=') == std::string_view::npos ||
                              line.find_first_not_of('-') == std::string_view::npos);
}

// A line that starts an entry of a changelog: a Debian entry's first line
// ("pkg (1.2-3) unstable; urgency=low") or its signature, a GNU ChangeLog's
// date line, an RPM changelog's "* Mon Jan 1 2024 Name", a git log's
// "commit" or "Author:" line.
bool IsChangelogEntry(std::string_view line) {
  auto digits = [&](size_t at, size_t n) {
    if (line.size() < at + n) return false;
    return std::all_of(line.begin() + static_cast<ptrdiff_t>(at),
                       line.begin() + static_cast<ptrdiff_t>(at + n),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!line.empty() && ((line[0] >= 'a' && line[0] <= 'z') || (line[0] >= '0' && line[0] <= '9'))) {
    const size_t version = line.find(" (");
    const size_t urgency = line.find("; urgency=");
    if (version != std::string_view::npos && urgency != std::string_view::npos &&
        version < urgency && line.substr(0, version).find(' ') == std::string_view::npos)
      return true;
  }
  if (StartsWith(line, " -- ")) {
    const size_t close = line.find('>');
    return line.find('<') < close && close != std::string_view::npos &&
           line.substr(close + 1, 2) == "  ";
  }
  if (digits(0, 4) && line.substr(4, 1) == "-" && digits(5, 2) && line.substr(7, 1) == "-" &&
      digits(8, 2)) {
    return line.substr(10, 2) == "  ";
  }
  if (StartsWith(line, "commit ") && line.size() >= 47 &&
      std::all_of(line.begin() + 7, line.begin() + 47,
                  [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
    return true;  // git log
  }
  if (StartsWith(line, "Author: ") && line.find('<') != std::string_view::npos) return true;
  if (StartsWith(line, "* ") && line.size() > 6 && line[5] == ' ') {
    static constexpr std::string_view kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return std::find(std::begin(kDays), std::end(kDays), line.substr(2, 3)) != std::end(kDays);
  }
  return false;
}

// A heading that a comment looks like: a sentence ("# Older entries have
// been removed from this changelog."), or one of several "#" lines in a
// row, as in a script or a configuration file.
bool HasLetterOrDigit(std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    int32_t ch = DecodeUtf8(utf8, pos);
    if (ch >= 0 && IsLetterOrDigit(static_cast<char32_t>(ch))) return true;
  }
  return false;
}

bool IsSentence(std::string_view text) {
  return text.size() > 1 && text.back() == '.' && text[text.size() - 2] != '.';
}

bool IsComment(const Lines& lines, size_t i, size_t level, std::string_view text) {
  if (IsSentence(text)) return true;
  if (level != 1) return false;
  auto commentLine = [&](size_t k) {
    std::string_view other;
    return Trim(lines[k]) == "#" || AtxHeading(lines[k], other) == 1;
  };
  return (i > 0 && commentLine(i - 1)) || (i + 1 < lines.size() && commentLine(i + 1));
}

// Gives take() the heading texts of the text in order, up to its first
// changelog entry, until take() says it has what it wants.
void Headings(const Lines& lines, const std::function<bool(std::string_view)>& take) {
  bool inFence = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (StartsWith(Trim(line), "```") || StartsWith(Trim(line), "~~~")) {
      inFence = !inFence;
      continue;
    }
    if (inFence) continue;
    if (IsChangelogEntry(lines[i])) break;
    std::string_view text;
    if (size_t level = AtxHeading(line, text)) {
      // A heading starts a block: a "#" line right under a line of words
      // goes on a paragraph (a line that begins with the sign).
      std::string_view before;
      const bool opens =
          i == 0 || !HasLetterOrDigit(lines[i - 1]) || AtxHeading(lines[i - 1], before) > 0;
      if (opens && !IsComment(lines, i, level, text) && take(text)) return;
      continue;
    }
    // An underlined line stands alone (the last line of a paragraph over a
    // rule is no heading) and is not indented as code.
    const bool alone = (i == 0 || Trim(lines[i - 1]).empty()) && line.find_first_not_of(' ') < 4;
    if (alone && i + 1 < lines.size() && !Trim(line).empty() && !IsSetextUnderline(line) &&
        IsSetextUnderline(lines[i + 1])) {
      if (!IsSentence(Trim(line)) && take(Trim(line))) return;
      ++i;
    }
  }
}

bool IsAsciiPunctuation(char c) {
  return c > 0x20 && c < 0x7F && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c);
}

// The end of a bracketed part that starts at s[open] ("[", "("): one past
// its closing bracket, nested pairs and escaped brackets skipped; npos when
// it has none.
size_t Closing(std::string_view s, size_t open) {
  const char left = s[open], right = left == '[' ? ']' : ')';
  size_t depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == left) {
      ++depth;
    } else if (s[i] == right && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsWordByte(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || static_cast<uint8_t>(c) >= 0x80;
}

// The end of an HTML tag at s[i] ("<img src=x>", "</a>"): one past its ">",
// or npos when "<" starts no tag.
size_t TagEnd(std::string_view s, size_t i) {
  size_t k = i + 1;
  if (k < s.size() && s[k] == '/') ++k;
  if (k >= s.size() || !IsAsciiLetter(s[k])) return std::string_view::npos;
  while (k < s.size() && (IsWordByte(s[k]) || s[k] == '-')) ++k;
  if (k >= s.size() || (s[k] != ' ' && s[k] != '/' && s[k] != '>')) return std::string_view::npos;
  const size_t close = s.find('>', k);
  return close == std::string_view::npos ? close : close + 1;
}

// The address of an autolink at s[i] ("<https://x.org>", "<a@b.org>"), or
// an empty view when "<" starts none.
std::string_view Autolink(std::string_view s, size_t i) {
  const size_t close = s.find('>', i);
  if (close == std::string_view::npos) return {};
  std::string_view inside = s.substr(i + 1, close - i - 1);
  if (inside.find(' ') != std::string_view::npos) return {};
  return inside.find("://") != std::string_view::npos || inside.find('@') != std::string_view::npos
             ? inside
             : std::string_view();
}

std::string Plain(std::string_view s);

// A link's or an image's destination after its text: "(url)" or "[ref]".
size_t AfterDestination(std::string_view s, size_t at) {
  if (at < s.size() && (s[at] == '(' || s[at] == '[')) {
    size_t end = Closing(s, at);
    if (end != std::string_view::npos) return end;
  }
  return at;
}

// A heading's text as it reads: links as their text, images, HTML tags and
// emphasis and code marks gone, backslash escapes and a few character
// references undone.
std::string Plain(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size() && IsAsciiPunctuation(s[i + 1])) {
      out += s[i + 1];
      i += 2;
    } else if ((c == '[' || (c == '!' && i + 1 < s.size() && s[i + 1] == '['))) {
      const size_t open = c == '!' ? i + 1 : i;
      const size_t end = Closing(s, open);
      const size_t after = end == std::string_view::npos ? end : AfterDestination(s, end);
      if (end == std::string_view::npos || (after == end && c == '[')) {
        out += c;  // brackets that are text ("[ Name ]")
        ++i;
        continue;
      }
      if (c == '[') out += Plain(s.substr(open + 1, end - open - 2));
      i = after;
    } else if (c == '<' && !Autolink(s, i).empty()) {
      const std::string_view address = Autolink(s, i);
      out += address;
      i += address.size() + 2;
    } else if (c == '<' && TagEnd(s, i) != std::string_view::npos) {
      i = TagEnd(s, i);
    } else if (c == '`') {
      ++i;
    } else if (c == '*' || c == '_') {
      size_t end = i;
      while (end < s.size() && s[end] == c) ++end;
      const bool wordBefore = i > 0 && IsWordByte(s[i - 1]);
      const bool wordAfter = end < s.size() && IsWordByte(s[end]);
      const bool blankBefore = i == 0 || s[i - 1] == ' ';
      const bool blankAfter = end == s.size() || s[end] == ' ';
      // Emphasis marks stand at one edge of a word; "snake_case" and "a * b" keep theirs.
      const bool mark = blankBefore != blankAfter && !(c == '_' && wordBefore && wordAfter);
      if (!mark) out.append(s.substr(i, end - i));
      i = end;
    } else if (c == '&') {
      static constexpr std::pair<std::string_view, char> kReferences[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}};
      auto it = std::find_if(std::begin(kReferences), std::end(kReferences),
                             [&](const auto& r) { return StartsWith(s.substr(i), r.first); });
      out += it == std::end(kReferences) ? c : it->second;
      i += it == std::end(kReferences) ? 1 : it->first.size();
    } else {
      out += c;
      ++i;
    }
  }
  return Squeezed(out);
}

// A title has words: a letter at least (a version number such as "5.4"
// alone is no title, nor are punctuation and box drawing).
bool HasLetter(std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    int32_t ch = DecodeUtf8(utf8, pos);
    if (ch >= 0 && (ch < '0' || ch > '9') && IsLetterOrDigit(static_cast<char32_t>(ch)))
      return true;
  }
  return false;
}

// --- Fitting the field -----------------------------------------------------

// The title in code page 437 cut to the field between words (where a blank
// or, with separators, one of them stands); nullopt when the first word
// alone is too long or the text has no code page 437 form.
std::optional<std::string> Fitted(const std::string& utf8, const PackOptions& options,
                                  std::string_view separators) {
  std::string form;
  try {
    form = TitleCp437Form(utf8, options, "title");
  } catch (const BuildError&) {
    return std::nullopt;
  }
  if (form.size() > format::kTitleSize) {
    size_t cut = format::kTitleSize;
    auto breaks = [&](size_t at) {
      return form[at] == ' ' || (at > 0 && separators.find(form[at - 1]) != std::string_view::npos);
    };
    while (cut > 0 && !breaks(cut)) --cut;
    if (cut == 0) return std::nullopt;
    form.resize(cut);
    // A cut leaves no dangling separator (" -", ":").
    while (!form.empty() && std::strchr(" -:,;/_.", form.back())) form.pop_back();
  }
  if (form.empty()) return std::nullopt;
  return form;
}

// The file's name without folders, compression suffix and extension; ""
// for standard input and devices (/dev/fd/63 from a shell's "<(...)").
std::string NameOfFile(const std::string& path) {
  if (path == "-" || StartsWith(path, "/dev/") || StartsWith(path, "/proc/")) return "";
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (const char* suffix : {".gz", ".xz", ".bz2", ".Z"}) {
    const size_t n = std::strlen(suffix);
    if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
      name.resize(name.size() - n);
  }
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name == "." || name == ".." ? "" : name;
}

// Code page 437 text as UTF-8: the bytes above ASCII become their glyphs.
std::string AsUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<uint8_t>(c) < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
    }
  }
  return out;
}

}  // namespace

std::string DefaultTitle(std::string_view text, const std::string& inputName,
                         const PackOptions& options) {
  // Everything is read as UTF-8 here; the title goes back in the input's
  // encoding, where each of its characters has a code page 437 glyph.
  PackOptions utf8 = options;
  utf8.inputCp437 = false;
  auto encoded = [&](const std::string& cp437) {
    return options.inputCp437 ? cp437 : Cp437ToUtf8(cp437);
  };

  std::string readable = options.inputCp437 ? AsUtf8(text) : std::string(text);
  if (StartsWith(readable, "\xEF\xBB\xBF")) readable.erase(0, 3);
  const Lines lines = SplitLines(readable);
  std::optional<std::string> title;
  auto fits = [&](const std::string& candidate) {
    if (HasLetter(candidate)) title = Fitted(candidate, utf8, "");
    return title.has_value();
  };
  if (std::optional<std::string> name = ManualName(lines)) fits(*name);
  if (!title) Headings(lines, [&](std::string_view heading) { return fits(Plain(heading)); });
  if (title) return encoded(*title);
  // A file's name is cut after a separator, or where it must when it has none.
  const std::string name = NameOfFile(inputName);
  if ((title = Fitted(name, utf8, "-_.")) ||
      (title = Fitted(name.substr(0, format::kTitleSize), utf8, ""))) {
    return encoded(*title);
  }
  return "Document";
}

}  // namespace selfdoc
