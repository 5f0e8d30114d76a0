// The hot keys the resident copy can be installed with, as one table. The
// hot-key box lists the rows in this order under their digits and takes the
// digit or the F-key; TSR:n takes the digit; the install line shows the name;
// the pop-up kernel is armed with the scan code and the shift flags. A hot key
// is chosen by its number, 1 for the first row.
#pragma once

#include <stdint.h>

#include "resident/popup_kernel.h"
#include "screen/keyboard.h"

struct HotKey {
  uint8_t digit;        // chooses the key in the box and behind TSR:
  KeyCode functionKey;  // chooses it in the box too
  uint8_t scanCode;     // the make code INT 09h reads from port 60h
  uint8_t shiftFlags;   // the BIOS shift flags held with it: 0Ch is Ctrl and Alt
  const char* name;     // in the box and in the install line
};

// clang-format off
inline constexpr HotKey kHotKeys[] = {
    {'1', key::F1, 0x20, 0x0C, "Ctrl+Alt-D"},
    {'2', key::F2, 0x2F, 0x0C, "Ctrl+Alt-V"},
    {'3', key::F3, 0x0F, 0x0C, "Ctrl+Alt-Tab"},
    {'4', key::F4, 0x0E, 0x0C, "Ctrl+Alt-BackSpace"},
};
// clang-format on
inline constexpr uint16_t kHotKeyCount = sizeof(kHotKeys) / sizeof(kHotKeys[0]);

// The row of hot key n, 1 .. kHotKeyCount.
inline const HotKey& HotKeyRow(uint16_t n) { return kHotKeys[n - 1]; }
// The code the pop-up kernel is armed with: shift flags x 256 + scan code.
inline HotKeyCode CodeOf(const HotKey& k) {
  return static_cast<HotKeyCode>(k.shiftFlags << 8 | k.scanCode);
}

// The number of the hot key that digit names (TSR:n), or 0 for none.
uint16_t HotKeyOfDigit(uint8_t digit);
// The number of the hot key that k chooses in the box, its digit or its
// F-key, or 0 for none.
uint16_t HotKeyOfKey(KeyCode k);
