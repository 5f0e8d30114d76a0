// The model of the pop-up kernel's handlers (resident.cpp) against the
// foreground states of tests/data/resident_states.txt: the rows that
// tests/dos/cases/resident_states.sh runs in DOSBox against the shipped
// handlers, with the same script for the pop-up (a snapshot, then "4") and
// the same checks, so that the model and the handlers answer each row alike.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel_layout.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_golden.h"

namespace {

struct StateRow {
  std::string name;
  uint8_t inDos = 0;
  uint8_t critErr = 0;
  std::string call;  // loop, idle, key, console
  bool popup = false;
};

std::vector<StateRow> ReadStates() {
  std::ifstream in(std::string(SELFDOC_TEST_DATA) + "/resident_states.txt");
  std::vector<StateRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    StateRow row;
    int inDos = -1;
    int critErr = -1;
    std::string popup;
    words >> row.name >> inDos >> critErr >> row.call >> popup;
    const bool known =
        row.call == "loop" || row.call == "idle" || row.call == "key" || row.call == "console";
    if (inDos < 0 || inDos > 1 || critErr < 0 || critErr > 1 || !known ||
        (popup != "yes" && popup != "no")) {
      ADD_FAILURE() << "resident_states.txt: a row not understood: " << line;
      continue;
    }
    row.inDos = static_cast<uint8_t>(inDos);
    row.critErr = static_cast<uint8_t>(critErr);
    row.popup = popup == "yes";
    rows.push_back(row);
  }
  return rows;
}

constexpr uint8_t kScanD = 0x20;  // Ctrl+Alt+D, the hot key TSR:1 installs
constexpr uint8_t kCtrlAlt = 0x0C;
// Ticks the foreground's call lasts, and again after it: longer than a
// request lives (KERNEL_REQUEST_START_TICKS).
constexpr int kTicks = 20;
static_assert(kTicks > KERNEL_REQUEST_START_TICKS);
constexpr uint16_t kKeyX = 0x2D78;  // "x", the key that ends the foreground
constexpr size_t kPopupItems = 2;   // a snapshot, then "4"

class ResidentStatesTest : public ProgramTest {
 protected:
  // The document and install of the DOS case: TSR:1 from the command line.
  void Install() {
    Fresh();
    selfdoc::PackOptions options;
    options.title = "Pop-up Test";
    options.linesPerPage = 20;
    m->SetCommandTail(" TSR:1");
    RunFile(fixture::PackText("small.txt", options), {});
    ASSERT_TRUE(ended);
    ASSERT_TRUE(m->ResidentParagraphs().has_value());
  }

  void SetFlags(uint8_t inDos, uint8_t critErr) {
    m->SetInDos(inDos);
    m->SetCriticalErrorFlag(critErr);
  }

  // Both bytes clear and ticks without calls: a request still pending
  // would pop up here.
  void RunOn() {
    SetFlags(0, 0);
    for (int i = 0; i < kTicks; ++i) m->TimerTick();
  }

  // The foreground of a row, as TSRPROBE S does it; gives the key it read.
  uint16_t Foreground(const StateRow& row) {
    SetFlags(row.inDos, row.critErr);
    m->PressKey(kScanD, kCtrlAlt);
    sim::Registers r;
    if (row.call == "loop" || row.call == "idle") {
      for (int i = 0; i < kTicks; ++i) {
        if (row.call == "idle") m->DosIdle();
        m->TimerTick();
      }
      m->StoreKeyCode('x');
      RunOn();
      m->Interrupt(0x16, r);
      return r.ax;
    }
    // A wait for the key: the ticks come at the kernel's halts, "x" after
    // them. A pop-up's own waits are left alone.
    int halts = 0;
    m->SetHaltEvent([this, &halts] {
      if (m->Peek(sim::Machine::kKernelSegment, KERNEL_ACTIVE) == 0xFF) return;
      if (++halts <= kTicks) {
        m->TimerTick();
      } else {
        m->StoreKeyCode('x');
      }
    });
    if (row.call == "key") {
      m->Interrupt(0x16, r);
    } else {
      r.ax = 0x0800;
      m->Interrupt(0x21, r);
      r.ax &= 0x00FF;  // DOS gives the character alone
    }
    m->SetHaltEvent(nullptr);
    RunOn();
    return r.ax;
  }
};

TEST_F(ResidentStatesTest, HotKey_EachForegroundState_PopsUpAsTheTableSays) {
  const std::vector<StateRow> rows = ReadStates();
  ASSERT_FALSE(rows.empty());
  for (const StateRow& row : rows) {
    // Given the copy resident and a foreground program in the row's state
    Install();
    // When the hot key comes, with the DOS case's script for a pop-up
    size_t used = 0;
    std::vector<sim::Screen> shots;
    sim::FunctionFeed feed([&](sim::Machine& machine) {
      if (used == 0) {
        shots.push_back(machine.CaptureScreen());
        ++used;
      }
      if (used == 1) {
        ++used;
        return sim::FeedAnswer::Key('4');
      }
      return sim::FeedAnswer::Stop();
    });
    uint16_t key = 0;
    sim::RunResult r = sim::Run(
        *m, [&] { key = Foreground(row); }, feed);
    // Then the pop-up came, showed its menu and ended with "4", or no
    // request is left; either way the foreground got its key
    ASSERT_TRUE(r.ended) << row.name << ": " << sim::Describe(r);
    EXPECT_EQ(m->PopupCount(), row.popup ? 1u : 0u) << row.name;
    EXPECT_EQ(used, row.popup ? kPopupItems : 0u) << row.name;
    if (row.popup && shots.size() == 1) {
      EXPECT_TRUE(golden::MatchesGolden(shots[0], "resident_menu")) << row.name;
    }
    EXPECT_EQ(m->PeekWord(sim::Machine::kKernelSegment, KERNEL_REQUEST_TICKS), 0) << row.name;
    EXPECT_EQ(key, row.call == "console" ? (kKeyX & 0xFF) : kKeyX) << row.name;
  }
}

}  // namespace
