// The viewer on the simulated PC: keys in, then the screen, the viewer's
// state, the counters of video writes and BIOS calls, and the exit code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/activation.h"
#include "app/program_start.h"
#include "app/program_state.h"
#include "document/open_document.h"
#include "document/page_window.h"
#include "platform/sim/machine.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_golden.h"
#include "viewer/viewer.h"

namespace {

constexpr uint64_t kRowCells = 23 * 80;

// The base key-help text, and with "F2-Print Page" laid over it.
const std::string kHelpPlain =
    " F1-Page#                   F3-Search   F/B-Colors                   ESC-Menu";
const std::string kHelpPrint =
    " F1-Page#   F2-Print Page   F3-Search   F/B-Colors                   ESC-Menu";

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Document line G of a NumberedDocument with L lines per page: "P<p> L<k>",
// or the empty separator after each page.
std::string NumberedText(int32_t G, int L) {
  int p = (G - 1) / (L + 1) + 1;
  int k = (G - 1) % (L + 1) + 1;
  if (k == L + 1) return "";
  return fixture::NumberedLine(static_cast<uint16_t>(p), static_cast<uint16_t>(k));
}

// A line of n characters "ABC...ZABC...", so that every column shows which
// character stands in it.
std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

// A document that starts in the viewer.
fixture::DocumentPlan ViewerDocument(uint16_t pages, uint16_t linesPerPage) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(pages, linesPerPage);
  plan.startInViewer = true;
  return plan;
}

class ViewerTest : public ProgramTest {
 protected:
  std::string Row(int row) const { return Trimmed(m->RowText(row)); }
  std::string Label() const { return m->RowText(1).substr(62); }
};

// ---- Screen layout -------------------------------------------------------------

TEST_F(ViewerTest, RunViewer_Entry_DrawsTitleBarRowsAndKeyHelp) {
  // Given a three-page document with a full-width title
  fixture::DocumentPlan plan = ViewerDocument(3, 60);
  plan.title1 = "A title of thirty-five characters..";
  // When the viewer opens
  Run(plan, {});
  // Then row 1 holds the title from column 2 and the label from column 63
  EXPECT_EQ(m->RowText(1),
            " A title of thirty-five characters..                          Page  1 of 3      ");
  // and rows 2-24 the first 23 lines, row 25 the key-help line
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(Row(r), NumberedText(r - 1, 60)) << "row " << r;
  EXPECT_EQ(m->RowText(25), " " + kHelpPrint + "  ");
  for (int c = 1; c <= 80; ++c) {
    ASSERT_EQ(m->AttrAt(1, c), 0x70);
    ASSERT_EQ(m->AttrAt(25, c), 0x70);
    ASSERT_EQ(m->AttrAt(2, c), 0x1F);
    ASSERT_EQ(m->AttrAt(24, c), 0x1F);
  }
  EXPECT_TRUE(m->CaptureScreen().CursorHidden());
  EXPECT_TRUE(activation.viewerActive);
}

TEST_F(ViewerTest, ShowKeyHelp_Overlays_LaidOverTheBaseInOrder) {
  const struct {
    bool printAllowed;
    bool resident;
    bool hint;
    const char* expected;  // columns 2..78 of row 25
  } cases[] = {
      {false, false, false,
       " F1-Page#                   F3-Search   F/B-Colors                   ESC-Menu"},
      {true, false, false,
       " F1-Page#   F2-Print Page   F3-Search   F/B-Colors                   ESC-Menu"},
      {false, true, false,
       " F1-Page#                   F3-Search   F/B-Colors   F10-Exit TSR    ESC-Menu"},
      {true, true, false,
       " F1-Page#   F2-Print Page   F3-Search   F/B-Colors   F10-Exit TSR    ESC-Menu"},
      {true, false, true,
       "SPACE BAR-Continue Search   F3-Search   F/B-Colors                   ESC-Menu"},
      {false, true, true,
       "SPACE BAR-Continue Search   F3-Search   F/B-Colors   F10-Exit TSR    ESC-Menu"},
  };
  for (const auto& c : cases) {
    // Given the trailer's print flag, the resident flag and the hint
    ResetProgramState();
    document.trailer.PrintAllowed = c.printAllowed ? 0xFFFF : 0;
    viewer.resident = c.resident;
    viewer.continueHint = c.hint;
    // When the key-help line is shown
    ShowKeyHelp();
    // Then row 25 is a blank, the composed text and blanks to column 80
    EXPECT_EQ(m->RowText(25), std::string(" ") + c.expected + "  ")
        << c.printAllowed << c.resident << c.hint;
  }
}

