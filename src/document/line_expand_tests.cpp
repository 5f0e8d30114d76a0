#include "document/line_expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Expand(const std::vector<uint8_t>& encoded) {
  const ExpandedLine& line = ExpandLine(encoded.data(), static_cast<uint16_t>(encoded.size()));
  return std::string(reinterpret_cast<const char*>(line.chars), line.length);
}

struct ExpandCase {
  const char* name;
  std::vector<uint8_t> encoded;
  std::string expected;
};

TEST(LineExpand, ExpandLine_EachCode_ProducesItsCharacters) {
  const std::vector<ExpandCase> cases = {
      {"empty input", {}, ""},
      {"worked example", {0x41, 0xFF, 0x03, 0xC2, 0xFD, 0x04, 0x2D, 0x42}, "A    B----B"},
      {"blank pair with NUL", {0x80}, std::string(" \0", 2)},
      {"blank pair ending a line", {0x41, 0xFB}, "A {"},
      {"literal of a lead byte", {0xFC, 0xFD}, "\xFD"},
      {"literal of a high character", {0xFC, 0xC9, 0xFC, 0xCD}, "\xC9\xCD"},
      {"run FD", {0xFD, 0x05, 0x41}, "AAAAA"},
      {"run FE", {0xFE, 0x05, 0x41}, "AAAAA"},
      {"one blank", {0xFF, 0x01}, " "},
      {"control character", {0x09, 0x1B}, "\t\x1B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Expand(c.encoded), c.expected) << c.name;
  }
}

TEST(LineExpand, ExpandLine_ExactlyFullLine_ExpandsInFull) {
  // 154 characters from two runs of 77.
  std::string text = Expand({0xFD, 77, 'x', 0xFF, 77});
  ASSERT_EQ(text.size(), 154u);
  EXPECT_EQ(text, std::string(77, 'x') + std::string(77, ' '));
}

TEST(LineExpand, ExpandLine_BrokenInput_StaysInsideInputAndOutput) {
  // Given codes cut off by the end of the line, a zero count, and runs that
  // would pass 154 characters; when expanded; then nothing past the bytes is
  // read (the vector is exactly the line) and the output is clipped.
  EXPECT_EQ(Expand({0x41, 0xFC}), "A");
  EXPECT_EQ(Expand({0x41, 0xFD, 0x03}), "A");
  EXPECT_EQ(Expand({0x41, 0xFF}), "A");
  EXPECT_EQ(Expand({0xFD, 0x00, 0x41, 0x42}), "B");
  EXPECT_EQ(Expand({0xFD, 255, 'a', 0xFD, 255, 'b'}).size(), 154u);
}

TEST(LineExpand, ExpandLine_SecondCall_ReusesOneOutputArea) {
  const uint8_t first[] = {'a', 'b', 'c'};
  const uint8_t second[] = {'z'};
  const ExpandedLine& a = ExpandLine(first, 3);
  const ExpandedLine& b = ExpandLine(second, 1);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.length, 1);
  EXPECT_EQ(b.chars[0], 'z');
}

TEST(LineExpand, CharCodeAt_PositionsInAndOutOfRange) {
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
