#include "base/text.h"

uint16_t TrimmedLength(const uint8_t* text, uint16_t length) {
  while (length != 0 && (text[length - 1] == ' ' || text[length - 1] == 0)) --length;
  return length;
}

uint16_t WriteDecimal(int32_t value, uint8_t* out) {
  uint16_t n = 0;
  // The magnitude is taken in unsigned arithmetic so that the most negative
  // value has one too.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    out[n++] = '-';
    magnitude = 0u - magnitude;
  }
  uint8_t digits[10];
  uint16_t count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  while (count != 0) out[n++] = digits[--count];
  return n;
}

int16_t CharCodeAt(const uint8_t* s, uint16_t n, uint16_t p) {
  if (p == 0 || p > n) return -1;
  return s[p - 1];
}