// ---- Vertical moves and the clamp ------------------------------------------------

TEST_F(ViewerTest, RunViewer_VerticalKeys_ClampTopLineAndLabel) {
  const int16_t up = key::Up, down = key::Down, pgUp = key::PgUp, pgDn = key::PgDn;
  const int16_t end = key::End, home = key::Home;
  std::vector<int16_t> downs60(60, down);
  std::vector<int16_t> downs59(59, down);
  const struct {
    const char* name;
    std::vector<int16_t> keys;
    int32_t topLine;
    const char* label;
  } cases[] = {
      {"up on line 1", {up}, 1, "Page  1 of 3   "},
      {"pgup on line 1", {pgUp}, 1, "Page  1 of 3   "},
      {"pgdn", {pgDn}, 23, "Page  1 of 3   "},
      {"pgup from line 10",
       {down, down, down, down, down, down, down, down, down, pgUp},
       1,
       "Page  1 of 3   "},
      {"end", {end}, 160, "Page  3 of 3   "},
      {"end then down", {end, down}, 160, "Page  3 of 3   "},
      {"end then pgup", {end, pgUp}, 138, "Page  3 of 3   "},
      {"pgdn near the end",
       {pgDn, pgDn, pgDn, pgDn, pgDn, pgDn, pgDn, pgDn},
       160,
       "Page  3 of 3   "},
      {"end then home", {end, home}, 1, "Page  1 of 3   "},
      {"separator after page 1", downs60, 61, "Page  2 of 3   "},
      {"last line of page 1", downs59, 60, "Page  1 of 3   "},
  };
  for (const auto& c : cases) {
    // Given L = 60 and N = 3, so topLimit is 161
    Fresh();
    // When the keys are pressed
    Run(ViewerDocument(3, 60), c.keys);
    // Then the top line is clamped, the rows and the label follow it
    EXPECT_EQ(viewer.topLimit, 161) << c.name;
    EXPECT_EQ(viewer.topLine, c.topLine) << c.name;
    EXPECT_EQ(Label().substr(0, 15), c.label) << c.name;
    EXPECT_EQ(Row(2), NumberedText(c.topLine, 60)) << c.name;
    EXPECT_EQ(Row(24), NumberedText(c.topLine + 22, 60)) << c.name;
  }
}

TEST_F(ViewerTest, RunViewer_End_LastRowShowsLastLineOfLastPage) {
  // Given L = 60 and N = 3
  // When End is pressed
  Run(ViewerDocument(3, 60), {key::End});
  // Then the top line is 160 and row 24 shows line 182, line 60 of page 3
  EXPECT_EQ(viewer.topLine, 160);
  EXPECT_EQ(Row(24), "P3 L60");
  EXPECT_EQ(Label(), "Page  3 of 3      ");
}

// ---- What each key writes ---------------------------------------------------------

TEST_F(ViewerTest, RunViewer_KeysThatChangeNothing_WriteNothing) {
  const int16_t end = key::End;
  const struct {
    const char* name;
    std::vector<int16_t> keys;  // the last one is measured
    bool printAllowed;
  } cases[] = {
      {"up on line 1", {key::Up}, true},
      {"pgup on line 1", {key::PgUp}, true},
      {"home on line 1", {key::Home}, true},
      {"down at the limit", {end, key::Down}, true},
      {"pgdn at the limit", {end, key::PgDn}, true},
      {"end at the limit", {end, end}, true},
      {"left at offset 1", {key::Left}, true},
      {"shift-tab at offset 1", {key::ShiftTab}, true},
      {"right at offset 30", {key::CtrlRight, key::Right}, true},
      {"f2 without printing", {key::F2}, false},
      {"f10 outside a pop-up", {key::F10}, true},
      {"a key of no meaning", {'x'}, true},
  };
  for (const auto& c : cases) {
    // Given the viewer on a three-page document
    Fresh();
    fixture::DocumentPlan plan = ViewerDocument(3, 60);
    plan.printAllowed = c.printAllowed;
    // When the keys are pressed
    std::vector<sim::Counters> perKey = RunCounting(plan, c.keys);
    // Then the last key writes no cell, makes no video BIOS call and reads
    // nothing from the file, and no bell sounds
    ASSERT_EQ(perKey.size(), c.keys.size() + 1) << c.name;
    const sim::Counters& last = perKey.back();
    EXPECT_EQ(last.videoCellWrites, 0u) << c.name;
    EXPECT_EQ(last.BiosCalls(0x10), 0u) << c.name;
    EXPECT_EQ(last.readCalls, 0u) << c.name;
    EXPECT_EQ(m->BellCount(), 0u) << c.name;
    EXPECT_EQ(m->PrinterOutput(), "") << c.name;
  }
}

