// Characters that code page 437 lacks: composed forms first, then the
// nearest code page 437 or ASCII form (typographic punctuation, spaces,
// letters with marks the code page has no glyph for), then Latin letters
// for the other scripts (ICU's transliteration).
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "internal.h"

namespace selfdoc {
namespace {

struct Fallback {
  char32_t ch;
  const char* form;
};

// Forms Unicode's decompositions do not give: punctuation, symbols and the
// letters that carry their mark inside the glyph (o with stroke, l with
// stroke...). Sorted by character.
// clang-format off
constexpr Fallback kFallbacks[] = {
    {0x00A9, "(c)"},  {0x00AD, ""},     {0x00AE, "(R)"},  {0x00D0, "D"},    {0x00D7, "x"},
    {0x00D8, "O"},    {0x00DE, "Th"},   {0x00F0, "d"},    {0x00F8, "o"},    {0x00FE, "th"},
    {0x0110, "D"},    {0x0111, "d"},    {0x0126, "H"},    {0x0127, "h"},    {0x0131, "i"},
    {0x0141, "L"},    {0x0142, "l"},    {0x014A, "N"},    {0x014B, "n"},    {0x0152, "OE"},
    {0x0153, "oe"},   {0x0166, "T"},    {0x0167, "t"},    {0x0180, "b"},    {0x0186, "O"},
    {0x018F, "E"},    {0x0190, "E"},    {0x01B5, "Z"},    {0x01B6, "z"},    {0x01DD, "e"},
    {0x0251, "a"},    {0x0254, "o"},    {0x0259, "e"},    {0x025B, "e"},    {0x02B9, "'"},
    {0x02BA, "\""},   {0x02BB, "'"},    {0x02BC, "'"},    {0x02BE, "'"},    {0x02BF, "'"},
    {0x02C6, "^"},    {0x02C8, "'"},    {0x02CB, "`"},    {0x02D0, ":"},    {0x02DC, "~"},
    {0x03B8, "\xE9"}, {0x1E9E, "SS"},
    {0x2010, "-"},    {0x2011, "-"},
    {0x2012, "-"},    {0x2013, "-"},    {0x2014, "--"},   {0x2015, "--"},   {0x2016, "||"},
    {0x2018, "'"},    {0x2019, "'"},    {0x201A, ","},    {0x201B, "'"},    {0x201C, "\""},
    {0x201D, "\""},   {0x201E, "\""},   {0x201F, "\""},   {0x2020, "+"},    {0x2021, "++"},
    {0x2023, ">"},    {0x2026, "..."},  {0x2030, "%o"},   {0x2032, "'"},    {0x2033, "\""},
    {0x2035, "`"},    {0x2039, "<"},    {0x203A, ">"},    {0x2043, "-"},    {0x2044, "/"},
    {0x20AC, "EUR"},  {0x2116, "No."},  {0x2122, "TM"},
    // Arrows the code page has no glyph for (it has the four plain ones).
    {0x219E, "<-"},   {0x21A0, "->"},   {0x21A6, "|->"},  {0x21A9, "<-"},   {0x21AA, "->"},
    {0x21D0, "<="},   {0x21D2, "=>"},   {0x21D4, "<=>"},  {0x21E0, "<-"},   {0x21E2, "->"},
    {0x21E6, "<-"},   {0x21E8, "->"},
    // Mathematical operators.
    {0x2200, "A"},    {0x2203, "E"},    {0x2212, "-"},    {0x2215, "/"},    {0x2217, "*"},
    {0x2223, "|"},    {0x2227, "^"},    {0x2228, "v"},    {0x2260, "/="},   {0x226A, "<<"},
    {0x226B, ">>"},   {0x22C5, "\xFA"}, {0x2303, "^"},
    // The pieces that tall brackets are built of, one a line.
    {0x239B, "("},    {0x239C, "|"},    {0x239D, "("},    {0x239E, ")"},    {0x239F, "|"},
    {0x23A0, ")"},    {0x23A1, "["},    {0x23A2, "|"},    {0x23A3, "["},    {0x23A4, "]"},
    {0x23A5, "|"},    {0x23A6, "]"},    {0x23A7, "("},    {0x23A8, "{"},    {0x23A9, "("},
    {0x23AA, "|"},    {0x23AB, ")"},    {0x23AC, "}"},    {0x23AD, ")"},    {0x23AE, "|"},
    {0x25AA, "\xFE"}, {0x25AB, "\xFE"}, {0x25CF, "\x07"}, {0x25E6, "o"},    {0x2713, "v"},
    {0x2714, "v"},    {0x2717, "x"},    {0x2718, "x"},    {0x2794, "->"},   {0x279C, "->"},
    {0x27A1, "->"},   {0x27E8, "<"},    {0x27E9, ">"},    {0x27F5, "<-"},   {0x27F6, "->"},
    {0x27F7, "<->"},  {0x27F8, "<="},   {0x27F9, "=>"},   {0x27FA, "<=>"},  {0x27FC, "|->"},
    {0x2B05, "<-"},   {0x2B95, "->"},
    // The punctuation of Chinese and Japanese, which transliteration leaves.
    {0x3001, ","},    {0x3002, "."},    {0x3008, "<"},    {0x3009, ">"},    {0x300A, "<<"},
    {0x300B, ">>"},   {0x300C, "\""},   {0x300D, "\""},   {0x300E, "\""},   {0x300F, "\""},
    {0x3010, "["},    {0x3011, "]"},    {0x30FB, "\xFA"},
    {0xFFFD, "?"},
};
// clang-format on

static_assert(std::is_sorted(std::begin(kFallbacks), std::end(kFallbacks),
                             [](const Fallback& a, const Fallback& b) { return a.ch < b.ch; }));

const char* FallbackFor(char32_t ch) {
  auto it = std::lower_bound(std::begin(kFallbacks), std::end(kFallbacks), ch,
                             [](const Fallback& f, char32_t c) { return f.ch < c; });
  return it != std::end(kFallbacks) && it->ch == ch ? it->form : nullptr;
}

// The character's own code page 437 byte, or its fallback, appended to out.
bool DirectOrFallback(char32_t ch, std::string& out) {
  int byte = UnicodeToCp437(ch);
  if (byte >= 0) {
    out += static_cast<char>(byte);
    return true;
  }
  if (const char* form = FallbackFor(ch)) {
    out += form;
    return true;
  }
  return false;
}

constexpr size_t kMaxDecomposition = 18;  // longest compatibility decomposition Unicode has

// Canonical decomposition, then marks taken off from the end one at a time
// until the recomposed rest has a glyph: a letter with two marks keeps the
// one the code page has (u with diaeresis and acute gives u with diaeresis).
bool WithFewerMarks(char32_t ch, std::string& out) {
  std::array<utf8proc_int32_t, kMaxDecomposition> parts{};
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(ch), parts.data(),
                                               parts.size(), UTF8PROC_DECOMPOSE, nullptr);
  if (n < 2 || n > static_cast<utf8proc_ssize_t>(parts.size())) return false;
  for (utf8proc_ssize_t keep = n - 1; keep >= 1; --keep) {
    std::array<utf8proc_int32_t, kMaxDecomposition> rest = parts;
    utf8proc_ssize_t m = utf8proc_normalize_utf32(rest.data(), keep, UTF8PROC_COMPOSE);
    if (m != 1) continue;
    int byte = UnicodeToCp437(static_cast<char32_t>(rest[0]));
    if (byte >= 0) {
      out += static_cast<char>(byte);
      return true;
    }
  }
  return false;
}

// Compatibility decomposition without marks (ligatures, superscripts,
// fractions, full-width forms, letters with marks), each part mapped.
bool Compatible(char32_t ch, std::string& out) {
  std::array<utf8proc_int32_t, kMaxDecomposition> parts{};
  utf8proc_ssize_t n = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(ch), parts.data(), parts.size(),
      static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_STRIPMARK),
      nullptr);
  if (n < 1 || n > static_cast<utf8proc_ssize_t>(parts.size())) return false;
  if (n == 1 && static_cast<char32_t>(parts[0]) == ch) return false;
  std::string form;
  for (utf8proc_ssize_t k = 0; k < n; ++k) {
    if (!DirectOrFallback(static_cast<char32_t>(parts[k]), form)) return false;
  }
  out += form;
  return true;
}

