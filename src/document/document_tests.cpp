// The document readers and the page window on the simulated PC.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "base/bytes.h"
#include "document/document_file.h"
#include "document/document_lines.h"
#include "document/file_io.h"
#include "document/line_expand.h"
#include "document/open_document.h"
#include "document/page_geometry.h"
#include "document/page_window.h"
#include "platform/sim/machine.h"
#include "tests/support/doc_fixture.h"

namespace {

constexpr const char* kPath = "C:\\DOC.EXE";

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  // Puts the document on the simulated disk, opens it and reads trailer and
  // index, as an activation does.
  void Open(const std::string& bytes) { OpenOn(machine, bytes); }
  void OpenOn(sim::Machine& on, const std::string& bytes) {
    on.AddFile(kPath, bytes);
    file = FileOpenRead(kPath);
    ASSERT_EQ(lastError, 0);
    ok = ReadTrailer(file, trailer);
    if (ok) {
      ASSERT_TRUE(AllocatePageIndex(trailer.PageCount));
      ReadPageIndex(file, trailer);
    }
  }

  void OpenWindow(const std::string& bytes) { OpenWindowOn(machine, bytes); }
  void OpenWindowOn(sim::Machine& on, const std::string& bytes) {
    OpenOn(on, bytes);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(CreateWindow(trailer.LinesPerPage, trailer.PageRoom));
  }

  std::string Element(uint16_t e) {
    uint8_t text[format::kMaxLineChars];
    uint8_t n = WindowText(e, text);
    return std::string(reinterpret_cast<const char*>(text), n);
  }

  uint64_t Reads() const { return machine.counters().readCalls; }

  sim::Machine machine;
  uint16_t file = kNoHandle;
  DocumentTrailer trailer;
  bool ok = false;
};

// ---- ReadTrailer ------------------------------------------------------------

TEST_F(DocumentTest, ReadTrailer_IntactDocument_GivesItsFields) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(3, 20);
  plan.title1 = "Hello";
  plan.printMargin = 5;
  Open(fixture::BuildDocument(plan));
  EXPECT_TRUE(ok);
  EXPECT_EQ(trailer.PageCount, 3);
  EXPECT_EQ(trailer.LinesPerPage, 20);
  EXPECT_EQ(trailer.PrintMargin, 5);
  EXPECT_EQ(std::string(trailer.Title1, 5), "Hello");
}

TEST_F(DocumentTest, ReadTrailer_DamagedFiles_AreRejected) {
  std::string good = fixture::BuildDocument(fixture::NumberedDocument(1, 20));
  std::string badSignature = good;
  badSignature[fixture::TrailerOffset(good)] = '\xEF';
  std::string swapped = good;
  std::swap(swapped[fixture::TrailerOffset(good)], swapped[fixture::TrailerOffset(good) + 1]);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"signature changed", badSignature},
      {"signature bytes swapped", swapped},
      {"shorter than a trailer", good.substr(good.size() - 111)},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    ResetProgramState();
    machine.RemoveFile(kPath);
    Open(c.bytes);
    EXPECT_FALSE(ok) << c.name;
  }
}

TEST_F(DocumentTest, ReadTrailer_ShortRead_IsRejected) {
  std::string good = fixture::BuildDocument(fixture::NumberedDocument(1, 20));
  machine.AddFile(kPath, good);
  sim::FileFaults faults;
  faults.maxBytesPerRead = 100;
  machine.SetFaults(kPath, faults);
  file = FileOpenRead(kPath);
  EXPECT_FALSE(ReadTrailer(file, trailer));
  EXPECT_NE(lastError, 0);
}

// ---- ReadPageIndex and ReadPageBlock ----------------------------------------

TEST_F(DocumentTest, ReadPageIndex_OneRead_GivesEveryEntry) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(5, 20);
  plan.pages[4].resize(7);
  std::string bytes = fixture::BuildDocument(plan);
  machine.AddFile(kPath, bytes);
  file = FileOpenRead(kPath);
  ASSERT_TRUE(ReadTrailer(file, trailer));
  ASSERT_TRUE(AllocatePageIndex(trailer.PageCount));
  machine.ResetCounters();
  ReadPageIndex(file, trailer);
  EXPECT_EQ(Reads(), 1u);
  EXPECT_EQ(IndexEntry(1).BlockPosition, 513u);  // 1-based, behind 512 image bytes
  EXPECT_EQ(IndexEntry(5).LineCount, 7);
  EXPECT_EQ(IndexEntry(6).LineCount, 0);  // outside the index: an empty entry
}