TEST_F(ViewerTest, RunViewer_PgDn_WritesLabelAndRowsOnly) {
  const struct {
    uint16_t pages;
    uint64_t labelCells;  // "Page  1 of 3   ", or cut at column 80
  } cases[] = {
      {3, 15}, {1000, 18},  // "Page  1 of 1000   " would pass column 80
  };
  for (const auto& c : cases) {
    // Given the viewer on its first page
    Fresh();
    // When PgDn is pressed
    std::vector<sim::Counters> perKey = RunCounting(ViewerDocument(c.pages, 20), {key::PgDn});
    // Then exactly the label and rows 2-24 are written, straight into video
    // memory, and only the two keyboard calls of the key reach the BIOS
    ASSERT_EQ(perKey.size(), 2u);
    const sim::Counters& pgDn = perKey[1];
    EXPECT_EQ(pgDn.videoCellWrites, c.labelCells + kRowCells) << c.pages;
    EXPECT_EQ(pgDn.BiosCalls(0x10), 0u) << c.pages;
    EXPECT_EQ(pgDn.BiosCalls(0x16), 2u) << c.pages;
    EXPECT_EQ(Row(2), NumberedText(23, 20)) << c.pages;
    EXPECT_EQ(m->CharAt(2, 1), 'P') << c.pages;  // no label spilt into row 2
  }
}

TEST_F(ViewerTest, RunViewer_ScrollingOnePageAhead_ReadsOneBlock) {
  // Given L = 20, the window holding pages 1 and 2
  // When PgDn takes the rows into page 3 and then page 4
  std::vector<sim::Counters> perKey = RunCounting(ViewerDocument(5, 20), {key::PgDn, key::PgDn});
  // Then each move keeps the page the window holds and reads one block
  ASSERT_EQ(perKey.size(), 3u);
  EXPECT_EQ(perKey[1].readCalls, 1u);
  EXPECT_EQ(perKey[2].readCalls, 1u);
  EXPECT_EQ(Row(2), NumberedText(45, 20));
  EXPECT_EQ(Row(24), NumberedText(67, 20));
}

// ---- Sideways view ------------------------------------------------------------------

TEST_F(ViewerTest, RunViewer_SidewaysKeys_MoveOffsetAndForceRedraw) {
  const int16_t tab = key::Tab, shiftTab = key::ShiftTab, left = key::Left, right = key::Right;
  const int16_t ctrlLeft = key::CtrlLeft, ctrlRight = key::CtrlRight;
  const struct {
    const char* name;
    std::vector<int16_t> keys;  // the last one is measured
    int16_t offset;
    bool redraws;
  } cases[] = {
      {"right", {right}, 2, true},
      {"tab from 1", {tab}, 6, true},
      {"tab from 28", {ctrlRight, left, left, tab}, 30, true},
      {"tab at 30", {ctrlRight, tab}, 30, true},
      {"shift-tab from 3", {right, right, shiftTab}, 1, true},
      {"shift-tab from 6", {tab, shiftTab}, 1, true},
      {"shift-tab at 1", {shiftTab}, 1, false},
      {"left at 1", {left}, 1, false},
      {"right at 30", {ctrlRight, right}, 30, false},
      {"ctrl-left at 1", {ctrlLeft}, 1, true},
      {"ctrl-left from 30", {ctrlRight, ctrlLeft}, 1, true},
      {"ctrl-right", {ctrlRight}, 30, true},
  };
  for (const auto& c : cases) {
    Fresh();
    // When the keys are pressed in the viewer
    std::vector<sim::Counters> perKey = RunCounting(ViewerDocument(3, 60), c.keys);
    // Then the offset is as expected and the last key redraws label and
    // rows, or writes nothing
    EXPECT_EQ(viewer.horizontalOffset, c.offset) << c.name;
    EXPECT_EQ(perKey.back().videoCellWrites, c.redraws ? 15 + kRowCells : 0u) << c.name;
  }
}

