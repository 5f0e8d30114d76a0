/*
 * Turns a captured screen into text and compares that text with a stored file. Render is the
 * single source of the format: MatchesGolden compares its output byte for byte and, in update
 * mode, writes the same string out. Only on a mismatch are both texts split into lines, and
 * LineName then turns a line's index back into its place on the screen. A change to the layout in
 * Render therefore needs a matching change in LineName and new golden files.
 */
#include "tests/support/screen_golden.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace golden {

namespace {

// Code page 437 as UTF-8; cell character 0 shows as U+2400 so that it stays
// apart from a blank.
const char* const kGlyphs[256] = {
    "\u2400", "☺", "☻",  "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼",
    "►",      "◄", "↕",  "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟",  "↔", "▲", "▼",
    " ",      "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",  "-", ".", "/",
    "0",      "1", "2",  "3", "4", "5", "6", "7", "8", "9", ":", ";", "<",  "=", ">", "?",
    "@",      "A", "B",  "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",  "M", "N", "O",
    "P",      "Q", "R",  "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`",      "a", "b",  "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",  "m", "n", "o",
    "p",      "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}", "~", "⌂",
    "Ç",      "ü", "é",  "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î",  "ì", "Ä", "Å",
    "É",      "æ", "Æ",  "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£",  "¥", "₧", "ƒ",
    "á",      "í", "ó",  "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼",  "¡", "«", "»",
    "░",      "▒", "▓",  "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐",
    "└",      "┴", "┬",  "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠",  "═", "╬", "╧",
    "╨",      "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄",  "▌", "▐", "▀",
    "α",      "ß", "Γ",  "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞",  "φ", "ε", "∩",
    "≡",      "±", "≥",  "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ",  "²", "■", "\u00a0",
};

// The name goes into the path as it is, without the extension, so it must be usable as a file
// name.
std::string PathOf(const std::string& name) {
  return std::string(SELFDOC_TEST_DATA) + "/screens/" + name + ".txt";
}

}  // namespace

namespace {

// The letters that stand for attributes, given in the order in which the
// attributes first appear on the screen (row by row, left to right).
constexpr std::string_view kAttrLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+,-./:;<>?@[]^_{|}~";

}  // namespace

// The result depends on the screen alone, so equal screens give equal text. Letters belong to one
// screen: the same attribute can have another letter in another file, and a new colour near the
// top shifts the letters of those first seen after it.
std::string Render(const sim::Screen& screen) {
  // Indexed by attribute byte; -1 marks one not yet seen. It is the inverse of order, which maps a
  // letter's position back to its attribute for the legend.
  std::array<int, 256> letterOf;
  letterOf.fill(-1);
  std::vector<uint8_t> order;  // the attributes in the order of their letters
  std::ostringstream out;
  for (int row = 1; row <= 25; ++row) {
    // Collected beside the glyphs, since the attribute line can only follow once the row's 80
    // glyphs are out.
    std::string attrs;
    for (int col = 1; col <= 80; ++col) {
      out << kGlyphs[screen.Char(row, col)];
      uint8_t attr = screen.Attr(row, col);
      if (letterOf[attr] < 0) {
        // Checked before a letter is given out, because the index below would otherwise run past
        // the 89 letters. An attribute already seen never gets here, so a screen with exactly 89
        // passes.
        if (order.size() == kAttrLetters.size()) {
          throw std::runtime_error("more attributes on one screen than golden files have letters");
        }
        // If the first cell is 70h and the next new attribute is 1Fh, they get 0 and 1, shown as a
        // and b.
        letterOf[attr] = static_cast<int>(order.size());
        order.push_back(attr);
      }
      attrs += kAttrLetters[static_cast<size_t>(letterOf[attr])];
    }
    out << '\n' << attrs << '\n';
  }
  out << "legend";
  // Two hex digits and the closing zero.
  char hex[3];
  for (size_t i = 0; i < order.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02X", order[i]);
    out << ' ' << kAttrLetters[i] << '=' << hex;
  }
  out << '\n';
  out << "cursor row " << screen.CursorRow() << " column " << screen.CursorCol()
      << (screen.CursorHidden() ? " hidden" : " shown") << '\n';
  return out.str();
}

namespace {

// The newline that ends the text adds no empty line, so a full rendering gives 52 lines: 50 for
// the rows, the legend and the cursor.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Names line i of the rendered form: each row's text and attribute
// letters, the legend, the cursor line.
std::string LineName(size_t i) {
  // Two lines a row: index 0 is the text of row 1, index 49 the attributes of row 25.
  if (i < 50) return "row " + std::to_string(i / 2 + 1) + (i % 2 == 0 ? " text" : " attributes");
  if (i == 50) return "legend";
  return "cursor";
}

bool UpdateRequested() {
  // Unset, empty and "0" all mean no; any other value means yes.
  const char* v = std::getenv("SELFDOC_UPDATE_GOLDEN");
  return v != nullptr && v[0] != 0 && std::string(v) != "0";
}

}  // namespace

::testing::AssertionResult MatchesGolden(const sim::Screen& screen, const std::string& name) {
  const std::string actual = Render(screen);
  const std::string path = PathOf(name);
  // Binary mode keeps line ends untranslated, so the comparison sees the file's own bytes.
  std::ifstream in(path, std::ios::binary);
  std::string expected;
  if (in) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    expected = buffer.str();
  }
  // Tested before the update request, so a file that already matches is left untouched. An empty
  // file still counts as present and is reported as a difference, not as missing.
  if (in && expected == actual) return ::testing::AssertionSuccess();
  if (UpdateRequested()) {
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess() << "written " << path;
  }
  if (!in) {
    return ::testing::AssertionFailure()
           << "no golden screen " << path << " (SELFDOC_UPDATE_GOLDEN=1 writes it)\nactual:\n"
           << actual;
  }
  // Only the lines that differ, expected above actual.
  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> got = Lines(actual);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << "\n";
  // Runs to the longer of the two, so lines that only one side has are reported too.
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(missing)";
    const std::string g = i < got.size() ? got[i] : "(missing)";
    if (w == g) continue;
    failure << LineName(i) << ":\n  expected |" << w << "|\n  actual   |" << g << "|\n";
  }
  return failure;
}

}  // namespace golden
