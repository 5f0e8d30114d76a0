// The page prompt, the search prompt and the search, driven through the real
// viewer on the simulated PC: keys in, then the screen, the viewer's state
// and the page window.
#include "viewer/search.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/activation.h"
#include "app/program_start.h"
#include "app/program_state.h"
#include "document/page_window.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_golden.h"
#include "viewer/viewer.h"

namespace {

constexpr const char* kPath = "C:\\DOC.EXE";
constexpr const char* kNoMatch = " Search found no match.  Press Return.";

// Line number of line k of page p with L lines per page.
int32_t LineOf(int p, int k, int L) { return (p - 1) * (L + 1) + k; }

fixture::DocumentPlan ViewerDocument(uint16_t pages, uint16_t linesPerPage) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(pages, linesPerPage);
  plan.startInViewer = true;
  return plan;
}

// One item of a test's script: a key, or a snapshot of the screen.
struct Item {
  KeyCode key = 0;
  bool snapshot = false;
};
Item Snap() { return Item{0, true}; }

// Keys that clear a 25-character search field and type text into it.
std::vector<Item> TypeSearch(const std::string& text) {
  std::vector<Item> items{{key::F3}};
  for (int i = 0; i < kSearchTextRoom; ++i) items.push_back({key::Del});
  for (char c : text) items.push_back({static_cast<KeyCode>(static_cast<uint8_t>(c))});
  items.push_back({key::Enter});
  return items;
}

std::vector<Item> Keys(std::initializer_list<KeyCode> keys) {
  std::vector<Item> items;
  for (KeyCode k : keys) items.push_back({k});
  return items;
}

std::vector<Item> operator+(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  // Starts the program on plan's document and gives the script one item at
  // each wait for a key; the program's polls while it is busy (a search)
  // get only what duringSearch stores, so that the script's next key waits
  // for the viewer, the field editor or the no-match message. The run ends
  // when the script is used up and the program waits for a key.
  void Run(const fixture::DocumentPlan& plan, const std::vector<Item>& script) {
    m->AddFile(kPath, fixture::BuildDocument(plan));
    size_t next = 0;
    sim::FunctionFeed feed(
        [&](sim::Machine& machine) {
          // The poll that opened this wait was taken as busy: it was no
          // poll of a search.
          if (machine.EmptyPollsInARow() == sim::Machine::kPollsThatShowAWait) --searchPolls;
          while (next < script.size() && script[next].snapshot) {
            snapshots.push_back(machine.CaptureScreen());
            ++next;
          }
          if (next == script.size()) return sim::FeedAnswer::Stop();
          return sim::FeedAnswer::Key(script[next++].key);
        },
        [&](sim::Machine&) {
          ++searchPolls;
          if (duringSearch) duringSearch();
          return sim::FeedAnswer::Nothing();
        });
    sim::Run(*m, ProgramStart, feed);
  }

  std::string Row(int row) const { return m->RowText(row); }

  // The columns of row whose attribute is attr, as "from-to" ranges.
  std::string Marked(int row, uint8_t attr) const {
    std::string out;
    int c = 1;
    while (c <= 80) {
      if (m->AttrAt(row, c) != attr) {
        ++c;
        continue;
      }
      int from = c;
      while (c <= 80 && m->AttrAt(row, c) == attr) ++c;
      if (!out.empty()) out += ",";
      out += std::to_string(from) + "-" + std::to_string(c - 1);
    }
    return out;
  }

  // Every text row's highlighted ranges, "row:ranges;" for rows that have any.
  std::string Highlights(uint8_t attr) const {
    std::string out;
    for (int r = 2; r <= 24; ++r) {
      std::string marked = Marked(r, attr);
      if (!marked.empty()) out += std::to_string(r) + ":" + marked + ";";
    }
    return out;
  }

  void Fresh() {
    m.reset();
    ResetProgramState();
    m = std::make_unique<sim::Machine>();
    snapshots.clear();
    searchPolls = 0;
    duringSearch = nullptr;
  }

  std::unique_ptr<sim::Machine> m = std::make_unique<sim::Machine>();
  std::vector<sim::Screen> snapshots;
  uint64_t searchPolls = 0;
  std::function<void()> duringSearch;
};

// ---- Page prompt ---------------------------------------------------------------

