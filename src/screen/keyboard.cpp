#include "screen/keyboard.h"

#include "platform/pc.h"

KeyCode PollKey() {
  pc::BiosRegs r;
  r.ax = 0x0100;
  pc::KeyboardBios(r);
  if (r.zero) return 0;
  // Function 00h reads AH alone: the block goes again as 01h left it.
  r.ax = 0x0000;
  pc::KeyboardBios(r);
  uint8_t ch = static_cast<uint8_t>(r.ax);
  uint8_t scan = static_cast<uint8_t>(r.ax >> 8);
  if (ch != 0) return ch;
  return static_cast<KeyCode>(-static_cast<int16_t>(scan));
}

KeyCode WaitKey() {
  for (;;) {
    KeyCode k = PollKey();
    if (k != 0) return k;
  }
}

void Beep() {
  pc::BiosRegs r;
  r.ax = 0x0E07;
  pc::VideoBios(r);
}
