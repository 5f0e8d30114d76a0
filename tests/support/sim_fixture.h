// The GoogleTest fixture that boots a simulated PC for each test, and a
// program run from a fresh program state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/program_state.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "tests/support/screen_golden.h"

namespace sim {

// Resets the program state and runs entry on the current machine with its
// script (run.h), to the program's end or its first wait with the script
// used up.
RunResult RunProgram(void (*entry)());
// The same with a feed asked once the script is used up.
RunResult RunProgram(void (*entry)(), KeyFeed& feed);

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
  sim::RunResult RunProgram(void (*entry)(), sim::KeyFeed& feed) {
    return sim::RunProgram(entry, feed);
  }

  // Compares the current screen with tests/data/screens/<name>.txt.
  ::testing::AssertionResult ScreenMatches(const std::string& name) {
    return golden::MatchesGolden(machine_->CaptureScreen(), name);
  }

 private:
  std::unique_ptr<sim::Machine> machine_;
};

// Test names for suites run over every adapter: "Mda", "Cga", ...
std::string AdapterTestName(const ::testing::TestParamInfo<sim::Adapter>& info);
