#include "key_names.h"

#include <gtest/gtest.h>

namespace preview {
namespace {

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
  // clang-format off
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
  // clang-format on
  for (const KeyListCase& c : cases) {
    // When the list is parsed
    std::vector<int16_t> keys = ParseKeyList(c.list);
    // Then each item gives its keys, in order
    EXPECT_EQ(keys, c.expected) << c.list;
  }
}

TEST(KeyNames, ParseKeyList_BadItems_ThrowNamingTheItem) {
  // Given lists with an item that is no key
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"1,PageDn", "\"PageDn\""}, {"1,,2", "empty item"}, {"1,", "empty item"},
      {"''", "types nothing"},    {"'ab'x", "a comma must follow"}, {"'€'", "code page 437 lacks"},
      {"F13", "\"F13\""},
  };
  // clang-format on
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
