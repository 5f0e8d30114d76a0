// The main menu on the simulated PC: its box and texts, the woven
// background, the disabled notice, the keys it ignores, and the screens
// loop that runs it and the viewer without growing the stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/activation.h"
#include "app/main_menu.h"
#include "app/program_start.h"
#include "app/program_state.h"
#include "document/open_document.h"
#include "platform/pc.h"
#include "platform/sim/machine.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_golden.h"
#include "viewer/viewer.h"

namespace {

const std::string kTitle35 = "Thirty-five characters of title 2..";
const std::string kNotice = "This feature has been disabled.  Press Return";

class MainMenuTest : public ProgramTest {
 protected:
  // Characters of row from column first to column last.
  std::string Span(int row, int first, int last) const {
    return m->RowText(row).substr(static_cast<size_t>(first - 1),
                                  static_cast<size_t>(last - first + 1));
  }
};

fixture::DocumentPlan MenuDocument() {
  fixture::DocumentPlan plan = fixture::NumberedDocument(3, 60);
  plan.backgroundAttr = 0x1B;
  return plan;
}

// ---- The menu's screen -----------------------------------------------------------

TEST_F(MainMenuTest, MainMenu_ThirtyFiveCharacterTitles_MatchesGoldenScreen) {
  // Given both titles 35 characters long
  fixture::DocumentPlan plan = MenuDocument();
  plan.title1 = "A first title of 35 characters wide";
  plan.title2 = kTitle35;
  // When the menu is shown
  Run(plan, {});
  // Then the screen is the one on file
  EXPECT_TRUE(golden::MatchesGolden(m->CaptureScreen(), "menu_title35"));
  EXPECT_EQ(m->CursorRow(), 19);
  EXPECT_EQ(m->CursorCol(), 46);
}

TEST_F(MainMenuTest, DrawMenuBackground_Title2_WovenIntoOddRows) {
  // Given a 35-character Title2: a unit of 47 characters repeated 3 times,
  // the centred row from position 31 and the shifted one from 54
  const std::string unit35 = "    \x04 " + kTitle35 + " \x04    ";
  const std::string s35 = unit35 + unit35 + unit35;
  // and a 1-character one: unit 13, 8 repeats, from positions 13 and 19
  const std::string unit1 = "    \x04 x \x04    ";
  std::string s1;
  for (int i = 0; i < 8; ++i) s1 += unit1;
  const struct {
    std::string title;
    std::string centred;
    std::string shifted;
  } cases[] = {
      {kTitle35, s35.substr(30, 80), s35.substr(53, 80)},
      {"x", s1.substr(12, 80), s1.substr(18, 80)},
      {"x   ", s1.substr(12, 80), s1.substr(18, 80)},  // trailing blanks trimmed
      {"", std::string(80, ' '), std::string(80, ' ')},
  };
  for (const auto& c : cases) {
    Fresh();
    document.trailer.BackgroundAttr = 0x1B;
    std::copy(c.title.begin(), c.title.end(), document.trailer.Title2);
    // When the background is drawn
    DrawMenuBackground();
    // Then rows 1, 5 ... 25 show the shifted pattern, rows 3, 7 ... 23 the
    // centred one, the even rows are blank, all in BackgroundAttr
    for (int r = 1; r <= 25; ++r) {
      std::string expected = r % 4 == 1 ? c.shifted : r % 4 == 3 ? c.centred : std::string(80, ' ');
      EXPECT_EQ(m->RowText(r), expected) << "title '" << c.title << "' row " << r;
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(m->AttrAt(r, col), 0x1B) << r << "," << col;
    }
  }
}

TEST_F(MainMenuTest, MainMenu_Title1_CentredOnRow7) {
  const struct {
    std::string title;
    int column;
  } cases[] = {{"A first title of 35 characters wide", 23}, {"Ten chars!", 35}, {"Odd", 39}};
  for (const auto& c : cases) {
    // Given Title1
    Fresh();
    fixture::DocumentPlan plan = MenuDocument();
    plan.title1 = c.title;
    // When the menu is shown
    Run(plan, {});
    // Then it starts at column 40 minus half its trimmed length
    EXPECT_EQ(Span(7, c.column, c.column + static_cast<int>(c.title.size()) - 1), c.title);
    EXPECT_EQ(m->CharAt(7, c.column - 1), ' ');
  }
}

TEST_F(MainMenuTest, MainMenu_EmptyTitle1_WritesNothingOnRow7) {
  // Given an empty Title1
  fixture::DocumentPlan plan = MenuDocument();
  plan.title1 = "";
  // When the menu is shown
  Run(plan, {});
  // Then the title band holds only its frame and blanks
  EXPECT_EQ(Span(7, 17, 63), std::string(47, ' '));
  EXPECT_EQ(m->CharAt(7, 16), 179);
  EXPECT_EQ(m->CharAt(7, 64), 179);
}

TEST_F(MainMenuTest, MainMenu_Items_ShownWithTheirBands) {
  // Given a document that forbids resident use
  fixture::DocumentPlan plan = MenuDocument();
  plan.residentAllowed = false;
  plan.startInViewer = false;
  // When the menu is shown
  Run(plan, {});
  // Then all four items stand at column 28, item 3 offering installation
  EXPECT_EQ(Span(10, 28, 45), "1) - View Document");
  EXPECT_EQ(Span(12, 28, 46), "2) - Print Document");
  EXPECT_EQ(Span(14, 28, 46), "3) - Install as TSR");
  EXPECT_EQ(Span(16, 28, 44), "4) - Exit Program");
  EXPECT_EQ(Span(19, 29, 44), "Enter Selection:");
  // and the bands' lines on rows 8 and 18 inside the outer frame, whose
  // last drawing keeps its sides unbroken
  EXPECT_EQ(m->CharAt(6, 16), 218);
  EXPECT_EQ(m->CharAt(20, 64), 217);
  for (int row : {8, 18}) {
    EXPECT_EQ(m->CharAt(row, 16), 179) << row;
    EXPECT_EQ(m->CharAt(row, 64), 179) << row;
    for (int col = 17; col <= 63; ++col) ASSERT_EQ(m->CharAt(row, col), 196) << row << "," << col;
  }
  EXPECT_EQ(m->AttrAt(10, 28), 0x70);
  EXPECT_EQ(m->AttrAt(13, 40), 0x70);
}

// ---- Keys -------------------------------------------------------------------------

TEST_F(MainMenuTest, MainMenu_DisallowedChoice_ShowsNoticeWithBeep) {
  // clang-format off
  const struct {
    bool print;
    bool resident;
    int16_t key;
    bool notice;
  } cases[] = {
      {false, true, '2', true},  {false, true, key::F2, true},
      {true, false, '3', true},  {true, false, key::F3, true},
      {true, true, '3', false},  // allowed: no notice
      {false, true, '3', false},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Given the trailer's options
    Fresh();
    fixture::DocumentPlan plan = MenuDocument();
    plan.printAllowed = c.print;
    plan.residentAllowed = c.resident;
    // When the choice is made
    Run(plan, {c.key});
    // Then the notice waits for a key with the cursor behind it, after a beep
    if (c.notice) {
      EXPECT_EQ(Span(23, 18, 62), kNotice) << c.key;
      EXPECT_EQ(m->CharAt(22, 13), 218) << c.key;
      EXPECT_EQ(m->CharAt(24, 67), 217) << c.key;
      EXPECT_EQ(m->CursorRow(), 23) << c.key;
      EXPECT_EQ(m->CursorCol(), 64) << c.key;
      EXPECT_EQ(m->BellCount(), 1u) << c.key;
    } else {
      EXPECT_EQ(m->RowText(23).find("disabled"), std::string::npos) << c.key;
      EXPECT_EQ(m->BellCount(), 0u) << c.key;
      EXPECT_EQ(m->CursorRow(), 19) << c.key;
    }
  }
}

TEST_F(MainMenuTest, ShowDisabledNotice_AnyKey_MenuDrawnAfresh) {
  // Given the notice after "2" on a document without printing
  fixture::DocumentPlan plan = MenuDocument();
  plan.printAllowed = false;
  plan.title2 = kTitle35;
  // When any key answers it
  Run(plan, {'2', 'q'});
  // Then the menu is back and the notice gone
  EXPECT_FALSE(ended);
  EXPECT_EQ(m->RowText(23).find("disabled"), std::string::npos);
  EXPECT_EQ(Span(10, 28, 45), "1) - View Document");
  EXPECT_EQ(m->CursorRow(), 19);
  EXPECT_EQ(m->CursorCol(), 46);
}

TEST_F(MainMenuTest, MainMenu_KeysNotInTable_IgnoredWithoutDrawing) {
  // Given the menu
  // When keys of no meaning are pressed
  const std::vector<int16_t> keys = {'5', key::Enter, 'a', key::F10, key::PgDn, '0'};
  std::vector<sim::Counters> perKey = RunCounting(MenuDocument(), keys);
  // Then none of them writes a cell, the cursor stays at row 19, column 46
  ASSERT_EQ(perKey.size(), keys.size() + 1);
  for (size_t i = 1; i < perKey.size(); ++i)
    EXPECT_EQ(perKey[i].videoCellWrites, 0u) << keys[i - 1];
  EXPECT_FALSE(ended);
  EXPECT_EQ(m->CursorRow(), 19);
  EXPECT_EQ(m->CursorCol(), 46);
  EXPECT_FALSE(m->CaptureScreen().CursorHidden());
  EXPECT_EQ(m->BellCount(), 0u);
}

TEST_F(MainMenuTest, MainMenu_ExitKeys_EndTheProgram) {
  for (int16_t k : {int16_t{'4'}, key::F4, key::Esc}) {
    // Given the menu
    Fresh();
    // When an exit key is pressed
    Run(MenuDocument(), {k});
    // Then the program ends
    EXPECT_TRUE(ended) << k;
    EXPECT_TRUE(activation.quitRequested) << k;
  }
}

TEST_F(MainMenuTest, MainMenu_ViewChoice_OpensViewerAndClearsActiveWhileWaiting) {
  for (int16_t k : {int16_t{'1'}, key::F1}) {
    Fresh();
    // When the view choice is made
    Run(MenuDocument(), {k});
    // Then the viewer shows the first page and is the active screen
    EXPECT_EQ(m->RowText(2).substr(0, 5), "P1 L1") << k;
    EXPECT_TRUE(activation.viewerActive) << k;
  }
  // and back in the menu it is not
  Fresh();
  Run(MenuDocument(), {'1', key::Esc});
  EXPECT_FALSE(activation.viewerActive);
  EXPECT_EQ(viewer.shownTop, kRedraw);
}

// ---- The screens loop ----------------------------------------------------------------

TEST_F(MainMenuTest, RunScreens_ThousandRoundTrips_StackStaysAsDeep) {
  // Given the menu; the keys alternate between view and Esc
  uintptr_t afterOne = 0;
  int trips = 0;
  int16_t next = '1';
  sim::FunctionFeed feed([&](sim::Machine& machine) {
    if (next == '1') {
      // The menu waits: one more round trip is complete.
      if (trips == 1) afterOne = machine.LowestKeyboardFrame();
      if (trips == 1000) return sim::FeedAnswer::Stop();
      ++trips;
    }
    const int16_t key = next;
    next = next == '1' ? key::Esc : '1';
    return sim::FeedAnswer::Key(key);
  });
  // When the reader goes to the viewer and back 1,000 times
  Run(MenuDocument(), {}, feed);
  // Then the deepest stack seen is the one of the first round trip
  ASSERT_EQ(trips, 1000);
  ASSERT_NE(afterOne, 0u);
  EXPECT_EQ(m->LowestKeyboardFrame(), afterOne);
  EXPECT_FALSE(ended);
}

// ---- The same screens as in DOSBox -----------------------------------------------------

TEST_F(MainMenuTest, MainMenu_DosMenuCase_MatchesTheDosGoldenScreens) {
  // The documents and key sessions of the DOS menu case
  // (tests/dos/cases/menu.sh), on a colour VGA as DOSBox's svga_s3.
  struct Case {
    const char* name;
    bool printAllowed;
    bool residentAllowed;
    bool startInViewer;
    bool afterDosScreen;  // runs after the case's DOS screen, cursor at row 12, column 41
    std::vector<Step> steps;
    std::vector<std::string> goldens;
  };
  const Step snap = Step::Snap();
  auto k = [](int16_t code) { return Step::Key(code); };
  const Case cases[] = {
      {"DOC: ignored keys",
       true,
       true,
       false,
       false,
       {snap, k('5'), k(key::Enter), k('x'), snap, k('4')},
       {"menu_titles35", "menu_titles35"}},
      {"NOPRINT: the notice",
       false,
       true,
       false,
       false,
       {k('2'), snap, k('x'), snap, k(key::F2), snap, k(key::Enter), k(key::Esc)},
       {"menu_disabled", "menu_titles35", "menu_disabled"}},
      {"START: viewer, then the menu",
       true,
       true,
       true,
       false,
       {snap, k(key::Esc), snap, k(key::Esc)},
       {"menu_start_viewer", "menu_titles35"}},
      {"BARE: viewer without menu",
       false,
       false,
       false,
       true,
       {snap, k(key::Esc)},
       {"menu_bare_viewer"}},
  };
  for (const Case& c : cases) {
    // Given the case's document
    Fresh();
    selfdoc::PackOptions options;
    options.title = "A Title Line Of Exactly 35 Letters.";
    options.subtitle = "Second Title, Thirty-Five Long Text";
    options.linesPerPage = 20;
    options.printAllowed = c.printAllowed;
    options.residentAllowed = c.residentAllowed;
    options.startInViewer = c.startInViewer;
    if (c.afterDosScreen) {
      // The viewer hides the cursor where DOS left it
      pc::BiosRegs r;
      r.ax = 0x0200;
      r.dx = 0x0B28;
      pc::VideoBios(r);
    }
    // When its session runs
    std::vector<sim::Screen> shots = RunSession(fixture::PackText("small.txt", options), c.steps);
    // Then each snapshot is the one DOSBox takes, from the same golden file,
    // and the program has ended
    ASSERT_EQ(shots.size(), c.goldens.size()) << c.name;
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_TRUE(golden::MatchesGolden(shots[i], c.goldens[i]))
          << c.name << ", snapshot " << i + 1;
    }
    EXPECT_TRUE(ended) << c.name;
    EXPECT_EQ(exitCode, 0) << c.name;
  }
}

TEST_F(MainMenuTest, MainMenu_DosStartCase_MatchesTheDosGoldenScreen) {
  // Given the document of the DOS start case (tests/dos/cases/start.sh)
  selfdoc::PackOptions options;
  options.title = "DOS Test Document";
  options.subtitle = "selfdoc";
  options.linesPerPage = 20;
  // When the program starts and Esc ends it
  SessionScript script;
  script << Step::Snap() << Step::Key(key::Esc);
  std::vector<sim::Screen> shots =
      RunSession(fixture::PackText("small.txt", options), script.Steps());
  // Then the menu is the screen DOSBox shows
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(golden::MatchesGolden(shots[0], "start_menu"));
  EXPECT_TRUE(ended);
}

}  // namespace