TEST_F(SearchTest, PagePrompt_Answers_MoveTheViewOrLeaveIt) {
  // Given a ten-page document of 30 lines (topLimit 10 x 31 - 22 = 288),
  // viewed from top line 23 after one PgDn
  struct Case {
    const char* typed;
    int32_t topLine;
    int16_t label;
  };
  // clang-format off
  const Case cases[] = {
      {"1", 1, 1},    {"2", 31, 2},  {" 3", 62, 3},   {"1 0", 279, 10},
      {"10", 279, 10}, {"11", 287, 10}, {"999", 287, 10}, {"-3", 1, 1},
      {"0", 23, 1},   {"", 23, 1},   {"x", 23, 1},    {"x5", 23, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    Fresh();
    std::vector<Item> script = Keys({key::PgDn, key::F1});
    for (const char* p = c.typed; *p != 0; ++p) script.push_back({static_cast<KeyCode>(*p)});
    script.push_back({key::Enter});
    // When the page number is typed and accepted
    Run(ViewerDocument(10, 30), script);
    // Then the top line and the page label follow it; the box is gone
    EXPECT_EQ(viewer.topLine, c.topLine) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(viewer.pageShown, c.label) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(Row(10).find("Enter Page Number"), std::string::npos)
        << "typed \"" << c.typed << "\"";
  }
}

TEST_F(SearchTest, PagePrompt_EscOnTypedNumber_StillJumps) {
  // Given the viewer on page 1
  // When 4 is typed and the field left with Esc
  Run(ViewerDocument(10, 30), Keys({key::F1, '4', key::Esc}));
  // Then the typed number counts: page 4's first line stands on the second row
  EXPECT_EQ(viewer.topLine, LineOf(4, 0, 30));
  EXPECT_EQ(Row(3).substr(0, 6), "P4 L1 ");
  EXPECT_TRUE(activation.viewerActive);
}

TEST_F(SearchTest, PagePrompt_Page600Of64Lines_GoesBeyond16Bits) {
  // Given a document of 610 pages of 64 lines
  // When page 600 is asked for
  Run(ViewerDocument(610, 64), Keys({key::F1, '6', '0', '0', key::Enter}));
  // Then the top line is 599 x 65 and the view shows page 600
  EXPECT_EQ(viewer.topLine, 599 * 65);
  EXPECT_EQ(viewer.pageShown, 600);
  EXPECT_EQ(Row(3).substr(0, 8), "P600 L1 ");
}

TEST_F(SearchTest, PagePrompt_Box_ShowsPromptAndFieldOverTheText) {
  // Given the viewer on page 1
  // When F1 is pressed and 12 typed
  Run(ViewerDocument(10, 30), Keys({key::F1, '1', '2'}) + std::vector<Item>{Snap()});
  // Then the box, its text and the field stand over the rows
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_TRUE(golden::MatchesGolden(snapshots[0], "prompt_page_box"));
}

// ---- Search prompt ---------------------------------------------------------------

TEST_F(SearchTest, SearchPrompt_Field_OffersThePreviousTextInCapitals) {
  // Given a search for "l2" that was made before
  // When F3 is pressed again
  Run(ViewerDocument(10, 30), TypeSearch("l2") + Keys({key::F3}) + std::vector<Item>{Snap()});
  // Then the field shows the text upper-cased, followed by blanks
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_TRUE(golden::MatchesGolden(snapshots[0], "search_prompt_box"));
}

TEST_F(SearchTest, SearchPrompt_BlanksOnly_StartsNoSearchAndRedraws) {
  // Given the viewer on page 1 and an earlier hit on "P1 L5"
  // When the search field is cleared to blanks and accepted
  Run(ViewerDocument(10, 30), TypeSearch("p1 l5") + TypeSearch("   ") + Keys({key::Space}));
  // Then no search ran, the text is empty, Space does nothing, and the box is
  // gone
  EXPECT_EQ(viewer.searchLength, 0);
  EXPECT_EQ(searchPolls, 5u) << "only the first search polls, lines 1-5";
  EXPECT_EQ(viewer.topLine, LineOf(1, 4, 30));
  EXPECT_EQ(Row(10).find("Text to Search"), std::string::npos);
  EXPECT_EQ(Row(10).substr(0, 7), "P1 L12 ");
}

TEST_F(SearchTest, SearchPrompt_LeadingBlanks_KeptAndMatchedExactly) {
  // Given lines "xcd", "x cd" and "a  cd"
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[0][2] = "xcd";
  plan.pages[0][3] = "x cd";
  plan.pages[0][5] = "a  cd";
  // When "  cd" is searched for
  Run(plan, TypeSearch("  cd"));
  // Then the blanks are part of the text and only the line with two blanks
  // matches, at the first blank
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(viewer.searchText), viewer.searchLength),
            "  CD");
  EXPECT_EQ(viewer.hitLine, 6);
  EXPECT_EQ(Marked(3, 0x70), "2-5");
}

