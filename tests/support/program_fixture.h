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
  // Runs the document with steps given only while the program waits for a
  // key, as the DOS test helper gives them (busy polls of a search or a
  // print job get nothing): a key, or kSnapshot for a snapshot of the
  // screen. Gives the snapshots; the run stops at the wait after the last
  // step.
  static constexpr int16_t kSnapshot = 0;
  std::vector<sim::Screen> RunAtWaits(const std::string& document,
                                      const std::vector<int16_t>& steps);
  // The same with a feed asked once the scripted keys are used up.
  void Run(const fixture::DocumentPlan& plan, const std::vector<int16_t>& keys,
           sim::KeyFeed& feed);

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
