/*
 * Turns characters and attribute bytes of the PC text screen into glyphs, terminal colour numbers
 * and plain text. LookOf splits a cell into a glyph and two PC colour numbers; those numbers then
 * go to ForegroundColour and BackgroundColour, or to MonochromeLook where there are no colours.
 * The text functions work apart from that path and convert one byte at a time. No state is kept
 * between calls, so they can be called in any order.
 */
#include "screen_look.h"

#include "builder.h"

namespace preview {
namespace {

constexpr uint32_t kPcRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The PC numbers its colours blue = 1, green = 2, red = 4; ANSI numbers
// them red = 1, green = 2, blue = 4.
int AnsiOf(uint8_t pcColour) {
  int c = pcColour & 7;
  // Swaps bits 0 and 2 and keeps green: PC blue 1 becomes 4, PC red 4 becomes 1. The bright bit is
  // lost here, so callers add it back.
  return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

int Red(uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
int Green(uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); }
int Blue(uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// Colour 16..255 of the xterm palette: a 6 x 6 x 6 cube, then 24 greys.
uint32_t Xterm256Rgb(int index) {
  if (index >= 232) {
    uint32_t v = static_cast<uint32_t>(8 + 10 * (index - 232));
    return v << 16 | v << 8 | v;
  }
  static constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  // Base-6 digits, red first: index 196 gives i = 180, digits 5, 0, 0, so 0xFF0000.
  int i = index - 16;
  return kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6];
}

int DistanceSquared(uint32_t a, uint32_t b) {
  int dr = Red(a) - Red(b);
  int dg = Green(a) - Green(b);
  int db = Blue(a) - Blue(b);
  return dr * dr + dg * dg + db * db;
}

int NearestXterm256(uint32_t rgb) {
  // The search starts at 16 because Xterm256Rgb does not cover 0..15. On a tie the lower index
  // stays. 0xAAAAAA gives 248, the grey of 168.
  int best = 16;
  int bestDistance = DistanceSquared(rgb, Xterm256Rgb(16));
  for (int i = 17; i < 256; ++i) {
    int d = DistanceSquared(rgb, Xterm256Rgb(i));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// Perceived brightness (ITU-R BT.601 weights), 0..255000.
int Luminance(uint8_t pcColour) {
  uint32_t rgb = kPcRgb[pcColour & 15];
  return 299 * Red(rgb) + 587 * Green(rgb) + 114 * Blue(rgb);
}

}  // namespace

uint32_t PcColourRgb(uint8_t pcColour) { return kPcRgb[pcColour & 15]; }

CellLook LookOf(uint8_t character, uint8_t attribute, BlinkBit blink) {
  CellLook look;
  look.glyph = character == 0 ? U' ' : selfdoc::Cp437ToUnicode(character);
  look.foreground = attribute & 0x0F;
  // Attribute 0x9F has background 1 with Ignore, 9 with BrightBackground.
  look.background =
      static_cast<uint8_t>(blink == BlinkBit::Ignore ? (attribute >> 4) & 7 : attribute >> 4);
  return look;
}

std::string ScreenText(const sim::Screen& screen) {
  std::string out;
  out.reserve(25 * 81 * 2);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      uint8_t c = screen.Char(row, col);
      out += c == 0 ? std::string(" ")
                    : selfdoc::Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
    out += '\n';
  }
  return out;
}

TerminalColour ForegroundColour(uint8_t pcColour, int colours) {
  pcColour &= 15;
  if (colours >= 256) return {NearestXterm256(kPcRgb[pcColour]), false};
  // PC colour 9 becomes 4 + 8 = 12.
  if (colours >= 16) return {AnsiOf(pcColour) + (pcColour >= 8 ? 8 : 0), false};
  if (colours >= 8) return {AnsiOf(pcColour), pcColour >= 8};
  return {-1, false};
}

TerminalColour BackgroundColour(uint8_t pcColour, int colours) {
  // With 8 to 15 colours, backgrounds 1 and 9 look the same, since only bold told them apart.
  TerminalColour c = ForegroundColour(pcColour, colours);
  c.bold = false;
  return c;
}

MonoLook MonochromeLook(uint8_t foreground, uint8_t background) {
  MonoLook look;
  // Strictly greater, so equal colours are not reversed.
  look.reverse = Luminance(background) > Luminance(foreground);
  look.bold = !look.reverse && (foreground & 8) != 0;
  return look;
}

}  // namespace preview

namespace preview {

char AsciiFallback(uint8_t character) {
  if (character == 0) return ' ';
  if (character >= 32 && character < 127) return static_cast<char>(character);
  if (character == 174) return '<';
  if (character == 175) return '>';
  if (character == 179 || character == 186) return '|';
  if (character == 196 || character == 205) return '-';
  if ((character >= 176 && character <= 178) || (character >= 219 && character <= 223)) return '#';
  // Must follow the line tests: 186, 196 and 205 lie in this range too, and would become +.
  if (character >= 180 && character <= 218) return '+';
  if (character == 255) return ' ';
  return '?';
}

}  // namespace preview

namespace preview {

std::string StandardOutputText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    if (c == '\r' || c == '\a') continue;
    if (c == '\n' || c == '\t') {
      out += c;
      continue;
    }
    out += selfdoc::Cp437ToUtf8(std::string_view(&c, 1));
  }
  return out;
}

}  // namespace preview
