// The print dialog, the viewer's F2 and the print job, driven through the
// real program on the simulated PC: the main menu's "2", the dialog's five
// fields, the confirmation, and the bytes that reach the printer or a file.
//
// Keys typed while a job runs are read one per printed line by the Esc poll,
// so scripts that go on after a confirmation give that poll something
// harmless to take first: a snapshot marker, which records the screen and
// delivers no key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_start.h"
#include "print/print.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/sim_fixture.h"

namespace {

using Keys = std::vector<int16_t>;
constexpr int16_t kSnap = 0x7FFF;  // marker for a snapshot in a key list

const char kDocPath[] = "C:\\DOC.EXE";
const char kOutPath[] = "C:\\OUT.TXT";
const char kPrinting[] = "Printing...   Esc to Quit.";
const char kWriteError[] =
    "ERROR writing to output device.    Return to Retry.  Esc to Quit.";

// The keys of one field: the text typed over the whole field, then Enter;
// nothing typed accepts what the dialog offers.
void Field(Keys& keys, const std::optional<std::string>& typed, uint16_t width) {
  if (typed) {
    std::string text = *typed;
    text.resize(width, ' ');
    for (unsigned char c : text) keys.push_back(static_cast<int16_t>(c));
  }
  keys.push_back(13);
}

struct Dialog {
  std::optional<std::string> name = std::nullopt;
  std::optional<std::string> charSet = std::nullopt;
  std::optional<std::string> margin = std::nullopt;
  std::optional<std::string> first = std::nullopt;
  std::optional<std::string> last = std::nullopt;
};

// "2" from the main menu and all five fields; the confirmation key is the
// caller's.
Keys DialogKeys(const Dialog& d) {
  Keys keys{'2'};
  Field(keys, d.name, 18);
  Field(keys, d.charSet, 1);
  Field(keys, d.margin, 2);
  Field(keys, d.first, 3);
  Field(keys, d.last, 3);
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Row(const sim::Screen& s, int row) { return s.RowText(row); }

bool RowHasText(const std::string& row, const std::string& text) {
  return row.find(text) != std::string::npos;
}

class PrintTest : public SimTest {
 protected:
  void InstallDocument(const fixture::DocumentPlan& plan) {
    document_ = fixture::BuildDocument(plan);
    machine().AddFile(kDocPath, document_);
  }

  void Script(const Keys& keys) {
    for (int16_t k : keys) {
      if (k == kSnap) {
        machine().AddSnapshot();
      } else {
        machine().AddKey(k);
      }
    }
  }

  // Runs the program from its start with the script; it ends waiting for a
  // key once the script is used up.
  sim::RunResult Run(const Keys& keys) {
    Script(keys);
    return RunProgram(ProgramStart);
  }

  const sim::Screen& Snapshot(size_t i) {
    EXPECT_LT(i, machine().Snapshots().size());
    return machine().Snapshots().at(i);
  }

  std::string document_;
};

// Page 1 shows the margin rule and the trimming: a plain line, an empty
// line, a blank line, an indented line with trailing blanks, a line ending
// in NULs. Page 2 has one line, page 3 stores none.
fixture::DocumentPlan MixedDocument() {
  fixture::DocumentPlan plan;
  plan.linesPerPage = 20;
  plan.pages = {
      {"Alpha", "", "   ", "  Indented  ", std::string("Nul\0\0", 5)},
      {"Beta"},
      {},
  };
  return plan;
}

fixture::DocumentPlan OnePage(std::vector<std::string> lines) {
  fixture::DocumentPlan plan;
  plan.linesPerPage = 20;
  plan.pages = {std::move(lines)};
  return plan;
}

// ---- The printed bytes -------------------------------------------------------

struct MarginCase {
  const char* name;
  const char* typed;
  const char* blanks;
};

class PrintRangeMarginTest : public PrintTest,
                             public ::testing::WithParamInterface<MarginCase> {};

TEST_P(PrintRangeMarginTest, PrintRange_WholeDocument_WritesMarginLinesAndOneFormFeedPerPage) {
  // Given a three-page document and a margin typed into the dialog
  InstallDocument(MixedDocument());
  const std::string m = GetParam().blanks;

  // When all pages are printed to PRN
  sim::RunResult result = Run(DialogKeys({.margin = GetParam().typed}) + Keys{13});

  // Then every line is margin blanks, the trimmed text and CR LF; a blank
  // line has no margin; every page ends in one form feed
  ASSERT_TRUE(result.WaitingForKey()) << sim::Describe(result);
  const std::string expected = m + "Alpha\r\n" + "\r\n" + "\r\n" + m + "  Indented\r\n" + m +
                               "Nul\r\n" + "\f" + m + "Beta\r\n" + "\f" + "\r\n" + "\f";
  EXPECT_EQ(machine().PrinterOutput(), expected);
}

INSTANTIATE_TEST_SUITE_P(Margins, PrintRangeMarginTest,
                         ::testing::Values(MarginCase{"Five", "5 ", "    "},
                                           MarginCase{"One", "1 ", ""},
                                           MarginCase{"Zero", "0 ", ""},
                                           MarginCase{"MinusThree", "-3", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintTest, PrintRange_AsciiChosen_TranslatesGraphicsAndKeepsCode255) {
  // Given a line of box-drawing, shade and block characters ending in 255
  InstallDocument(OnePage({"\xC9\xCD\xBB \xB0\xDB \xC4\xBA\xF0\x80\xFF", "\xFF  "}));

  // When it is printed with the ASCII character set and margin 3
  Run(DialogKeys({.charSet = "A", .margin = "3 "}) + Keys{13});

  // Then each graphic character has its plain look-alike, the margin blanks
  // stay, and 255 (a plus sign now) is not trimmed as a blank
  EXPECT_EQ(machine().PrinterOutput(), "  +=+ || -|=++\r\n  +\r\n\f");
}

TEST_F(PrintTest, PrintRange_IbmChosen_WritesGraphicsUnchanged) {
  // Given the same kind of line
  InstallDocument(OnePage({"\xC9\xCD\xBB\xFF"}));

  // When it is printed with the offered IBM character set
  Run(DialogKeys({}) + Keys{13});

  // Then its bytes go out as stored (255 is not a blank either)
  EXPECT_EQ(machine().PrinterOutput(), "\xC9\xCD\xBB\xFF\r\n\f");
}

TEST_F(PrintTest, PrintRange_OutputFile_CreatedWithArchiveAttributeAndEmptiedFirst) {
  // Given an output file that already holds text
  InstallDocument(OnePage({"New"}));
  machine().AddFile(kOutPath, "old contents that must go", 0x00);

  // When page 1 is printed to it by a relative, lower-case name
  Run(DialogKeys({.name = "out.txt"}) + Keys{13});

  // Then the file holds only the job's bytes and has the archive attribute
  EXPECT_EQ(machine().FileContents(kOutPath), "New\r\n\f");
  EXPECT_EQ(machine().FileAttribute(kOutPath), 0x20);
  EXPECT_TRUE(machine().PrinterOutput().empty());
}

TEST_F(PrintTest, PrintRange_SubRange_PrintsOnlyThosePages) {
  // Given a five-page document
  InstallDocument(fixture::NumberedDocument(5, 20));

  // When pages 2 to 3 are printed
  Run(DialogKeys({.first = "2", .last = "3"}) + Keys{13});

  // Then the output holds exactly those pages, in order
  std::string expected;
  for (uint16_t p = 2; p <= 3; ++p) {
    for (uint16_t k = 1; k <= 20; ++k) expected += fixture::NumberedLine(p, k) + "\r\n";
    expected += "\f";
  }
  EXPECT_EQ(machine().PrinterOutput(), expected);
}

// ---- Ranges and the dialog's own exits -----------------------------------------

struct NoJobCase {
  const char* name;
  Keys keys;
};

class PrintRangeNoJobTest : public PrintTest, public ::testing::WithParamInterface<NoJobCase> {};

TEST_P(PrintRangeNoJobTest, PrintDialog_NoJob_OpensAndWritesNothing) {
  // Given a three-page document and a dialog naming an output file
  InstallDocument(fixture::NumberedDocument(3, 20));

  // When the dialog ends without a valid job
  sim::RunResult result = Run(GetParam().keys);

  // Then no output was created, nothing reached the printer and the menu
  // waits again
  ASSERT_TRUE(result.WaitingForKey()) << sim::Describe(result);
  EXPECT_FALSE(machine().HasFile(kOutPath));
  EXPECT_TRUE(machine().PrinterOutput().empty());
  EXPECT_TRUE(RowHasText(machine().RowText(19), "Enter Selection:"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRangeNoJobTest,
    ::testing::Values(
        NoJobCase{"LastBeforeFirst", DialogKeys({.name = "OUT.TXT", .first = "3", .last = "2"}) + Keys{13}},
        NoJobCase{"FirstPageZero", DialogKeys({.name = "OUT.TXT", .first = "0"}) + Keys{13}},
        NoJobCase{"LastBeyondCount", DialogKeys({.name = "OUT.TXT", .last = "4"}) + Keys{13}},
        NoJobCase{"NegativeFirst", DialogKeys({.name = "OUT.TXT", .first = "-1"}) + Keys{13}},
        NoJobCase{"EscAtConfirmation", DialogKeys({.name = "OUT.TXT"}) + Keys{27}},
        NoJobCase{"EscOnLastPageField", Keys{'2', 'O', 'U', 'T', '.', 'T', 'X', 'T', 13, 13, 13, 13, 27}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintTest, PrintDialog_Drawn_MatchesGoldenScreen) {
  // Given a document of 12 pages with a trailer margin of 4
  fixture::DocumentPlan plan = fixture::NumberedDocument(12, 20);
  plan.printMargin = 4;
  plan.title2 = "Printing Manual";
  InstallDocument(plan);

  // When the dialog opens, and later when it asks for confirmation
  Run(Keys{'2', kSnap} + Keys{13, 13, 13, 13, 13, kSnap});

  // Then the box, title, labels and offered fields stand where they belong,
  // the cursor on field 1; then the prompt with the cursor at row 25, 40
  ASSERT_EQ(machine().Snapshots().size(), 2u);
  EXPECT_TRUE(golden::MatchesGolden(Snapshot(0), "print_dialog_manual"));
  EXPECT_EQ(Snapshot(0).CursorRow(), 10);
  EXPECT_EQ(Snapshot(0).CursorCol(), 41);
  EXPECT_TRUE(golden::MatchesGolden(Snapshot(1), "print_confirm_manual"));
  EXPECT_EQ(Snapshot(1).CursorRow(), 25);
  EXPECT_EQ(Snapshot(1).CursorCol(), 40);
  EXPECT_FALSE(Snapshot(1).CursorHidden());
}

TEST_F(PrintTest, PrintDialog_EscOnCharSetField_KeepsChoiceForViewerF2) {
  // Given a page with box-drawing characters
  InstallDocument(OnePage({"\xC9\xCD\xBB", "x"}));

  // When "A" is typed into field 2 and Esc ends it, then the viewer prints
  // its page with F2
  sim::RunResult result = Run(Keys{'2', 13, 'A', 27, '1', -60});

  // Then the dialog printed nothing, and F2 used the ASCII choice
  ASSERT_TRUE(result.WaitingForKey()) << sim::Describe(result);
  EXPECT_EQ(machine().PrinterOutput(), "+=+\r\nx\r\n\f");
}

TEST_F(PrintTest, PrintDialog_EscOnNameField_StopsBeforeOtherFields) {
  // Given a document
  InstallDocument(OnePage({"x"}));

  // When field 1 ends with Esc, and a snapshot follows at the next key wait
  Run(Keys{'2', 'Q', 27, kSnap});

  // Then the menu is back at once and nothing was printed
  ASSERT_EQ(machine().Snapshots().size(), 1u);
  EXPECT_TRUE(RowHasText(Row(Snapshot(0), 19), "Enter Selection:"));
  EXPECT_TRUE(machine().PrinterOutput().empty());
}

struct KeptMarginCase {
  const char* name;
  uint16_t trailerMargin;
  std::optional<std::string> typed;
  const char* offeredNext;  // field 3 in the second dialog
  const char* blanks;       // before each line of the second job
};

class PrintDialogMarginTest : public PrintTest,
                              public ::testing::WithParamInterface<KeptMarginCase> {};

TEST_P(PrintDialogMarginTest, PrintDialog_SecondDialog_OffersMarginOfFirstJob) {
  // Given a one-line document with a trailer margin
  fixture::DocumentPlan plan = OnePage({"Text"});
  plan.printMargin = GetParam().trailerMargin;
  InstallDocument(plan);

  // When one job runs with the margin typed (or offered), and a second
  // dialog is accepted as offered, with a snapshot on its margin field
  Keys keys = DialogKeys({.margin = GetParam().typed}) + Keys{13, kSnap} +
              Keys{'2', 13, 13, kSnap, 13, 13, 13, 13};
  Run(keys);

  // Then the second dialog offers the margin the first job used, and the
  // second job prints with it
  ASSERT_EQ(machine().Snapshots().size(), 2u);
  const std::string row14 = Row(Snapshot(1), 14);
  EXPECT_EQ(row14.substr(32, 2), GetParam().offeredNext);
  const std::string job = std::string(GetParam().blanks) + "Text\r\n\f";
  EXPECT_EQ(machine().PrinterOutput(), job + job);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintDialogMarginTest,
    ::testing::Values(KeptMarginCase{"TypedFive", 0, "5 ", "5 ", "    "},
                      KeptMarginCase{"TypedMinusThreeReadsOne", 0, "-3", "1 ", ""},
                      KeptMarginCase{"TypedZeroReadsOne", 0, "0 ", "1 ", ""},
                      KeptMarginCase{"TrailerSevenAccepted", 7, std::nullopt, "7 ", "      "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The viewer's F2 ------------------------------------------------------------

TEST_F(PrintTest, PrintCurrentPage_LastPageOnView_PrintsItAndViewerReloadsOwnLines) {
  // Given a three-page document of 40 lines a page, viewed at its end
  InstallDocument(fixture::NumberedDocument(3, 40));

  // When F2 prints the page on view (one snapshot per printed line keeps
  // the script in step with the job's Esc poll), and PgUp then scrolls back
  Keys keys{'1', -79, -60};
  for (int i = 0; i < 40; ++i) keys.push_back(kSnap);
  keys = keys + Keys{kSnap, -73, kSnap};
  Run(keys);

  // Then page 3 went to PRN whole, the key-help line is back, and the view
  // shows page 2's own lines again
  std::string expected;
  for (uint16_t k = 1; k <= 40; ++k) expected += fixture::NumberedLine(3, k) + "\r\n";
  EXPECT_EQ(machine().PrinterOutput(), expected + "\f");
  const auto& snaps = machine().Snapshots();
  ASSERT_EQ(snaps.size(), 42u);
  EXPECT_TRUE(RowHasText(Row(snaps[40], 25), "F2-Print Page"));
  // End gives top line 100 (page 3, line 18); PgUp gives 78, page 2 line 37.
  EXPECT_EQ(Row(snaps[41], 2).substr(0, 6), fixture::NumberedLine(2, 37));
  EXPECT_TRUE(RowHasText(Row(snaps[41], 1), "Page  2 of 3"));
}

// ---- Abandoning -----------------------------------------------------------------

TEST_F(PrintTest, PrintPage_EscBetweenLines_EndsJobWithoutFormFeed) {
  // Given a two-page document printed to a file
  InstallDocument(fixture::NumberedDocument(2, 20));

  // When another key comes before line 2 and Esc before line 3
  sim::RunResult result = Run(DialogKeys({.name = "OUT.TXT"}) + Keys{13, 'x', kSnap, 27});

  // Then lines 1 and 2 of page 1 were written, no form feed and no page 2,
  // and the output is closed (only the standard handles and the document
  // remain open)
  ASSERT_TRUE(result.WaitingForKey()) << sim::Describe(result);
  EXPECT_EQ(machine().FileContents(kOutPath), "P1 L1\r\nP1 L2\r\n");
  EXPECT_EQ(machine().OpenHandleCount(), 6u);
}

// ---- Write failures ------------------------------------------------------------

struct FailureCase {
  const char* name;
  sim::FileFaults faults;
  Keys answers;           // keys at the error prompt
  const char* contents;   // of the output afterwards; nullptr = no file
  uint32_t beeps;
};

sim::FileFaults WriteErrorOnce() {
  sim::FileFaults f;
  f.writeErrorAt = 2;
  return f;
}
sim::FileFaults CriticalOnce() {
  sim::FileFaults f;
  f.criticalWriteAt = 2;
  return f;
}
sim::FileFaults CriticalCreate() {
  sim::FileFaults f;
  f.criticalCreate = true;
  return f;
}
sim::FileFaults CannotCreate() {
  sim::FileFaults f;
  f.openError = pc::DosError::PathNotFound;
  return f;
}

class WriteOutputFailureTest : public PrintTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteOutputFailureTest, WriteOutput_Failure_PromptsThenRetriesOrAbandons) {
  // Given a page of two lines and an output with an injected fault
  InstallDocument(OnePage({"First", "Second"}));
  machine().SetFaults(kOutPath, GetParam().faults);

  // When the job runs (snapshots feed the Esc polls of the two lines and
  // record the error prompt) and the prompt is answered
  Keys keys = DialogKeys({.name = "OUT.TXT"}) + Keys{13, kSnap, kSnap, kSnap} + GetParam().answers;
  sim::RunResult result = Run(keys);

  // Then the prompt showed with a beep per failed write; Retry sent the text
  // again, Esc ended the job at once; the output is closed
  ASSERT_TRUE(result.WaitingForKey()) << sim::Describe(result);
  ASSERT_GE(machine().Snapshots().size(), 3u);
  EXPECT_TRUE(RowHasText(Row(Snapshot(2), 25), kWriteError));
  EXPECT_EQ(machine().BellCount(), GetParam().beeps);
  if (GetParam().contents == nullptr) {
    EXPECT_FALSE(machine().HasFile(kOutPath));
  } else {
    EXPECT_EQ(machine().FileContents(kOutPath), GetParam().contents);
  }
  EXPECT_EQ(machine().OpenHandleCount(), 6u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOutputFailureTest,
    ::testing::Values(
        FailureCase{"DosErrorRetry", WriteErrorOnce(), Keys{13}, "First\r\nSecond\r\n\f", 1},
        FailureCase{"DosErrorAnyKeyRetries", WriteErrorOnce(), Keys{'r'}, "First\r\nSecond\r\n\f", 1},
        FailureCase{"DosErrorEsc", WriteErrorOnce(), Keys{27}, "First\r\n", 1},
        FailureCase{"CriticalErrorRetry", CriticalOnce(), Keys{13}, "First\r\nSecond\r\n\f", 1},
        FailureCase{"CriticalErrorEsc", CriticalOnce(), Keys{27}, "First\r\n", 1},
        // The create fails, so the first line's write already fails: the
        // snapshot order shifts by one poll, which the extra answer absorbs.
        FailureCase{"CannotCreateRetryThenEsc", CannotCreate(), Keys{13, kSnap, 27}, nullptr, 2},
        // A critical error answered during the create: DOS still gave a
        // handle, to no file; the job fails as when the create fails.
        FailureCase{"CriticalCreateRetryThenEsc", CriticalCreate(), Keys{13, kSnap, 27}, nullptr, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintTest, WriteOutput_ShortWriteRetried_WritesOnlyMissingBytes) {
  // Given an output disk that fills after 4 bytes of the first line
  InstallDocument(OnePage({"Abcdefgh", "Tail"}));
  sim::FileFaults full;
  full.diskFullAfter = 4;
  machine().SetFaults(kOutPath, full);
  Script(DialogKeys({.name = "OUT.TXT"}) + Keys{13});
  // When the error prompt shows, room is made and Return pressed; the run
  // ends at the menu's key wait
  bool answered = false;
  sim::FunctionFeed feed([&](sim::Machine& m) {
    if (answered || !RowHasText(m.RowText(25), kWriteError)) return sim::FeedAnswer::Stop();
    answered = true;
    m.SetFaults(kOutPath, sim::FileFaults{});
    return sim::FeedAnswer::Key(13);
  });
  sim::RunResult result = RunProgram(ProgramStart, feed);

  // Then the retry wrote the rest of the line once, with nothing doubled
  ASSERT_TRUE(result.WaitingForKey()) << sim::Describe(result);
  EXPECT_TRUE(RowHasText(machine().RowText(19), "Enter Selection:"));
  EXPECT_TRUE(answered);
  EXPECT_EQ(machine().FileContents(kOutPath), "Abcdefgh\r\nTail\r\n\f");
  EXPECT_EQ(machine().BellCount(), 1u);
}

TEST_F(PrintTest, PrintRange_OutputIsDocumentFile_RefusedAndDocumentUnchanged) {
  // Given the document C:\DOC.EXE, named as the output in three spellings
  for (const char* name : {"DOC.EXE", "c:\\doc.exe", "C:\\X\\..\\DOC.EXE"}) {
    SCOPED_TRACE(name);
    UseAdapter(sim::Adapter::VgaColour);
    InstallDocument(OnePage({"Line"}));
    machine().AddDirectory("C:\\X");

    // When the job is confirmed, retried once, then abandoned
    sim::RunResult result =
        Run(DialogKeys({.name = name}) + Keys{13, kSnap, kSnap, 13, kSnap, 27});

    // Then the error prompt showed on each write, and the document's bytes
    // are as they were
    ASSERT_TRUE(result.WaitingForKey()) << sim::Describe(result);
    EXPECT_EQ(machine().BellCount(), 2u);
    ASSERT_GE(machine().Snapshots().size(), 2u);
    EXPECT_TRUE(RowHasText(Row(Snapshot(1), 25), kWriteError));
    EXPECT_EQ(machine().FileContents(kDocPath), document_);
    EXPECT_EQ(machine().OpenHandleCount(), 6u);
  }
}

TEST_F(PrintTest, PrintRange_Running_ShowsPrintingMessage) {
  // Given a document
  InstallDocument(OnePage({"x"}));

  // When the job's first Esc poll takes a snapshot
  Run(DialogKeys({}) + Keys{13, kSnap});

  // Then the message line reads "Printing...   Esc to Quit." from column 2
  ASSERT_EQ(machine().Snapshots().size(), 1u);
  EXPECT_EQ(Row(Snapshot(0), 25).substr(0, 27), std::string(" ") + kPrinting);
}

// ---- Cost -------------------------------------------------------------------------

TEST_F(PrintTest, PrintRange_HundredPages_OneWritePerLineAndOneReadPerPage) {
  // Given a document of 100 pages of 60 lines
  InstallDocument(fixture::NumberedDocument(100, 60));
  Script(DialogKeys({.name = "OUT.TXT"}));
  // When the confirmation comes with the counters reset, and the run ends
  // at the menu
  bool confirmed = false;
  sim::FunctionFeed feed([&](sim::Machine& m) {
    if (confirmed) return sim::FeedAnswer::Stop();
    confirmed = true;
    m.ResetCounters();
    return sim::FeedAnswer::Key(13);
  });
  RunProgram(ProgramStart, feed);
  ASSERT_TRUE(RowHasText(machine().RowText(19), "Enter Selection:"));

  // Then each line and each form feed was one DOS write, and each page one
  // block read
  EXPECT_EQ(machine().counters().DosCalls(0x40), 100u * 60u + 100u);
  EXPECT_EQ(machine().counters().DosCalls(0x3F), 100u);
  const std::string out = machine().FileContents(kOutPath);
  EXPECT_EQ(out.substr(out.size() - 11), "P100 L60\r\n\f");
}

// ---- ToAscii ----------------------------------------------------------------------

TEST(ToAscii, Codes_ReplacedByLookAlikes) {
  // Given codes from each row of the table and around its edges
  struct Case {
    uint8_t code;
    uint8_t want;
  };
  const Case cases[] = {
      {0, 0},       {'A', 'A'},   {127, 127},   {128, '+'},   {175, '+'},   {176, '|'},
      {179, '|'},   {180, '+'},   {185, '+'},   {186, '|'},   {187, '+'},   {195, '+'},
      {196, '-'},   {197, '+'},   {201, '+'},   {205, '='},   {218, '+'},   {219, '|'},
      {222, '|'},   {223, '+'},   {239, '+'},   {240, '='},   {241, '+'},   {255, '+'},
  };
  uint8_t text[sizeof cases / sizeof cases[0]];
  for (size_t i = 0; i < sizeof text; ++i) text[i] = cases[i].code;

  // When the text is translated in place
  ToAscii(text, sizeof text);

  // Then each code has its replacement
  for (size_t i = 0; i < sizeof text; ++i) {
    EXPECT_EQ(text[i], cases[i].want) << "code " << int(cases[i].code);
  }
}

// ---- The same screens as in DOSBox -----------------------------------------------------

using PrintDosCaseTest = ProgramTest;

// The document of the DOS print_range case (tests/dos/cases/print_range.sh).
std::string DosPrintRangeDocument() {
  selfdoc::PackOptions options;
  options.title = "Print Range Test";
  options.linesPerPage = 30;
  return fixture::PackText("print_range.txt", options);
}

TEST_F(PrintDosCaseTest, PrintRange_DosRangeCase_MatchesTheDosGoldensAndBytes) {
  // Given the case's document
  // When its RANGE script runs: pages 2-3 to OUT.TXT in ASCII with margin 5,
  // then the range 3 to 2 to NONE.TXT
  using S = Step;
  const S enter = S::Key(key::Enter);
  SessionScript script;
  script << S::Key('2') << S::Snap() << "OUT.TXT" << enter << S::Key('A') << enter << "5"
         << enter << "2" << enter << enter << S::Snap() << enter << S::Snap() << S::Idle(300)
         << S::Key('2') << "NONE.TXT" << enter << enter << enter << "3" << enter << "2" << enter
         << enter << S::Key(key::Esc);
  std::vector<sim::Screen> shots = RunSession(DosPrintRangeDocument(), script.Steps());
  // Then the dialog, the confirmation and the progress message are the
  // screens DOSBox shows, and the file holds the same bytes
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_TRUE(golden::MatchesGolden(shots[0], "print_dialog"));
  EXPECT_TRUE(golden::MatchesGolden(shots[1], "print_confirm"));
  EXPECT_TRUE(golden::MatchesGolden(shots[2], "print_printing"));
  std::string page2 = "    Second page\r\n\r\n\r\n    +==+ || - =\r\n    trailing blanks\r\n"
                      "    a       b\r\n    end+\r\n    caf+\r\n";
  for (int k = 9; k <= 20; ++k) page2 += "    Page 2 line " + std::to_string(k) + "\r\n";
  std::string page3 = "    Third page\r\n";
  for (int k = 2; k <= 10; ++k) page3 += "    Page 3 line " + std::to_string(k) + "\r\n";
  EXPECT_EQ(m->FileContents(kOutPath), page2 + "\f" + page3 + "\f");
  EXPECT_FALSE(m->HasFile("C:\\NONE.TXT"));
  EXPECT_TRUE(ended);
}

TEST_F(PrintDosCaseTest, PrintCurrentPage_DosF2Case_MatchesTheDosGoldenScreens) {
  // Given the case's document
  // When its F2 script runs: End, PgUp, End, F2 (page 3 to PRN), PgUp
  using S = Step;
  const std::vector<S> steps = {
      S::Key('1'),     S::Key(key::End), S::Snap(),   S::Key(key::PgUp), S::Snap(),
      S::Key(key::End), S::Key(key::F2), S::Snap(),   S::Idle(100),      S::Snap(),
      S::Key(key::PgUp), S::Snap(),      S::Key(key::Esc), S::Key(key::Esc)};
  std::vector<sim::Screen> shots = RunSession(DosPrintRangeDocument(), steps);
  // Then every screen is the one DOSBox shows: the view is the same before
  // and after the job, and the page before shows its own lines
  ASSERT_EQ(shots.size(), 5u);
  const char* const goldens[] = {"print_f2_end", "print_f2_up", "print_f2_printing",
                                 "print_f2_end", "print_f2_up"};
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_TRUE(golden::MatchesGolden(shots[i], goldens[i])) << "snapshot " << i + 1;
  }
  EXPECT_TRUE(ended);
}

TEST_F(PrintDosCaseTest, PrintRange_DosSelfCase_RefusesTheDocumentsOwnFile) {
  // Given the document of the DOS print case (tests/dos/cases/print.sh), at
  // C:\DOC.EXE as there
  selfdoc::PackOptions options;
  options.title = "Print Test";
  options.linesPerPage = 20;
  const std::string document = fixture::PackText("print.txt", options);
  // When its SELF script names the document's own file as the output
  using S = Step;
  const S enter = S::Key(key::Enter);
  SessionScript script;
  script << S::Key('2') << "DOC.EXE" << enter << enter << enter << enter << enter << enter
         << S::Idle(1) << S::Snap() << S::Key(key::Esc) << S::Idle(200) << S::Key(key::Esc);
  std::vector<sim::Screen> shots = RunSession(document, script.Steps());
  // Then the error prompt is the screen DOSBox shows, and the document is
  // whole
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(golden::MatchesGolden(shots[0], "print_self_refused"));
  EXPECT_EQ(m->FileContents(kPath), document);
  EXPECT_TRUE(ended);
}

// The bytes a printer receives for the FreeDOS print case
// (tests/freedos/cases/print.py, which compares what reaches QEMU's parallel
// port with the same file): the whole print_range document to PRN in the
// IBM character set with margin 5.
TEST_F(PrintDosCaseTest, PrintRange_FreeDosPrnCase_PrintsTheSharedPrinterBytes) {
  // Given the print_range case's document
  // When "2", PRN, the IBM set, margin 5 and pages 1 to 3 are confirmed
  using S = Step;
  const S enter = S::Key(key::Enter);
  SessionScript script;
  script << S::Key('2') << enter << enter << "5" << enter << enter << enter << enter
         << S::Idle(300) << S::Key(key::Esc);
  RunSession(DosPrintRangeDocument(), script.Steps());
  // Then the printer received tests/data/printed/print_range_prn.txt
  const std::string path = std::string(SELFDOC_TEST_DATA) + "/printed/print_range_prn.txt";
  const char* update = std::getenv("SELFDOC_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << m->PrinterOutput();
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no " << path << " (SELFDOC_UPDATE_GOLDEN=1 writes it)";
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(m->PrinterOutput(), want.str());
  EXPECT_TRUE(ended);
}

}  // namespace