// ---- Search: hits and highlight ---------------------------------------------------

TEST_F(SearchTest, RunSearch_HitInLine1_KeepsTopLine1AndHighlightsRow2) {
  // Given "Hello hello" in line 1, in each text colour class
  struct Case {
    uint16_t colour;
    uint8_t highlight;
  };
  for (const Case& c : {Case{0x1F, 0x70}, Case{0x6F, 0x70}, Case{0x70, 0x0F}, Case{0x07, 0x70}}) {
    Fresh();
    fixture::DocumentPlan plan = ViewerDocument(10, 30);
    plan.colorAttr = c.colour;
    plan.pages[0][0] = "Hello hello";
    // When "hello" is searched for
    Run(plan, TypeSearch("hello"));
    // Then line 1 stays on the first row, its first "Hello" is highlighted in
    // the document's own letters, and the continue hint shows
    EXPECT_EQ(viewer.topLine, 1);
    EXPECT_EQ(viewer.hitLine, 1);
    EXPECT_EQ(Highlights(c.highlight), "2:1-5;") << "colour " << c.colour;
    EXPECT_EQ(Row(2).substr(0, 11), "Hello hello");
    EXPECT_EQ(Row(25).substr(0, 27), " SPACE BAR-Continue Search ");
  }
}

TEST_F(SearchTest, RunSearch_LineMatchRules_FindTheFirstPlaceInEitherCase) {
  // Given one line 1 per case (the other lines read "P<p> L<k>")
  struct Case {
    const char* line;
    const char* typed;
    const char* highlight;  // "" when nothing matches
  };
  // clang-format off
  const Case cases[] = {
      {"Hello world", "WORLD", "2:7-11;"},
      {"hello", "hello", "2:1-5;"},
      {"abc xyz", "xyz", "2:5-7;"},
      {"xYz XyZ", "xyz", "2:1-3;"},
      {"aab", "ab", "2:2-3;"},
      {"x ZEBRA zebra", "zebra", "2:3-7;"},
      {"x zebra ZEBRA", "ZEBRA", "2:3-7;"},
      {"nNnNo", "nno", "2:3-5;"},
      {"x-y -z", "-z", "2:5-6;"},
      {"ab", "abc", ""},
      {"abab", "abc", ""},
      {"\x84" "bc", "\x8e", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    Fresh();
    fixture::DocumentPlan plan = ViewerDocument(3, 30);
    plan.pages[0][0] = c.line;
    // When the text is searched for
    Run(plan, TypeSearch(c.typed));
    // Then the first place it stands in, letters a-z in either case, is
    // highlighted, or no match is reported
    if (*c.highlight != 0) {
      EXPECT_EQ(Highlights(0x70), c.highlight) << c.line << " / " << c.typed;
    } else {
      EXPECT_EQ(viewer.hitLine, 0) << c.line << " / " << c.typed;
      EXPECT_EQ(m->RowText(25).substr(0, std::string(kNoMatch).size()), kNoMatch) << c.line;
    }
  }
}

TEST_F(SearchTest, RunSearch_Hit_MatchesTheGoldenScreen) {
  // Given "needle" in the middle of page 3 line 12
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[2][11] = "haystack with a Needle in it";
  // When it is searched for
  Run(plan, TypeSearch("needle"));
  // Then the hit's line is on the second row, highlighted, with the hint
  EXPECT_EQ(viewer.hitLine, LineOf(3, 12, 30));
  EXPECT_TRUE(golden::MatchesGolden(m->CaptureScreen(), "search_hit"));
}

TEST_F(SearchTest, RunSearch_HitInLastLines_ShowsEndAndHighlightsOnItsRow) {
  // Given a marker in the last line of the last page
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[9][29] = "the end marker";
  // When it is searched for
  Run(plan, TypeSearch("end"));
  // Then the view is at the last top line and the hit on the last row
  EXPECT_EQ(viewer.hitLine, LineOf(10, 30, 30));
  EXPECT_EQ(viewer.topLine, 10 * 31 - 22 - 1);
  EXPECT_EQ(Highlights(0x70), "24:5-7;");
}

TEST_F(SearchTest, RunSearch_SecondHitAtLimit_RemovesTheFirstHighlight) {
  // Given two hits in the last four lines, where the top line stays at its
  // limit for both
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[9][26] = "mark one";
  plan.pages[9][28] = "mark two";
  // When the first is found and Space finds the second
  Run(plan, TypeSearch("mark") + Keys({key::Space}));
  // Then only the second is highlighted
  EXPECT_EQ(viewer.hitLine, LineOf(10, 29, 30));
  EXPECT_EQ(Highlights(0x70), "23:1-4;");
}

TEST_F(SearchTest, RunSearch_TwoOccurrencesInOneLine_SpaceGoesToTheNextLine) {
  // Given "foo foo" in page 1 line 3 and "foo" in page 2 line 4
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[0][2] = "foo foo";
  plan.pages[1][3] = "a foo";
  // When foo is searched for, then Space pressed
  Run(plan, TypeSearch("foo") + std::vector<Item>{Snap()} + Keys({key::Space}));
  // Then the first hit is the first occurrence, the second the other line
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].Attr(2 + 1, 1), 0x70);
  EXPECT_EQ(snapshots[0].Attr(2 + 1, 5), 0x1F);
  EXPECT_EQ(viewer.hitLine, LineOf(2, 4, 30));
  EXPECT_EQ(viewer.topLine, LineOf(2, 3, 30));
  EXPECT_EQ(Highlights(0x70), "3:3-5;");
}

