// Small text steps that several screens share. Texts are code page 437
// bytes; only the letters a-z have capitals here, as the viewer's matching
// and the command-line switch want.
#pragma once

#include <stdint.h>

inline uint16_t TextLength(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

inline uint8_t UpperCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}
