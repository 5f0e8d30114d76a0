#include "app/hot_keys.h"

uint16_t HotKeyOfDigit(uint8_t digit) {
  for (uint16_t i = 0; i < kHotKeyCount; ++i) {
    if (kHotKeys[i].digit == digit) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

uint16_t HotKeyOfKey(KeyCode k) {
  for (uint16_t i = 0; i < kHotKeyCount; ++i) {
    if (kHotKeys[i].digit == k || kHotKeys[i].functionKey == k) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}
