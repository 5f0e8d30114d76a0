#include "sim_run.h"

#include <string_view>

#include "app/program_start.h"
#include "app/program_state.h"

namespace preview {
namespace {

// Thrown out of the idle hook to leave the program where it stands.
struct StopRun {};

// A sum that changes whenever the program does anything but poll the
// keyboard.
uint64_t ActivitySignature(const sim::Counters& c) {
  uint64_t sum = c.videoCellWrites + c.portReads + c.readCalls + c.writeCalls;
  for (const auto& [key, count] : c.biosCalls) {
    if (key >> 8 != 0x16) sum += count;
  }
  for (const auto& [function, count] : c.dosCalls) sum += count;
  return sum;
}

}  // namespace

FeedAnswer ListFeed::WhenWaiting(sim::Machine&) {
  if (next_ >= keys_.size()) return FeedAnswer::Stop();
  return FeedAnswer::Key(keys_[next_++]);
}

RunResult RunDocument(std::span<const uint8_t> document, KeyFeed& feed, sim::Adapter adapter) {
  sim::Machine machine(adapter);
  ResetProgramState();
  machine.AddFile("C:\\DOC.EXE",
                  std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));

  uint64_t lastSignature = ActivitySignature(machine.counters());
  uint32_t quietPolls = 0;
  machine.SetIdleHook([&] {
    uint64_t signature = ActivitySignature(machine.counters());
    if (signature != lastSignature) {
      lastSignature = signature;
      quietPolls = 0;
    } else if (quietPolls < kQuietPollsForWaiting) {
      ++quietPolls;
    }
    FeedAnswer answer = quietPolls >= kQuietPollsForWaiting ? feed.WhenWaiting(machine) : feed.WhenBusy(machine);
    if (answer.kind == FeedAnswer::Kind::Key) {
      machine.StoreKeyCode(answer.key);
      quietPolls = 0;
    } else if (answer.kind == FeedAnswer::Kind::Stop ||
               quietPolls >= kQuietPollsForWaiting) {
      throw StopRun{};
    }
  });

  RunResult result;
  try {
    ProgramStart();
  } catch (const sim::ProgramExit& exit) {
    result.programEnded = true;
    result.exitCode = exit.code;
  } catch (const StopRun&) {
  }
  result.screen = machine.CaptureScreen();
  result.standardOutput = machine.StdoutText();
  result.printerOutput = machine.PrinterOutput();
  return result;
}

}  // namespace preview
