// The GoogleTest fixture that boots a simulated PC for each test, and the
// runner that takes a program from its entry to its end (or to the key it
// waits for in vain).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/program_state.h"
#include "platform/sim/machine.h"
#include "tests/support/screen_golden.h"

namespace sim {

// How a program run ended.
struct RunResult {
  enum class End : uint8_t { Exited, WaitingForKey };
  End end = End::Exited;
  uint8_t exitCode = 0;  // when Exited

  bool Exited() const { return end == End::Exited; }
  bool WaitingForKey() const { return end == End::WaitingForKey; }
};

// Resets the program state, runs entry on the current machine and catches
// the program's end (ProgramExit) or its wait for a key that never comes
// (KeysExhausted). An entry that returns counts as exit code 0.
RunResult RunProgram(void (*entry)());

// Readable form for test messages: "exit 0" or "waiting for a key".
std::string Describe(const RunResult& result);

}  // namespace sim

// Each test gets a freshly booted machine (VGA colour unless UseAdapter
// says otherwise) and a program state reset to its start, so that nothing a
// previous test detected or allocated carries over.
class SimTest : public ::testing::Test {
 protected:
  SimTest() : machine_(std::make_unique<sim::Machine>()) { ResetProgramState(); }

  sim::Machine& machine() { return *machine_; }

  // Boots a fresh machine with another display adapter and resets the
  // program state again (the old detection results belong to the old one).
  void UseAdapter(sim::Adapter adapter) {
    machine_.reset();
    machine_ = std::make_unique<sim::Machine>(adapter);
    ResetProgramState();
  }

  sim::RunResult RunProgram(void (*entry)()) { return sim::RunProgram(entry); }

  // Compares the current screen with tests/data/screens/<name>.txt.
  ::testing::AssertionResult ScreenMatches(const std::string& name) {
    return golden::MatchesGolden(machine_->CaptureScreen(), name);
  }

 private:
  std::unique_ptr<sim::Machine> machine_;
};

// Test names for suites run over every adapter: "Mda", "Cga", ...
std::string AdapterTestName(const ::testing::TestParamInfo<sim::Adapter>& info);