TEST_F(DocumentTest, LargestBlockLength_LargestAnywhere_IsFound) {
  // Given 70 pages, one of them with longer lines, at the index's ends and
  // around the stretches the index is read in
  for (int largestPage : {1, 31, 32, 33, 64, 65, 70}) {
    fixture::DocumentPlan plan = fixture::NumberedDocument(70, 20);
    for (auto& line : plan.pages[largestPage - 1]) line += " and a longer tail of text";
    machine.AddFile(kPath, fixture::BuildDocument(plan));
    file = FileOpenRead(kPath);
    ASSERT_TRUE(ReadTrailer(file, trailer));
    ResetDocumentState();
    ASSERT_TRUE(AllocatePageIndex(trailer.PageCount));
    ReadPageIndex(file, trailer);
    for (int count : {1, 32, 33, 70, 500}) {
      // When the largest block of the first count pages is asked for
      // Then it is the largest of those index entries (all of them for a
      // count beyond the index)
      uint16_t expected = 0;
      for (int p = 1; p <= count && p <= 70; ++p) {
        expected = std::max(expected, IndexEntry(static_cast<uint16_t>(p)).BlockLength);
      }
      EXPECT_EQ(LargestBlockLength(static_cast<uint16_t>(count)), expected)
          << "page " << largestPage << " count " << count;
    }
    EXPECT_GT(LargestBlockLength(70), IndexEntry(largestPage == 1 ? 2 : 1).BlockLength);
    FileClose(file);
  }
}

TEST_F(DocumentTest, ReadPageBlock_PositionOne_IsTheFilesFirstByte) {
  Open(fixture::BuildDocument(fixture::NumberedDocument(1, 20)));
  ASSERT_TRUE(CreateWindow(20, 0));
  PageIndexEntry entry;
  entry.BlockPosition = 1;
  entry.BlockLength = 4;
  ReadPageBlock(file, entry);
  ASSERT_EQ(blockBuffer.length, 4);
  EXPECT_EQ(machine.Peek(blockBuffer.segment, 0), 0x90);  // the image filler
}

TEST_F(DocumentTest, ReadPageBlock_PastTheEnd_StaysBlank) {
  std::string bytes = fixture::BuildDocument(fixture::NumberedDocument(1, 20));
  Open(bytes);
  ASSERT_TRUE(CreateWindow(20, 0));
  PageIndexEntry entry;
  entry.BlockPosition = static_cast<uint32_t>(bytes.size() - 1);  // two bytes left
  entry.BlockLength = 10;
  ReadPageBlock(file, entry);
  EXPECT_EQ(machine.Peek(blockBuffer.segment, 2), ' ');
  EXPECT_EQ(machine.Peek(blockBuffer.segment, 9), ' ');
}

// ---- The page window ---------------------------------------------------------

TEST_F(DocumentTest, LoadPages_OnePageDocument_LeavesSecondHalfEmpty) {
  OpenWindow(fixture::BuildDocument(fixture::NumberedDocument(1, 20)));
  LoadPages(file, trailer, 1);
  EXPECT_EQ(Element(1), "P1 L1");
  EXPECT_EQ(Element(20), "P1 L20");
  for (uint16_t e = 22; e <= 41; ++e) EXPECT_EQ(Element(e), "") << e;
  EXPECT_EQ(pageWindow.windowFirst, 1);
}

TEST_F(DocumentTest, LoadPages_MovesByOnePage_ReadOnlyTheNewPage) {
  OpenWindow(fixture::BuildDocument(fixture::NumberedDocument(8, 20)));
  LoadPages(file, trailer, 3);
  EXPECT_EQ(Element(1), "P3 L1");
  EXPECT_EQ(Element(22), "P4 L1");

  machine.ResetCounters();
  LoadPages(file, trailer, 4);  // forward: page 4 moves to the first half
  EXPECT_EQ(Reads(), 1u);
  EXPECT_EQ(Element(1), "P4 L1");
  EXPECT_EQ(Element(20), "P4 L20");
  EXPECT_EQ(Element(22), "P5 L1");

  machine.ResetCounters();
  LoadPages(file, trailer, 3);  // back: page 4 moves to the second half
  EXPECT_EQ(Reads(), 1u);
  EXPECT_EQ(Element(1), "P3 L1");
  EXPECT_EQ(Element(41), "P4 L20");

  machine.ResetCounters();
  LoadPages(file, trailer, 3);  // the pair it holds: nothing read
  EXPECT_EQ(Reads(), 0u);

  LoadPages(file, trailer, 7);  // elsewhere: both pages
  EXPECT_EQ(Reads(), 2u);
  EXPECT_EQ(Element(1), "P7 L1");
  EXPECT_EQ(Element(41), "P8 L20");
}

