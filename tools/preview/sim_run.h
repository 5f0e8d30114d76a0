// Runs a document's viewer, the real core, on the simulated PC, with keys
// from a feed: the terminal (interactive preview) or a list (scripts, tests).
#pragma once

#include <stdint.h>

#include <chrono>
#include <map>
#include <span>
#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/run.h"

namespace preview {

// The feeds of the simulated PC's run driver, which this preview runs on.
using sim::FeedAnswer;
using sim::KeyFeed;
using sim::ListFeed;

struct RunResult {
  bool programEnded = false;  // the program ended; otherwise the feed stopped it
  uint8_t exitCode = 0;
  sim::Screen screen;          // the screen as the run left it
  std::string standardOutput;  // what the program wrote there (code page 437)
  std::string printerOutput;   // what it printed to PRN
  // The files it wrote on the simulated disk (all but the document), by
  // canonical DOS name, and what it wrote to other devices (LPT2, COM1, ...).
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> deviceOutput;
};

// Puts the document on the simulated disk as C:\DOC.EXE (the program's own
// path there), resets the program state and runs the program from its
// start until it ends or the feed stops it. A program that goes resident
// leaves a simulated DOS prompt under its install line, where F12 presses
// its hot key (the pop-up then runs on the same feed) and Esc ends the run.
// `freeKb` (0: the machine's own) sets the DOS memory free above the
// program, to see how the document fares on a machine with less.
RunResult RunDocument(std::span<const uint8_t> document, KeyFeed& feed,
                      sim::Adapter adapter = sim::Adapter::VgaColour, uint16_t freeKb = 0);

}  // namespace preview
