/*
 * Asks for a one-line answer in a framed box. The caller's buffer is blanked, given its initial
 * text and edited in place, then read both as a number and by its first character, so the caller
 * still has the full text afterwards.
 */
#include "screen/prompt.h"

#include "base/bytes.h"
#include "base/text.h"
#include "screen/dialog.h"
#include "screen/field_editor.h"
#include "screen/text_screen.h"

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kBoxTop = 9;
constexpr uint16_t kBoxLeft = 15;
constexpr uint16_t kBoxBottom = 11;
constexpr uint16_t kBoxRight = 65;
constexpr uint16_t kPromptRow = 10;
constexpr uint16_t kPromptColumn = 17;
// The prompt has columns 17 to 36, 20 cells; a field of up to 28 ends before the frame at column
// 65.
constexpr uint16_t kFieldColumn = 37;

}  // namespace

int32_t ReadFieldNumber(const uint8_t* field, uint16_t length) {
  uint16_t i = 0;
  while (i < length && field[i] == ' ') ++i;
  bool negative = false;
  if (i < length && field[i] == '-') {
    negative = true;
    ++i;
  }
  // Unsigned so that a long run of digits wraps instead of overflowing; only
  // the low 16 bits are ever used.
  uint32_t result = 0;
  // Blanks between digits are skipped and any other character ends the number: "1 2x3" gives 12, a
  // field without digits 0.
  for (; i < length; ++i) {
    uint8_t c = field[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    result = result * 10u + static_cast<uint32_t>(c - '0');
  }
  if (negative) result = 0u - result;
  return static_cast<int32_t>(result);
}

PromptAnswer PromptField(uint8_t* field, uint16_t length, uint16_t row, uint16_t column,
                         uint16_t attr) {
  PromptAnswer answer;
  // Esc keeps what was typed: both keys accept the field as it stands.
  answer.endingKey = EditField(field, length, row, column, attr);
  // Only the low 16 bits are kept, as a signed value: 40000 comes back as -25536.
  answer.number = static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint32_t>(ReadFieldNumber(field, length)) & 0xFFFFu));
  answer.firstChar = CharCodeAt(field, length, 1);
  return answer;
}

PromptAnswer AskInPromptBox(const char* prompt, uint8_t* field, uint16_t width,
                            const uint8_t* initial, uint16_t initialLength) {
  DrawFilledBox(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, kSingleLine, kDialogAttr);
  WriteText(prompt, kPromptRow, kPromptColumn, kDialogAttr);
  memset(field, ' ', width);
  if (initialLength > width) initialLength = width;
  // With no initial text the pointer is not touched, so it may be null.
  if (initialLength != 0) memcpy(field, initial, initialLength);
  return PromptField(field, width, kPromptRow, kFieldColumn, kDialogAttr);
}
