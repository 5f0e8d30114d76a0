// Key codes and the bell.
#pragma once

#include <stdint.h>

// 0 no key, 1..255 a character, minus the scan code for a key without one.
using KeyCode = int16_t;

namespace key {
constexpr KeyCode Backspace = 8;
constexpr KeyCode Tab = 9;
constexpr KeyCode Enter = 13;
constexpr KeyCode Esc = 27;
constexpr KeyCode Space = 32;
constexpr KeyCode ShiftTab = -15;
constexpr KeyCode F1 = -59;
constexpr KeyCode F2 = -60;
constexpr KeyCode F3 = -61;
constexpr KeyCode F4 = -62;
constexpr KeyCode F10 = -68;
constexpr KeyCode Home = -71;
constexpr KeyCode Up = -72;
constexpr KeyCode PgUp = -73;
constexpr KeyCode Left = -75;
constexpr KeyCode Right = -77;
constexpr KeyCode End = -79;
constexpr KeyCode Down = -80;
constexpr KeyCode PgDn = -81;
constexpr KeyCode Ins = -82;
constexpr KeyCode Del = -83;
constexpr KeyCode CtrlLeft = -115;
constexpr KeyCode CtrlRight = -116;
}  // namespace key

KeyCode PollKey();  // never waits
KeyCode WaitKey();  // polls until a key other than 0 comes
void Beep();        // BIOS teletype output of character 7