TEST_F(ViewerTest, DrawTextRows_Markers_ShowHiddenTextOnEitherSide) {
  // Given lines of 80, 81 and 82 characters "ABC..." and a short one
  fixture::DocumentPlan plan = ViewerDocument(2, 30);
  plan.pages[0][0] = Letters(80);
  plan.pages[0][1] = Letters(81);
  plan.pages[0][2] = Letters(82);
  plan.pages[0][3] = "ab";
  const struct {
    std::vector<int16_t> keys;
    int16_t offset;
    uint8_t col1[4];   // column 1 of rows 2..5
    uint8_t col2[4];   // column 2
    uint8_t col80[4];  // column 80
  } cases[] = {
      {{}, 1, {'A', 'A', 'A', 'a'}, {'B', 'B', 'B', 'b'}, {'B', 175, 175, ' '}},
      // Offset 2: column 2 shows the third character; a line of exactly
      // 81 characters fits, one of 82 goes on past column 80.
      {{key::Right}, 2, {174, 174, 174, 174}, {'C', 'C', 'C', ' '}, {' ', 'C', 175, ' '}},
  };
  for (const auto& c : cases) {
    Fresh();
    // When the view is at the offset
    Run(plan, c.keys);
    ASSERT_EQ(viewer.horizontalOffset, c.offset);
    // Then the markers stand where text is hidden
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(m->CharAt(2 + i, 1), c.col1[i]) << "offset " << c.offset << " row " << 2 + i;
      EXPECT_EQ(m->CharAt(2 + i, 2), c.col2[i]) << "offset " << c.offset << " row " << 2 + i;
      EXPECT_EQ(m->CharAt(2 + i, 80), c.col80[i]) << "offset " << c.offset << " row " << 2 + i;
    }
  }
}

TEST_F(ViewerTest, RunViewer_EveryAdapter_DrawsTheSameScreen) {
  // Given lines shorter than the view, of exactly 80 characters, of 81 and
  // of 82, and one mono and colour attribute, so that every adapter shows
  // the same screen: rows go out as one block move on most adapters and
  // cell by cell inside retraces on a CGA
  fixture::DocumentPlan plan = ViewerDocument(2, 30);
  plan.pages[0][0] = "short";
  plan.pages[0][1] = Letters(80);
  plan.pages[0][2] = Letters(81);
  plan.pages[0][3] = Letters(82);
  plan.pages[0][4] = Letters(154);
  plan.monoAttr = plan.colorAttr = 0x1F;
  const struct {
    const char* name;
    std::vector<int16_t> keys;
  } cases[] = {
      {"offset 1", {}},           {"offset 2", {key::Right}},
      {"one tab", {key::Tab}},    {"rightmost offset", {key::CtrlRight}},
      {"page down", {key::PgDn}}, {"the menu over the view", {key::Esc}},
  };
  for (const auto& c : cases) {
    Fresh(sim::Adapter::VgaColour);
    Run(plan, c.keys);
    const sim::Screen reference = m->CaptureScreen();
    for (sim::Adapter adapter : sim::kAllAdapters) {
      // When the same keys run on the adapter
      Fresh(adapter);
      Run(plan, c.keys);
      // Then every cell equals the VGA's, and on a CGA none was written
      // outside a retrace
      const sim::Screen screen = m->CaptureScreen();
      for (int r = 1; r <= 25; ++r) {
        for (int col = 1; col <= 80; ++col) {
          ASSERT_EQ(screen.Cell(r, col), reference.Cell(r, col))
              << c.name << " on " << sim::AdapterName(adapter) << " row " << r << " column " << col;
        }
      }
      if (adapter == sim::Adapter::Cga) {
        EXPECT_EQ(m->counters().writesOutsideRetrace, 0u) << c.name;
      }
    }
  }
}

// ---- Colour keys ----------------------------------------------------------------------

