#include "tests/support/program_fixture.h"

#include "app/program_start.h"
#include "app/program_state.h"
#include "platform/pc.h"

ProgramTest::ProgramTest() { Fresh(); }

void ProgramTest::Fresh(sim::Adapter adapter) {
  m.reset();
  ResetProgramState();
  m = std::make_unique<sim::Machine>(adapter);
  ended = false;
  exitCode = 0xFF;
}

void ProgramTest::Run(const fixture::DocumentPlan& plan, const std::vector<int16_t>& keys) {
  m->AddFile(kPath, fixture::BuildDocument(plan));
  for (int16_t k : keys) m->AddKey(k);
  try {
    ProgramStart();
  } catch (const sim::ProgramExit& e) {
    ended = true;
    exitCode = e.code;
  } catch (const sim::KeysExhausted&) {
  }
}

std::vector<sim::Counters> ProgramTest::RunCounting(const fixture::DocumentPlan& plan,
                                                    const std::vector<int16_t>& keys) {
  std::vector<sim::Counters> perKey;
  size_t next = 0;
  m->SetIdleHook([&] {
    perKey.push_back(m->counters());
    m->ResetCounters();
    if (next == keys.size()) throw sim::KeysExhausted{};
    m->StoreKeyCode(keys[next++]);
  });
  Run(plan, {});
  return perKey;
}

sim::Screen ProgramTest::PaintDosScreen() {
  uint16_t seg = m->VideoSegment();
  for (uint16_t cell = 0; cell < 2000; ++cell) {
    m->Poke(seg, static_cast<uint16_t>(cell * 2), static_cast<uint8_t>('A' + cell % 26));
    m->Poke(seg, static_cast<uint16_t>(cell * 2 + 1), static_cast<uint8_t>(cell % 127 + 1));
  }
  pc::BiosRegs r;
  r.ax = 0x0200;
  r.dx = 0x1105;
  pc::VideoBios(r);
  r = pc::BiosRegs{};
  r.ax = 0x0100;
  r.cx = 0x0507;
  pc::VideoBios(r);
  return m->CaptureScreen();
}
