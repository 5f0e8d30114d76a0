// Expansion of one stored line into its text, and the single-character
// string step the page loader and the prompt line use.
#pragma once

#include <stdint.h>

#include "document/format.h"

// The output area that every ExpandLine call reuses.
struct ExpandedLine {
  uint8_t length = 0;
  uint8_t chars[format::kMaxLineChars] = {};
};

// Expands n encoded bytes. The result stays valid until the next call.
// Input that breaks the code rules is handled without reading past the n
// bytes or writing past the output: a code cut off by the line's end is
// dropped, a count of 0 produces nothing, and output past 154 characters is
// clipped.
const ExpandedLine& ExpandLine(const uint8_t* encoded, uint16_t n);
