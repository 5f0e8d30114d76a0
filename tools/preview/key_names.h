// Keys for the preview: typed characters as the BIOS key codes the viewer
// reads (the keys without one come as escape sequences: key_sequences.h),
// and key lists written by name for scripts (`--keys`).
//
// A key code is the viewer's KeyCode: 1..255 a character in code page 437,
// minus the scan code for a key without a character (-72 Up, -59 F1, ...).
#pragma once

#include <stdint.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

// The code page 437 byte for a typed character: ASCII as it is, other
// characters through the code page's table, DEL (127, sent by many
// terminals for Backspace) as Backspace. Nothing for characters the code
// page lacks and for NUL.
std::optional<int16_t> KeyCodeOfCharacter(char32_t ch);

class KeyListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a comma-separated key list: names (any letter case: Enter, Esc,
// Tab, ShiftTab, Backspace, Space, Comma, Up, Down, Left, Right, PgUp, PgDn,
// Home, End, Ins, Del, CtrlLeft, CtrlRight, CtrlHome, CtrlEnd, CtrlPgUp,
// CtrlPgDn, F1..F12, and a few spellings of each), a single character
// (UTF-8; typed as its code page 437 byte), or a text in single quotes,
// typed character by character ('Install'). Blanks around an item are
// dropped. Throws KeyListError naming the item it does not understand.
std::vector<int16_t> ParseKeyList(std::string_view list);

}  // namespace preview
