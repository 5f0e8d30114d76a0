// The one-line field editor: overwrite and insert, cursor keys, Del and
// Backspace over a fixed-length field that is changed in place.
#include "screen/field_editor.h"

#include "base/bytes.h"
#include "platform/pc_numbers.h"
#include "screen/text_screen.h"

namespace {

constexpr uint8_t kBlank = 32;
// Insert mode raises the cursor's start line by this many scan lines.
constexpr uint16_t kInsertRise = 6;

// Editor state of one call.
struct Editor {
  uint8_t* field = nullptr;
  uint16_t length = 0;
  uint16_t position = 0;
  bool insert = false;
};

// Moves the characters after the cursor one place left; the last position
// becomes a blank.
__attribute__((noinline)) void DeleteAt(Editor& e) {
  uint16_t last = static_cast<uint16_t>(e.length - 1u);
  uint16_t tail = static_cast<uint16_t>(last - e.position);
  memmove(e.field + e.position, e.field + e.position + 1, tail);
  e.field[last] = kBlank;
}

__attribute__((noinline)) void MoveRight(Editor& e) {
  if (e.position + 1u < e.length) ++e.position;
}

__attribute__((noinline)) void TypeChar(Editor& e, uint8_t ch) {
  if (e.insert) {
    uint16_t last = static_cast<uint16_t>(e.length - 1u);
    uint16_t tail = static_cast<uint16_t>(last - e.position);
    memmove(e.field + e.position + 1, e.field + e.position, tail);
  }
  e.field[e.position] = ch;
  MoveRight(e);
}

// From the last position back over blanks to the last non-blank character,
// then one past it but not past the last position; all blanks gives 0.
__attribute__((noinline)) uint16_t EndPosition(const Editor& e) {
  uint16_t i = static_cast<uint16_t>(e.length - 1u);
  while (i > 0 && e.field[i] == kBlank) --i;
  if (e.field[i] == kBlank) return 0;
  if (i + 1u < e.length) return static_cast<uint16_t>(i + 1u);
  return i;
}

// Acts on one key; returns false when the key is ignored (no redraw).
__attribute__((noinline)) bool ActOnKey(Editor& e, KeyCode k) {
  switch (k) {
    case key::Left:
      if (e.position == 0) return false;
      --e.position;
      return true;
    case key::Right: MoveRight(e); return true;
    case key::Home: e.position = 0; return true;
    case key::End: e.position = EndPosition(e); return true;
    case key::Ins: e.insert = !e.insert; return true;
    case key::Del: DeleteAt(e); return true;
    case key::Backspace:
      if (e.position == 0) return false;
      --e.position;
      DeleteAt(e);
      return true;
    default:
      if (k >= 32 && k <= 255) {
        TypeChar(e, static_cast<uint8_t>(k));
        return true;
      }
      return false;
  }
}

KeyCode NextKey() {
  for (;;) {
    KeyCode k = PollKey();
    if (k != 0) return k;
  }
}

}  // namespace

KeyCode EditField(uint8_t* field, uint16_t length, uint16_t row, uint16_t column, uint16_t attr) {
  CursorState saved = ReadCursor();
  if (length == 0) {
    RestoreCursor(saved);
    return key::Enter;
  }
  Editor e;
  e.field = field;
  e.length = length;
  WriteText(field, length, row, column, attr);

  uint16_t overwriteStart = 6;
  uint16_t endLine = 7;
  if (ProbeVideo() != COLOUR_TEXT_SEGMENT) {
    overwriteStart = 11;
    endLine = 12;
  }

  KeyCode k = 0;
  for (;;) {
    Locate(row, static_cast<uint16_t>(column + e.position));
    WriteText(field, length, row, column, attr);
    SetCursorShape(e.insert ? static_cast<uint16_t>(overwriteStart - kInsertRise) : overwriteStart,
                   endLine);
    do {
      k = NextKey();
    } while (k != key::Enter && k != key::Esc && !ActOnKey(e, k));
    if (k == key::Enter || k == key::Esc) break;
  }
  RestoreCursor(saved);
  return k;
}