TEST_F(DocumentTest, LoadPages_WindowFirstAndSeparators_FollowThePage) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(4, 64);
  plan.separatorRule = true;
  OpenWindow(fixture::BuildDocument(plan));
  LoadPages(file, trailer, 2);
  EXPECT_EQ(pageWindow.windowFirst, 66);
  const std::string rule(108, '=');
  EXPECT_EQ(Element(0), rule);
  EXPECT_EQ(Element(65), rule);
  EXPECT_EQ(Element(130), rule);
  EXPECT_EQ(Element(64), "P2 L64");
  EXPECT_EQ(Element(66), "P3 L1");
  EXPECT_EQ(Element(131), "");  // outside the window's elements
}

TEST_F(DocumentTest, ElementOfLine_LinesInAndAroundTheWindow) {
  // Given pages 2 and 3 of 64 lines in the window: lines 66 .. 196
  OpenWindow(fixture::BuildDocument(fixture::NumberedDocument(4, 64)));
  LoadPages(file, trailer, 2);
  const struct {
    int32_t line;
    int32_t element;
  } cases[] = {
      {65, 0},                           // the separator above page 2
      {66, 1},    {129, 64}, {130, 65},  // page 2 and the separator after it
      {195, 130},                        // page 3's last line
      {196, -1},  {64, -1},  {-999, -1},
  };
  for (const auto& c : cases) {
    // When the element of the line is asked for
    // Then it is the line's slot, or -1 outside the window
    EXPECT_EQ(ElementOfLine(c.line), c.element) << c.line;
    EXPECT_EQ(WindowHoldsLine(c.line), c.element >= 0) << c.line;
  }
  // and an emptied window holds no line
  EmptyWindow();
  EXPECT_EQ(ElementOfLine(66), -1);
}

TEST(OpenDocument, PairPageFor_Lines_GiveTheFirstPageOfAFullPair) {
  const struct {
    uint16_t pages;
    int32_t line;
    uint16_t pair;
  } cases[] = {
      // Three pages of 60 lines: page p has lines 61(p-1)+1 .. 61p.
      {3, 1, 1},    {3, 60, 1},  {3, 61, 2}, {3, 62, 2},
      {3, 130, 2},  // on the last page: the pair before it, so both halves are full
      {3, 183, 2},  // the closing separator, past the last page: still pages 2-3
      {3, 400, 2},  // far past the end
      {3, 0, 1},    {3, -50, 1}, {1, 1, 1},  {1, 61, 1},  // one page: the pair starts on it
      {10, 200, 4},
  };
  for (const auto& c : cases) {
    // Given a document of c.pages pages of 60 lines
    ResetProgramState();
    document.trailer.PageCount = c.pages;
    document.trailer.LinesPerPage = 60;
    // When the window pair for the line is chosen
    // Then it starts on the line's page, never on the last page of two or more
    EXPECT_EQ(PairPageFor(c.line), c.pair) << c.pages << " pages, line " << c.line;
  }
}

TEST_F(DocumentTest, LoadPages_NoSeparatorRule_SeparatorsAreEmpty) {
  OpenWindow(fixture::BuildDocument(fixture::NumberedDocument(2, 20)));
  LoadPages(file, trailer, 1);
  EXPECT_EQ(Element(0), "");
  EXPECT_EQ(Element(21), "");
  EXPECT_EQ(Element(42), "");
}

TEST_F(DocumentTest, LoadPage_ShortPagesAndEmptyLines_GiveEmptyTexts) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(2, 64);
  plan.pages[1].resize(10);
  plan.pages[1][3] = "";  // a length byte of 0
  OpenWindow(fixture::BuildDocument(plan));
  LoadPages(file, trailer, 1);
  const uint16_t base = 66;
  EXPECT_EQ(Element(base + 2), "P2 L3");
  EXPECT_EQ(Element(base + 3), "");
  EXPECT_EQ(Element(base + 4), "P2 L5");  // starts where the empty line did
  EXPECT_EQ(Element(base + 9), "P2 L10");
  for (uint16_t e = base + 10; e <= base + 63; ++e) EXPECT_EQ(Element(e), "") << e;
}

TEST_F(DocumentTest, LoadPage_HighCharactersAndRuns_AreExpanded) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(1, 20);
  plan.pages[0][0] = "\xC9\xCD\xCD\xBB";
  OpenWindow(fixture::BuildDocument(plan));
  LoadPages(file, trailer, 1);
  EXPECT_EQ(Element(1), "\xC9\xCD\xCD\xBB");
}

TEST_F(DocumentTest, EmptyWindow_AfterBorrowedHalf_NextLoadReadsBothPages) {
  OpenWindow(fixture::BuildDocument(fixture::NumberedDocument(6, 20)));
  LoadPages(file, trailer, 2);
  LoadPage(file, 5, WindowHalf::First);  // the print job's borrowing
  EXPECT_EQ(Element(1), "P5 L1");
  EmptyWindow();
  EXPECT_EQ(pageWindow.windowFirst, kNoWindow);
  machine.ResetCounters();
  LoadPages(file, trailer, 2);
  EXPECT_EQ(Reads(), 2u);
  EXPECT_EQ(Element(1), "P2 L1");
  EXPECT_EQ(Element(22), "P3 L1");
}

