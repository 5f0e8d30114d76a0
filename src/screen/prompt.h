// The prompt box over the viewer (page number, search text) and the
// input-field reader that the print dialog shares.
#pragma once

#include <stdint.h>

#include "screen/keyboard.h"

struct PromptAnswer {
  KeyCode endingKey = 0;   // 13 or 27
  int16_t number = 0;      // low 16 bits of the field's numeric reading
  int16_t firstChar = -1;  // code of the first character, -1 when empty
};

// Edits field (length bytes) in place and reads the answer back.
PromptAnswer PromptField(uint8_t* field, uint16_t length, uint16_t row, uint16_t column,
                         uint16_t attr);
// The numeric reading of a field, 32-bit.
int32_t ReadFieldNumber(const uint8_t* field, uint16_t length);
// The prompt box with its text and a field of width characters that starts
// as the initial text (initialLength bytes, cut at width), blanks after it.
PromptAnswer AskInPromptBox(const char* prompt, uint8_t* field, uint16_t width,
                            const uint8_t* initial = nullptr, uint16_t initialLength = 0);
