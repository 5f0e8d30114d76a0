// Ctrl+C and Ctrl+Break from the reader, through the whole program on the
// simulated PC with DOS's extended break checking on (BREAK=ON): pressed in
// the viewer, in the search prompt, and while a search or a print job is
// inside its DOS calls. Each case runs twice, with and without the break:
// the program must go on exactly as if the key had not come, and give the
// DOS screen, the cursor, the break checking and the vectors back at its
// end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_start.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "viewer/viewer.h"

namespace {

enum class Break { None, CtrlC, CtrlBreak };

// One item of a script: a key, a snapshot of the screen, or the break.
struct Item {
  KeyCode key = 0;
  bool snapshot = false;
  bool pressBreak = false;
};
const Item kSnap{0, true, false};
const Item kBreak{0, false, true};

std::vector<Item> Keys(std::initializer_list<KeyCode> keys) {
  std::vector<Item> items;
  for (KeyCode k : keys) items.push_back({k});
  return items;
}

std::vector<Item> operator+(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Item> Text(const std::string& text) {
  std::vector<Item> items;
  for (unsigned char c : text) items.push_back({static_cast<KeyCode>(c)});
  return items;
}

// F3, the field cleared, the text, Enter.
std::vector<Item> Search(const std::string& text) {
  std::vector<Item> items = Keys({key::F3});
  for (uint16_t i = 0; i < kSearchTextRoom; ++i) items.push_back({key::Del});
  return items + Text(text) + Keys({key::Enter});
}

// "2" in the menu and the five fields: OUT.TXT, ASCII, margin 1, pages 1-3.
std::vector<Item> PrintToFile() {
  std::string name = "OUT.TXT";
  name.resize(18, ' ');
  return Keys({'2'}) + Text(name) + Keys({key::Enter}) + Text("A") + Keys({key::Enter}) +
         Text(" 1") + Keys({key::Enter}) + Text("  1") + Keys({key::Enter}) + Text("  3") +
         Keys({key::Enter, key::Enter});
}

struct Outcome {
  bool ended = false;
  uint8_t exitCode = 0xFF;
  bool endedByBreak = false;
  bool breakPressed = false;
  std::vector<sim::Screen> snapshots;
  sim::Screen dosScreen;
  sim::Screen finalScreen;
  std::string output;
  uint8_t biosBreakFlag = 0;
  bool breakChecking = false;
  uint32_t vector23 = 0;
  uint32_t vector1B = 0;
};

class BreakKeysTest : public ProgramTest {
 protected:
  // A search or print job is at work: its polls between lines get nothing.
  bool Busy() const {
    std::string row = m->RowText(25);
    return row.rfind(" Searching", 0) == 0 || row.find("Printing...") != std::string::npos;
  }

  // The script's items go one per wait for a key. With duringWork the break comes instead at the
  // third DOS file call after a search or print job began, that is inside DOS.
  Outcome Run(const std::vector<Item>& script, Break kind, bool duringWork) {
    Fresh();
    m->SetBreakChecking(true);
    Outcome o;
    o.dosScreen = PaintDosScreen();
    fixture::DocumentPlan plan = fixture::NumberedDocument(6, 30);
    m->AddFile(kPath, fixture::BuildDocument(plan));
    auto press = [&] {
      if (kind == Break::CtrlC) m->StoreKey(3, 0x2E);
      if (kind == Break::CtrlBreak) m->PressCtrlBreak();
      o.breakPressed = kind != Break::None;
    };
    uint32_t callsAtWork = 0;
    bool pressed = false;
    // A handler hooked above DOS's INT 21h, as another program would: the
    // break it presses is there when DOS looks for one in this very call.
    const uint32_t dos = m->Vector(0x21);
    m->SetVector(0x21, m->AddRoutine([&, dos](sim::Registers& r) {
      if (duringWork && !pressed && Busy() && ++callsAtWork == 3) {
        press();
        pressed = true;
      }
      m->CallHandler(dos, r);
    }));
    size_t next = 0;
    sim::FunctionFeed feed([&](sim::Machine& machine) {
      while (next < script.size() && script[next].snapshot) {
        o.snapshots.push_back(machine.CaptureScreen());
        ++next;
      }
      if (next == script.size()) return sim::FeedAnswer::Stop();
      const Item& item = script[next++];
      if (!item.pressBreak) return sim::FeedAnswer::Key(item.key);
      press();
      return sim::FeedAnswer::Nothing();  // the break's key is in the buffer
    });
    sim::RunResult result = sim::Run(*m, ProgramStart, feed);
    o.ended = result.ended;
    if (o.ended) o.exitCode = result.exitCode;
    o.endedByBreak = m->EndedByBreak();
    o.finalScreen = m->CaptureScreen();
    if (m->HasFile("C:\\OUT.TXT")) o.output = m->FileContents("C:\\OUT.TXT");
    o.biosBreakFlag = m->Peek(0x40, 0x71);
    o.breakChecking = m->BreakChecking();
    o.vector23 = m->Vector(0x23);
    o.vector1B = m->Vector(0x1B);
    return o;
  }
};

TEST_F(BreakKeysTest, Program_BreakKeysAnywhere_GoesOnAndGivesTheDosScreenBack) {
  const std::vector<Item> leave = Keys({key::Esc, '4'});
  const struct {
    const char* where;
    std::vector<Item> script;
    bool duringWork;
    bool prints;
  } places[] = {
      {"in the viewer", Keys({'1', key::PgDn}) + std::vector<Item>{kSnap, kBreak, kSnap} + leave,
       false, false},
      {"in the search prompt",
       Keys({'1', key::F3}) + std::vector<Item>{kSnap, kBreak, kSnap} + Keys({key::Esc}) + leave,
       false, false},
      {"during a search",
       Keys({'1'}) + Search("NOWHERE") + std::vector<Item>{kSnap} + Keys({key::Enter}) + leave,
       true, false},
      {"during printing", PrintToFile() + std::vector<Item>{kSnap} + Keys({'4'}), true, true},
  };
  for (const auto& place : places) {
    const Outcome without = Run(place.script, Break::None, place.duringWork);
    ASSERT_TRUE(without.ended) << place.where;
    ASSERT_FALSE(without.snapshots.empty()) << place.where;
    // (pages 1-3 printed whole: three form feeds)
    ASSERT_EQ(std::count(without.output.begin(), without.output.end(), '\f'), place.prints ? 3 : 0)
        << place.where;
    for (Break kind : {Break::CtrlC, Break::CtrlBreak}) {
      const std::string name =
          std::string(place.where) + (kind == Break::CtrlC ? ", ctrl+c" : ", ctrl+break");
      // Given BREAK=ON and a DOS screen, when the break comes at that place
      const Outcome with = Run(place.script, kind, place.duringWork);
      // Then the program ran as without it: the same screens, the same
      // printed bytes, its own end with exit code 0
      EXPECT_TRUE(with.breakPressed) << name;
      EXPECT_TRUE(with.ended) << name;
      EXPECT_FALSE(with.endedByBreak) << name;
      EXPECT_EQ(with.exitCode, 0) << name;
      ASSERT_EQ(with.snapshots.size(), without.snapshots.size()) << name;
      for (size_t i = 0; i < with.snapshots.size(); ++i) {
        EXPECT_EQ(with.snapshots[i].bytes, without.snapshots[i].bytes) << name << " snapshot " << i;
        EXPECT_EQ(with.snapshots[i].cursorPosition, without.snapshots[i].cursorPosition) << name;
      }
      EXPECT_EQ(with.output, without.output) << name;
      // And the DOS screen, the cursor, BREAK=ON and DOS's vectors are back,
      // with no break left in the BIOS flag for the next program
      EXPECT_EQ(with.finalScreen.bytes, with.dosScreen.bytes) << name;
      EXPECT_EQ(with.finalScreen.cursorPosition, 0x1105) << name;
      EXPECT_EQ(with.finalScreen.cursorShape, 0x0507) << name;
      EXPECT_TRUE(with.breakChecking) << name;
      EXPECT_EQ(with.vector23, sim::Machine::kDosBreakVector) << name;
      EXPECT_EQ(with.vector1B, without.vector1B) << name;
      EXPECT_EQ(with.biosBreakFlag & 0x80, 0) << name;
    }
  }
}

}  // namespace