TEST_F(DocumentTest, LoadPage_DamagedBlocks_NeverReachOutside) {
  // Given a page whose LineCount exceeds L and whose block is cut short, and
  // a page whose block lies past the end of the file.
  fixture::DocumentPlan plan = fixture::NumberedDocument(3, 20);
  std::string bytes = fixture::BuildDocument(plan);
  uint32_t index = fixture::IndexOffset(bytes);
  auto put16 = [&](size_t at, uint16_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
  };
  put16(index + 0 * 8 + 6, 200);     // page 1: 200 lines claimed
  put16(index + 0 * 8 + 4, 30);      // in a block of 30 bytes
  put16(index + 1 * 8 + 0, 0xFFF0);  // page 2: far past the end
  put16(index + 1 * 8 + 2, 0x0010);
  OpenWindow(bytes);
  LoadPages(file, trailer, 1);
  // Page 1: the 30 bytes hold 30 length bytes and no line text; lines whose
  // text lies outside the block come out empty.
  for (uint16_t e = 1; e <= 20; ++e) EXPECT_LE(Element(e).size(), 154u);
  // Page 2 (second half): a blank block gives blank lengths of 32 and blank
  // text cut at the block's end.
  for (uint16_t e = 22; e <= 41; ++e) {
    std::string text = Element(e);
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos) << e;
  }
}

// ---- Page blocks ----------------------------------------------------------------

TEST(PageBlock, PageBlockLines_IntactAndCutBlocks_GiveEachLinesBytes) {
  const struct {
    const char* name;
    uint16_t lineCount;
    uint16_t blockLength;
    std::vector<uint8_t> lengths;
    uint16_t stored;
    std::vector<std::pair<uint16_t, uint16_t>> spans;  // offset, bytes inside
  } cases[] = {
      {"intact", 3, 3 + 2 + 0 + 4, {2, 0, 4}, 3, {{3, 2}, {5, 0}, {5, 4}}},
      {"last line cut", 2, 2 + 3 + 2, {3, 5}, 2, {{2, 3}, {5, 2}}},
      {"line past the end", 2, 2 + 3, {3, 4}, 2, {{2, 3}, {5, 0}}},
      {"fewer length bytes than lines", 6, 4, {}, 4, {}},
  };
  for (const auto& c : cases) {
    // Given a block of the case's geometry
    PageBlockLines lines(c.lineCount, c.blockLength);
    // Then it holds the length bytes it has room for, and each line's bytes
    // start behind the previous line's and stop at the block's end
    EXPECT_EQ(lines.Stored(), c.stored) << c.name;
    for (size_t k = 0; k < c.lengths.size(); ++k) {
      PageBlockLines::Span span = lines.Next(c.lengths[k]);
      EXPECT_EQ(span.at, c.spans[k].first) << c.name << " line " << k + 1;
      EXPECT_EQ(span.count, c.spans[k].second) << c.name << " line " << k + 1;
    }
  }
  EXPECT_EQ(BlockLengthByteAt(1), 0);
  EXPECT_EQ(BlockLengthByteAt(60), 59);
}

// ---- Page geometry and lines by number -----------------------------------------

TEST(PageGeometry, LinesAndPages_ThreePagesOfSixty_FollowTheNumbering) {
  // Given three pages of 60 lines: page p has lines 61(p-1)+1 .. 61(p-1)+60
  ResetProgramState();
  document.trailer.PageCount = 3;
  document.trailer.LinesPerPage = 60;
  // Then the separators, pages and limits are where the numbering puts them
  EXPECT_EQ(LineNumbersPerPage(), 61);
  EXPECT_EQ(LineNumberCount(), 183);
  EXPECT_EQ(SeparatorAbove(1), 0);
  EXPECT_EQ(SeparatorAbove(3), 122);
  EXPECT_EQ(LastLineOf(3), 182);
  EXPECT_EQ(TopLimit(23), 161);
  const struct {
    int32_t line;
    int32_t page;
  } cases[] = {{1, 1}, {60, 1}, {61, 2}, {62, 2}, {122, 3}, {182, 3}};
  for (const auto& c : cases) EXPECT_EQ(PageOfLine(c.line), c.page) << c.line;
}

// The document of the fixture as the open document, its window made.
class DocumentLinesTest : public DocumentTest {
 protected:
  void OpenLines(const fixture::DocumentPlan& plan) {
    Open(fixture::BuildDocument(plan));
    ASSERT_TRUE(ok);
    document.file = file;
    document.trailer = trailer;
    ASSERT_TRUE(CreateLineWindow());
  }

