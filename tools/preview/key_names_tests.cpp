#include "key_names.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace preview {
namespace {

struct TerminalKeyCase {
  TerminalKey key;
  std::optional<int16_t> expected;
};

TEST(KeyNames, KeyCodeOf_TerminalKeys_GiveTheBiosKeyCodes) {
  // Given the keys a terminal reports, as the terminal library hands them over
  const TerminalKeyCase cases[] = {
      {{true, KEY_UP, "KEY_UP"}, -72},          {{true, KEY_DOWN, "KEY_DOWN"}, -80},
      {{true, KEY_LEFT, "KEY_LEFT"}, -75},      {{true, KEY_RIGHT, "KEY_RIGHT"}, -77},
      {{true, KEY_PPAGE, "KEY_PPAGE"}, -73},    {{true, KEY_NPAGE, "KEY_NPAGE"}, -81},
      {{true, KEY_HOME, "KEY_HOME"}, -71},      {{true, KEY_END, "KEY_END"}, -79},
      {{true, KEY_IC, "KEY_IC"}, -82},          {{true, KEY_DC, "KEY_DC"}, -83},
      {{true, KEY_BTAB, "KEY_BTAB"}, -15},      {{true, KEY_BACKSPACE, "KEY_BACKSPACE"}, 8},
      {{true, KEY_ENTER, "KEY_ENTER"}, 13},     {{true, KEY_F(1), "KEY_F(1)"}, -59},
      {{true, KEY_F(2), "KEY_F(2)"}, -60},      {{true, KEY_F(3), "KEY_F(3)"}, -61},
      {{true, KEY_F(4), "KEY_F(4)"}, -62},      {{true, KEY_F(10), "KEY_F(10)"}, -68},
      {{true, 600, "kLFT5"}, -115},             {{true, 601, "kRIT5"}, -116},
      {{true, 602, "kLFT2"}, -75},              {{true, KEY_MOUSE, "KEY_MOUSE"}, std::nullopt},
      {{true, 603, "kUP5"}, std::nullopt},
      {{false, '\t', ""}, 9},                   {{false, '\r', ""}, 13},
      {{false, '\n', ""}, 13},                  {{false, 27, ""}, 27},
      {{false, 127, ""}, 8},                    {{false, 8, ""}, 8},
      {{false, '1', ""}, 49},                   {{false, 'f', ""}, 102},
      {{false, 'B', ""}, 66},                   {{false, ' ', ""}, 32},
      {{false, 3, ""}, 3},                      {{false, U'é', ""}, 130},
      {{false, U'░', ""}, 176},                 {{false, U'€', ""}, std::nullopt},
      {{false, 0, ""}, std::nullopt},
  };
  for (const TerminalKeyCase& c : cases) {
    // When it is mapped
    std::optional<int16_t> code = KeyCodeOf(c.key);
    // Then it is the key code the viewer reads for that key
    EXPECT_EQ(code, c.expected) << (c.key.isFunctionKey ? c.key.name : std::to_string(c.key.code));
  }
}

TEST(KeyNames, KeyCodeOfCharacter_ControlGlyphsTyped_AreNotTakenForControlKeys) {
  // Given the Unicode forms of the code page's control-code glyphs (U+263A
  // is the glyph of byte 1) typed at the terminal
  // When they are mapped
  // Then they give nothing: typing a smiley must not press Ctrl+A
  EXPECT_EQ(KeyCodeOfCharacter(U'\u263A'), std::nullopt);
  EXPECT_EQ(KeyCodeOfCharacter(U'\u2192'), std::nullopt);
}

struct KeyListCase {
  const char* list;
  std::vector<int16_t> expected;
};

TEST(KeyNames, ParseKeyList_ValidLists_GiveTheirKeysInOrder) {
  // Given lists of names, single characters and quoted texts
  const KeyListCase cases[] = {
      {"", {}},
      {"1", {49}},
      {"1,PgDn,End,Esc,4", {49, -81, -79, 27, 52}},
      {" pgup , PGDN ,Home", {-73, -81, -71}},
      {"Tab,ShiftTab,S-Tab,CtrlLeft,C-Right,Ctrl+Right", {9, -15, -15, -115, -116, -116}},
      {"F1,F2,F3,F4,F10,Enter,Return,Backspace,BkSp,Space,Comma", {-59, -60, -61, -62, -68, 13, 13, 8, 8, 32, 44}},
      {"Up,Down,Left,Right,Ins,Del", {-72, -80, -75, -77, -82, -83}},
      {"f,b,F", {102, 98, 70}},
      {"F3,'Hello, world',Enter", {-61, 'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', 13}},
      {"'é½'", {130, 171}},
      {"é", {130}},
      {"'", {39}},
      {"','", {44}},
  };
  for (const KeyListCase& c : cases) {
    // When the list is parsed
    std::vector<int16_t> keys = ParseKeyList(c.list);
    // Then each item gives its keys, in order
    EXPECT_EQ(keys, c.expected) << c.list;
  }
}

TEST(KeyNames, ParseKeyList_BadItems_ThrowNamingTheItem) {
  // Given lists with an item that is no key
  const std::pair<const char*, const char*> cases[] = {
      {"1,PageDn", "\"PageDn\""}, {"1,,2", "empty item"}, {"1,", "empty item"},
      {"''", "types nothing"},    {"'ab'x", "a comma must follow"}, {"'€'", "code page 437 lacks"},
      {"F13", "\"F13\""},
  };
  for (const auto& [list, message] : cases) {
    // When it is parsed
    // Then the error names what is wrong
    try {
      ParseKeyList(list);
      ADD_FAILURE() << list << " was accepted";
    } catch (const KeyListError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << list << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace preview