// ICU's Any-Latin transform, made at its first use (loading its rules
// takes a while, and most texts never need it); nullptr when ICU's data
// lacks it.
icu::Transliterator* AnyLatin() {
  static const std::unique_ptr<icu::Transliterator> transform = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return transform.get();
}

UScriptCode ScriptOf(char32_t ch) {
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(static_cast<UChar32>(ch), &status);
  return U_FAILURE(status) ? USCRIPT_INVALID_CODE : script;
}

// Scripts written without blanks between words, whose transliteration
// (a syllable a character) needs blanks to stand apart from a Latin word
// beside it: "Zhang Dan张丹" gives "Zhang Dan zhang dan".
bool WrittenWithoutBlanks(char32_t ch) {
  UScriptCode script = ScriptOf(ch);
  return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
}

}  // namespace

bool IsLetterOrDigit(char32_t ch) {
  if (ch < 0x80) return (ch | 0x20) - 'a' < 26 || ch - '0' < 10;
  if (ch > 0x10FFFF) return false;
  const utf8proc_category_t c = utf8proc_category(static_cast<utf8proc_int32_t>(ch));
  return (c >= UTF8PROC_CATEGORY_LU && c <= UTF8PROC_CATEGORY_LO) ||
         (c >= UTF8PROC_CATEGORY_ND && c <= UTF8PROC_CATEGORY_NO);
}