  std::string Line(int32_t line) {
    uint8_t text[format::kMaxLineChars];
    uint8_t n = LineText(line, text);
    return std::string(reinterpret_cast<const char*>(text), n);
  }
};

TEST_F(DocumentLinesTest, LineText_ByNumber_ReadsLinesSeparatorsAndNothingOutside) {
  // Given six pages of 20 lines with the separator rule
  fixture::DocumentPlan plan = fixture::NumberedDocument(6, 20);
  plan.separatorRule = true;
  OpenLines(plan);
  const std::string rule(108, '=');
  const struct {
    int32_t line;
    std::string text;
  } cases[] = {
      {1, "P1 L1"}, {21, rule}, {22, "P2 L1"}, {125, "P6 L20"},  // 5 x 21 + 20
      {105, rule},                                               // the separator above page 6
      {0, ""},      {126, ""},  {-999, ""},  // before line 1, the closing separator
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line), c.text) << c.line;
}

TEST_F(DocumentLinesTest, LineText_LineOutsideTheWindow_MovesToItsPair) {
  // Given six pages of 20 lines, the window on pages 1 and 2 (lines 0 .. 42)
  OpenLines(fixture::NumberedDocument(6, 20));
  ASSERT_EQ(Line(1), "P1 L1");
  // When a line of page 3 is read
  machine.ResetCounters();
  EXPECT_EQ(Line(43), "P3 L1");
  // Then the window holds the pair from its page: pages 3 and 4, both read
  EXPECT_EQ(Reads(), 2u);
  EXPECT_EQ(pageWindow.firstPage, 3);
  // and a line of page 2 moves it back by one page, reading page 2 alone,
  // after which page 3's lines come without a read
  machine.ResetCounters();
  EXPECT_EQ(Line(22), "P2 L1");
  EXPECT_EQ(Reads(), 1u);
  EXPECT_EQ(Line(43), "P3 L1");
  EXPECT_EQ(Reads(), 1u);
}

TEST_F(DocumentLinesTest, LineText_RunsOfLines_ReadAsEachLineAlone) {
  // Given documents whose lines differ in length, with empty lines and a
  // short page, so that a line read where the one before it ended shows a
  // wrong start; one of a single page (its closing separator is element
  // L + 1) and one of five pages (the last pair moves by one page)
  auto varied = [](uint16_t pages) {
    fixture::DocumentPlan plan;
    plan.linesPerPage = 6;
    plan.separatorRule = true;
    for (uint16_t p = 1; p <= pages; ++p) {
      std::vector<std::string> lines;
      for (uint16_t k = 1; k <= 6; ++k) {
        lines.push_back(k == 3 ? "" : fixture::NumberedLine(p, k) + std::string(k * p % 7u, '.'));
      }
      if (p == 2) lines.resize(4);  // a short page
      plan.pages.push_back(lines);
    }
    return plan;
  };
  for (uint16_t pages : {uint16_t{1}, uint16_t{5}}) {
    fixture::DocumentPlan plan = varied(pages);
    ResetProgramState();
    OpenLines(plan);
    // What each line of 0 .. the closing separator + 1 must read as.
    const int32_t count = static_cast<int32_t>(pages) * 7;
    std::vector<std::string> expected;
    for (int32_t line = 0; line <= count + 1; ++line) {
      int32_t p = line / 7;
      int32_t k = line % 7;
      std::string text;
      if (line >= 1 && line < count) {
        const auto& lines = plan.pages[static_cast<size_t>(p)];
        text = k == 0 ? std::string(108, '=')
                      : (static_cast<size_t>(k) <= lines.size() ? lines[k - 1] : "");
      }
      expected.push_back(text);
    }
    // When they are read forward in one run, then backward
    for (int32_t line = 0; line <= count + 1; ++line)
      EXPECT_EQ(Line(line), expected[line]) << pages << " pages, forward, line " << line;
    for (int32_t line = count + 1; line >= 0; --line)
      EXPECT_EQ(Line(line), expected[line]) << pages << " pages, backward, line " << line;
  }
  // and when the window moves between two lines in a row (five pages open),
  // the second is read from the window it is then in, not from where the
  // first was
  const int32_t count = 5 * 7;
  ASSERT_EQ(Line(5), fixture::NumberedLine(1, 5) + std::string(5, '.'));
  ASSERT_EQ(ReadyLines(count - 1, count - 1), 4);
  EXPECT_EQ(Line(6), fixture::NumberedLine(1, 6) + std::string(6, '.'));
  // also when it moves without reading a page (to the last page alone,
  // which it holds)
  ASSERT_EQ(Line(29), fixture::NumberedLine(5, 1) + std::string(5, '.'));
  LoadPages(document.file, document.trailer, 5);
  EXPECT_EQ(Line(30), fixture::NumberedLine(5, 2) + std::string(3, '.'));
}

