// Characters that code page 437 lacks: composed forms first, then the
// nearest code page 437 or ASCII form (typographic punctuation, spaces,
// letters with marks the code page has no glyph for).
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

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
    {0x0141, "L"},    {0x0142, "l"},    {0x0152, "OE"},   {0x0153, "oe"},   {0x0166, "T"},
    {0x0167, "t"},    {0x0180, "b"},    {0x01B5, "Z"},    {0x01B6, "z"},    {0x02B9, "'"},
    {0x02BA, "\""},   {0x02BB, "'"},    {0x02BC, "'"},    {0x02C6, "^"},    {0x02C8, "'"},
    {0x02CB, "`"},    {0x02D0, ":"},    {0x02DC, "~"},    {0x03B8, "\xE9"}, {0x1E9E, "SS"},
    {0x2010, "-"},    {0x2011, "-"},
    {0x2012, "-"},    {0x2013, "-"},    {0x2014, "--"},   {0x2015, "--"},   {0x2016, "||"},
    {0x2018, "'"},    {0x2019, "'"},    {0x201A, ","},    {0x201B, "'"},    {0x201C, "\""},
    {0x201D, "\""},   {0x201E, "\""},   {0x201F, "\""},   {0x2020, "+"},    {0x2021, "++"},
    {0x2023, ">"},    {0x2026, "..."},  {0x2030, "%o"},   {0x2032, "'"},    {0x2033, "\""},
    {0x2035, "`"},    {0x2039, "<"},    {0x203A, ">"},    {0x2043, "-"},    {0x2044, "/"},
    {0x20AC, "EUR"},  {0x2116, "No."},  {0x2122, "TM"},   {0x21D0, "<="},   {0x21D2, "=>"},
    {0x21D4, "<=>"},  {0x2212, "-"},    {0x2215, "/"},    {0x2217, "*"},    {0x2223, "|"},
    {0x2260, "/="},   {0x226A, "<<"},   {0x226B, ">>"},   {0x22C5, "\xFA"}, {0x2303, "^"},
    {0x25AA, "\xFE"}, {0x25AB, "\xFE"}, {0x25CF, "\x07"}, {0x25E6, "o"},    {0x2713, "v"},
    {0x2714, "v"},    {0x2717, "x"},    {0x2718, "x"},    {0x27E8, "<"},    {0x27E9, ">"},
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

}  // namespace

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
