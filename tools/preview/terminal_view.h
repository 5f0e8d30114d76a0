// The interactive preview: the simulated 80 x 25 text screen drawn in the
// terminal with ncurses, terminal keys given to the viewer as BIOS keys.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "screen_look.h"
#include "sim_run.h"

namespace preview {

struct TerminalOptions {
  BlinkBit blink = BlinkBit::Ignore;
  std::vector<int16_t> firstKeys;  // pressed before the terminal's keys
  sim::Adapter adapter = sim::Adapter::VgaColour;
  uint16_t freeKb = 0;  // DOS memory free above the program; 0: the machine's own
};

struct TerminalOutcome {
  int status = 0;       // 0, or 1 when the terminal is too small, 128 + n after signal n
  std::string message;  // why it failed, for standard error
  RunResult run;
  bool keyGiven = false;  // the program read at least one key
};

// Why the terminal on standard output cannot show the preview (an unknown
// terminal type, or one that cannot place the cursor, such as TERM=dumb),
// or "" when it can.
std::string TerminalCannotDraw();

// Runs the document in the terminal until the program ends or a signal
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) stops it. The terminal is restored on
// every way out, exceptions included. Keys are read from the controlling
// terminal when standard input is not one.
TerminalOutcome RunInTerminal(std::span<const uint8_t> document, const TerminalOptions& options);

}  // namespace preview
