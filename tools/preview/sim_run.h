// Runs a document's viewer, the real core, on the simulated PC, with keys
// from a feed: the terminal (interactive preview) or a list (scripts, tests).
#pragma once

#include <stdint.h>

#include <chrono>
#include <span>
#include <string>

#include "platform/sim/machine.h"

namespace preview {

// What a feed answers when the program looks at the keyboard.
struct FeedAnswer {
  enum class Kind : uint8_t {
    Key,      // give the program this key
    Nothing,  // no key now (only while the program is busy)
    Stop,     // end the run here
  };
  Kind kind = Kind::Nothing;
  int16_t key = 0;

  static FeedAnswer Key(int16_t code) { return {Kind::Key, code}; }
  static FeedAnswer Nothing() { return {Kind::Nothing, 0}; }
  static FeedAnswer Stop() { return {Kind::Stop, 0}; }
};

class KeyFeed {
 public:
  virtual ~KeyFeed() = default;
  // The program waits for a key with nothing left to do: the screen is
  // final until a key comes. Key or Stop; Nothing is taken as Stop.
  virtual FeedAnswer WhenWaiting(sim::Machine& machine) = 0;
  // The program looks at the keyboard between steps of its work (a search,
  // a print job): a key the user has typed meanwhile, Nothing, or Stop.
  virtual FeedAnswer WhenBusy(sim::Machine& machine) {
    (void)machine;
    return FeedAnswer::Nothing();
  }
};

// Keys from a list, each given when the program waits; the run stops when
// the program waits after the last one.
class ListFeed final : public KeyFeed {
 public:
  explicit ListFeed(std::vector<int16_t> keys) : keys_(std::move(keys)) {}
  FeedAnswer WhenWaiting(sim::Machine& machine) override;
  size_t Used() const { return next_; }
  size_t Size() const { return keys_.size(); }

 private:
  std::vector<int16_t> keys_;
  size_t next_ = 0;
};

struct RunResult {
  bool programEnded = false;  // the program ended; otherwise the feed stopped it
  uint8_t exitCode = 0;
  sim::Screen screen;          // the screen as the run left it
  std::string standardOutput;  // what the program wrote there (code page 437)
  std::string printerOutput;   // what it printed to PRN
};

// Empty polls of the keyboard in a row, with no other work of the program
// in between (video, ports, BIOS, DOS), after which the program counts as
// waiting for a key. A search looks at the keyboard once a line without
// other work, and a page window holds at most 403 lines before the next
// page is read, so a loop of polls this long can only be a key wait.
constexpr uint32_t kQuietPollsForWaiting = 1000;

// Puts the document on the simulated disk as C:\DOC.EXE (the program's own
// path there), resets the program state and runs the program from its
// start until it ends or the feed stops it.
RunResult RunDocument(std::span<const uint8_t> document, KeyFeed& feed,
                      sim::Adapter adapter = sim::Adapter::VgaColour);

}  // namespace preview
