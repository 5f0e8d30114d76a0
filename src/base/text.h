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

// The length of text without its trailing blanks and NUL bytes: stored
// titles and edited fields are padded with either.
uint16_t TrimmedLength(const uint8_t* text, uint16_t length);
inline uint16_t TrimmedLength(const char* text, uint16_t length) {
  return TrimmedLength(reinterpret_cast<const uint8_t*>(text), length);
}

// Code 0..255 of the character at 1-based position p of the n-byte string s,
// or -1 when p is 0 or beyond the end. p is taken as unsigned 16-bit.
int16_t CharCodeAt(const uint8_t* s, uint16_t n, uint16_t p);

// Writes value in decimal into out, a minus sign first when it is negative;
// returns the number of characters written (at most 11).
uint16_t WriteDecimal(int32_t value, uint8_t* out);