TEST_F(DocumentLinesTest, ReadyLines_Ranges_KeepOrMoveTheWindow) {
  // Given six pages of 20 lines, the window on pages 1 and 2 (lines 0 .. 42)
  OpenLines(fixture::NumberedDocument(6, 20));
  ASSERT_EQ(ReadyLines(1, 23), 1);
  const struct {
    int32_t first;
    int32_t last;
    uint16_t pair;
    uint64_t reads;
  } cases[] = {
      {30, 41, 1, 0},    // inside: kept, although the pair rule gives page 2
      {30, 43, 2, 1},    // leaving by one page: page 3 read
      {106, 125, 5, 2},  // elsewhere: the last page's pair, both read
      {1, 1, 1, 2},      // back to the start
  };
  for (const auto& c : cases) {
    machine.ResetCounters();
    EXPECT_EQ(ReadyLines(c.first, c.last), c.pair) << c.first;
    EXPECT_EQ(Reads(), c.reads) << c.first;
    // and both ends are then read without a block read
    machine.ResetCounters();
    EXPECT_NE(Line(c.first), "") << c.first;
    EXPECT_NE(Line(c.last), "") << c.first;
    EXPECT_EQ(Reads(), 0u) << c.first;
  }
}

// ---- The window sized by the document ----------------------------------------

// The window's memory: one block of two shares, each the half's end offsets
// (2 bytes a line) and its room, rounded up to paragraphs, and the
// separator's paragraph (its length byte).
uint16_t WindowParagraphs(uint32_t linesPerPage, uint32_t room) {
  return static_cast<uint16_t>(2 * ((2 * linesPerPage + room + 15) / 16) + 1);
}

TEST_F(DocumentTest, CreateWindow_RecordedLargestPage_SizesTheWindow) {
  const std::string wide(154, 'W');
  const struct {
    const char* name;
    std::vector<std::string> page1;
    int32_t recorded;  // -1: the real figure, as pack records it
    uint16_t room;
  } cases[] = {
      {"short lines", {"ab", "cde", ""}, -1, 5},
      {"one 154-character line", {"x", wide, "y"}, -1, 156},
      {"none recorded: 154 a line", {"ab"}, 0, 20 * 154},
  };
  for (const auto& c : cases) {
    // Given a document whose largest page is page 1
    ResetProgramState();
    fixture::DocumentPlan plan = fixture::NumberedDocument(1, 20);
    plan.pages[0] = c.page1;
    plan.pages.push_back({"q"});
    plan.pageRoom = c.recorded;
    // When the window is created for it
    OpenWindow(fixture::BuildDocument(plan));
    // Then a half holds the recorded characters, and the block no more
    EXPECT_EQ(pageWindow.textRoom, c.room) << c.name;
    uint16_t paragraphs = 0;
    for (const auto& block : machine.MemoryBlocks()) {
      if (block.mcbSegment + 1 == pageWindow.segment) paragraphs = block.paragraphs;
    }
    EXPECT_EQ(paragraphs, WindowParagraphs(20, c.room)) << c.name;
    // and both pages read back in full
    LoadPages(file, trailer, 1);
    for (size_t k = 0; k < c.page1.size(); ++k)
      EXPECT_EQ(Element(static_cast<uint16_t>(k + 1)), c.page1[k]) << c.name;
    EXPECT_EQ(Element(22), "q") << c.name;
    LoadPages(file, trailer, 2);  // page 2 takes the other share
    EXPECT_EQ(Element(1), "q") << c.name;
  }
}

