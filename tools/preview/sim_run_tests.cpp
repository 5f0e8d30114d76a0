#include "sim_run.h"

#include <gtest/gtest.h>

#include "screen_look.h"
#include "tests/support/doc_fixture.h"

namespace preview {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> NumberedDocument(uint16_t pages) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(pages, 60);
  plan.title1 = "Preview Fixture";
  return Bytes(fixture::BuildDocument(plan));
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The 1-based row whose text (trimmed) is `text`, or 0.
int RowHolding(const sim::Screen& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (Trimmed(screen.RowText(row)) == text) return row;
  }
  return 0;
}

// Keys from a list, counting the polls the program made while busy.
class CountingFeed final : public KeyFeed {
 public:
  explicit CountingFeed(std::vector<int16_t> keys) : list_(std::move(keys)) {}
  FeedAnswer WhenWaiting(sim::Machine& machine) override { return list_.WhenWaiting(machine); }
  FeedAnswer WhenBusy(sim::Machine&) override {
    ++busyPolls;
    return FeedAnswer::Nothing();
  }
  uint64_t busyPolls = 0;

 private:
  ListFeed list_;
};

TEST(SimRun, RunDocument_NoKeys_StopsAtTheMainMenu) {
  // Given a document and no keys
  std::vector<uint8_t> doc = NumberedDocument(3);
  ListFeed feed({});
  // When it runs
  RunResult result = RunDocument(doc, feed);
  // Then the run stops at the first key wait, the menu on screen
  EXPECT_FALSE(result.programEnded);
  EXPECT_NE(result.screen.RowText(7).find("Preview Fixture"), std::string::npos);
  EXPECT_EQ(result.screen.RowText(10).substr(27, 18), "1) - View Document");
  EXPECT_EQ(result.screen.RowText(19).substr(28, 16), "Enter Selection:");
}

TEST(SimRun, RunDocument_ViewerKeys_ShowTheScreenAfterTheLastKey) {
  // Given a three-page document and the keys View, PgDn, Right
  std::vector<uint8_t> doc = NumberedDocument(3);
  ListFeed feed({'1', -81, -77});
  // When it runs
  RunResult result = RunDocument(doc, feed);
  // Then every key was used and the viewer shows top line 23 at offset 2,
  // column 1 covered by the sideways marker
  EXPECT_EQ(feed.Used(), 3u);
  EXPECT_FALSE(result.programEnded);
  EXPECT_NE(result.screen.RowText(1).find("Page  1 of 3"), std::string::npos);
  EXPECT_EQ(Trimmed(result.screen.RowText(2)), "\xAE L23");
  EXPECT_EQ(Trimmed(result.screen.RowText(3)), "\xAE L24");
}

TEST(SimRun, RunDocument_ExitChoice_EndsTheProgramWithItsExitCode) {
  // Given the menu's exit choice
  std::vector<uint8_t> doc = NumberedDocument(3);
  ListFeed feed({'4'});
  // When it runs
  RunResult result = RunDocument(doc, feed);
  // Then the program ends with exit code 0, having written its identification line
  EXPECT_TRUE(result.programEnded);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput.rfind("SELFDOC Viewer", 0), 0u);
}

TEST(SimRun, RunDocument_KeyAfterASearch_IsGivenWhenTheSearchHasEnded) {
  // Given a search that runs over many pages, polling the keyboard once a
  // line, and a Down typed after it
  std::vector<uint8_t> doc = NumberedDocument(30);
  std::vector<int16_t> search = {'1', -61, 'P', '2', '9', ' ', 'L', '5', 13};
  CountingFeed searchOnly(search);
  std::vector<int16_t> searchThenDown = search;
  searchThenDown.push_back(-80);
  ListFeed withDown(searchThenDown);
  // When both run
  RunResult hit = RunDocument(doc, searchOnly);
  RunResult afterDown = RunDocument(doc, withDown);
  // Then the search looked at the keyboard while busy without being given
  // a key, found the line, and the Down moved the view one line after the
  // hit (a key given while the search polls would have been dropped)
  EXPECT_GT(searchOnly.busyPolls, 100u);
  int hitRow = RowHolding(hit.screen, "P29 L5");
  ASSERT_GE(hitRow, 2);
  EXPECT_EQ(RowHolding(afterDown.screen, "P29 L5"), hitRow - 1);
  EXPECT_EQ(withDown.Used(), searchThenDown.size());
}

TEST(SimRun, RunDocument_PrintPageKey_CollectsThePrinterOutput) {
  // Given the viewer's print-page key on page 1
  std::vector<uint8_t> doc = NumberedDocument(3);
  ListFeed feed({'1', -60});
  // When it runs
  RunResult result = RunDocument(doc, feed);
  // Then what went to PRN is page 1's lines
  EXPECT_NE(result.printerOutput.find("P1 L1\r\n"), std::string::npos);
  EXPECT_NE(result.printerOutput.find("P1 L60\r\n"), std::string::npos);
  EXPECT_EQ(result.printerOutput.find("P2 L1"), std::string::npos);
}

TEST(SimRun, RunDocument_TwoRuns_StartFromAFreshProgramState) {
  // Given one run that leaves the viewer on page 3 with other colours
  std::vector<uint8_t> doc = NumberedDocument(3);
  ListFeed first({'1', -79, 'f', 'b'});
  RunDocument(doc, first);
  // When the next run only opens the viewer
  ListFeed second({'1'});
  RunResult result = RunDocument(doc, second);
  // Then it starts at line 1 in the document's colours
  EXPECT_EQ(Trimmed(result.screen.RowText(2)), "P1 L1");
  EXPECT_EQ(result.screen.Attr(2, 1), 0x1F);
}

TEST(SimRun, RunDocument_InstallAsTsr_DosPromptThenF12PopsUp) {
  const struct {
    std::vector<int16_t> keys;
    const char* text;  // what one row of the screen must show
    bool ended;
  } cases[] = {
      // "3) - Install as TSR" and hot key 1: the install line over a prompt
      {{'3', '1'}, "TSR Installed.  Press <Ctrl+Alt-D> to view document.", false},
      {{'3', '1'}, "C:\\>  (preview: F12 presses the hot key, Esc ends)", false},
      // F12: the resident copy pops up at its main menu
      {{'3', '1', -134}, "3) - Remove TSR", false},
      // "1" there opens the viewer; F10 gives the prompt back; Esc ends
      {{'3', '1', -134, '1', -68}, "C:\\>  (preview: F12 presses the hot key, Esc ends)", false},
      {{'3', '1', -134, '4', 27}, "C:\\>  (preview: F12 presses the hot key, Esc ends)", true},
  };
  for (const auto& c : cases) {
    // Given a document that allows resident use
    std::vector<uint8_t> doc = NumberedDocument(3);
    ListFeed feed(c.keys);
    // When the keys install it and go on at the prompt
    RunResult result = RunDocument(doc, feed);
    // Then the screen shows what a DOS user would see
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
      shown = shown || result.screen.RowText(row).find(c.text) != std::string::npos;
    EXPECT_TRUE(shown) << c.text;
    EXPECT_EQ(result.programEnded, c.ended) << c.text;
  }
}

}  // namespace
}  // namespace preview