TEST_F(ViewerTest, RunViewer_ColourKeys_CycleForegroundAndBackground) {
  const struct {
    uint16_t colour;
    int16_t key;
    uint16_t expected;
  } cases[] = {
      {0x1F, 'F', 0x10}, {0x1E, 'f', 0x1F}, {0x7C, 'B', 0x0C}, {0x8C, 'b', 0x0C},
      {0x0C, 'B', 0x1C}, {0x70, 'F', 0x71}, {0x4F, 'B', 0x5F},
  };
  for (const auto& c : cases) {
    // Given the document's colour attribute on a colour display
    Fresh(sim::Adapter::VgaColour);
    fixture::DocumentPlan plan = ViewerDocument(3, 60);
    plan.colorAttr = c.colour;
    // When the colour key is pressed
    std::vector<sim::Counters> perKey = RunCounting(plan, {c.key});
    // Then the text rows take the next colour at once, without the label,
    // and rows 1 and 25 stay black on grey
    EXPECT_EQ(viewer.textColour, c.expected) << std::hex << c.colour;
    EXPECT_EQ(perKey.back().videoCellWrites, kRowCells) << std::hex << c.colour;
    for (int r = 2; r <= 24; ++r) ASSERT_EQ(m->AttrAt(r, 40), c.expected) << r;
    EXPECT_EQ(m->AttrAt(1, 40), 0x70);
    EXPECT_EQ(m->AttrAt(25, 40), 0x70);
  }
}

TEST_F(ViewerTest, RunViewer_SixteenForegroundKeys_ComeBackToTheStart) {
  // Given colour 1Fh
  std::vector<int16_t> keys(16, 'F');
  keys.insert(keys.end(), 8, 'B');
  fixture::DocumentPlan plan = ViewerDocument(3, 60);
  plan.colorAttr = 0x1F;
  // When F is pressed 16 times and B 8 times
  RunCounting(plan, keys);
  // Then the foreground ran through all 16 values and the background
  // through 0-7 back to the start
  EXPECT_EQ(viewer.textColour, 0x1F);
}

// ---- Leaving the viewer -----------------------------------------------------------------

TEST_F(ViewerTest, RunViewer_EscWithoutPrintOrResident_EndsProgram) {
  // Given a document that allows neither printing nor resident use
  fixture::DocumentPlan plan = fixture::NumberedDocument(3, 60);
  plan.printAllowed = false;
  plan.residentAllowed = false;
  sim::Screen before = m->CaptureScreen();
  // When Esc is pressed in the viewer it started in
  Run(plan, {key::PgDn, key::Esc});
  // Then the program ends with exit code 0 and the DOS screen is back
  EXPECT_TRUE(ended);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(m->CaptureScreen().bytes, before.bytes);
}

TEST_F(ViewerTest, RunViewer_EscThenViewAgain_KeepsTopLineOffsetAndColour) {
  // Given a document that starts in the viewer and allows printing
  // When the reader moves, shifts, changes colour, goes to the menu and back
  Run(ViewerDocument(3, 60), {key::PgDn, key::Right, 'F', key::Esc, '1'});
  // Then the viewer shows the same place as before
  EXPECT_FALSE(ended);
  EXPECT_EQ(viewer.topLine, 23);
  EXPECT_EQ(viewer.horizontalOffset, 2);
  EXPECT_EQ(viewer.textColour, 0x10);
  EXPECT_EQ(m->CharAt(2, 1), 174);
  EXPECT_EQ(Row(2).substr(1), NumberedText(23, 60).substr(2));
  EXPECT_EQ(m->AttrAt(2, 1), 0x10);
  EXPECT_EQ(Label().substr(0, 15), "Page  1 of 3   ");
}

TEST_F(ViewerTest, RunViewer_EscWithPrintAllowed_ShowsMainMenu) {
  // Given a document that starts in the viewer and allows printing
  // When Esc is pressed
  Run(ViewerDocument(3, 60), {key::Esc});
  // Then the main menu waits for a choice
  EXPECT_FALSE(ended);
  EXPECT_EQ(Trimmed(m->RowText(10).substr(27, 20)), "1) - View Document");
  EXPECT_FALSE(activation.viewerActive);
}

// ---- Keys wired to the prompts, the search and printing ------------------------------------

