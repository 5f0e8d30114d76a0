// The line encoder against the reader's expansion and against an
// exhaustive search over every code sequence that produces a line.
#include <gtest/gtest.h>

#include <random>

#include "builder.h"
#include "document/line_expand.h"

namespace selfdoc {
namespace {

std::string Expand(const EncodedLine& e) {
  const ExpandedLine& out = ExpandLine(e.data(), static_cast<uint16_t>(e.size()));
  return std::string(reinterpret_cast<const char*>(out.chars), out.length);
}

// True when every code is complete inside the line and every count is
// 1..255: the forms the viewer is guaranteed to read.
bool OnlyReaderForms(const EncodedLine& e) {
  for (size_t i = 0; i < e.size();) {
    uint8_t lead = e[i++];
    if (lead == 0xFC) {
      if (i + 1 > e.size()) return false;
      i += 1;
    } else if (lead == 0xFF) {
      if (i + 1 > e.size() || e[i] == 0) return false;
      i += 1;
    } else if (lead == 0xFD || lead == 0xFE) {
      if (i + 2 > e.size() || e[i] == 0) return false;
      i += 2;
    }
  }
  return true;
}

// Fewest bytes over every code sequence that expands to s[i..]: each code
// the format has is tried wherever it produces the next characters,
// including the redundant ones (FC before an ASCII character, FE runs, runs
// of one).
size_t ExhaustiveShortest(const std::string& s, size_t i) {
  if (i == s.size()) return 0;
  const uint8_t c = static_cast<uint8_t>(s[i]);
  size_t best = 2 + ExhaustiveShortest(s, i + 1);                         // FC c
  if (c < 0x80) best = std::min(best, 1 + ExhaustiveShortest(s, i + 1));  // c
  if (c == ' ' && i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) <= 0x7B) {
    best = std::min(best, 1 + ExhaustiveShortest(s, i + 2));  // 80h + next
  }
  for (size_t r = 1; i + r <= s.size() && s[i + r - 1] == s[i] && r <= 255; ++r) {
    best = std::min(best, 3 + ExhaustiveShortest(s, i + r));                // FD/FE r c
    if (c == ' ') best = std::min(best, 2 + ExhaustiveShortest(s, i + r));  // FF r
  }
  return best;
}

TEST(LineEncoder, EncodeLine_RandomShortLines_ShortestReadableAndExact) {
  // Given lines of up to 9 characters over an alphabet that exercises every
  // code: blanks, pairable and unpairable characters, NUL, box drawing.
  const char alphabet[] = {' ', 'a', 'b', '{', '|', '\0', '\xB3', '\xCD'};
  std::mt19937 rng(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string line(rng() % 10, ' ');
    for (char& ch : line) ch = alphabet[rng() % sizeof alphabet];
    // When encoded
    EncodedLine e = EncodeLine(line);
    // Then it expands to the line, uses only readable forms, and is as
    // short as the shortest of all code sequences.
    ASSERT_EQ(Expand(e), line) << "round " << round;
    ASSERT_TRUE(OnlyReaderForms(e)) << "round " << round;
    ASSERT_EQ(e.size(), ExhaustiveShortest(line, 0)) << "round " << round;
    ASSERT_EQ(EncodedSize(line), e.size());
  }
}

TEST(LineEncoder, EncodeLine_KnownLines_GiveTheseBytes) {
  struct Case {
    std::string line;
    EncodedLine bytes;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"A----B", {0x41, 0xFD, 0x04, 0x2D, 0x42}},
      {" {", {0xFB}},                   // last character a blank pairs with
      {" |", {0x20, 0x7C}},             // 7Ch cannot follow a folded blank
      {std::string(" \0", 2), {0x80}},  // blank + NUL
      {"a ", {0x61, 0x20}},             // a trailing blank stays a blank
      {"\xB3", {0xFC, 0xB3}},           // box drawing needs the literal lead
      {std::string(154, '\xCD'), {0xFD, 154, 0xCD}},
      {std::string(100, ' ') + "x", {0xFF, 99, 0xF8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeLine(c.line), c.bytes) << "line of " << c.line.size() << " characters";
  }
}

TEST(LineEncoder, EncodeLine_LongerThan154_Throws) {
  EXPECT_NO_THROW(EncodeLine(std::string(154, 'x')));
  EXPECT_THROW(EncodeLine(std::string(155, 'x')), BuildError);
}

}  // namespace
}  // namespace selfdoc
