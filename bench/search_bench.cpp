// The text search over a 1,000-page document on the simulated PC: lines
// searched per second, block reads per page pair, keyboard polls per line
// and DOS memory requests during the search.
//
// Usage: search_bench [runs]   (default 5; the best run's speed is shown)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_start.h"
#include "app/program_state.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "viewer/viewer.h"

namespace {

constexpr uint16_t kPages = 1000;
constexpr uint16_t kLinesPerPage = 60;

struct Figures {
  double seconds = 0;
  uint64_t lines = 0;  // keyboard polls during the search, one a line
  uint64_t statusPolls = 0;
  uint64_t blockReads = 0;
  uint64_t allocations = 0;
  bool reachedEnd = false;
};

bool RowStarts(sim::Machine& m, const char* text) { return m.RowText(25).rfind(text, 0) == 0; }

// One search for a text that the document does not hold, from the top of
// the document to the no-match message.
Figures RunOnce(const std::string& document) {
  ResetProgramState();
  sim::Machine m;
  m.AddFile("C:\\DOC.EXE", document);
  // F3, then the text, then Enter, each at a wait; the search's polls are
  // the busy ones after Enter.
  std::vector<int16_t> keys = {key::F3, 'z', 'z', 'q', key::Enter};
  size_t next = 0;
  Figures f;
  bool started = false;
  auto t0 = std::chrono::steady_clock::now();
  sim::FunctionFeed feed(
      [&](sim::Machine& machine) {
        if (!started) {
          if (next == keys.size()) return sim::FeedAnswer::Stop();
          return sim::FeedAnswer::Key(keys[next++]);
        }
        f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The poll that opened this wait came after the search.
        --f.lines;
        f.reachedEnd = RowStarts(machine, " Search found no match.");
        const sim::Counters counters = machine.CountersAtWaitStart();
        f.statusPolls = counters.BiosCalls(0x16, 0x01);
        f.blockReads = counters.DosCalls(0x3F);
        f.allocations = counters.DosCalls(0x48);
        return sim::FeedAnswer::Stop();
      },
      [&](sim::Machine& machine) {
        if (next == keys.size() && !started) {
          started = true;
          machine.ResetCounters();
          t0 = std::chrono::steady_clock::now();
        }
        if (started) ++f.lines;
        return sim::FeedAnswer::Nothing();
      });
  sim::Run(m, ProgramStart, feed);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs < 1) runs = 1;
  fixture::DocumentPlan plan = fixture::NumberedDocument(kPages, kLinesPerPage);
  plan.startInViewer = true;
  const std::string document = fixture::BuildDocument(plan);

  Figures best;
  for (int r = 0; r < runs; ++r) {
    Figures f = RunOnce(document);
    if (!f.reachedEnd) {
      std::fprintf(stderr, "run %d did not reach the no-match message\n", r + 1);
      return 1;
    }
    if (r == 0 || f.seconds < best.seconds) best = f;
  }
  const double pairs = kPages / 2.0;
  std::printf("document: %u pages of %u lines\n", kPages, kLinesPerPage);
  std::printf("lines searched:        %llu\n", static_cast<unsigned long long>(best.lines));
  std::printf("best of %d runs:       %.4f s\n", runs, best.seconds);
  std::printf("lines per second:      %.0f\n", static_cast<double>(best.lines) / best.seconds);
  std::printf("keyboard polls a line: %.3f\n",
              static_cast<double>(best.statusPolls) / static_cast<double>(best.lines));
  std::printf("block reads:           %llu (%.3f a page pair, %.3f a page)\n",
              static_cast<unsigned long long>(best.blockReads),
              static_cast<double>(best.blockReads) / pairs,
              static_cast<double>(best.blockReads) / kPages);
  std::printf("memory requests:       %llu\n", static_cast<unsigned long long>(best.allocations));
  return 0;
}
