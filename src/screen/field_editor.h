// The one-line field editor.
#pragma once

#include <stdint.h>

#include "screen/keyboard.h"

// Edits the length-byte field in place at (row, column) in attr; returns 13
// (Enter) or 27 (Esc). The cursor's position and shape are given back as
// they were. A field of length 0 returns 13 at once.
KeyCode EditField(uint8_t* field, uint16_t length, uint16_t row, uint16_t column, uint16_t attr);
