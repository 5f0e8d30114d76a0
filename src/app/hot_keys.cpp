#include "app/hot_keys.h"

namespace {
constexpr bool FunctionKeysBelowCharacters() {
  for (const HotKey& k : kHotKeys)
    if (k.functionKey >= 0) return false;
  return true;
}
}  // namespace
// The rows' F-key codes are negative, so a character only ever matches a
// row's digit.
static_assert(FunctionKeysBelowCharacters(), "no character is an F-key's code");

uint16_t HotKeyOfDigit(uint8_t digit) { return HotKeyOfKey(digit); }

uint16_t HotKeyOfKey(KeyCode k) {
  for (uint16_t i = 0; i < kHotKeyCount; ++i) {
    if (kHotKeys[i].digit == k || kHotKeys[i].functionKey == k) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}
