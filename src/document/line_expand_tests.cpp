/*
 * Checks ExpandLine in three ways: against texts written out by hand, against a slower decoder
 * that follows the same code rules, and for the reuse of its output area. Expand copies each
 * result into a string, so that it outlives the next call. The hand-written cases take the codes
 * one at a time and then broken input. The comparison aims at the last columns, where ExpandLine
 * goes from its unchecked stretches to the checked path.
 */
#include "document/line_expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Expand(const std::vector<uint8_t>& encoded) {
  const ExpandedLine& line = ExpandLine(encoded.data(), static_cast<uint16_t>(encoded.size()));
  // The explicit length keeps NUL characters in the text, which a plain C string would end at.
  return std::string(reinterpret_cast<const char*>(line.chars), line.length);
}

struct ExpandCase {
  const char* name;
  std::vector<uint8_t> encoded;
  std::string expected;
};

TEST(LineExpand, ExpandLine_EachCode_ProducesItsCharacters) {
  // In the worked example FF 03 gives three blanks and C2 a fourth before its B (C2 - 80 = 42),
  // hence four blanks.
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
  // A run with count 0 still takes its character byte, 41, so only the B is left.
  EXPECT_EQ(Expand({0xFD, 0x00, 0x41, 0x42}), "B");
  EXPECT_EQ(Expand({0xFD, 255, 'a', 0xFD, 255, 'b'}).size(), 154u);
}

// The code rules one code and one character at a time, each character
// dropped once 154 are there: what the stretches of ExpandLine must match.
std::string ReferenceExpand(const std::vector<uint8_t>& in) {
  std::string out;
  auto append = [&](uint8_t ch, size_t count) {
    // The room is tested before each character, so a pair at column 154 keeps its blank and loses
    // the character after it.
    for (size_t k = 0; k < count && out.size() < 154; ++k) out += static_cast<char>(ch);
  };
  for (size_t i = 0; i < in.size();) {
    uint8_t lead = in[i++];
    if (lead < 0x80) {
      append(lead, 1);
    } else if (lead <= 0xFB) {
      append(' ', 1);
      append(static_cast<uint8_t>(lead - 0x80), 1);
    } else if (lead == 0xFC) {
      if (i >= in.size()) break;
      append(in[i++], 1);
    } else if (lead == 0xFF) {
      if (i >= in.size()) break;
      append(' ', in[i++]);
    } else {
      // i already stands behind the lead byte: the count is in[i] and the character in[i + 1], and
      // a run missing either adds nothing.
      if (i + 1 >= in.size()) break;
      append(in[i + 1], in[i]);
      i += 2;
    }
  }
  return out;
}

TEST(LineExpand, ExpandLine_NearTheEnd_MatchesTheCodeRules) {
  auto repeat = [](std::vector<uint8_t> unit, size_t times) {
    std::vector<uint8_t> v;
    for (size_t k = 0; k < times; ++k) v.insert(v.end(), unit.begin(), unit.end());
    return v;
  };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // One unit of the runs case gives 1 + 2 + 3 + 1 + 4 = 11 characters, so 14 units fill the 154
  // and the fifteenth is dropped.
  const struct {
    const char* name;
    std::vector<uint8_t> encoded;
    size_t length;
  } cases[] = {
      {"77 blank pairs fill the line", repeat({0xE1}, 77), 154},
      {"a 78th blank pair is dropped", repeat({0xE1}, 78), 154},
      {"a pair at column 154 keeps its blank", join(repeat({'x'}, 153), {0xE1}), 154},
      {"one character and 77 pairs", join({'x'}, repeat({0xE1}, 77)), 154},
      {"255 single characters", repeat({'x'}, 255), 154},
      {"pairs after a run of 150", join({0xFD, 150, '-'}, repeat({0xE1}, 3)), 154},
      {"runs between single characters", repeat({'a', 0xE2, 0xFF, 3, 0xFC, 0xC9, 0xFE, 4, '='}, 15),
       154},
      {"a run cut off after pairs", join(repeat({0xE1}, 10), {0xFD, 5}), 20},
      {"a literal cut off after characters", join(repeat({'x'}, 40), {0xFC}), 40},
  };
  for (const auto& c : cases) {
    std::string got = Expand(c.encoded);
    EXPECT_EQ(got, ReferenceExpand(c.encoded)) << c.name;
    EXPECT_EQ(got.size(), c.length) << c.name;
  }
  // With one column left the stretch is 1 / 2 = 0 codes, so the pair takes the checked path; this
  // expected text does not rest on ReferenceExpand.
  EXPECT_EQ(Expand(join(repeat({'x'}, 153), {0xE1})), std::string(153, 'x') + " ");
}

TEST(LineExpand, ExpandLine_SecondCall_ReusesOneOutputArea) {
  const uint8_t first[] = {'a', 'b', 'c'};
  const uint8_t second[] = {'z'};
  const ExpandedLine& a = ExpandLine(first, 3);
  const ExpandedLine& b = ExpandLine(second, 1);
  // The first result is gone after the second call: a and b are the same object.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.length, 1);
  EXPECT_EQ(b.chars[0], 'z');
}

}  // namespace