const char* ScriptName(char32_t ch) {
  UScriptCode script = ScriptOf(ch);
  if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN ||
      script == USCRIPT_INVALID_CODE)
    return nullptr;
  return uscript_getName(script);
}

void TransliterationRuns(std::span<const char32_t> cps,
                         const std::function<bool(char32_t)>& hasForm, std::vector<uint8_t>& runs) {
  runs.clear();
  size_t first = 0;
  while (first < cps.size() && (cps[first] < 0x80 || hasForm(cps[first]))) ++first;
  if (first == cps.size()) return;  // most lines
  runs.assign(cps.size(), 0);
  for (size_t i = first; i < cps.size(); ++i) runs[i] = cps[i] >= 0x80 && !hasForm(cps[i]);
  // A character of a script other than Latin joins the run beside it when
  // it is of the run's script, and so does a mark.
  auto joins = [&](size_t i, size_t to) {
    if (cps[i] < 0x80) return false;
    if (IsCombiningMark(cps[i])) return true;
    UScriptCode script = ScriptOf(cps[i]);
    return script != USCRIPT_LATIN && script != USCRIPT_COMMON && script == ScriptOf(cps[to]);
  };
  for (size_t i = 1; i < cps.size(); ++i) {
    if (!runs[i] && runs[i - 1] && joins(i, i - 1)) runs[i] = 1;
  }
  for (size_t i = cps.size() - 1; i-- > 0;) {
    if (!runs[i] && runs[i + 1] && joins(i, i + 1)) runs[i] = 1;
  }
}

std::string TransliterateToLatin(std::span<const char32_t> run) {
  std::string utf8;
  for (char32_t ch : run) AppendUtf8(utf8, ch);
  icu::Transliterator* transform = AnyLatin();
  if (run.empty() || transform == nullptr) return utf8;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  transform->transliterate(text);
  std::string latin;
  text.toUTF8String(latin);
  return latin;
}