TEST_F(ViewerTest, RunViewer_F2_PrintsPageShownAndLeavesTheViewItsOwnLines) {
  // Given the view on page 2 while the window holds pages 1 and 2; PgUp
  // comes once the print job has ended (it polls the keyboard for Esc)
  bool fed = false;
  sim::FunctionFeed feed([&](sim::Machine& machine) {
    if (fed || machine.PrinterOutput().find("P2 L60") == std::string::npos ||
        machine.RowText(25) != " " + kHelpPrint + "  ") {
      return sim::FeedAnswer::Stop();
    }
    fed = true;
    return sim::FeedAnswer::Key(key::PgUp);
  });
  // When F2 prints it and PgUp goes back to page 1
  Run(ViewerDocument(3, 60), {key::PgDn, key::PgDn, key::PgDn, key::F2}, feed);
  ASSERT_TRUE(fed);
  // Then the printer got page 2 only, and the rows show page 1's own lines
  const std::string& printed = m->PrinterOutput();
  EXPECT_NE(printed.find("P2 L1\r\n"), std::string::npos);
  EXPECT_NE(printed.find("P2 L60\r\n"), std::string::npos);
  EXPECT_EQ(printed.find("P1 "), std::string::npos);
  EXPECT_EQ(printed.find("P3 "), std::string::npos);
  EXPECT_EQ(viewer.topLine, 45);
  EXPECT_EQ(Row(2), "P1 L45");
  EXPECT_EQ(Row(24), NumberedText(67, 60));
  EXPECT_EQ(m->RowText(25), " " + kHelpPrint + "  ");
}

TEST_F(ViewerTest, RunViewer_F2_PageInTheWindow_ReadsNoBlock) {
  // Given the view on page 2 while the window holds pages 1 and 2
  // When F2 prints it and the viewer draws its rows again
  std::vector<sim::Counters> perKey =
      RunCounting(ViewerDocument(3, 60), {key::PgDn, key::PgDn, key::PgDn, key::F2});
  // Then the page came from the window and the rows were still there: no
  // block was read
  ASSERT_EQ(perKey.size(), 5u);
  EXPECT_EQ(perKey[4].readCalls, 0u);
  EXPECT_NE(m->PrinterOutput().find("P2 L60\r\n\f"), std::string::npos);
  EXPECT_EQ(Row(2), "P2 L6");
}

TEST_F(ViewerTest, RunViewer_F1_JumpsToThePageAsked) {
  // Given the viewer on page 1
  // When F1 is answered with page 3
  Run(ViewerDocument(3, 60), {key::F1, '3', key::Enter});
  // Then page 3's first line stands on the second text row
  EXPECT_EQ(viewer.topLine, 122);
  EXPECT_EQ(Row(3), "P3 L1");
  EXPECT_EQ(Label().substr(0, 15), "Page  3 of 3   ");
  EXPECT_EQ(m->RowText(25), " " + kHelpPrint + "  ");
}

TEST_F(ViewerTest, RunViewer_SearchHit_ShowsHintUntilTheNextKey) {
  // Given the viewer on page 1; the next key comes only once the hint shows
  bool fed = false;
  std::string hintRow;
  sim::FunctionFeed feed([&](sim::Machine& machine) {
    if (fed || machine.RowText(25).rfind(" SPACE BAR-Continue Search ", 0) != 0) {
      return sim::FeedAnswer::Stop();
    }
    fed = true;
    hintRow = machine.RowText(25);
    return sim::FeedAnswer::Key('x');
  });
  // When F3 searches for a text on page 2
  Run(ViewerDocument(3, 60), {key::F3, 'p', '2', ' ', 'l', '7', key::Enter}, feed);
  // Then the hit's line stands on the second row with the hint on row 25,
  // and the next key takes the hint away
  ASSERT_TRUE(fed);
  EXPECT_EQ(hintRow.substr(0, 27), " SPACE BAR-Continue Search ");
  EXPECT_EQ(viewer.topLine, 67);
  EXPECT_EQ(Row(3), "P2 L7");
  EXPECT_FALSE(viewer.continueHint);
  EXPECT_EQ(m->RowText(25), " " + kHelpPrint + "  ");
}

// ---- Documents outside the usual shape ---------------------------------------------------

TEST_F(ViewerTest, RunViewer_FewLinesPerPage_ShowsConsecutiveLinesAcrossPages) {
  // Given five lines a page, so that one screen spans four pages
  fixture::DocumentPlan plan = ViewerDocument(10, 5);
  const struct {
    std::vector<int16_t> keys;
    int32_t topLine;
  } cases[] = {
      {{}, 1},
      {{key::PgDn}, 23},
      {{key::End}, 37},  // topLimit = 10 x 6 - 22 = 38
      {{key::End, key::PgUp}, 15},
  };
  for (const auto& c : cases) {
    Fresh();
    // When the keys are pressed
    Run(plan, c.keys);
    // Then every row shows its own document line, the last row at most the
    // last line of the last page
    ASSERT_EQ(viewer.topLine, c.topLine);
    for (int r = 2; r <= 24; ++r) {
      EXPECT_EQ(Row(r), NumberedText(c.topLine + r - 2, 5)) << "top " << c.topLine << " row " << r;
    }
    // and the window is left on the pages around the top line
    EXPECT_LE(pageWindow.windowFirst, viewer.topLine + 1);
    EXPECT_GE(pageWindow.windowFirst + 2 * 5 + 2, viewer.topLine);
  }
}