TEST_F(DocumentTest, LoadPage_PageLargerThanRecorded_IsCutAtTheRoom) {
  // Given a damaged trailer that records 7 characters for pages holding
  // more, and canary bytes behind each half's room
  fixture::DocumentPlan plan = fixture::NumberedDocument(1, 20);
  plan.pages[0] = {"abcd", "efghij", "klm", ""};
  plan.pages.push_back({"0123456789", "xy"});
  plan.pageRoom = 7;
  OpenWindow(fixture::BuildDocument(plan));
  ASSERT_EQ(pageWindow.textRoom, 7);
  const uint16_t textStart = 2 * 20 + 7;
  const uint16_t shareEnd = pageWindow.shareParagraphs * 16;
  for (uint16_t share = 0; share < 2; ++share) {
    uint16_t seg = static_cast<uint16_t>(pageWindow.segment + share * pageWindow.shareParagraphs);
    for (uint16_t off = textStart; off < shareEnd; ++off) machine.Poke(seg, off, 0xA5);
  }
  // When both pages are loaded, and moved through both shares
  LoadPages(file, trailer, 1);
  const std::vector<std::string> first = {"abcd", "efg", "", ""};
  const std::vector<std::string> second = {"0123456", ""};
  for (size_t k = 0; k < first.size(); ++k)
    EXPECT_EQ(Element(static_cast<uint16_t>(1 + k)), first[k]) << k;
  for (size_t k = 0; k < second.size(); ++k)
    EXPECT_EQ(Element(static_cast<uint16_t>(22 + k)), second[k]) << k;
  LoadPages(file, trailer, 2);
  EXPECT_EQ(Element(1), "0123456");
  // Then the lines are cut where the room ends and nothing is written past it
  for (uint16_t share = 0; share < 2; ++share) {
    uint16_t seg = static_cast<uint16_t>(pageWindow.segment + share * pageWindow.shareParagraphs);
    for (uint16_t off = textStart; off < shareEnd; ++off) {
      ASSERT_EQ(machine.Peek(seg, off), 0xA5) << "share " << share << " offset " << off;
    }
  }
}

// ---- Loading a page in place ------------------------------------------------

// Line codes as bytes.
std::string Codes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The pages that come closest to the room: every character a literal code
// (2 bytes for 1), every line a run (3 bytes for 154), long runs of blanks,
// runs first and literals behind them (the largest running total inside the
// page), empty and absent lines between.
std::vector<std::vector<std::string>> WorstPages() {
  const std::string literals = Repeat(Codes({0xFC, 0xDB}), 127);  // 254 bytes, 127 characters
  const std::string run = Codes({0xFD, 154, 'x'});
  const std::string blanks = Codes({0xFF, 100, 0xFF, 53, 'e'});
  std::vector<std::string> runsThenLiterals(10, run);
  for (int k = 0; k < 10; ++k) runsThenLiterals.push_back(literals);
  return {
      std::vector<std::string>(20, literals),
      std::vector<std::string>(20, run),
      std::vector<std::string>(20, blanks),
      runsThenLiterals,
      {"", run, "", literals, Codes({'a', 0x80, 0xFB}), ""},
      {literals, literals, run},  // 3 of 20 lines stored
  };
}

fixture::DocumentPlan WorstDocument(int32_t pageRoom) {
  fixture::DocumentPlan plan;
  plan.linesPerPage = 20;
  plan.pages = WorstPages();
  plan.linesAreCodes = true;
  plan.pageRoom = pageRoom;
  return plan;
}

// The text line k of page p expands to, by the reference decoder.
std::string Reference(const std::vector<std::vector<std::string>>& pages, uint16_t p, uint16_t k) {
  const std::vector<std::string>& page = pages[p - 1];
  if (k > page.size()) return "";
  const std::string& codes = page[k - 1];
  const ExpandedLine& line = ExpandLine(reinterpret_cast<const uint8_t*>(codes.data()),
                                        static_cast<uint16_t>(codes.size()));
  return std::string(reinterpret_cast<const char*>(line.chars), line.length);
}

TEST_F(DocumentTest, LoadPage_WorstPages_InPlaceAndBufferedGiveTheReferenceText) {
  const std::vector<std::vector<std::string>> pages = WorstPages();
  for (int32_t recorded : {-1, 0}) {
    // Given the worst pages, with the room pack records or none
    ResetProgramState();
    sim::Machine local;
    OpenWindowOn(local, fixture::BuildDocument(WorstDocument(recorded)));
    // Then only a document without a room gets a block buffer
    EXPECT_EQ(blockBuffer.segment != 0, recorded == 0) << recorded;
    EXPECT_EQ(pageWindow.readInPlace != 0, recorded != 0) << recorded;
    // When each page is loaded into each half, forwards and backwards
    for (int page : {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 3, 5}) {
      const uint16_t p = static_cast<uint16_t>(page);
      LoadPages(file, trailer, p);
      // Then every line is what the reference decoder makes of it
      for (uint16_t k = 1; k <= 20; ++k) {
        ASSERT_EQ(Element(k), Reference(pages, p, k)) << recorded << " page " << p << " line " << k;
        if (p < pages.size()) {
          ASSERT_EQ(Element(static_cast<uint16_t>(21 + k)),
                    Reference(pages, static_cast<uint16_t>(p + 1), k))
              << recorded << " page " << p + 1 << " line " << k;
        }
      }
    }
    FileClose(file);
  }
}

