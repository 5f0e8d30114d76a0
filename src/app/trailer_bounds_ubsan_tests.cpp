// Damaged page geometry in the trailer: whatever PageCount and LinesPerPage
// a file holds, the values the viewer derives from them stay in range. Built
// with UBSan (tests_ubsan), so an overflow anywhere on the way fails the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "viewer/viewer.h"

namespace {

class TrailerBoundsTest : public ProgramTest {
 protected:
  // A two-page document whose trailer claims pages pages of lines lines.
  void RunClaiming(uint16_t pages, uint16_t lines, const std::vector<int16_t>& keys) {
    std::string bytes = fixture::BuildDocument(fixture::NumberedDocument(2, 20));
    size_t t = fixture::TrailerOffset(bytes);
    bytes[t + 88] = static_cast<char>(pages & 0xFF);
    bytes[t + 89] = static_cast<char>(pages >> 8);
    bytes[t + 90] = static_cast<char>(lines & 0xFF);
    bytes[t + 91] = static_cast<char>(lines >> 8);
    RunFile(bytes, keys);
  }

  std::string Label() const { return m->RowText(1).substr(62, 18); }
};

TEST_F(TrailerBoundsTest, Viewer_DamagedPageGeometry_StaysInRange) {
  const struct {
    uint16_t pages;
    uint16_t lines;
    int32_t topLimit;
    const char* labelAtEnd;
    const char* labelAtPage999;  // the page prompt's field holds 3 digits
  } cases[] = {
      // 8191 pages (what the index holds) of 32,766 lines.
      {65535, 65535, 8191 * 32767 - 22, "Page  8191 of 8191", "Page  999 of 8191 "},
      // The last screen starts on page 8180 of 8191 one-line pages.
      {40000, 1, 8191 * 2 - 22, "Page  8180 of 8191", "Page  999 of 8191 "},
      {8191, 200, 8191 * 201 - 22, "Page  8191 of 8191", "Page  999 of 8191 "},
      {1, 1762, 1763 - 22, "Page  1 of 1      ", "Page  1 of 1      "},
      // No pages of no lines: one page of one line.
      {0, 0, 2 - 22, "Page  1 of 1      ", "Page  1 of 1      "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages of " << c.lines << " lines");
    // Given a trailer with that geometry, when the reader goes to the end
    Fresh();
    RunClaiming(c.pages, c.lines, {'1', key::End});
    // Then the top limit and the page label come from the bounded values
    EXPECT_EQ(viewer.topLimit, c.topLimit);
    EXPECT_EQ(Label(), c.labelAtEnd);
    // and the page prompt's clamp too, also back to page 1 from the end
    Fresh();
    RunClaiming(c.pages, c.lines, {'1', key::F1, '9', '9', '9', key::Enter});
    EXPECT_EQ(Label(), c.labelAtPage999);
    Fresh();
    RunClaiming(c.pages, c.lines, {'1', key::End, key::F1, '1', key::Enter});
    EXPECT_EQ(Label().substr(0, 8), "Page  1 ");
  }
}

}  // namespace