TEST_F(SearchTest, RunSearch_SeparatorRule_FindsTheOneBetweenPagesOnly) {
  // Given separators drawn as rules
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.separatorRule = true;
  // When "=" is searched for, then Space pressed
  Run(plan, TypeSearch("=") + std::vector<Item>{Snap()} + Keys({key::Space}));
  // Then the first hit is the separator between pages 1 and 2, and the next
  // the one between pages 3 and 4: the one closing the first window (after
  // page 2) is not searched
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].RowText(2).substr(0, 7), "P1 L30 ");
  EXPECT_EQ(snapshots[0].Attr(3, 1), 0x70);
  EXPECT_EQ(viewer.hitLine, 3 * 31);
  EXPECT_EQ(viewer.topLine, 3 * 31 - 1);
  EXPECT_EQ(Highlights(0x70), "3:1-1;");
}

TEST_F(SearchTest, RunSearch_TopRowOnSeparator_SearchesThatSeparator) {
  // Given separators drawn as rules and the top row on the one after page 1
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.separatorRule = true;
  // When "=" is searched for from there (F1 2 puts line 31 on the top row)
  Run(plan, Keys({key::F1, '2', key::Enter}) + TypeSearch("="));
  // Then the top row's separator is the hit
  EXPECT_EQ(viewer.hitLine, 31);
}

TEST_F(SearchTest, RunSearch_NewTextAfterHit_ResumesAfterTheHit) {
  // Given "foo" in line 10, "bar" in line 9 and in page 3 line 2
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[0][9] = "foo";
  plan.pages[0][8] = "bar";
  plan.pages[2][1] = "bar";
  // When foo is found (top row then line 9) and F3 asks for bar
  Run(plan, TypeSearch("foo") + TypeSearch("bar"));
  // Then bar is looked for after line 10, not from the top row
  EXPECT_EQ(viewer.hitLine, LineOf(3, 2, 30));
}

TEST_F(SearchTest, RunSearch_AfterMovingAway_ResumesAfterTheOldHit) {
  // Given "foo" in page 1 line 10, page 3 line 2 and page 9 line 5
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[0][9] = "foo";
  plan.pages[2][1] = "foo";
  plan.pages[8][4] = "foo";
  // When foo is found, the reader goes to the end and presses Space
  Run(plan, TypeSearch("foo") + Keys({key::End, key::Space}));
  // Then the search goes on after the old hit, in the pages around it
  EXPECT_EQ(viewer.hitLine, LineOf(3, 2, 30));
  EXPECT_EQ(viewer.topLine, LineOf(3, 1, 30));
  EXPECT_EQ(Highlights(0x70), "3:1-3;");
}

