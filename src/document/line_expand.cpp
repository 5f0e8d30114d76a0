#include "document/line_expand.h"

#include "base/bytes.h"

namespace {

ExpandedLine output;

}  // namespace

// One forward pass over the codes. Single characters and blank pairs, which
// make at most two characters a code, are taken in stretches that cannot
// reach the output's end, without a check per code; every other code, and
// any code near the end, goes through the checks. Runs are one block fill.
// The output is clipped at its 154 bytes, after which no code can add
// anything, so the pass ends there.
const ExpandedLine& ExpandLine(const uint8_t* encoded, uint16_t n) {
  uint8_t* out = output.chars;
  uint8_t* const end = output.chars + format::kMaxLineChars;
  const uint8_t* in = encoded;
  const uint8_t* const inEnd = encoded + n;
  while (in != inEnd && out != end) {
    uint16_t stretch = static_cast<uint16_t>(static_cast<uint16_t>(end - out) / 2u);
    uint16_t left = static_cast<uint16_t>(inEnd - in);
    if (stretch > left) stretch = left;
    const uint8_t* const stop = in + stretch;
    if (in != stop) {
      do {
        uint8_t lead = *in;
        if (lead >= format::kBlankPairFirst) {
          if (lead > format::kBlankPairLast) break;
          *out++ = ' ';
          lead = static_cast<uint8_t>(lead - format::kBlankPairFirst);
        }
        *out++ = lead;
      } while (++in != stop);
    }
    if (in == inEnd || out == end) break;

    uint8_t lead = *in++;
    uint8_t ch = lead;
    uint16_t count = 1;
    if (lead < format::kBlankPairFirst) {
      // one character, stored below
    } else if (lead <= format::kBlankPairLast) {
      *out++ = ' ';  // the character follows below when there is room
      ch = static_cast<uint8_t>(lead - format::kBlankPairFirst);
    } else if (in == inEnd) {
      break;  // a code cut off by the line's end
    } else if (lead == format::kLiteral) {
      ch = *in++;
    } else if (lead == format::kBlanks) {
      ch = ' ';
      count = *in++;
    } else {  // kRunA, kRunB
      if (in + 1 == inEnd) break;
      count = *in++;
      ch = *in++;
    }
    uint16_t room = static_cast<uint16_t>(end - out);
    if (count > room) count = room;
    memset(out, ch, count);
    out += count;
  }
  output.length = static_cast<uint8_t>(out - output.chars);
  return output;
}
