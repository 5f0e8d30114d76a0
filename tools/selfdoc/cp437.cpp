// Code page 437 and Unicode: the 256 glyphs of the IBM PC's character set,
// including the graphic forms of the control codes that the text screen
// shows.
#include <algorithm>
#include <array>
#include <utility>

#include "builder.h"

namespace selfdoc {
namespace {

constexpr std::array<char16_t, 256> kGlyphs = [] {
  std::array<char16_t, 256> g{};
  constexpr char16_t low[32] = {
      0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char16_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int i = 0; i < 32; ++i) g[static_cast<size_t>(i)] = low[i];
  for (int i = 32; i < 127; ++i) g[static_cast<size_t>(i)] = static_cast<char16_t>(i);
  g[127] = 0x2302;
  for (int i = 0; i < 128; ++i) g[static_cast<size_t>(128 + i)] = high[i];
  return g;
}();

// Characters that are read as a code page 437 glyph they resemble and that
// the glyph table does not name itself (Greek letters and symbols that the
// code page's glyphs are commonly taken for).
constexpr std::pair<char16_t, uint8_t> kAliases[] = {
    {0x03B2, 0xE1},  // beta, drawn like sharp s
    {0x03BC, 0xE6},  // mu, the micro sign's glyph
    {0x2126, 0xEA},  // ohm sign, capital omega
    {0x2205, 0xED},  // empty set, drawn like phi
    {0x03D5, 0xED},  // phi symbol
    {0x2208, 0xEE},  // element of, drawn like epsilon
    {0x2211, 0xE4},  // n-ary sum, capital sigma
};

struct ReverseEntry {
  char16_t ch;
  uint8_t byte;
};

// Sorted table of the characters above 7Fh (and the control glyphs), for
// the reverse mapping.
const std::vector<ReverseEntry>& ReverseTable() {
  static const std::vector<ReverseEntry> table = [] {
    std::vector<ReverseEntry> t;
    for (int i = 0; i < 256; ++i) {
      if (i >= 0x20 && i < 0x7F) continue;
      t.push_back({kGlyphs[static_cast<size_t>(i)], static_cast<uint8_t>(i)});
    }
    for (const auto& [ch, byte] : kAliases) t.push_back({ch, byte});
    std::sort(t.begin(), t.end(), [](const ReverseEntry& a, const ReverseEntry& b) { return a.ch < b.ch; });
    return t;
  }();
  return table;
}

// The byte of every character of the Basic Multilingual Plane, -1 for
// none: one look-up for each character of a text.
const std::array<int16_t, 0x10000>& ByteTable() {
  static const std::array<int16_t, 0x10000> table = [] {
    std::array<int16_t, 0x10000> t;
    t.fill(-1);
    for (const ReverseEntry& e : ReverseTable()) t[e.ch] = e.byte;
    return t;
  }();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

int UnicodeToCp437(char32_t ch) {
  // The ASCII control codes stand for themselves, so text that holds them
  // keeps the same bytes whichever encoding it was read in.
  if (ch < 0x7F) return static_cast<int>(ch);
  if (ch > 0xFFFF) return -1;
  return ByteTable()[ch];
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}

}  // namespace selfdoc