TEST_F(SearchTest, RunSearch_LongLines_HighlightStandsWhereTheHitIsShown) {
  // Given a 116-character line with "needle" at position 91 or at 14
  const std::string late = std::string(90, '.') + "needle" + std::string(20, '.');
  const std::string early = std::string(13, '.') + "needle" + std::string(97, '.');
  struct Case {
    const std::string& line;
    int tabs;  // each moves the view 5 characters right
    const char* highlight;
  };
  // clang-format off
  const Case cases[] = {
      {late, 0, ""},            // offset 1: out of view on the right
      {late, 3, "3:76-79;"},    // offset 16: cut before the marker in 80
      {late, 5, "3:66-71;"},    // offset 26
      {late, 6, "3:62-67;"},    // offset 30, the limit
      {early, 0, "3:14-19;"},   // offset 1: where it stands
      {early, 3, "3:2-4;"},     // offset 16: cut after the marker in 1
      {early, 5, ""},           // offset 26: out of view on the left
  };
  // clang-format on
  for (const Case& c : cases) {
    Fresh();
    fixture::DocumentPlan plan = ViewerDocument(10, 30);
    plan.pages[0][4] = c.line;
    std::vector<Item> script;
    for (int t = 0; t < c.tabs; ++t) script.push_back({key::Tab});
    // When it is searched for with the view shifted
    Run(plan, script + TypeSearch("needle"));
    // Then the highlight covers the hit's characters on screen, never the
    // markers
    EXPECT_EQ(viewer.hitLine, 5);
    EXPECT_EQ(Highlights(0x70), c.highlight) << c.tabs << " tabs, hit at " << c.line.find('n') + 1;
    EXPECT_EQ(m->CharAt(3, 80), 175) << c.tabs << " tabs";
    if (c.tabs > 0) {
      EXPECT_EQ(m->CharAt(3, 1), 174) << c.tabs << " tabs";
    }
  }
}

TEST_F(SearchTest, RunSearch_ShiftedHit_MatchesTheGoldenScreen) {
  // Given "needle" at position 91 of a long line, the view shifted by 15
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[0][4] = std::string(90, '.') + "needle" + std::string(20, '.');
  // When it is found
  Run(plan, Keys({key::Tab, key::Tab, key::Tab}) + TypeSearch("needle"));
  // Then the screen shows the left marker, the cut highlight and the right
  // marker
  EXPECT_TRUE(golden::MatchesGolden(m->CaptureScreen(), "search_hit_shifted"));
}

// ---- Search: nothing found, Esc ----------------------------------------------------

TEST_F(SearchTest, RunSearch_OnlyAboveTopRow_ReportsNoMatchAndPutsViewBack) {
  // Given "foo" only in line 2 and the view at top line 45 (two PgDn)
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[0][1] = "foo";
  // When foo is searched for
  Run(plan, Keys({key::PgDn, key::PgDn}) + std::vector<Item>{Snap()} + TypeSearch("foo") +
                std::vector<Item>{Snap()} + Keys({key::Enter}) + std::vector<Item>{Snap()});
  // Then the search does not wrap: the message waits for a key, and then the
  // view, including the rows under the box, is as before
  ASSERT_EQ(snapshots.size(), 3u);
  EXPECT_EQ(snapshots[1].RowText(25).substr(0, 39), kNoMatch + std::string(" "));
  EXPECT_EQ(golden::Render(snapshots[2]), golden::Render(snapshots[0]));
  EXPECT_EQ(viewer.topLine, 45);
  EXPECT_EQ(viewer.hitLine, 0);
  EXPECT_EQ(pageWindow.firstPage, 2);
  EXPECT_TRUE(golden::MatchesGolden(snapshots[1], "search_no_match"));
}

TEST_F(SearchTest, RunSearch_OnePageDocument_OnePassThenViewUnchanged) {
  // Given a document of one page of 30 lines
  fixture::DocumentPlan plan = ViewerDocument(1, 30);
  // When a missing text is searched for
  Run(plan, std::vector<Item>{Snap()} + TypeSearch("zzz") + std::vector<Item>{Snap()} +
                Keys({key::Enter}) + std::vector<Item>{Snap()});
  // Then one pass over the page's 30 lines reports no match and the view
  // comes back unchanged
  ASSERT_EQ(snapshots.size(), 3u);
  EXPECT_EQ(searchPolls, 30u);
  EXPECT_EQ(snapshots[1].RowText(25).substr(0, 38), kNoMatch);
  EXPECT_EQ(golden::Render(snapshots[2]), golden::Render(snapshots[0]));
  EXPECT_EQ(viewer.topLine, 1);
}

TEST_F(SearchTest, RunSearch_NoMatchThenSpace_StartsFromTheTopRow) {
  // Given "foo" in page 1 line 10 and page 5 line 3
  fixture::DocumentPlan plan = ViewerDocument(10, 30);
  plan.pages[0][9] = "foo";
  plan.pages[4][2] = "foo";
  // When both are found, a third Space finds nothing, and Space is pressed
  // once more
  Run(plan, TypeSearch("foo") + Keys({key::Space, key::Space, key::Enter}) +
                std::vector<Item>{Snap()} + Keys({key::Space}));
  // Then the view came back to the second hit's view, and the last search
  // started from its top row, finding the second hit again
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].RowText(3).substr(0, 4), "foo ");
  EXPECT_EQ(viewer.hitLine, LineOf(5, 3, 30));
  EXPECT_EQ(Highlights(0x70), "3:1-3;");
}

