// The line encoder: the shortest sequence of stored codes that expands to a
// line, found by dynamic programming over the code choices at each place.
#include <array>

#include "internal.h"

namespace selfdoc {
namespace {

enum class Code : uint8_t { Single, Pair, Run };

struct Plan {
  // cost[i]: fewest bytes that encode chars i..n-1; code/span[i]: the first
  // code of such an encoding and how many characters it covers.
  std::array<uint16_t, format::kMaxLineChars + 1> cost{};
  std::array<Code, format::kMaxLineChars> code{};
  std::array<uint8_t, format::kMaxLineChars> span{};
};

void MakePlan(std::string_view s, Plan& plan) {
  if (s.size() > format::kMaxLineChars) {
    throw BuildError("line of " + std::to_string(s.size()) +
                     " characters; at most 154 can be stored");
  }
  const size_t n = s.size();
  plan.cost[n] = 0;
  size_t runEnd = n;  // end of the run of equal characters that holds i
  for (size_t i = n; i-- > 0;) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (i + 1 >= n || s[i + 1] != s[i]) runEnd = i + 1;
    // One character: itself below 80h, otherwise behind the literal lead.
    uint16_t best = static_cast<uint16_t>((c < format::kBlankPairFirst ? 1 : 2) + plan.cost[i + 1]);
    Code code = Code::Single;
    uint8_t span = 1;
    // A blank folded with the character after it (00h..7Bh only).
    if (c == ' ' && i + 1 < n &&
        static_cast<uint8_t>(s[i + 1]) <= format::kBlankPairLast - format::kBlankPairFirst) {
      uint16_t v = static_cast<uint16_t>(1 + plan.cost[i + 2]);
      if (v < best) best = v, code = Code::Pair, span = 2;
    }
    // A run of r equal characters: FF r for blanks, FD r c for others.
    const uint16_t runBytes = c == ' ' ? 2 : 3;
    const size_t maxRun = runEnd - i;
    for (size_t r = 2; r <= maxRun && r <= 255; ++r) {
      uint16_t v = static_cast<uint16_t>(runBytes + plan.cost[i + r]);
      if (v < best) best = v, code = Code::Run, span = static_cast<uint8_t>(r);
    }
    plan.cost[i] = best;
    plan.code[i] = code;
    plan.span[i] = span;
  }
}

}  // namespace

size_t EncodedSize(std::string_view cp437Line) {
  Plan plan;
  MakePlan(cp437Line, plan);
  return plan.cost[0];
}

EncodedLine EncodeLine(std::string_view s) {
  Plan plan;
  MakePlan(s, plan);
  EncodedLine out;
  out.reserve(plan.cost[0]);
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    switch (plan.code[i]) {
      case Code::Single:
        if (c >= format::kBlankPairFirst) out.push_back(format::kLiteral);
        out.push_back(c);
        break;
      case Code::Pair:
        out.push_back(
            static_cast<uint8_t>(format::kBlankPairFirst + static_cast<uint8_t>(s[i + 1])));
        break;
      case Code::Run:
        if (c == ' ') {
          out.push_back(format::kBlanks);
          out.push_back(plan.span[i]);
        } else {
          out.push_back(format::kRunA);
          out.push_back(plan.span[i]);
          out.push_back(c);
        }
        break;
    }
    i += plan.span[i];
  }
  return out;
}

const char* EncodedLineFault(std::span<const uint8_t> line) {
  size_t chars = 0;
  for (size_t i = 0; i < line.size();) {
    const uint8_t lead = line[i++];
    size_t produced = 1;
    if (lead >= format::kBlankPairFirst && lead <= format::kBlankPairLast) {
      produced = 2;
    } else if (lead == format::kLiteral) {
      if (i >= line.size()) return "a literal code is cut off at the line's end";
      ++i;
    } else if (lead == format::kBlanks) {
      if (i >= line.size()) return "a blank run is cut off at the line's end";
      produced = line[i++];
      if (produced == 0) return "a blank run has a count of 0";
    } else if (lead == format::kRunA || lead == format::kRunB) {
      if (i + 1 >= line.size()) return "a character run is cut off at the line's end";
      produced = line[i];
      if (produced == 0) return "a character run has a count of 0";
      i += 2;
    }
    chars += produced;
    if (chars > format::kMaxLineChars) return "the line expands to more than 154 characters";
  }
  return nullptr;
}

}  // namespace selfdoc