TEST_F(ViewerTest, RunViewer_DocumentShorterThanScreen_StaysOnLineOne) {
  // Given one page of ten lines with the separator rule: 11 line numbers
  fixture::DocumentPlan plan = ViewerDocument(1, 10);
  plan.separatorRule = true;
  // When the reader tries to scroll
  std::vector<sim::Counters> perKey = RunCounting(plan, {key::Down, key::PgDn, key::End, key::Up});
  // Then the top line stays 1, nothing is redrawn, the ten lines show and
  // the rows after the end are blank (the closing separator included)
  EXPECT_EQ(viewer.topLine, 1);
  for (size_t i = 1; i < perKey.size(); ++i) EXPECT_EQ(perKey[i].videoCellWrites, 0u) << i;
  for (int r = 2; r <= 11; ++r) EXPECT_EQ(Row(r), NumberedText(r - 1, 10)) << r;
  for (int r = 12; r <= 24; ++r) EXPECT_EQ(Row(r), "") << r;
  EXPECT_EQ(Label().substr(0, 15), "Page  1 of 1   ");
}

TEST_F(ViewerTest, RunViewer_TwoShortPagesWithRule_ShowSeparatorBetween) {
  // Given two pages of ten lines with the separator rule
  fixture::DocumentPlan plan = ViewerDocument(2, 10);
  plan.separatorRule = true;
  // When the viewer opens (topLimit 0: no scrolling)
  Run(plan, {key::End});
  // Then line 11 is the rule, cut with the marker, and line 22 is not shown
  EXPECT_EQ(viewer.topLine, 1);
  EXPECT_EQ(m->RowText(12), std::string(79, '=') + '\xAF');
  EXPECT_EQ(Row(13), "P2 L1");
  EXPECT_EQ(Row(22), "P2 L10");
  EXPECT_EQ(Row(23), "");
}

// ---- Golden screens --------------------------------------------------------------------------

TEST_F(ViewerTest, RunViewer_NavigationAndColours_MatchGoldenScreens) {
  // Given a document with long lines on every third line
  fixture::DocumentPlan plan = ViewerDocument(3, 60);
  for (auto& page : plan.pages) {
    for (size_t k = 0; k < page.size(); k += 3) {
      page[k] += " " + std::string("The quick brown fox jumps over the lazy dog; ") +
                 "pack my box with five dozen liquor jugs.";
    }
  }
  plan.title1 = "Golden Document";
  // When the reader moves, shifts and recolours
  m->AddKeys({key::PgDn, key::PgDn});
  m->AddKey(key::Home);
  m->AddSnapshot();
  m->AddKey(key::PgDn);
  m->AddSnapshot();
  m->AddKey(key::End);
  m->AddSnapshot();
  m->AddKeys({key::Home, key::Tab});
  m->AddSnapshot();
  m->AddKeys({key::CtrlLeft, 'F', 'B'});
  m->AddSnapshot();
  Run(plan, {});
  // Then each screen is the one on file
  const auto& shots = m->Snapshots();
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_TRUE(golden::MatchesGolden(shots[0], "wide_lines_home"));
  EXPECT_TRUE(golden::MatchesGolden(shots[1], "wide_lines_pgdn"));
  EXPECT_TRUE(golden::MatchesGolden(shots[2], "wide_lines_end"));
  EXPECT_TRUE(golden::MatchesGolden(shots[3], "wide_lines_tab"));
  EXPECT_TRUE(golden::MatchesGolden(shots[4], "wide_lines_colours"));
}

// ---- The same screens as in DOSBox -----------------------------------------------------

// The documents of the DOS viewer case (tests/dos/cases/viewer.sh), packed
// from the same text with the same options.
selfdoc::PackOptions DosViewerOptions() {
  selfdoc::PackOptions options;
  options.title = "Viewer Test";
  options.subtitle = "viewer";
  options.linesPerPage = 20;
  options.separatorRule = true;
  return options;
}

selfdoc::PackOptions DosColourOptions() {
  selfdoc::PackOptions options;
  options.title = "Colour Test";
  options.linesPerPage = 20;
  options.monoAttr = 0x0F;
  options.colorAttr = 0x1E;
  return options;
}

