#include "base/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Text, WriteDecimal_Values_GiveTheirDigitsAndSign) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {1000, "1000"},
      {32767, "32767"},
      {-32768, "-32768"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) {
    // Given room with a canary behind the longest text
    uint8_t out[12];
    memset(out, '#', sizeof out);
    // When the value is written
    uint16_t n = WriteDecimal(c.value, out);
    // Then exactly its text is there, and nothing behind it
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.text) << c.value;
    EXPECT_EQ(out[n], '#') << c.value;
  }
}

TEST(Text, TrimmedLength_TrailingBlanksAndNuls_AreLeftOut) {
  const struct {
    std::string text;
    uint16_t length;
  } cases[] = {
      {"", 0},
      {"   ", 0},
      {std::string(3, '\0'), 0},
      {"ab", 2},
      {"ab  ", 2},
      {std::string("ab\0\0", 4), 2},
      {std::string("ab \0 \0", 6), 2},  // blanks and NULs mixed
      {"a b ", 3},                      // inner blanks stay
      {std::string("\0ab", 3), 3},      // leading NULs stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimmedLength(c.text.data(), static_cast<uint16_t>(c.text.size())), c.length)
        << '"' << c.text << '"';
  }
}

TEST(Text, CharCodeAt_PositionsInAndOutOfRange) {
  const uint8_t s[] = {'a', 'b', 'c', 'd', '3'};
  EXPECT_EQ(CharCodeAt(s, 5, 5), 51);
  EXPECT_EQ(CharCodeAt(s, 5, 1), 'a');
  EXPECT_EQ(CharCodeAt(s, 5, 6), -1);
  EXPECT_EQ(CharCodeAt(s, 5, 0), -1);
  EXPECT_EQ(CharCodeAt(s, 5, static_cast<uint16_t>(-1)), -1);
  EXPECT_EQ(CharCodeAt(s, 0, 1), -1);
  const uint8_t high[] = {0xFF};
  EXPECT_EQ(CharCodeAt(high, 1, 1), 255);
}

}  // namespace
