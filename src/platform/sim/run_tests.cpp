// The run driver: what a run gives back, and the feed asked as the one
// rule of waiting versus busy says.
#include "platform/sim/run.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/pc.h"
#include "platform/sim/machine.h"

namespace {

bool KeyWaiting() {
  pc::BiosRegs r;
  r.ax = 0x0100;
  pc::KeyboardBios(r);
  return !r.zero;
}

uint8_t ReadKey() {
  pc::BiosRegs r;
  r.ax = 0x0000;
  pc::KeyboardBios(r);
  return static_cast<uint8_t>(r.ax);
}

void Say(const char* text) {
  uint16_t written = 0;
  pc::DosWrite(1, text, static_cast<uint16_t>(std::string(text).size()), written);
}

// Three steps of work with a look at the keyboard after each, then a wait
// for a key, whose character becomes the exit code.
void WorkThenWait() {
  for (uint16_t step = 0; step < 3; ++step) {
    pc::PokeByte(0xB800, static_cast<uint16_t>(step * 2), 'w');
    (void)KeyWaiting();
  }
  while (!KeyWaiting()) {
  }
  pc::DosExit(ReadKey());
}

TEST(Run, Feed_WorkThenWait_AskedBusyAtEachStepThenWaitingOnce) {
  // Given a feed that counts its questions and has 'q' for the wait
  sim::Machine machine;
  int busy = 0;
  int waiting = 0;
  sim::FunctionFeed feed(
      [&](sim::Machine&) {
        ++waiting;
        return sim::FeedAnswer::Key('q');
      },
      [&](sim::Machine&) {
        ++busy;
        return sim::FeedAnswer::Nothing();
      });
  // When the program works three steps and then waits
  sim::RunResult result = sim::Run(machine, WorkThenWait, feed);
  // Then each step's look was busy, the wait showed at its first poll (the
  // last look came after the last work, so it opened the wait), and the key
  // ended the program
  EXPECT_EQ(busy, 3);
  EXPECT_EQ(waiting, 1);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 'q');
}

TEST(Run, Result_TwoRunsOnOneMachine_EachGivesOnlyItsOwnOutputAndSnapshots) {
  // Given one machine with a snapshot in its script for each run
  sim::Machine machine;
  machine.AddSnapshot();
  // When two programs run on it, one after the other
  sim::RunResult first = sim::Run(machine, [] {
    Say("one");
    (void)KeyWaiting();
  });
  machine.AddSnapshot();
  sim::RunResult second = sim::Run(machine, [] {
    Say("two");
    pc::PokeByte(0xB800, 0, 'X');
    while (!KeyWaiting()) {
    }
  });
  // Then each result holds what its own run wrote and took, an entry that
  // returns counts as an end with code 0, and a wait the feed stops does not
  EXPECT_EQ(first.standardOutput, "one");
  EXPECT_EQ(second.standardOutput, "two");
  ASSERT_EQ(first.snapshots.size(), 1u);
  ASSERT_EQ(second.snapshots.size(), 1u);
  EXPECT_EQ(first.snapshots[0].Char(1, 1), ' ');
  EXPECT_EQ(second.snapshots[0].Char(1, 1), 'X');
  EXPECT_TRUE(first.ended);
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_TRUE(second.WaitingForKey());
  EXPECT_EQ(sim::Describe(second), "waiting for a key");
}

TEST(Run, Run_NoSuchMachine_Refused) {
  {
    // Given two machines, the second one current
    sim::Machine first;
    sim::Machine second;
    // When a run is asked of the first, then it is refused
    EXPECT_THROW(sim::Run(first, [] {}), std::logic_error);
  }
  // And with no machine left, a pc:: call finds none made up for it
  EXPECT_THROW(pc::DosVersion(), std::logic_error);
}

}  // namespace
