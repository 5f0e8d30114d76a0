#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "screen/text_screen.h"
#include "tests/support/sim_fixture.h"

namespace {

// A fresh VGA machine for each test.
class KeyboardTest : public SimTest {};

TEST_F(KeyboardTest, PollKey_RawKeys_GiveCharacterOrMinusScanCode) {
  struct Case {
    const char* name;
    uint8_t character;
    uint8_t scan;
    KeyCode expected;
  };
  // clang-format off
  const Case cases[] = {
      {"Alt+X", 0, 0x2D, -45},
      {"Ctrl+C", 3, 0x2E, 3},
      {"Alt+keypad 200", 200, 0, 200},
      {"Enter", 13, 0x1C, 13},
      {"F10", 0, 0x44, key::F10},
      {"Ctrl+Right", 0, 0x74, key::CtrlRight},
      {"grey Del (E0h prefix)", 0xE0, 0x53, 0xE0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Given the key waiting
    machine().AddRawKey(c.character, c.scan);
    // When the keyboard is polled
    KeyCode k = PollKey();
    // Then its code comes back and the buffer is empty again
    EXPECT_EQ(k, c.expected);
    EXPECT_EQ(machine().BufferedKeys(), 0u);
  }
}

TEST_F(KeyboardTest, PollKey_ZeroZeroKey_TakenAndReportedAsNone) {
  // Given a key whose character and scan code are both 0 (Ctrl+Break)
  machine().AddRawKey(0, 0);
  // When the keyboard is polled
  KeyCode k = PollKey();
  // Then it reads as no key and is gone from the buffer
  EXPECT_EQ(k, 0);
  EXPECT_EQ(machine().BufferedKeys(), 0u);
  EXPECT_EQ(machine().counters().BiosCalls(0x16, 0x00), 1u);
}

TEST_F(KeyboardTest, PollKey_NoKeyWaiting_ReturnsNoneWithoutReading) {
  // Given an empty keyboard
  // When it is polled
  KeyCode k = PollKey();
  // Then nothing comes and the waiting read was never called
  EXPECT_EQ(k, 0);
  EXPECT_EQ(machine().counters().BiosCalls(0x16, 0x00), 0u);
}

TEST_F(KeyboardTest, WaitKey_ZeroZeroThenKey_SkipsTheZeroKey) {
  // Given a 0/0 key and then Alt+X
  machine().AddRawKey(0, 0);
  machine().AddRawKey(0, 0x2D);
  // When a key is waited for
  KeyCode k = WaitKey();
  // Then Alt+X comes back
  EXPECT_EQ(k, -45);
  EXPECT_EQ(machine().ScriptRemaining(), 0u);
}

TEST_F(KeyboardTest, Beep_Once_SoundsTheBellAndMovesNoCursor) {
  // Given a cursor at (7, 33) on a blank screen
  Locate(7, 33);
  sim::Screen before = machine().CaptureScreen();
  // When the bell is sounded
  Beep();
  // Then one bell rang, the cursor stayed and the screen is unchanged
  EXPECT_EQ(machine().BellCount(), 1u);
  EXPECT_EQ(machine().CursorRow(), 7);
  EXPECT_EQ(machine().CursorCol(), 33);
  EXPECT_EQ(machine().CaptureScreen().bytes, before.bytes);
}

}  // namespace
