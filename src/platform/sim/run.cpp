// The run driver: a program from its entry point to its end or to the stop
// its feed asks for.
#include "platform/sim/run.h"

#include <stdexcept>

namespace sim {

FeedAnswer ListFeed::WhenWaiting(Machine&) {
  if (next_ >= keys_.size()) return FeedAnswer::Stop();
  return FeedAnswer::Key(keys_[next_++]);
}

RunResult Run(Machine& machine, const std::function<void()>& entry, KeyFeed& feed) {
  if (&Current() != &machine)
    throw std::logic_error("simulated PC: Run on a machine that is not the current one");
  // Snapshots and output pile up on the machine from run to run, so the sizes taken here mark
  // where this run's share begins: after a run that took 1 snapshot and wrote "one", copying
  // starts at index 1 and offset 3.
  const size_t snapshotsBefore = machine.Snapshots().size();
  const size_t outputBefore = machine.StdoutText().size();
  RunResult result;
  machine.SetFeed(&feed);
  try {
    entry();
    result.ended = true;
  } catch (const ProgramExit& exit) {
    result.ended = true;
    result.exitCode = exit.code;
  } catch (const RunStopped&) {
    result.ended = false;
  } catch (...) {
    // The machine holds a bare pointer to the feed, which may be a local of the caller (NoKeys
    // below), so it is cleared before unwinding destroys the feed.
    machine.SetFeed(nullptr);
    throw;
  }
  machine.SetFeed(nullptr);
  const std::vector<Screen>& all = machine.Snapshots();
  result.snapshots.assign(all.begin() + static_cast<std::ptrdiff_t>(snapshotsBefore), all.end());
  result.standardOutput = machine.StdoutText().substr(outputBefore);
  return result;
}

RunResult Run(Machine& machine, const std::function<void()>& entry) {
  NoKeys feed;
  return Run(machine, entry, feed);
}

std::string Describe(const RunResult& result) {
  // A stopped run leaves exitCode at 0, so without this test first it would read as "exit 0".
  if (result.WaitingForKey()) return "waiting for a key";
  return "exit " + std::to_string(result.exitCode);
}

}  // namespace sim