TEST_F(SearchTest, RunSearch_EscInTheMiddle_PutsViewBackAtOnce) {
  // Given a 20-page document viewed from top line 23, and a search for a
  // missing text
  fixture::DocumentPlan plan = ViewerDocument(20, 30);
  duringSearch = [&] {
    // Esc once the search has reached pages 9 and 10; an F typed earlier
    // (the colour key) is lost
    if (searchPolls == 3) m->StoreKeyCode('F');
    if (pageWindow.firstPage == 9) m->StoreKeyCode(key::Esc);
  };
  // When Esc is pressed during the search
  Run(plan, Keys({key::PgDn}) + std::vector<Item>{Snap()} + TypeSearch("zzz") +
                std::vector<Item>{Snap()});
  // Then the view is back at once, with no message and no key wait
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(golden::Render(snapshots[1]), golden::Render(snapshots[0]));
  EXPECT_EQ(viewer.textColour, 0x1F);
  EXPECT_EQ(viewer.topLine, 23);
  EXPECT_EQ(viewer.hitLine, 0);
  EXPECT_EQ(pageWindow.firstPage, 1);
  // Lines 23-61 of the first window, three full windows, one line of pages 9
  // and 10.
  EXPECT_EQ(searchPolls, 39u + 3u * 61u + 1u);
}

TEST_F(SearchTest, RunSearch_EscInTheLastPages_PutsViewBackAtOnce) {
  // Given a 9-page document (odd: the last pass starts at the separator
  // above page 9) after a hit in page 2
  fixture::DocumentPlan plan = ViewerDocument(9, 30);
  plan.pages[1][0] = "zzz";
  duringSearch = [&] {
    if (pageWindow.firstPage == 8) m->StoreKeyCode(key::Esc);
  };
  // When Space continues and Esc comes during the last pass
  Run(plan, TypeSearch("zzz") + std::vector<Item>{Snap()} + Keys({key::Space}) +
                std::vector<Item>{Snap()});
  // Then the view of the hit comes back without a message, and the next
  // search would start from the top row
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(viewer.topLine, LineOf(2, 0, 30));
  EXPECT_EQ(viewer.hitLine, 0);
  EXPECT_EQ(snapshots[1].RowText(25).find("Search found"), std::string::npos);
  EXPECT_EQ(snapshots[1].RowText(25).find("SPACE BAR"), std::string::npos);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(snapshots[1].RowText(r), snapshots[0].RowText(r)) << r;
}

// ---- The same screens as in DOSBox -----------------------------------------------------

using SearchDosCaseTest = ProgramTest;

TEST_F(SearchDosCaseTest, RunSearch_DosSearchCase_MatchesTheDosGoldenScreens) {
  // Given the document of the DOS search case (tests/dos/cases/search.sh)
  selfdoc::PackOptions options;
  options.title = "Search Test";
  options.linesPerPage = 20;
  // When the case's script runs: F3 "last", Space, Return, F1 "1", the
  // search's polls let by as the case lets them by
  using S = Step;
  SessionScript script;
  script << S::Key('1') << S::Key(key::F3) << "last" << S::Key(key::Enter) << S::Idle(100)
         << S::Snap() << S::Key(key::Space) << S::Idle(100) << S::Snap() << S::Key(key::Enter)
         << S::Snap() << S::Key(key::F1) << "1" << S::Key(key::Enter) << S::Snap()
         << S::Key(key::Esc) << S::Key(key::Esc);
  std::vector<sim::Screen> shots =
      RunSession(fixture::PackText("small.txt", options), script.Steps());
  // Then the hit, the no-match message, the view put back and the page jump
  // are the screens DOSBox shows, from the same golden files
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_TRUE(golden::MatchesGolden(shots[0], "search_found"));
  EXPECT_TRUE(golden::MatchesGolden(shots[1], "search_none_left"));
  EXPECT_TRUE(golden::MatchesGolden(shots[2], "search_view_back"));
  EXPECT_TRUE(golden::MatchesGolden(shots[3], "search_page_jump"));
  EXPECT_TRUE(ended);
}

}  // namespace
