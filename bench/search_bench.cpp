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
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "viewer/viewer.h"

namespace {

constexpr uint16_t kPages = 1000;
constexpr uint16_t kLinesPerPage = 60;

struct Figures {
  double seconds = 0;
  uint64_t lines = 0;      // keyboard polls during the search, one a line
  uint64_t statusPolls = 0;
  uint64_t blockReads = 0;
  uint64_t allocations = 0;
  bool reachedEnd = false;
};

bool RowStarts(sim::Machine& m, const char* text) {
  return m.RowText(25).rfind(text, 0) == 0;
}

// One search for a text that the document does not hold, from the top of
// the document to the no-match message.
Figures RunOnce(const std::string& document) {
  ResetProgramState();
  sim::Machine m;
  m.AddFile("C:\\DOC.EXE", document);
  const std::string keys = "zzq";
  size_t next = 0;
  Figures f;
  bool started = false;
  auto t0 = std::chrono::steady_clock::now();
  m.SetIdleHook([&] {
    if (RowStarts(m, " Searching....")) {
      if (!started) {
        started = true;
        m.ResetCounters();
        t0 = std::chrono::steady_clock::now();
      }
      ++f.lines;
      return;
    }
    if (started) {
      f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      f.reachedEnd = RowStarts(m, " Search found no match.");
      f.statusPolls = m.counters().BiosCalls(0x16, 0x01);
      f.blockReads = m.counters().DosCalls(0x3F);
      f.allocations = m.counters().DosCalls(0x48);
      throw sim::KeysExhausted{};
    }
    // F3, then the text, then Enter.
    if (next == 0) {
      m.StoreKeyCode(key::F3);
    } else if (next <= keys.size()) {
      m.StoreKeyCode(static_cast<uint8_t>(keys[next - 1]));
    } else {
      m.StoreKeyCode(key::Enter);
    }
    ++next;
  });
  try {
    ProgramStart();
  } catch (const sim::KeysExhausted&) {
  }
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