// Fills every byte of the window's block outside the half's share up to its
// room's end with a canary; true when all are still there.
class WindowCanary {
 public:
  WindowCanary(sim::Machine& machine, WindowHalf half) : machine_(machine) {
    seg_ = static_cast<uint16_t>(pageWindow.segment + (half == WindowHalf::First
                                                           ? pageWindow.firstShare
                                                           : pageWindow.firstShare ^ 1u) *
                                                          pageWindow.shareParagraphs);
    roomEnd_ = static_cast<uint16_t>(2 * pageWindow.linesPerPage + pageWindow.textRoom);
    for (const auto& block : machine.MemoryBlocks()) {
      if (block.mcbSegment + 1 == pageWindow.segment) paragraphs_ = block.paragraphs;
    }
    ForEachOutside([&](uint16_t seg, uint16_t off) { machine_.Poke(seg, off, 0xA5); });
  }
  bool Intact() {
    bool intact = true;
    ForEachOutside(
        [&](uint16_t seg, uint16_t off) { intact = intact && machine_.Peek(seg, off) == 0xA5; });
    return intact;
  }

 private:
  template <typename F>
  void ForEachOutside(F f) {
    for (uint32_t at = 0; at < paragraphs_ * 16u; ++at) {
      uint16_t seg = static_cast<uint16_t>(pageWindow.segment + at / 16);
      uint16_t off = static_cast<uint16_t>(at % 16);
      uint32_t inHalf = (static_cast<uint32_t>(seg - seg_) << 4) + off;
      if (seg >= seg_ && inHalf < roomEnd_) continue;
      f(seg, off);
    }
  }
  sim::Machine& machine_;
  uint16_t seg_ = 0;
  uint16_t roomEnd_ = 0;
  uint16_t paragraphs_ = 0;
};

TEST_F(DocumentTest, LoadPage_RecordedRoomTooSmall_CutsAndWritesOnlyInsideTheHalf) {
  const std::vector<std::vector<std::string>> pages = WorstPages();
  // Each worst page alone: its own room (exactly at the room), one byte
  // less, and far too little (a damaged document)
  for (uint16_t p = 1; p <= pages.size(); ++p) {
    fixture::DocumentPlan plan = WorstDocument(-1);
    plan.pages = {pages[p - 1], {"q"}};
    const std::string packed = fixture::BuildDocument(plan);
    const uint16_t exact = LoadLe16(reinterpret_cast<const uint8_t*>(packed.data()) +
                                    fixture::TrailerOffset(packed) + format::trailer::PageRoom);
    for (int32_t recorded : {static_cast<int32_t>(exact), exact - 1, 10}) {
      ResetProgramState();
      sim::Machine local;
      plan.pageRoom = recorded;
      OpenWindowOn(local, fixture::BuildDocument(plan));
      LoadPages(file, trailer, 2);  // the first half holds page 2, the second is empty
      WindowCanary canary(local, WindowHalf::First);
      // When the page is loaded into the first half
      LoadPage(file, 1, WindowHalf::First);
      // Then nothing outside the half's room changed
      EXPECT_TRUE(canary.Intact()) << "page " << p << " room " << recorded;
      // and every line is its reference text, or a cut of it
      bool cut = false;
      for (uint16_t k = 1; k <= 20; ++k) {
        std::string want = Reference(plan.pages, 1, k);
        std::string got = Element(k);
        ASSERT_EQ(got, want.substr(0, got.size()))
            << "page " << p << " room " << recorded << " line " << k;
        cut = cut || got.size() < want.size();
      }
      EXPECT_EQ(cut, recorded < exact) << "page " << p << " room " << recorded << " of " << exact;
      FileClose(file);
    }
  }
}

TEST_F(DocumentTest, CreateWindow_NoRoomForTheBlockBuffer_Fails) {
  // Given a document that records no room, whose largest block needs 9,300
  // bytes, and DOS memory for the index and the window but not the buffer
  fixture::DocumentPlan plan = fixture::NumberedDocument(2, 60);
  plan.pages[1] = std::vector<std::string>(60, std::string(154, 'w'));
  plan.pageRoom = 0;
  const std::string bytes = fixture::BuildDocument(plan);
  const uint16_t window = WindowParagraphs(60, 60 * 154);
  const uint16_t buffer = (60 * 155 + 15) / 16;
  for (int spare : {0, 1}) {
    ResetProgramState();
    sim::Machine local;
    // (the index and the buffer each with its memory control block; the
    // window then takes what is left)
    local.SetFreeParagraphs(static_cast<uint16_t>(1 + 1 + buffer + 1 + window - 1 + spare));
    OpenOn(local, bytes);
    // When the window is created
    bool created = CreateWindow(trailer.LinesPerPage, trailer.PageRoom);
    // Then it fails unless both blocks fit, and a failure leaves no buffer
    // that pages would be read into
    EXPECT_EQ(created, spare == 1) << spare;
    if (created) {
      LoadPages(file, trailer, 2);
      EXPECT_EQ(Element(1), std::string(154, 'w'));
    }
    FileClose(file);
  }
}

}  // namespace
