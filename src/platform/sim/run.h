// The one way to run a program on the simulated PC: start an entry point
// with a feed of keys and get back how the run ended, the exit code, the
// snapshots taken and the standard output. Tests, the terminal preview and
// the benchmarks all run programs through Run.
//
// Waiting versus busy. The program looks at the keyboard in loops (INT 16h
// function 01h), both while it waits for a key and between steps of its
// work (a search polls once a line, a print job once a line to see Esc).
// The rule that tells them apart, the only one: a poll of an empty
// keyboard is the program *waiting* when the poll before it also found the
// keyboard empty and the program did nothing else in between: no memory
// access outside its own data, no port, no BIOS call but the keyboard's,
// no DOS call. A read of a key (function 00h) from an empty keyboard waits
// at once. Every other empty poll is the program *busy*. So the first of a
// run of empty polls with nothing between them is answered as busy (it may
// be the last look of the work before the wait), and the second shows the
// wait.
//
// At each empty poll the machine's own script (Machine::AddKey,
// AddSnapshot) gives its next item first, busy or waiting; with the script
// used up the feed is asked.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/key_feed.h"
#include "platform/sim/machine.h"

namespace sim {

// No keys: the run stops at the first wait.
class NoKeys final : public KeyFeed {
 public:
  FeedAnswer WhenWaiting(Machine&) override { return FeedAnswer::Stop(); }
};

// Keys from a list, one at each wait; the run stops at the wait after the
// last one.
class ListFeed final : public KeyFeed {
 public:
  explicit ListFeed(std::vector<int16_t> keys) : keys_(std::move(keys)) {}
  FeedAnswer WhenWaiting(Machine& machine) override;
  size_t Used() const { return next_; }
  size_t Size() const { return keys_.size(); }

 private:
  std::vector<int16_t> keys_;
  size_t next_ = 0;
};

// A feed made of two functions, for tests that decide at each wait (and,
// optionally, at each busy poll) what comes next.
class FunctionFeed final : public KeyFeed {
 public:
  using Answer = std::function<FeedAnswer(Machine&)>;
  explicit FunctionFeed(Answer whenWaiting, Answer whenBusy = nullptr)
      : whenWaiting_(std::move(whenWaiting)), whenBusy_(std::move(whenBusy)) {}
  FeedAnswer WhenWaiting(Machine& machine) override { return whenWaiting_(machine); }
  FeedAnswer WhenBusy(Machine& machine) override {
    return whenBusy_ ? whenBusy_(machine) : FeedAnswer::Nothing();
  }

 private:
  Answer whenWaiting_;
  Answer whenBusy_;
};

struct RunResult {
  bool ended = false;             // the program ended; otherwise the feed stopped it
  uint8_t exitCode = 0;           // when ended (an entry that returns: 0)
  std::vector<Screen> snapshots;  // taken by the script during this run
  std::string standardOutput;     // what the program wrote there (code page 437)

  bool Exited() const { return ended; }
  bool WaitingForKey() const { return !ended; }
};

// Runs entry on machine (which becomes the current one for the run) until
// the program ends or the feed stops it.
RunResult Run(Machine& machine, const std::function<void()>& entry, KeyFeed& feed);
// The same with no feed of its own: the machine's script, then a stop at
// the first wait.
RunResult Run(Machine& machine, const std::function<void()>& entry);

// Readable form for test messages: "exit 0" or "waiting for a key".
std::string Describe(const RunResult& result);

}  // namespace sim
