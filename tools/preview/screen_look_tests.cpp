#include "screen_look.h"

#include <gtest/gtest.h>

namespace preview {
namespace {

struct LookCase {
  uint8_t character;
  uint8_t attribute;
  BlinkBit blink;
  char32_t glyph;
  uint8_t foreground;
  uint8_t background;
};

TEST(ScreenLook, LookOf_Cells_GiveGlyphAndPcColours) {
  // Given cells of the text screen
  // clang-format off
  const LookCase cases[] = {
      {'A', 0x07, BlinkBit::Ignore, U'A', 7, 0},
      {0, 0x70, BlinkBit::Ignore, U' ', 0, 7},            // character 0 shows blank
      {1, 0x1F, BlinkBit::Ignore, U'\u263A', 15, 1},      // the control codes' glyphs
      {174, 0x1F, BlinkBit::Ignore, U'«', 15, 1},          // the sideways markers
      {175, 0x1F, BlinkBit::Ignore, U'»', 15, 1},
      {196, 0x70, BlinkBit::Ignore, U'─', 0, 7},
      {219, 0x4E, BlinkBit::Ignore, U'█', 14, 4},
      {'x', 0x8C, BlinkBit::Ignore, U'x', 12, 0},          // bit 7 dropped
      {'x', 0x8C, BlinkBit::BrightBackground, U'x', 12, 8},
      {'x', 0xFF, BlinkBit::BrightBackground, U'x', 15, 15},
      {'x', 0xFF, BlinkBit::Ignore, U'x', 15, 7},
  };
  // clang-format on
  for (const LookCase& c : cases) {
    // When its look is taken
    CellLook look = LookOf(c.character, c.attribute, c.blink);
    // Then glyph and colours are those the PC shows
    EXPECT_EQ(look.glyph, c.glyph) << int(c.character);
    EXPECT_EQ(look.foreground, c.foreground) << int(c.attribute);
    EXPECT_EQ(look.background, c.background) << int(c.attribute);
  }
}

TEST(ScreenLook, ScreenText_Screen_GivesTwentyFiveRowsOfEightyGlyphs) {
  // Given a screen with code page 437 characters in the corners and a NUL
  sim::Screen screen;
  for (size_t i = 0; i < screen.bytes.size(); i += 2) {
    screen.bytes[i] = ' ';
    screen.bytes[i + 1] = 0x07;
  }
  screen.bytes[0] = 201;                   // row 1, column 1: ╔
  screen.bytes[2 * 79] = 187;              // row 1, column 80: ╗
  screen.bytes[2 * (24 * 80)] = 'A';       // row 25, column 1
  screen.bytes[2 * (24 * 80 + 79)] = 175;  // row 25, column 80: »
  screen.bytes[2 * (12 * 80 + 5)] = 0;     // row 13, column 6: NUL
  screen.bytes[2 * (12 * 80 + 6)] = 130;   // é
  // When it is written as text
  std::string text = ScreenText(screen);
  // Then there are 25 LF-ended rows of 80 glyphs each, in UTF-8
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    rows.push_back(text.substr(start, nl - start));
  }
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(rows[0], "╔" + std::string(78, ' ') + "╗");
  EXPECT_EQ(rows[24], "A" + std::string(78, ' ') + "»");
  EXPECT_EQ(rows[12], std::string(6, ' ') + "é" + std::string(73, ' '));
  EXPECT_EQ(rows[1], std::string(80, ' '));
}

struct ColourCase {
  uint8_t pc;
  int colours;
  int index;
  bool bold;
};

TEST(ScreenLook, ForegroundColour_PcColours_GiveTheNearestTerminalColours) {
  // Given PC colours and terminals of 8, 16 and 256 colours
  // clang-format off
  const ColourCase cases[] = {
      // 16 colours: the ANSI order is red 1, green 2, blue 4; bright + 8
      {0, 16, 0, false},   {1, 16, 4, false},   {2, 16, 2, false},   {3, 16, 6, false},
      {4, 16, 1, false},   {5, 16, 5, false},   {6, 16, 3, false},   {7, 16, 7, false},
      {8, 16, 8, false},   {9, 16, 12, false},  {12, 16, 9, false},  {14, 16, 11, false},
      {15, 16, 15, false},
      // 8 colours: the bright half drawn bold on its dark colour
      {1, 8, 4, false},    {9, 8, 4, true},     {14, 8, 3, true},    {8, 8, 0, true},
      // 256 colours: the xterm cube and grey ramp nearest to the PC's shade
      {0, 256, 16, false},    // 000000
      {1, 256, 19, false},    // 0000AA -> (0, 0, 175)
      {6, 256, 130, false},   // AA5500 -> (175, 95, 0): brown, not yellow
      {7, 256, 248, false},   // AAAAAA -> grey 168
      {8, 256, 240, false},   // 555555 -> grey 88
      {9, 256, 63, false},    // 5555FF -> (95, 95, 255)
      {15, 256, 231, false},  // FFFFFF
      // no colours
      {4, 2, -1, false},
  };
  // clang-format on
  for (const ColourCase& c : cases) {
    // When the terminal colour is chosen
    TerminalColour t = ForegroundColour(c.pc, c.colours);
    // Then it is the nearest the terminal has
    EXPECT_EQ(t.index, c.index) << "PC colour " << int(c.pc) << " on " << c.colours;
    EXPECT_EQ(t.bold, c.bold) << "PC colour " << int(c.pc) << " on " << c.colours;
  }
  // And a background is never drawn bold
  EXPECT_FALSE(BackgroundColour(9, 8).bold);
  EXPECT_EQ(BackgroundColour(9, 8).index, 4);
}

TEST(ScreenLook, MonochromeLook_Attributes_UseReverseForLightBackgrounds) {
  // Given the attributes the viewer uses most, on a terminal without colours
  // When their monochrome looks are taken
  // Then the bars (black on grey) are reverse video, bright text is bold
  EXPECT_TRUE(MonochromeLook(0, 7).reverse);    // 70h: title bar, menus
  EXPECT_FALSE(MonochromeLook(15, 1).reverse);  // 1Fh: the text
  EXPECT_TRUE(MonochromeLook(15, 1).bold);
  EXPECT_FALSE(MonochromeLook(7, 0).reverse);  // 07h
  EXPECT_FALSE(MonochromeLook(7, 0).bold);
  EXPECT_TRUE(MonochromeLook(1, 14).reverse);
  EXPECT_FALSE(MonochromeLook(1, 14).bold);
}

TEST(ScreenLook, AsciiFallback_Characters_GiveReadableStandIns) {
  // Given characters of the screen, for a terminal that is not UTF-8
  const std::pair<uint8_t, char> cases[] = {
      {'A', 'A'}, {0, ' '},   {174, '<'}, {175, '>'}, {179, '|'},
      {186, '|'}, {196, '-'}, {205, '-'}, {218, '+'}, {201, '+'},
      {177, '#'}, {219, '#'}, {130, '?'}, {1, '?'},   {255, ' '},
  };
  for (const auto& [character, expected] : cases) {
    // When the stand-in is taken
    // Then it is plain ASCII of the same shape
    EXPECT_EQ(AsciiFallback(character), expected) << int(character);
  }
}

TEST(ScreenLook, StandardOutputText_CrLfLinesAndBell_GiveTerminalLines) {
  // Given what the program wrote to standard output: CR LF lines, a bell,
  // a code page 437 character
  std::string written = "SELFDOC Viewer\r\nUnable \x82\a\r\nPress Return ";
  // When it is turned into terminal text
  // Then CR and the bell are gone and the character is UTF-8
  EXPECT_EQ(StandardOutputText(written), "SELFDOC Viewer\nUnable é\nPress Return ");
}

}  // namespace
}  // namespace preview
