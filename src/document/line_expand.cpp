#include "document/line_expand.h"

#include "base/bytes.h"

namespace {

ExpandedLine output;

// Appends count copies of ch, clipped at the output's end.
void AppendRun(uint8_t ch, uint16_t count) {
  uint16_t room = static_cast<uint16_t>(format::kMaxLineChars - output.length);
  if (count > room) count = room;
  memset(output.chars + output.length, ch, count);
  output.length = static_cast<uint8_t>(output.length + count);
}

}  // namespace

const ExpandedLine& ExpandLine(const uint8_t* encoded, uint16_t n) {
  output.length = 0;
  uint16_t i = 0;
  while (i < n) {
    uint8_t lead = encoded[i++];
    if (lead < format::kBlankPairFirst) {
      AppendRun(lead, 1);
    } else if (lead <= format::kBlankPairLast) {
      AppendRun(' ', 1);
      AppendRun(static_cast<uint8_t>(lead - format::kBlankPairFirst), 1);
    } else if (lead == format::kLiteral) {
      if (i >= n) break;
      AppendRun(encoded[i++], 1);
    } else if (lead == format::kBlanks) {
      if (i >= n) break;
      AppendRun(' ', encoded[i++]);
    } else {  // kRunA, kRunB
      if (i + 1 >= n) break;
      AppendRun(encoded[i + 1], encoded[i]);
      i = static_cast<uint16_t>(i + 2);
    }
  }
  return output;
}

int16_t CharCodeAt(const uint8_t* s, uint16_t n, uint16_t p) {
  if (p == 0 || p > n) return -1;
  return s[p - 1];
}
