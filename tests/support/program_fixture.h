// The fixture for tests that run the whole program on the simulated PC: a
// document on the simulated disk as C:\DOC.EXE (the program's own path),
// scripted keys, and a run from ProgramStart to the program's end or to the
// key it waits for in vain.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "tests/support/doc_fixture.h"

// One item of a session script, taken as the DOS test helper takes its
// items (tools/dostest/README.md): at each poll of an empty keyboard, busy
// or waiting, every snapshot at the front, then one key or one poll of an
// idle item.
struct SessionStep {
  enum class Kind : uint8_t { Key, Snapshot, Idle };
  Kind kind = Kind::Key;
  int16_t value = 0;  // the key, or the polls an idle item lets go by
  static SessionStep Key(int16_t key) { return {Kind::Key, key}; }
  static SessionStep Snap() { return {Kind::Snapshot, 0}; }
  static SessionStep Idle(int16_t polls) { return {Kind::Idle, polls}; }
};

// The steps of a script in order: each SessionStep as it is, each text as
// one key a character (the DOS test helper's TEXT).
class SessionScript {
 public:
  SessionScript& operator<<(SessionStep step) {
    steps_.push_back(step);
    return *this;
  }
  SessionScript& operator<<(const char* text) {
    for (const char* c = text; *c != 0; ++c) steps_.push_back(SessionStep::Key(*c));
    return *this;
  }
  const std::vector<SessionStep>& Steps() const { return steps_; }

 private:
  std::vector<SessionStep> steps_;
};

class ProgramTest : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "C:\\DOC.EXE";

  ProgramTest();

  // A new machine and program state, for each case of a table.
  void Fresh(sim::Adapter adapter = sim::Adapter::VgaColour);

  // Starts the program on plan's document with the scripted keys; returns
  // when the program has ended (ended, exitCode) or waits for a key that
  // will not come.
  void Run(const fixture::DocumentPlan& plan, const std::vector<int16_t>& keys);
  // The same on a document given as its bytes.
  void RunDocument(const std::string& document, const std::vector<int16_t>& keys);
  using Step = SessionStep;
  // Runs the document with the session script, so that a DOS case's script
  // gives the same screens here; gives the snapshots. The run stops at the
  // first wait after the script is used up.
  std::vector<sim::Screen> RunSession(const std::string& document, const std::vector<Step>& steps);
  // The same with a feed asked once the scripted keys are used up.
  void Run(const fixture::DocumentPlan& plan, const std::vector<int16_t>& keys, sim::KeyFeed& feed);
  // The same for a document given byte for byte (a damaged one).
  void RunFile(const std::string& document, const std::vector<int16_t>& keys);
  void RunFile(const std::string& document, const std::vector<int16_t>& keys, sim::KeyFeed& feed);

  // Runs the keys one at a time and gives the counters of each: element 0
  // covers the start up to the first key wait, element i the work of key i
  // up to the next wait.
  std::vector<sim::Counters> RunCounting(const fixture::DocumentPlan& plan,
                                         const std::vector<int16_t>& keys);

  // A DOS screen to come back to: every cell distinct, the cursor placed at
  // row 18, column 6 and shaped 0507h through the BIOS.
  sim::Screen PaintDosScreen();

  std::unique_ptr<sim::Machine> m;
  bool ended = false;
  uint8_t exitCode = 0xFF;
};