TEST_F(ViewerTest, RunViewer_DosViewerCase_MatchesTheDosGoldenScreens) {
  // Given the DOS case's document on a colour VGA (DOSBox's svga_s3)
  // When the case's keys come, a snapshot after each as DOSTEST takes them
  for (int16_t k :
       {int16_t{'1'}, key::PgDn, key::End, key::Home, key::Tab, int16_t{'F'}, int16_t{'B'}}) {
    m->AddKey(k);
    m->AddSnapshot();
  }
  m->AddKeys({key::Esc, '1'});
  m->AddSnapshot();
  RunDocument(fixture::PackText("viewer.txt", DosViewerOptions()), {});
  // Then each screen is the one DOSBox shows, from the same golden file
  const auto& shots = m->Snapshots();
  ASSERT_EQ(shots.size(), 8u);
  const char* const goldens[] = {"viewer_top", "viewer_pgdn", "viewer_end",  "viewer_top",
                                 "viewer_tab", "viewer_fore", "viewer_back", "viewer_back"};
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_TRUE(golden::MatchesGolden(shots[i], goldens[i])) << "snapshot " << i + 1;
  }
}

TEST_F(ViewerTest, RunViewer_DosColourCase_MatchesTheDosGoldenScreens) {
  const struct {
    sim::Adapter adapter;
    const char* golden;
  } cases[] = {
      {sim::Adapter::VgaColour, "viewer_colour"},  // svga_s3: the colour attribute
      {sim::Adapter::Hercules, "viewer_mono"},     // hercules: the mono attribute
  };
  for (const auto& c : cases) {
    // Given the DOS case's colour document on the adapter
    Fresh(c.adapter);
    // When the viewer is opened
    m->AddKey('1');
    m->AddSnapshot();
    RunDocument(fixture::PackText("viewer.txt", DosColourOptions()), {});
    // Then the screen is the one DOSBox shows
    ASSERT_EQ(m->Snapshots().size(), 1u) << c.golden;
    EXPECT_TRUE(golden::MatchesGolden(m->Snapshots()[0], c.golden));
  }
}

TEST_F(ViewerTest, RunViewer_DosAdaptersCase_SameScreensOnEveryDisplay) {
  // Given the document of the DOS adapters case (tests/dos/cases/adapters.sh):
  // one text attribute for mono and colour
  selfdoc::PackOptions options;
  options.title = "Adapter Test";
  options.subtitle = "adapters";
  options.linesPerPage = 20;
  options.monoAttr = 0x1F;
  options.colorAttr = 0x1F;
  options.lineLength = 154;  // the 154-letter line stays whole
  const std::string document = fixture::PackText("adapters.txt", options);
  using S = Step;
  SessionScript script;
  script << S::Snap() << S::Key('1') << S::Snap() << S::Key(key::Right) << S::Snap()
         << S::Key(key::Tab) << S::Snap() << S::Key(key::CtrlRight) << S::Snap()
         << S::Key(key::PgDn) << S::Snap() << S::Key(key::F3) << S::Snap() << S::Key(key::Esc)
         << S::Key(key::Esc) << S::Key(key::Esc);
  const char* const goldens[] = {"adapters_menu",  "adapters_top",       "adapters_right",
                                 "adapters_tab",   "adapters_rightmost", "adapters_pgdn",
                                 "adapters_prompt"};
  // When the case's script runs on a colour VGA (DOSBox's svga_s3)
  const std::vector<sim::Screen> reference = RunSession(document, script.Steps());
  // Then the screens are the ones DOSBox shows there
  ASSERT_EQ(reference.size(), 7u);
  for (size_t i = 0; i < reference.size(); ++i) {
    EXPECT_TRUE(golden::MatchesGolden(reference[i], goldens[i])) << "snapshot " << i + 1;
  }
  // and on every other display the same 4,000 bytes, as the DOS case checks
  // on hercules and cga
  for (sim::Adapter adapter : sim::kAllAdapters) {
    Fresh(adapter);
    const std::vector<sim::Screen> shots = RunSession(document, script.Steps());
    ASSERT_EQ(shots.size(), reference.size()) << sim::AdapterName(adapter);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].bytes, reference[i].bytes)
          << goldens[i] << " on " << sim::AdapterName(adapter);
    }
  }
}

}  // namespace
