// The selfdoc command as a user runs it: exit status, messages on standard
// error, standard input and output, and no output file after any failure.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "base/bytes.h"
#include "builder.h"
#include "internal.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// What one run of the command left behind. The status stays -1 when the shell did not exit
// normally, a value that no test expects, so such a run fails its status check.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Gives each test an empty folder of its own, in which the command runs and to which the helpers'
// file names are relative. The folder's name holds the process number and the test's name, so
// tests run side by side in several processes do not touch each other's files.
class SelfdocCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("selfdoc_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process that had the same number would otherwise bring its files
    // into this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Binary mode keeps NUL bytes and line ends as given. The stream is a temporary that closes at
  // the end of the statement, so the bytes are in the file before the command starts.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // A file that is missing reads as an empty text, not as an error. Tests that must tell the two
  // apart look at the size, at Files() or at fs::exists.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Runs selfdoc with the arguments (a shell fragment) inside the folder.
  CommandResult Selfdoc(const std::string& args) const {
    // The arguments go to the shell as they stand, so a test can add "< in.txt" or quote a name
    // with a blank. Standard output is sent to a file, hence never to a terminal, which pack
    // refuses to write a document to.
    std::string cmd = "cd '" + dir_.string() + "' && '" SELFDOC_EXE "' " + args + " >stdout.txt 2>stderr.txt";
    CommandResult r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Read("stdout.txt");
    r.err = Read("stderr.txt");
    // The two capture files go away again, so that Files() lists only what the test and the
    // command made.
    fs::remove(Path("stdout.txt"));
    fs::remove(Path("stderr.txt"));
    return r;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order; sorting lets tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Covers the three commands in a row on one document, with the page's settings given in each
// notation for a byte: C hexadecimal, assembler hexadecimal and decimal.
TEST_F(SelfdocCommand, PackInfoUnpack_GoodText_RoundTripsWithExitZero) {
  // Given a UTF-8 text with box drawing, a tab and a form feed
  const std::string text = "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Title\n\tindented  \n\fPage two\n";
  Write("in.txt", text);
  // When packed, inspected and unpacked
  CommandResult pack = Selfdoc("pack in.txt -o manual.exe --title 'My manual' --no-print --separator-rule"
                     " --color-attr 0x1E --mono-attr 70h --background-attr 35 --margin 4");
  CommandResult info = Selfdoc("info manual.exe");
  CommandResult unpack = Selfdoc("unpack manual.exe -o back.txt");
  // Then every step succeeds quietly, the document starts with the DOS
  // program's header, info shows the fields, and the text comes back.
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(pack.err, "");
  EXPECT_EQ(Read("manual.exe").substr(0, 2), "MZ");
  ASSERT_EQ(info.status, 0) << info.err;
  // The background attribute is given as decimal 35 and shown as 23h (2 * 16 + 3). The one form
  // feed makes two pages, and the stored file name is the output name in capitals.
  for (const char* line : {"FileName:        \"MANUAL.EXE\"", "Title1:          \"My manual\"",
                           "PageCount:       2", "LinesPerPage:    60", "PrintMargin:     4",
                           "MonoAttr:        70h", "ColorAttr:       1Eh", "BackgroundAttr:  23h",
                           "PrintAllowed:    no", "ResidentAllowed: yes", "SeparatorRule:   yes",
                           // page 1: 9 + 16 characters once expanded, more
                           // than its 11 + 10 bytes of codes
                           "PageRoom:        25 bytes"}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  // The text comes back as it is shown, not byte for byte: the tab has become eight blanks and the
  // two blanks at the end of its line are gone.
  EXPECT_EQ(Read("back.txt"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Title\n        indented\n\fPage two\n");
}

// Checks that pipes give the same document as files. The stored name and the title must be given
// for that: a document packed from "-" to "-" would be named DOC.EXE instead of A.EXE, and the
// bytes would differ.
TEST_F(SelfdocCommand, Pack_StandardInputAndOutput_SameBytesAsFiles) {
  Write("in.txt", "hello\nworld\n");
  ASSERT_EQ(Selfdoc("pack in.txt -o a.exe --title T").status, 0);
  CommandResult piped = Selfdoc("pack - -o - --file-name a.exe --title T < in.txt");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, Read("a.exe"));
  CommandResult unpacked = Selfdoc("unpack - --cp437 < a.exe");
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_EQ(unpacked.out, "hello\nworld\n");
}

// Each way for pack to fail must give a non-zero status and its message, and must leave the folder
// as it was. The messages that start with "selfdoc: " are compared with the command's own prefix;
// the shorter ones only ask that the option at fault is named.
TEST_F(SelfdocCommand, Pack_Failures_NonZeroOneLineAndNoOutputFile) {
  struct Case {
    const char* name;
    std::string input;
    std::string args;
    std::string message;
  };
  std::string pages8192;
  // The text ends in a form feed, and no empty page is counted after it: 8192 times "p" and a form
  // feed are the 8192 pages of the message.
  for (int i = 0; i < 8192; ++i) pages8192 += "p\f";
  // Positions in the messages are line and column, counted in characters from 1: the snowman after
  // "snow " is at 2:6, and a line of 200 is reported at 110, the first column past the 109 that
  // can be seen. The ZIP case gives its length, 8, because the bytes hold NULs that would end a
  // plain string.
  const std::vector<Case> cases = {
      {"unmappable", "fine\nsnow \xE2\x98\x83\n", "pack in.txt -o out.exe --no-transliterate",
       "selfdoc: in.txt:2:6: character U+2603"},
      {"long line refused", std::string(200, 'x'), "pack in.txt -o out.exe --long-lines=error",
       "selfdoc: in.txt:1:110: line is 200 characters long"},
      {"too many pages", pages8192, "pack in.txt -o out.exe --allow-many-pages",
       "selfdoc: in.txt: the document has 8192 pages"},
      {"missing input", "", "pack nothere.txt -o out.exe", "selfdoc: nothere.txt: cannot open:"},
      {"bad file name", "x", "pack in.txt -o out.exe --file-name 'a b.exe'", "selfdoc: file name \"a b.exe\""},
      {"title too long", "x", "pack in.txt -o out.exe --title " + std::string(36, 'T'),
       "selfdoc: title is 36 characters long"},
      {"bad attribute", "x", "pack in.txt -o out.exe --color-attr 1G", "selfdoc: --color-attr: \"1G\" is not a byte"},
      {"lines per page too small", "x", "pack in.txt -o out.exe --lines-per-page 10", "--lines-per-page"},
      {"bad long-lines value", "x", "pack in.txt -o out.exe --long-lines=fold", "--long-lines"},
      {"empty output name", "x", "pack in.txt -o ''", "selfdoc: --output: the name is empty"},
      {"empty input", "", "pack in.txt -o out.exe", "selfdoc: in.txt: no text to pack"},
      {"empty input without -o", "", "pack in.txt", "selfdoc: in.txt: no text to pack"},
      {"/dev/null", "x", "pack /dev/null -o out.exe", "selfdoc: /dev/null: no text to pack"},
      {"one of several inputs empty", "", "pack - in.txt -o out.exe < /dev/null", "selfdoc: -: no text to pack"},
      {"ZIP magic", std::string("PK\x03\x04\x14\0\0\0", 8) + "rest", "pack in.txt -o out.exe",
       "selfdoc: in.txt: is a ZIP archive, not a text"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, also where the command does not read it, so that the list of
    // files expected at the end is the same for all.
    Write("in.txt", c.input);
    CommandResult r = Selfdoc(c.args);
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    // The only line break allowed is the last character. A message of two lines would have its
    // first break earlier and fail here.
    if (c.message.rfind("selfdoc: ", 0) == 0) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": one line expected: " << r.err;
    }
    // Nothing but the input is left: no output, no temporary file.
    EXPECT_EQ(Files(), std::vector<std::string>{"in.txt"}) << c.name;
  }
}

// Relies on the output being renamed into place only after everything has succeeded. The
// comparison also fails if the old file was deleted, since a missing file reads as an empty text.
TEST_F(SelfdocCommand, Pack_FailureOverExistingOutput_LeavesItUntouched) {
  // Given an output file from an earlier run
  Write("out.exe", "earlier");
  Write("in.txt", "\xE2\x98\x83");
  // When a pack into it fails
  CommandResult r = Selfdoc("pack in.txt -o out.exe --strict");
  // Then the earlier file is still there, unchanged
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(Read("out.exe"), "earlier");
}

// Runs info and unpack on the same bad files and expects the same message from both, nothing on
// standard output and no unpacked text.
TEST_F(SelfdocCommand, InfoUnpack_NotADocument_NonZeroOneLine) {
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  };
  // Built by calling the builder directly, without the command, so that a single byte of a
  // well-formed document can then be changed.
  std::vector<uint8_t> built = BuildDocumentFromPages({{"a", "b"}}, {}, {});
  std::string damaged(built.begin(), built.end());
  // The trailer is the last 112 bytes, and the page count starts at its byte 88, low byte first.
  // The document has one page, so clearing the low byte makes the count 0.
  damaged[damaged.size() - 112 + 88] = 0;  // PageCount 0
  const std::vector<Case> cases = {
      {"text file", std::string(500, 'x'), "selfdoc: doc.exe: not a document: the file does not end in a document trailer\n"},
      {"tiny file", "MZ", "selfdoc: doc.exe: not a document: the file is 2 bytes long"},
      {"damaged", damaged, "selfdoc: doc.exe: damaged document: page count 0"},
  };
  for (const Case& c : cases) {
    Write("doc.exe", c.file);
    for (const char* command : {"info doc.exe", "unpack doc.exe -o back.txt"}) {
      CommandResult r = Selfdoc(command);
      EXPECT_NE(r.status, 0) << c.name << ", " << command;
      // Compared as a prefix, since some messages go on with details. The text-file case includes
      // the line break and so fixes its message to the end.
      EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.name << ", " << command;
      EXPECT_EQ(r.out, "") << c.name;
      EXPECT_FALSE(fs::exists(Path("back.txt"))) << c.name;
    }
  }
}

// Checks the paging of a real text with the default settings, read back through ReadDocument
// rather than through the unpack command.
TEST_F(SelfdocCommand, Pack_BundledManual_PagesAtItsFormFeedsWithAWideTable) {
  // Given the bundled example manual
  std::ifstream in(SELFDOC_EXAMPLES "/manual.txt", std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  Write("manual.txt", text);
  // When packed with no options but the name
  ASSERT_EQ(Selfdoc("pack manual.txt -o MANUAL.EXE").status, 0);
  std::string file = Read("MANUAL.EXE");
  DocumentContents doc = ReadDocument(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  // Then each form feed starts a page, no page overflows into another, and
  // some line is wider than the screen.
  size_t formFeeds = std::count(text.begin(), text.end(), '\f');
  // Form feeds separate pages, so two of them make three pages. A page that ran over its length
  // would add one and break this equality.
  EXPECT_EQ(doc.pages.size(), formFeeds + 1);
  EXPECT_GE(doc.pages.size(), 3u);
  size_t widest = 0;
  for (const auto& page : doc.pages) {
    // The default page has 60 lines. A page that overflowed would be filled to 60 before the next
    // began, so fewer than 60 on each page shows that only form feeds ended them.
    EXPECT_LT(page.size(), 60u);
    for (const auto& line : page) widest = std::max(widest, line.size());
  }
  EXPECT_GT(widest, 80u);
  EXPECT_LE(widest, 109u);  // the viewer's view shifts up to 30 columns
}

// Compares the whole of standard error, so a missing note and an extra one both fail, and the
// first case shows that an ordinary text is packed in silence. These runs all succeed: notes and
// warnings do not change the exit status.
TEST_F(SelfdocCommand, Pack_RealTexts_TellWhatWasDoneInOneLineEach) {
  struct Case {
    const char* name;
    std::string input;
    std::string args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"nothing to tell", "plain text\n", "", ""},
      {"characters mapped", "a \xE2\x80\x94 b \xC2\xA9 \xE2\x80\x9C" "c\xE2\x80\x9D\n", "",
       "selfdoc: 4 characters given a nearest form (first at in.txt:1)\n"},
      {"transliterated, the largest group first with its first line",
       "x\n\xD0\xA0\xD1\x83\xD1\x81\xD0\xBB\xD0\xB0\xD0\xBD \xE2\x80\x94 \xC2\xA9\n", "",
       "selfdoc: 6 characters transliterated (Cyrillic, first at in.txt:2), 2 given a nearest form\n"},
      {"scripts named by how many characters each has",
       "\xCE\x94\xCE\xB7 \xD0\x96\xD0\x96\xD0\x96\n", "",
       "selfdoc: 5 characters transliterated (Cyrillic, Greek, first at in.txt:1)\n"},
      {"left as \"?\" and listed below", "\xE2\x98\x83 and \xE1\x9A\xA0\n\n\xE2\x98\x83\n", "",
       "selfdoc: 3 characters written as \"?\" (first at in.txt:1)\n"
       "  in.txt:1:1: U+2603 \"\xE2\x98\x83\", 2 times\n"
       "  in.txt:1:7: U+16A0 \"\xE1\x9A\xA0\"\n"},
      {"replaced as asked: not listed", "\xE2\x80\x94 \xE2\x98\x83\xE2\x98\x83\n", "--replace",
       "selfdoc: 2 characters written as \"?\" (first at in.txt:1), 1 given a nearest form\n"},
      {"lines past the screen, allowed", std::string(120, 'x') + "\n" + std::string(110, 'y') + "\n",
       "--line-length 154",
       "selfdoc: warning: 2 lines are longer than 109 characters and cannot be fully seen on screen\n"},
      {"Latin-1 taken as code page 437", "caf\xE9\n", "--cp437",
       "selfdoc: warning: in.txt: does not look like code page 437 text (for Latin-1 or Windows-1252 use"
       " --encoding latin1 or --encoding windows-1252)\n"},
  };
  for (const Case& c : cases) {
    Write("in.txt", c.input);
    CommandResult r = Selfdoc("pack in.txt -o out.exe " + c.args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

// The error names each character without a form on a line of its own, up to twenty, and then says
// how many are left. The three cases are a short list, the full list and one that is cut.
TEST_F(SelfdocCommand, Pack_NoTransliterate_RefusalListsACharacterALine) {
  struct Case {
    const char* name;
    size_t characters;
    size_t lines;  // on standard error
    std::string last;
  };
  // The lines are one headline, at most twenty characters and, past twenty, one closing line: 2
  // gives 3, 20 gives 21, and 25 gives 1 + 20 + 1 = 22. The last letter of twenty is U+0410 + 19 =
  // U+0423.
  const std::vector<Case> cases = {
      {"two", 2, 3, "U+0411"},
      {"twenty: each listed", 20, 21, "U+0423"},
      {"twenty-five: twenty, then how many more", 25, 22, "  and 5 more"},
  };
  for (const Case& c : cases) {
    // Given a file (its name holding a line break) with that many Cyrillic letters
    std::string text;
    // A blank follows each letter, so the letters stand at columns 1, 3, 5 and so on, and the
    // first is reported at 1:1. Each letter is different, so none is folded into another's line.
    for (size_t k = 0; k < c.characters; ++k) {
      AppendUtf8(text, static_cast<char32_t>(0x0410 + k));
      text += ' ';
    }
    // Such a name could break a message in two. The shell makes the same name with printf: a
    // command substitution drops line breaks only at its end, so the one in the middle stays.
    const std::string name = "odd\nname.txt";
    Write(name, text + "\n");
    // When packed with --no-transliterate
    CommandResult r = Selfdoc("pack \"$(printf 'odd\\nname.txt')\" -o out.exe --no-transliterate");
    // Then it fails with the error line and one indented line a character,
    // the file's name shown with its line break as U+000A
    EXPECT_EQ(r.status, 1) << c.name;
    std::vector<std::string> lines;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // Asserted rather than expected, because the lines below are reached by index.
    ASSERT_EQ(lines.size(), c.lines) << c.name << ":\n" << r.err;
    EXPECT_EQ(lines[0], "selfdoc: oddU+000Aname.txt: " + std::to_string(c.characters) +
                            " characters have no code page 437 form (use --replace to write \"?\"):")
        << c.name;
    // Two blanks mark a detail. A line break let through from the file's name would give a line
    // without them and also change the count above.
    for (size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k].substr(0, 2), "  ") << c.name;
    EXPECT_EQ(lines[1], "  oddU+000Aname.txt:1:1: U+0410 \"\xD0\x90\"") << c.name;
    EXPECT_NE(lines.back().find(c.last), std::string::npos) << c.name << ": " << lines.back();
    fs::remove(Path(name));
  }
}

// Info must describe documents that pack would not have made, such as those with too long lines or
// a wrong recorded room. The status stays 0 in all of these: info reports such a document and does
// not refuse it.
TEST_F(SelfdocCommand, Info_DocumentsMadeElsewhere_ReportHiddenLinesAndUnnamedPages) {
  struct Case {
    const char* name;
    std::vector<Cp437Page> pages;
    std::vector<std::string> shown, absent;
    int32_t recorded = -1;  // PageRoom stored instead of pack's figure
  };
  // The cases sit on both sides of two limits. Of the lines of 2, 110, 154 and 109 characters only
  // two are over 109, and 999 pages get no remark while 1000 do. The room is that of the page
  // needing most: "fghij" and "k" make 6 characters against 5 for "abc" and "de", so a recorded 5
  // cuts page 2 and leaves page 1 whole.
  const std::vector<Case> cases = {
      {"lines of 110 and 154", {{"ok", std::string(110, 'x'), std::string(154, 'y'), std::string(109, 'z')}},
       {"Hidden text:     2 lines are longer than 109 characters and cannot be fully seen on screen\n",
        "PageCount:       1\n"},
       {}},
      {"1000 pages", std::vector<Cp437Page>(1000, Cp437Page{"p"}),
       {"PageCount:       1000 (over 999: the page prompt and print dialog cannot name the later pages)\n"},
       {"Hidden text"}},
      {"999 pages of 109", std::vector<Cp437Page>(999, Cp437Page{std::string(109, 'p')}),
       {"PageCount:       999\n"}, {"Hidden text"}},
      {"room recorded", {{"abc", "de"}, {"fghij", "k"}},
       {"PageRoom:        6 bytes (each half of the viewer's page window: a page's codes are read into its"
        " end and expanded from its start)\n"},
       {"cuts"}},
      // A run of 100 (3 bytes of codes), then three characters that each
      // need a literal code (6 bytes): once the run is expanded, its 100
      // characters and the literals' 6 bytes are in the half together.
      {"room above text and codes", {{std::string(100, 'x'), "\xC9\xCD\xBB"}},
       {"PageRoom:        106 bytes ("}, {"cuts"}},
      {"room recorded too small", {{"abc", "de"}, {"fghij", "k"}},
       {"PageRoom:        5 bytes, but page 2 needs 6: the viewer cuts its text there\n"}, {}, 5},
      {"none recorded", {{"abc"}},
       {"PageRoom:        0 (not recorded: the viewer keeps room for 154 characters a line, and reads each"
        " page into a buffer of its own)\n"},
       {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = BuildDocumentFromPages(c.pages, {}, {});
    // The room is a 16-bit number, low byte first, at byte 100 of the 112-byte trailer. A stored 0
    // stands for no record at all, which is why -1 and not 0 means "leave it" in the table.
    if (c.recorded >= 0) StoreLe16(file.data() + file.size() - 112 + 100, static_cast<uint16_t>(c.recorded));
    Write("doc.exe", std::string(file.begin(), file.end()));
    CommandResult r = Selfdoc("info doc.exe");
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    for (const std::string& line : c.shown) EXPECT_NE(r.out.find(line), std::string::npos) << c.name << ": " << line;
    // Looks for remarks that must not appear, which the search for expected lines would miss.
    for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << c.name << ": " << text;
  }
}

// Each case changes fields of a well-formed document so that the viewer would show it wrongly.
// Info describes the trouble where the document can still be read and refuses it otherwise; unpack
// and view refuse whatever would lose text, and accept the one case where every page still fits.
TEST_F(SelfdocCommand, InfoUnpackView_DocumentsTheViewerWouldMisread_InfoTellsOthersRefuse) {
  struct Case {
    const char* name;
    uint16_t linesPerPage;                   // stored instead of the built 60
    int32_t recorded;                        // PageRoom stored instead of pack's figure (-1: kept)
    bool shareBlocks;                        // pages 2 and 3 name page 1's block
    uint16_t lineChars;                      // each of the 60 lines of the three pages
    std::string info;                        // a line of info's output, or its one-line refusal
    std::string refusal;                     // of unpack and view ("" when they accept it)
  };
  // With a room recorded, a page's codes share the window with its text, so the message speaks of
  // the bytes the page needs.
  const std::string cutAt5536 =
      "damaged document: page 1 needs 6000 bytes; the viewer's page window holds 5536 and would cut its text";
  // With none recorded, the codes go to a buffer of their own, so only the characters count
  // against the window.
  const std::string textCutAt5536 =
      "damaged document: page 1 holds 6000 characters; the viewer's page window holds 5536 and would cut its text";
  // Each line a page may hold costs 2 bytes of a 64 KB window: 65536 - 2 * 30000 leaves 5536.
  // Sixty lines of 100 characters make 6000 and do not fit; sixty of 90 make 5400 and do, even
  // though the room stored with them, 6000, is more than the window holds.
  const std::vector<Case> cases = {
      {"L 30000: the window holds 65536 - 60000 characters", 30000, -1, false, 100,
       "PageRoom:        6000 bytes, but the viewer's page window holds only 5536 (64 KB less 2 bytes for each "
       "of 30000 lines) and page 1 needs 6000: the viewer cuts its text there\n",
       cutAt5536},
      {"L 30000, nothing recorded", 30000, 0, false, 100,
       "PageRoom:        0 (not recorded: the viewer keeps room for 154 characters a line, within 64 KB less 2 bytes "
       "for each of 30000 lines: 5536, and reads each page into a buffer of its own), but page 1 holds 6000: the "
       "viewer cuts its text there\n",
       textCutAt5536},
      {"L 30000, short pages fit", 30000, 6000, false, 90,
       "PageRoom:        6000 bytes, but the viewer's page window holds only 5536 (64 KB less 2 bytes for each "
       "of 30000 lines); every page fits\n",
       ""},
      {"L 40000, more than the viewer numbers", 40000, -1, false, 10,
       "selfdoc: doc.exe: damaged document: lines per page 40000 is more than the viewer numbers (32766)\n",
       "damaged document: lines per page 40000 is more than the viewer numbers (32766)"},
      {"every page on page 1's block", 60, -1, true, 10,
       "selfdoc: doc.exe: damaged document: page 2's block (position ", "damaged document: page 2's block (position "},
  };
  for (const Case& c : cases) {
    std::vector<Cp437Page> pages(3, Cp437Page(60, std::string(c.lineChars, 'x')));
    PackOptions o;
    o.linesPerPage = 60;
    // Built with 60 lines a page and changed only afterwards, so the pages stay as they are while
    // the trailer gives another number of lines.
    std::vector<uint8_t> file = BuildDocumentFromPages(pages, o, {});
    uint8_t* trailer = file.data() + file.size() - 112;
    StoreLe16(trailer + 90, c.linesPerPage);
    if (c.recorded >= 0) StoreLe16(trailer + 100, static_cast<uint16_t>(c.recorded));
    if (c.shareBlocks) {
      // The trailer's 32-bit number at byte 84 is the position of the page index, counted from 1,
      // hence the 1 taken off. An entry is 8 bytes long; copying the first over the second and
      // third makes all three pages name the same block.
      uint8_t* index = file.data() + LoadLe32(trailer + 84) - 1;
      std::memcpy(index + 8, index, 8);
      std::memcpy(index + 16, index, 8);
    }
    Write("doc.exe", std::string(file.begin(), file.end()));
    CommandResult info = Selfdoc("info doc.exe");
    // The start of the expected text tells which kind of case this is: a refusal is looked for on
    // standard error with status 1, a report on standard output with status 0.
    const bool refused = c.info.rfind("selfdoc: ", 0) == 0;
    EXPECT_EQ(info.status, refused ? 1 : 0) << c.name << ": " << info.err;
    EXPECT_NE((refused ? info.err : info.out).find(c.info), std::string::npos) << c.name << ": " << info.out << info.err;
    for (const char* command : {"unpack doc.exe -o back.txt", "view --dump doc.exe"}) {
      // An accepted unpack leaves this file behind. Without removing it, the check that a refused
      // command wrote nothing could find the file of an earlier run.
      fs::remove(Path("back.txt"));
      CommandResult r = Selfdoc(command);
      if (c.refusal.empty()) {
        EXPECT_EQ(r.status, 0) << c.name << ", " << command << ": " << r.err;
        continue;
      }
      EXPECT_EQ(r.status, 1) << c.name << ", " << command;
      // 18 is the length of "selfdoc: doc.exe: ", the part that stands before the refusal.
      EXPECT_EQ(r.err.substr(0, 18 + c.refusal.size()), "selfdoc: doc.exe: " + c.refusal) << c.name << ", " << command;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ", " << command << ": one line expected";
      EXPECT_FALSE(fs::exists(Path("back.txt"))) << c.name;
    }
  }
}

// Runs of blanks made one, so that a screen row compares with a contents entry.
std::string Squeeze(const std::string& s) {
  // A blank is kept only after a character that is not one, which also drops the blanks at the
  // start: "  LS(1)    User " becomes "LS(1) User".
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Follows the contents page as a reader would: takes each entry and its number, goes to that page
// in the viewer and looks for the heading there. This catches page numbers that are wrong by one,
// which a check of the text alone would not show.
TEST_F(SelfdocCommand, PackContents_PageOfEachEntry_ShowsItsHeadingAfterF1) {
  // Given a Markdown file with three levels of headings and a rendered
  // manual page, with text between the headings
  std::string markdown = "# Selfdoc Guide\n\nIntro.\n";
  // The numbered lines are there to push later headings onto other pages; the word differs from
  // part to part so that a failure's screen shows which part it is in.
  auto filler = [](int lines, const char* word) {
    std::string s;
    for (int i = 1; i <= lines; ++i) s += std::string(word) + " " + std::to_string(i) + "\n";
    return s;
  };
  markdown += filler(50, "intro") + "\n## Installing\n\n" + filler(15, "step") + "\n### From source\n\n" +
              filler(70, "build") + "\nRunning it\n----------\n\n" + filler(10, "run");
  const std::string manual = "LS(1)                User Commands                LS(1)\n\nNAME\n       ls - list\n\n"
                             "SYNOPSIS\n       ls [OPTION]... [FILE]...\n\nDESCRIPTION\n" +
                             filler(65, "       describe") + "\nAUTHOR\n       Written by someone.\n";
  Write("guide.md", markdown);
  Write("ls.txt", manual);
  // When packed with a contents page
  CommandResult pack = Selfdoc("pack guide.md ls.txt --contents -o DOC.EXE");
  ASSERT_EQ(pack.status, 0) << pack.err;
  CommandResult text = Selfdoc("unpack DOC.EXE");
  ASSERT_EQ(text.status, 0) << text.err;
  // Then the contents page lists the headings in order
  std::vector<std::pair<std::string, int>> entries;
  std::istringstream lines(text.out);
  std::string line;
  std::getline(lines, line);
  ASSERT_EQ(line, "Contents");
  // The line under "Contents" is read and passed over; the entries start after it.
  std::getline(lines, line);
  // The list ends at the first empty line or at the form feed that starts the next page, whichever
  // comes first.
  while (std::getline(lines, line) && !line.empty() && line[0] != '\f') {
    size_t dots = line.find(" ..");
    ASSERT_NE(dots, std::string::npos) << line;
    // The heading is what stands before the dots, the page number what follows the last blank.
    // Blanks are made one, as the manual page's header line has wide gaps between its parts.
    entries.push_back({Squeeze(line.substr(0, dots)), std::stoi(line.substr(line.rfind(' ') + 1))});
  }
  const std::vector<std::string> expected = {"Selfdoc Guide", "Installing", "From source", "Running it",
                                             "LS(1) User Commands LS(1)", "NAME", "SYNOPSIS", "DESCRIPTION",
                                             "AUTHOR"};
  // The loop below uses the same index for both lists, so a different count must stop the test
  // here.
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(entries[k].first, expected[k]);
  // and the real viewer on the simulated PC, given F1 and the listed
  // number, shows the page with the heading on screen
  for (const auto& [heading, page] : entries) {
    CommandResult view = Selfdoc("view DOC.EXE --dump --keys \"1,F1,'" + std::to_string(page) + "',Enter\"");
    ASSERT_EQ(view.status, 0) << view.err;
    std::istringstream rows(view.out);
    std::string row;
    std::getline(rows, row);
    // The number takes at least two columns on the screen's first row: page 3 is shown as "Page  3
    // of", page 12 as "Page 12 of".
    EXPECT_NE(row.find("Page " + std::string(page < 10 ? " " : "") + std::to_string(page) + " of"),
              std::string::npos) << heading << ": " << row;
    bool shown = false;
    // The first row has been read above, so this goes from row 2 to row 24. A row must equal the
    // heading as a whole, so "NAME" inside a sentence does not count. Markdown marks stay in the
    // text but not in the contents, hence the forms with one to three "#".
    for (int r = 2; r <= 24 && std::getline(rows, row); ++r) {
      std::string s = Squeeze(row);
      shown = shown || s == heading || s == "# " + heading || s == "## " + heading || s == "### " + heading;
    }
    EXPECT_TRUE(shown) << heading << " not on screen at page " << page << ":\n" << view.out;
  }
}

// The title must be taken from the text after unpacking and decoding, not from the raw bytes, in
// which none of these three headings could be read correctly.
TEST_F(SelfdocCommand, Pack_DefaultTitle_FromTheTextAsItReads) {
  struct Case {
    const char* name;
    std::string file, bytes, args, title;
  };
  // The UTF-16 text is a 2-byte mark and seven characters of 2 bytes, 16 bytes in all; the length
  // is given because half of them are NULs. The Latin-1 byte E9 is expected back from info as the
  // two UTF-8 bytes C3 A9.
  const std::vector<Case> cases = {
      {"gzip", "guide.md", "# Gzipped Guide\ntext\n", "guide.md.gz", "Gzipped Guide"},
      {"Latin-1", "latin.md", "# Caf\xE9 notes\n", "latin.md --encoding latin1", "Caf\xC3\xA9 notes"},
      {"UTF-16", "wide.md", std::string("\xFF\xFE#\0 \0W\0i\0d\0e\0\n\0", 16), "wide.md", "Wide"},
  };
  for (const Case& c : cases) {
    Write(c.file, c.bytes);
    // The name is a character pointer; making the other side a std::string compares the letters
    // and not the addresses. gzip replaces guide.md by guide.md.gz, which is the name the
    // arguments give.
    if (c.name == std::string("gzip")) {
      ASSERT_EQ(std::system(("gzip -f '" + Path(c.file) + "'").c_str()), 0);
    }
    CommandResult pack = Selfdoc("pack " + c.args + " -o DOC.EXE");
    ASSERT_EQ(pack.status, 0) << c.name << ": " << pack.err;
    CommandResult info = Selfdoc("info DOC.EXE");
    EXPECT_NE(info.out.find("Title1:          \"" + c.title + "\"\n"), std::string::npos) << c.name << "\n" << info.out;
  }
}

// Three inputs, the last one "-" among files, with a.txt also serving as standard input. Each
// comes on a page of its own, in the order of the arguments.
TEST_F(SelfdocCommand, Pack_SeveralInputs_EachFromANewPage) {
  Write("a.txt", "first\n");
  Write("b.md", "second\n");
  ASSERT_EQ(Selfdoc("pack a.txt b.md - -o DOC.EXE < a.txt").status, 0);
  CommandResult text = Selfdoc("unpack DOC.EXE");
  EXPECT_EQ(text.out, "first\n\fsecond\n\ffirst\n");
}

TEST_F(SelfdocCommand, HelpAndVersion_ExitZero) {
  CommandResult help = Selfdoc("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* name : {"pack", "info", "unpack"}) EXPECT_NE(help.out.find(name), std::string::npos) << name;
  CommandResult packHelp = Selfdoc("pack --help");
  EXPECT_EQ(packHelp.status, 0);
  EXPECT_NE(packHelp.out.find("--lines-per-page"), std::string::npos);
  CommandResult version = Selfdoc("--version");
  EXPECT_EQ(version.status, 0);
  // The version comes from the build as a string literal and is joined to the texts around it at
  // compile time, so the test needs no change for a new version.
  EXPECT_EQ(version.out, "selfdoc " SELFDOC_VERSION_TEXT "\n");
  EXPECT_NE(Selfdoc("").status, 0);
  EXPECT_NE(Selfdoc("frobnicate").status, 0);
}

// Without a line break find gives npos, and the whole text is returned; an empty text stays empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Separates the two kinds of failure: 2 when the command line itself is wrong, 1 when it is right
// but the work fails, as for a file that does not exist. The few runs that succeed are there
// because they look like errors and are none.
TEST_F(SelfdocCommand, CommandLine_UsageErrorsAndFailures_ExitStatusAndOneLine) {
  struct Case {
    std::string args;
    int status;
    std::string firstLine;  // of standard error; a prefix
  };
  Write("in.txt", "text\n");
  // In "--title -x" the word with the dash is the title and not an option, so the run succeeds. A
  // message names the command where the parser finds the fault ("pack: --margin"), but not where
  // ParseByteValue does ("--color-attr"): its 300 has no more than three digits and fails for
  // being over 255.
  const std::vector<Case> cases = {
      {"", 2, "Makes self-displaying documents for DOS"},
      {"pakc in.txt", 2, "selfdoc: unknown command \"pakc\"; did you mean \"pack\"?"},
      {"frobnicate", 2, "selfdoc: unknown command \"frobnicate\""},
      {"help vew", 2, "selfdoc: help: unknown command \"vew\"; did you mean \"view\"?"},
      {"pack in.txt --titel X", 2, "selfdoc: pack: unknown option \"--titel\"; did you mean \"--title\"?"},
      {"pack --title -x in.txt", 0, ""},
      {"-x", 2, "selfdoc: unknown option \"-x\""},
      {"pack in.txt --long-lines=fold", 2,
       "selfdoc: pack: --long-lines: \"fold\" is none of cut|error|wrap"},
      {"pack in.txt --lines-per-page 10", 2, "selfdoc: pack: --lines-per-page: 10 is outside 20..200"},
      {"pack in.txt --margin x", 2, "selfdoc: pack: --margin: \"x\" is not a whole number 0..99"},
      {"pack in.txt --color-attr 300", 2, "selfdoc: --color-attr: \"300\" is not a byte value"},
      {"pack in.txt --width 120 --line-length 100", 2, "selfdoc: width 120 is outside 20..100 (the line length)"},
      {"pack in.txt --heading '(ab'", 2, "selfdoc: --heading: \"(ab\" is not a regular expression"},
      {"pack in.txt --encoding no-such-code", 2, "selfdoc: --encoding: unknown encoding \"no-such-code\""},
      {"pack in.txt --encoding latin1 -o out.exe", 0, ""},
      {"view in.txt --keys Bogus", 2, "selfdoc: --keys: key list: \"Bogus\" is not a key name"},
      {"view in.txt --keys 1,,2", 2, "selfdoc: --keys: key list: empty item"},
      {"run in.txt --machine bogus", 2, "selfdoc: run: --machine: \"bogus\" is none of DOSBox's machine types"},
      {"run in.txt --machine ''", 2, "selfdoc: run: --machine: \"\" is none of DOSBox's machine types"},
      {"run in.txt --cycles fast", 2, "selfdoc: run: --cycles: \"fast\" is not auto, max or a number of cycles"},
      {"run in.txt --cycles -5", 2, "selfdoc: run: --cycles: \"-5\" is not auto, max or a number of cycles"},
      {"run in.txt --cycles 0", 2, "selfdoc: run: --cycles: \"0\" is not auto, max or a number of cycles"},
      {"run in.txt --cycles 99999999999", 2, "selfdoc: run: --cycles: \"99999999999\" is not auto"},
      {"run in.txt --captures no/such/folder", 2, "selfdoc: run: --captures: no/such/folder: no such folder"},
      {"run in.txt --captures in.txt", 2, "selfdoc: run: --captures: in.txt: not a folder"},
      {"pack in.txt --title", 2, "selfdoc: pack: --title needs a value"},
      {"pack", 2, "selfdoc: pack: TEXT is required"},
      {"info a.exe b.exe", 2, "selfdoc: info: unexpected argument: b.exe"},
      {"unpack a.exe b.exe c.exe", 2, "selfdoc: unpack: unexpected arguments: b.exe c.exe"},
      {"info missing.exe", 1, "selfdoc: missing.exe: cannot open: No such file or directory"},
      {"pack missing.txt", 1, "selfdoc: missing.txt: cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    CommandResult r = Selfdoc(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_EQ(FirstLine(r.err).substr(0, c.firstLine.size()), c.firstLine) << c.args;
    // Only messages are held to one line. The usage text shown for an empty command line has many
    // lines and starts without the prefix, so it is left out.
    if (c.firstLine.rfind("selfdoc: ", 0) == 0) {
      EXPECT_EQ(r.err, FirstLine(r.err) + "\n") << c.args;
    }
  }
}

// The same usage text goes to standard output when asked for and to standard error when no command
// is given, so a script can tell help from a mistake.
TEST_F(SelfdocCommand, Help_EveryPage_ListsCommandsWithinEightyColumns) {
  CommandResult usage = Selfdoc("");
  CommandResult help = Selfdoc("help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage.err);  // selfdoc alone shows the same usage
  // The two blanks after a line break and the blank behind the name find the entry in the list of
  // commands, not a mention of the word elsewhere in the text.
  for (const char* name : {"pack ", "info ", "unpack ", "view ", "run ", "help "}) {
    EXPECT_NE(help.out.find("\n  " + std::string(name)), std::string::npos) << name;
  }
  EXPECT_EQ(Selfdoc("help pack").out, Selfdoc("pack --help").out);
  EXPECT_NE(Selfdoc("help pack").out.find("--long-lines cut|error|wrap"), std::string::npos);
  EXPECT_NE(Selfdoc("help pack").out.find("a form feed in the text ends a page"), std::string::npos);
  for (const char* page : {"--help", "pack --help", "info --help", "unpack --help", "view --help", "run --help"}) {
    CommandResult r = Selfdoc(page);
    EXPECT_EQ(r.status, 0) << page;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      // Counts characters, not bytes: in UTF-8 the bytes after the first of a character have the
      // form 10xxxxxx and are passed over, so a letter of two bytes takes one column.
      size_t columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
      EXPECT_LE(columns, 80u) << page << ": " << line;
    }
  }
}

// Keeps apart two names: the file on disk, which is the one asked for with -o, and the name stored
// in the document, which must suit DOS.
TEST_F(SelfdocCommand, Pack_OutputNames_WrittenFileAndStoredName) {
  struct Case {
    std::string args;
    std::string written;  // the file that appears beside in.txt; "-" standard output (a pipe)
    std::string storedName;
    std::string warning;  // standard error
  };
  // The stored name has at most eight characters before the extension, in capitals: "user-guide"
  // gives "USER-GUI" and "Apache-2.0" gives "APACHE-2". A blank becomes "_", and so does a letter
  // of two UTF-8 bytes, once and not twice. Without -o the file is made beside its input under the
  // stored name; for "-" as the only input it goes to standard output.
  const std::vector<Case> cases = {
      {"pack in.txt", "IN.EXE", "IN.EXE", ""},
      {"pack sub/user-guide.md", "sub/USER-GUI.EXE", "USER-GUI.EXE", ""},
      {"pack in.txt -o lic-GPL-3.exe", "lic-GPL-3.exe", "LIC-GPL-.EXE", ""},
      {"pack in.txt -o Apache-2.0.exe", "Apache-2.0.exe", "APACHE-2.EXE", ""},
      {"pack in.txt -o 'my manual.exe'", "my manual.exe", "MY_MANUA.EXE", ""},
      {"pack in.txt -o sub/sch\xC3\xB6n.exe", "sub/sch\xC3\xB6n.exe", "SCH_N.EXE", ""},
      {"pack in.txt -o Apache-2.0.exe --file-name guide.exe", "Apache-2.0.exe", "GUIDE.EXE", ""},
      {"pack in.txt -o MANUAL", "MANUAL", "MANUAL",
       "selfdoc: warning: MANUAL does not end in .EXE; DOS starts a program only by a name NAME.EXE\n"},
      {"pack in.txt -o -", "-", "IN.EXE", ""},
      {"pack - < in.txt", "-", "DOC.EXE", ""},
  };
  for (const Case& c : cases) {
    // Starting from an empty folder makes sure that the file read below was written by this case.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    Write("in.txt", "text\n");
    Write("sub/user-guide.md", "text\n");
    CommandResult r = Selfdoc(c.args);
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.err, c.warning) << c.args;
    std::string file = c.written == "-" ? r.out : Read(c.written);
    // The trailer alone takes 112 bytes. A file that was not written reads as empty and stops the
    // case here, before ReadDocument is given nothing.
    ASSERT_GT(file.size(), 112u) << c.args << ": " << c.written << " not written";
    DocumentContents doc = ReadDocument(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    // The field has a fixed size and may be filled to its end without a closing NUL, so the length
    // is bounded by the field.
    EXPECT_EQ(std::string(doc.trailer.FileName, strnlen(doc.trailer.FileName, sizeof doc.trailer.FileName)),
              c.storedName)
        << c.args;
  }
}

TEST_F(SelfdocCommand, Pack_StandardOutputATerminal_Refused) {
  // Given standard output on a terminal (script gives the command one)
  Write("in.txt", "text\n");
  // The Selfdoc helper sends output to a file and so cannot be used here. With -e, script passes
  // on the exit status of the command it runs; its own record goes to /dev/null, and what the
  // terminal showed is caught in typescript.txt.
  std::string cmd = "cd '" + dir_.string() + "' && script -qec \"'" SELFDOC_EXE "' pack in.txt -o -\" /dev/null"
                    " > typescript.txt 2>&1";
  int raw = std::system(cmd.c_str());
  // Then nothing is written there and the command fails saying why
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  std::string shown = Read("typescript.txt");
  EXPECT_NE(shown.find("selfdoc: standard output is a terminal"), std::string::npos) << shown;
  // "MZ" would be the start of a document, so its absence shows that not even the first bytes were
  // sent.
  EXPECT_EQ(shown.find("MZ"), std::string::npos);
}

// Gives the rules for the default title: the first heading in the text, else the input's name
// without its extension.
TEST_F(SelfdocCommand, Pack_NoTitleGiven_FirstHeadingOrFileName) {
  struct Case {
    std::string text;
    std::string title1;
  };
  // The first heading wins even if a later one has a higher level. "#include" is no heading by its
  // mark, as no blank follows the "#", but the line of dashes right below makes it one; dashes
  // after an empty line do not. Seven marks, or a heading of 40 characters, leave the file name
  // "in". The last case is compared in code page 437, where the accented letter is 82h and the
  // double line CDh.
  const std::vector<Case> cases = {
      {"Some words\n\n# The Guide #\n\n## Later\n", "The Guide"},
      {"### Third level first\n# Top\n", "Third level first"},
      {"Setup Notes\n===========\nbody\n", "Setup Notes"},
      {"Chapter\n---\n", "Chapter"},
      {"#include <stdio.h>\n-----\n", "#include <stdio.h>"},
      {"plain text\n\n-----\nno heading above a rule after a blank line\n", "in"},
      {"####### seven is no heading\n", "in"},
      {"# " + std::string(40, 'x') + "\n", "in"},
      {"# Caf\xC3\xA9 \xE2\x95\x90\n", "Caf\x82 \xCD"},
  };
  for (const Case& c : cases) {
    Write("in.txt", c.text);
    CommandResult r = Selfdoc("pack in.txt -o out.exe");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string file = Read("out.exe");
    DocumentContents doc = ReadDocument(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    // The field is padded with blanks and read at its full size, so the padding is cut off before
    // comparing.
    std::string title(doc.trailer.Title1, sizeof doc.trailer.Title1);
    title.erase(title.find_last_not_of(' ') + 1);
    EXPECT_EQ(title, c.title1) << c.text;
  }
}

// Each case prepares a folder with shell commands, runs selfdoc once and then tests the folder
// with another shell command, because a right message alone would not show that a file was left
// unharmed.
TEST_F(SelfdocCommand, UnsafeOutputsAndInputs_RefusedOrHandledWithOneLine) {
  struct Case {
    const char* name;
    std::string setUp;  // shell commands run in the folder first
    std::string args;
    int status;
    std::string message;  // the start of standard error ("" for none)
    std::string check;    // a shell test that must hold afterwards
  };
  // Holds only while in.txt has its first content; the shell drops the line break at the end of
  // what cat prints.
  const std::string intact = "[ \"$(cat in.txt)\" = text ]";
  // The input is recognised under another spelling, through a symbolic link and as a hard link,
  // since files are compared by device and inode. Forcing works on a file of mode 444 because it
  // is replaced by a rename, which needs write permission on the folder only, and the new file
  // keeps the 444. The large files are made by truncate without data, so they take hardly any disk
  // space: 800M is 838860800 bytes, over the limit of 760124800. A FIFO that nobody writes to must
  // be refused without waiting for it.
  const std::vector<Case> cases = {
      {"output is the input", "", "pack in.txt -o in.txt", 2, "selfdoc: in.txt: is the input in.txt", intact},
      {"output is ./input", "", "pack in.txt -o ./in.txt", 2, "selfdoc: ./in.txt: is the input in.txt", intact},
      {"output links to the input", "ln -s in.txt link.exe", "pack in.txt -o link.exe", 2,
       "selfdoc: link.exe: is the input in.txt", intact},
      {"output is a hard link of the input", "ln in.txt hard.exe", "pack in.txt -o hard.exe", 2,
       "selfdoc: hard.exe: is the input in.txt", intact},
      {"unpack onto its document", "", "unpack doc.exe -o doc.exe", 2, "selfdoc: doc.exe: is the input", 
       "[ \"$(head -c 2 doc.exe)\" = MZ ]"},
      {"read-only output", "cp doc.exe ro.exe && chmod 444 ro.exe", "pack in.txt -o ro.exe", 2,
       "selfdoc: ro.exe: the file is read-only; use --force to replace it", "cmp -s doc.exe ro.exe"},
      {"read-only output forced", "echo old > ro.exe && chmod 444 ro.exe", "pack in.txt -o ro.exe --force", 0, "",
       "[ \"$(stat -c %a ro.exe)\" = 444 ] && [ \"$(head -c 2 ro.exe)\" = MZ ]"},
      {"symlink output written through", "echo old > real.exe && ln -s real.exe out.exe", "pack in.txt -o out.exe",
       0, "", "[ -L out.exe ] && [ \"$(head -c 2 real.exe)\" = MZ ]"},
      {"dangling symlink output", "ln -s new.exe out.exe", "pack in.txt -o out.exe", 0, "",
       "[ -L out.exe ] && [ \"$(head -c 2 new.exe)\" = MZ ]"},
      {"output in a missing folder", "", "pack in.txt -o no/such/out.exe", 2,
       "selfdoc: no/such/out.exe: cannot write in no/such: No such file or directory; choose another place with -o",
       "[ ! -e no ]"},
      {"read-only printer file of view", "echo old > ro.txt && chmod 444 ro.txt", "view --dump doc.exe --printer ro.txt",
       2, "selfdoc: ro.txt: the file is read-only; choose another file with --printer", "[ \"$(cat ro.txt)\" = old ]"},
      {"captures folder not made", "", "run doc.exe --captures shots/new", 2,
       "selfdoc: run: --captures: shots/new: no such folder", "[ ! -e shots ]"},
      {"info of /dev/zero", "", "info /dev/zero", 1, "selfdoc: /dev/zero: not a regular file", ""},
      {"unpack of /dev/zero", "", "unpack /dev/zero", 1, "selfdoc: /dev/zero: not a regular file", ""},
      {"view of /dev/zero", "", "view --dump /dev/zero", 1, "selfdoc: /dev/zero: not a regular file", ""},
      {"info of a FIFO", "mkfifo fifo", "info fifo", 1, "selfdoc: fifo: not a regular file", ""},
      {"view of a FIFO", "mkfifo fifo", "view --dump fifo", 1, "selfdoc: fifo: not a regular file", ""},
      {"info of a folder", "mkdir folder", "info folder", 1, "selfdoc: folder: not a regular file", ""},
      {"info of a 3 GB file", "truncate -s 3G big.exe", "info big.exe", 1,
       "selfdoc: big.exe: not a document: the file does not end in a document trailer", ""},
      {"view of a 3 GB file", "truncate -s 3G big.exe", "view --dump big.exe", 1, "selfdoc: big.exe: not a document", ""},
      {"pack of a text too large", "truncate -s 800M big.txt", "pack big.txt", 1,
       "selfdoc: big.txt: more text than a document can hold (at most 760124800 bytes)", "[ ! -e BIG.EXE ]"},
      {"pack of /dev/zero", "", "pack /dev/zero -o out.exe", 1, "selfdoc: /dev/zero: more text than a document can hold",
       "[ ! -e out.exe ]"},
  };
  // The third argument starts with "MZ", which the case of unpacking onto the document looks for
  // afterwards at the start of doc.exe.
  std::vector<uint8_t> built = BuildDocumentFromPages({{"a", "b"}}, {}, std::vector<uint8_t>{'M', 'Z', 0, 0});
  for (const Case& c : cases) {
    // Links, read-only files and outputs of one case must not be met by the next.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("in.txt", "text\n");
    Write("doc.exe", std::string(built.begin(), built.end()));
    if (!c.setUp.empty()) {
      // If the preparation failed, the command would be tested on another situation than the one
      // named, so the test stops.
      ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + c.setUp).c_str()), 0) << c.name;
    }
    CommandResult r = Selfdoc(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.name << ": " << r.err;
    if (!c.message.empty()) {
      EXPECT_EQ(r.err, FirstLine(r.err) + "\n") << c.name;
    }
    if (!c.check.empty()) {
      // The shell's status is 0 only when the test holds; anything else fails the case and shows
      // the command.
      EXPECT_EQ(std::system(("cd '" + dir_.string() + "' && " + c.check).c_str()), 0) << c.name << ": " << c.check;
    }
  }
}

// Shows that a program which ends before drawing anything is reported as a failure, instead of its
// empty screen being printed as if it were the document.
TEST_F(SelfdocCommand, ViewDump_ProgramEndsAtStart_ItsMessageAndNonZero) {
  // Given a document, and a simulated PC with too little memory for it
  Write("in.txt", "text\n");
  ASSERT_EQ(Selfdoc("pack in.txt -o doc.exe").status, 0);
  // When it is viewed as text
  CommandResult r = Selfdoc("view --dump doc.exe --free-memory 2");
  // Then the program's own message is shown, with a non-zero exit
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selfdoc: view: the program ended at start: Not enough memory to show the document.\n");
  EXPECT_EQ(r.out, "");
}

// The option names in a text: "-o", "--long-lines", each once; a dash
// inside a word ("text-mode", "F1-F10") starts none.
std::set<std::string> OptionNamesIn(const std::string& text) {
  // The dash counts as part of a word, so "--long-lines" is taken as one name.
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  std::set<std::string> names;
  for (size_t i = 0; i < text.size(); ++i) {
    // A dash behind a letter, a digit or another dash is inside a word. One behind a backslash is
    // passed over too: it is the "\-" of a manual page that ManText has not yet read.
    if (text[i] != '-' || (i > 0 && (wordChar(text[i - 1]) || text[i - 1] == '\\'))) continue;
    size_t end = i;
    while (end < text.size() && wordChar(text[end])) ++end;
    std::string word = text.substr(i, end - i);
    size_t dashes = word.rfind("--", 0) == 0 ? 2 : 1;
    // A letter must follow the dashes, so "-5" in a message about a number and a bare "--" are not
    // taken for options.
    if (word.size() > dashes && std::isalpha(static_cast<unsigned char>(word[dashes]))) names.insert(word);
    // The loop then steps over the character at end, which cannot be a dash, since dashes belong
    // to the word; no name is missed.
    i = end;
  }
  return names;
}

// A manual page's text with "\\-" read as "-" and font changes ("\\fB") dropped.
std::string ManText(const std::string& roff) {
  // "\fB\-o\fR" becomes "-o". The option is then preceded by no letter or backslash, which
  // OptionNamesIn needs in order to see it.
  std::string out;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') {
      out += '-';
      ++i;
    } else if (roff[i] == '\\' && i + 2 < roff.size() && roff[i + 1] == 'f') {
      // Two characters here and one by the loop itself pass over the three of a font change with a
      // one-letter name.
      i += 2;
    } else {
      out += roff[i];
    }
  }
  return out;
}

// Compares both ways, so an option added to the program without the manual page fails, and so does
// one that was removed from the program but is still described.
TEST_F(SelfdocCommand, ManPage_ListsTheOptionsHelpLists) {
  // Given the manual page, its "\-" read as "-"
  std::ifstream in(SELFDOC_MAN_PAGE);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string page = ManText(buffer.str());
  // And the options every command's help lists
  std::set<std::string> helpOptions;
  // The empty name asks for the help of the application itself, whose options belong on the page
  // too.
  for (const char* command : {"", "pack", "info", "unpack", "view", "run"}) {
    std::string help = Selfdoc(std::string("help ") + command).out;
    // The list starts at the line "Options:". Were it missing, substr would throw and the test
    // would fail instead of passing with an empty list.
    std::string listed = help.substr(help.find("\nOptions:"));
    for (const std::string& name : OptionNamesIn(listed)) {
      helpOptions.insert(name);
      // Then the page names each
      EXPECT_TRUE(OptionNamesIn(page).count(name)) << "selfdoc.1 lacks " << name << " of " << command;
    }
  }
  // And names no option the help lacks
  for (const std::string& name : OptionNamesIn(page)) {
    EXPECT_TRUE(helpOptions.count(name)) << "selfdoc.1 names " << name << ", which no help lists";
  }
}

// The option list of a command's help: every option name it shows.
std::set<std::string> HelpOptions(const std::string& help) {
  return OptionNamesIn(help.substr(help.find("\nOptions:")));
}

// Guards against advice that cannot be followed: a check shared by commands could name "-o" to a
// user of view, whose option is --printer. For each failure, the options in the message are looked
// up in that command's own help.
TEST_F(SelfdocCommand, Failures_EveryOptionAHintNames_IsAnOptionOfTheCommand) {
  // Given failures whose messages tell what to use instead, in a folder
  // the command may not write in (as another user when run as root, whom
  // permissions do not stop)
  struct Case {
    std::string command;
    std::string setUp;
    std::string input;
    std::string args;
    std::string hint;  // in standard error
  };
  // Root passes the permission check on a folder of mode 555, so there the locked cases need
  // another user. For an ordinary user the text is empty and no second run is made.
  const std::string asOther =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Besides its hint, each case holds what is needed to fail: a file of mode 444, a folder of mode
  // 555, or a text that cannot be read or packed as it stands. The text "t\0e\0x\0t\0" is UTF-16
  // without a mark at its start, and its length is given because of the NULs.
  const std::vector<Case> cases = {
      {"pack", "cp in.txt ro.exe && chmod 444 ro.exe", "x\n", "pack in.txt -o ro.exe",
       "use --force"},
      {"pack", "", "snow \xE2\x98\x83\n", "pack in.txt -o out.exe --strict", "--replace"},
      {"pack", "", "x\n", "pack in.txt -o out.exe --title " + std::string(36, 'T'),
       "--truncate-titles"},
      {"pack", "", "caf\xE9\n", "pack in.txt -o out.exe", "--encoding"},
      {"pack", "", std::string("t\0e\0x\0t\0", 8), "pack in.txt -o out.exe", "--encoding UTF-16LE"},
      {"pack", "mkdir locked && cp in.txt locked/ && chmod 555 locked", "x\n", "pack locked/in.txt",
       "selfdoc: locked/IN.EXE: cannot write in locked: Permission denied; choose another place "
       "with -o"},
      {"unpack", "cp doc.exe ro.txt && chmod 444 ro.txt", "x\n", "unpack doc.exe -o ro.txt",
       "use --force"},
      {"unpack", "mkdir locked && chmod 555 locked", "x\n", "unpack doc.exe -o locked/out.txt",
       "choose another place with -o"},
      {"view", "echo old > ro.txt && chmod 444 ro.txt", "x\n",
       "view --dump doc.exe --printer ro.txt", "choose another file with --printer"},
      {"view", "mkdir locked && chmod 555 locked", "x\n",
       "view --dump doc.exe --printer locked/prn.txt", "choose another place with --printer"},
  };
  std::vector<uint8_t> built =
      BuildDocumentFromPages({{"a", "b"}}, {}, std::vector<uint8_t>{'M', 'Z', 0, 0});
  // A locked folder is opened again, so that a user who is not root can
  // remove it.
  auto unlock = [this] { std::system(("chmod -R u+w '" + dir_.string() + "'").c_str()); };
  for (const Case& c : cases) {
    // The case before may have left a folder of mode 555, from which nothing can be removed until
    // it is writable again.
    unlock();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("in.txt", c.input);
    Write("doc.exe", std::string(built.begin(), built.end()));
    if (!c.setUp.empty()) {
      ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + c.setUp).c_str()), 0) << c.setUp;
    }
    // When the command fails
    CommandResult r = Selfdoc(c.args);
    // Replaces the result of the run as root. Read-only files need no such run, because
    // CheckOutputPath counts a file without any write permission as read-only for root as well.
    if (!asOther.empty() && c.setUp.find("locked") != std::string::npos) {
      // The shell that opens stderr.txt is still root and only the command runs as the other user,
      // so the message can be caught in a folder where that user may not write.
      std::string cmd = "cd '" + dir_.string() + "' && " + asOther + "'" SELFDOC_EXE "' " + c.args +
                        " 2>stderr.txt";
      int raw = std::system(cmd.c_str());
      r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      r.err = Read("stderr.txt");
    }
    // Then its message gives the hint, and every option it names is one
    // the command's help lists
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.hint), std::string::npos) << c.args << ": " << r.err;
    const std::set<std::string> options = HelpOptions(Selfdoc("help " + c.command).out);
    // Looks at all options in the message, not only at the one in the hint, so a wrong name beside
    // a right one is found too.
    for (const std::string& name : OptionNamesIn(r.err)) {
      EXPECT_TRUE(options.count(name)) << c.args << ": the hint names " << name << ", which "
                                       << c.command << " lacks: " << r.err;
    }
  }
  // The last case leaves its folder locked, and TearDown could not remove it as an ordinary user.
  unlock();
}

}  // namespace
}  // namespace selfdoc
