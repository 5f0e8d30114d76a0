/*
 * Runs the whole program on the simulated machine in m and collects its end state, screens or
 * counters. A plan is first built into document bytes, and both forms end in the RunFile overload
 * that loads the machine and starts the run. RunSession and RunCounting script no keys and answer
 * through a feed instead, which lets them look at the machine between keys.
 */
#include "tests/support/program_fixture.h"

#include "app/program_start.h"
#include "app/program_state.h"
#include "platform/pc.h"

ProgramTest::ProgramTest() { Fresh(); }

void ProgramTest::Fresh(sim::Adapter adapter) {
  // The old machine is destroyed before its successor is built, so the fixture never holds two.
  m.reset();
  ResetProgramState();
  m = std::make_unique<sim::Machine>(adapter);
  ended = false;
  exitCode = 0xFF;
}

void ProgramTest::Run(const fixture::DocumentPlan& plan, const std::vector<int16_t>& keys) {
  RunFile(fixture::BuildDocument(plan), keys);
}

void ProgramTest::RunDocument(const std::string& document, const std::vector<int16_t>& keys) {
  RunFile(document, keys);
}

void ProgramTest::Run(const fixture::DocumentPlan& plan, const std::vector<int16_t>& keys,
                      sim::KeyFeed& feed) {
  RunFile(fixture::BuildDocument(plan), keys, feed);
}

void ProgramTest::RunFile(const std::string& document, const std::vector<int16_t>& keys) {
  sim::NoKeys feed;
  RunFile(document, keys, feed);
}

void ProgramTest::RunFile(const std::string& document, const std::vector<int16_t>& keys,
                          sim::KeyFeed& feed) {
  m->AddFile(kPath, document);
  for (int16_t k : keys) m->AddKey(k);
  sim::RunResult result = sim::Run(*m, ProgramStart, feed);
  ended = result.ended;
  if (ended) exitCode = result.exitCode;
}

std::vector<sim::Screen> ProgramTest::RunSession(const std::string& document,
                                                 const std::vector<Step>& steps) {
  std::vector<sim::Screen> shots;
  size_t next = 0;
  int16_t idlePolls = 0;  // of the idle item at next, already let by
  auto take = [&](sim::Machine& machine, bool waiting) {
    while (next < steps.size() && steps[next].kind == Step::Kind::Snapshot) {
      shots.push_back(machine.CaptureScreen());
      ++next;
    }
    // With the script used up, only a wait stops the run; a busy poll lets the program work on.
    if (next == steps.size()) return waiting ? sim::FeedAnswer::Stop() : sim::FeedAnswer::Nothing();
    const Step& step = steps[next];
    if (step.kind == Step::Kind::Key) {
      ++next;
      return sim::FeedAnswer::Key(step.value);
    }
    // An idle item of 3 answers three polls with nothing and gives way at the third; 0 or 1 still
    // takes one poll.
    if (++idlePolls >= step.value) {
      idlePolls = 0;
      ++next;
    }
    return sim::FeedAnswer::Nothing();
  };
  sim::FunctionFeed feed([&](sim::Machine& machine) { return take(machine, true); },
                         [&](sim::Machine& machine) { return take(machine, false); });
  RunFile(document, {}, feed);
  return shots;
}

std::vector<sim::Counters> ProgramTest::RunCounting(const fixture::DocumentPlan& plan,
                                                    const std::vector<int16_t>& keys) {
  std::vector<sim::Counters> perKey;
  size_t next = 0;
  sim::FunctionFeed feed([&](sim::Machine& machine) {
    // The first wait comes before any key, so n keys give n + 1 elements if the program reaches
    // every wait.
    perKey.push_back(machine.CountersAtWaitStart());
    machine.ResetCounters();
    if (next == keys.size()) return sim::FeedAnswer::Stop();
    return sim::FeedAnswer::Key(keys[next++]);
  });
  Run(plan, {}, feed);
  return perKey;
}

sim::Screen ProgramTest::PaintDosScreen() {
  uint16_t seg = m->VideoSegment();
  for (uint16_t cell = 0; cell < 2000; ++cell) {
    // The letter repeats every 26 cells and the attribute every 127, so a pair recurs only after
    // 3302 cells, more than the 2000 here.
    m->Poke(seg, static_cast<uint16_t>(cell * 2), static_cast<uint8_t>('A' + cell % 26));
    m->Poke(seg, static_cast<uint16_t>(cell * 2 + 1), static_cast<uint8_t>(cell % 127 + 1));
  }
  pc::BiosRegs r;
  // The BIOS counts from 0: DH = 11h and DL = 05h are row 18, column 6.
  r.ax = 0x0200;
  r.dx = 0x1105;
  pc::VideoBios(r);
  r = pc::BiosRegs{};
  r.ax = 0x0100;
  r.cx = 0x0507;
  pc::VideoBios(r);
  return m->CaptureScreen();
}