bool BlankBeside(char32_t runEnd, char32_t neighbour) {
  return WrittenWithoutBlanks(runEnd) && IsLetterOrDigit(neighbour);
}

void MapLatin(std::string_view latinUtf8, std::string& out, std::vector<char32_t>* leftovers) {
  const std::string composed = ComposeUtf8(latinUtf8);
  for (size_t pos = 0; pos < composed.size();) {
    const int32_t decoded = DecodeUtf8(composed, pos);
    if (decoded < 0) continue;
    const char32_t ch = static_cast<char32_t>(decoded);
    if (IsControlCharacter(ch) || (!DirectOrFallback(ch, out) && !NearestCp437(ch, out))) {
      if (IsCombiningMark(ch)) continue;  // a mark the letter before it cannot take
      out += '?';
      if (leftovers) leftovers->push_back(ch);
    }
  }
}

namespace {

bool IsC1(char32_t ch) { return ch >= 0x80 && ch <= 0x9F; }

// The length of the UTF-8 sequence that cps[i..] spells out as Latin-1
// characters (Ã and U+0093 for the bytes C3h 93h), with at least one C1
// character among them; 0 when they spell none. The character goes to ch.
size_t MisdecodedSequence(const std::vector<char32_t>& cps, size_t i, char32_t& ch) {
  std::string bytes;
  bool c1 = false;
  for (size_t k = i; k < cps.size() && k < i + 4 && cps[k] >= 0x80 && cps[k] <= 0xFF; ++k) {
    bytes += static_cast<char>(cps[k]);
    c1 = c1 || IsC1(cps[k]);
    size_t pos = 0;
    const int32_t decoded = DecodeUtf8(bytes, pos);
    if (decoded >= 0 && pos == bytes.size()) {
      ch = static_cast<char32_t>(decoded);
      return c1 && bytes.size() >= 2 ? bytes.size() : 0;
    }
  }
  return 0;
}

}  // namespace

size_t RepairMisdecoded(std::vector<char32_t>& cps, std::vector<uint32_t>& columns) {
  if (std::none_of(cps.begin(), cps.end(), IsC1)) return 0;
  size_t repaired = 0, out = 0;
  for (size_t i = 0; i < cps.size();) {
    char32_t ch = cps[i];
    size_t used = MisdecodedSequence(cps, i, ch);
    if (used == 0) {
      used = 1;
      // The rest of a sequence cut short or spelled out twice: after a
      // letter of Latin-1's upper half or any character beyond it.
      if (IsC1(ch) && out > 0 && cps[out - 1] >= 0xC0) ch = 0xFFFD;
    }
    repaired += ch != cps[i] || used > 1;
    columns[out] = columns[i];
    cps[out++] = ch;
    i += used;
  }
  cps.resize(out);
  columns.resize(out);
  return repaired;
}

bool IsControlCharacter(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

bool NearestCp437(char32_t ch, std::string& out) {
  if (const char* form = FallbackFor(ch)) {
    out += form;
    return true;
  }
  if (ch > 0x10FFFF) return false;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(ch));
  if (category == UTF8PROC_CATEGORY_ZS) {  // the other widths of space
    out += ' ';
    return true;
  }
  if (category == UTF8PROC_CATEGORY_CF)
    return true;  // zero-width marks, a byte order mark inside the text
  return WithFewerMarks(ch, out) || Compatible(ch, out);
}

bool IsCombiningMark(char32_t ch) {
  if (ch > 0x10FFFF) return false;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(ch));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

std::string ComposeUtf8(std::string_view utf8) {
  utf8proc_uint8_t* composed = nullptr;
  utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                   static_cast<utf8proc_ssize_t>(utf8.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(composed, &std::free);
  if (n < 0) return std::string(utf8);
  return std::string(reinterpret_cast<const char*>(composed), static_cast<size_t>(n));
}

}  // namespace selfdoc
