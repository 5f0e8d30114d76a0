// The selfdoc command as a user runs it: exit status, messages on standard
// error, standard input and output, and no output file after any failure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "builder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

class SelfdocCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("selfdoc_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Runs selfdoc with the arguments (a shell fragment) inside the folder.
  CommandResult Selfdoc(const std::string& args) const {
    std::string cmd = "cd '" + dir_.string() + "' && '" SELFDOC_EXE "' " + args + " >stdout.txt 2>stderr.txt";
    CommandResult r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Read("stdout.txt");
    r.err = Read("stderr.txt");
    fs::remove(Path("stdout.txt"));
    fs::remove(Path("stderr.txt"));
    return r;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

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
  for (const char* line : {"FileName:        \"MANUAL.EXE\"", "Title1:          \"My manual\"",
                           "PageCount:       2", "LinesPerPage:    60", "PrintMargin:     4",
                           "MonoAttr:        70h", "ColorAttr:       1Eh", "BackgroundAttr:  23h",
                           "PrintAllowed:    no", "ResidentAllowed: yes", "SeparatorRule:   yes"}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  EXPECT_EQ(Read("back.txt"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Title\n        indented\n\fPage two\n");
}

TEST_F(SelfdocCommand, Pack_StandardInputAndOutput_SameBytesAsFiles) {
  Write("in.txt", "hello\nworld\n");
  ASSERT_EQ(Selfdoc("pack in.txt -o a.exe").status, 0);
  CommandResult piped = Selfdoc("pack - -o - --file-name a.exe < in.txt");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, Read("a.exe"));
  CommandResult unpacked = Selfdoc("unpack - --cp437 < a.exe");
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_EQ(unpacked.out, "hello\nworld\n");
}

TEST_F(SelfdocCommand, Pack_Failures_NonZeroOneLineAndNoOutputFile) {
  struct Case {
    const char* name;
    std::string input;
    std::string args;
    std::string message;
  };
  std::string pages8192;
  for (int i = 0; i < 8192; ++i) pages8192 += "p\f";
  const std::vector<Case> cases = {
      {"unmappable", "fine\nsnow \xE2\x98\x83\n", "pack in.txt -o out.exe",
       "selfdoc: in.txt:2:6: character U+2603"},
      {"long line refused", std::string(200, 'x'), "pack in.txt -o out.exe --long-lines=error",
       "selfdoc: in.txt:1:155: line is 200 characters long"},
      {"too many pages", pages8192, "pack in.txt -o out.exe", "selfdoc: in.txt: the document has 8192 pages"},
      {"missing input", "", "pack nothere.txt -o out.exe", "selfdoc: nothere.txt: cannot open:"},
      {"output name not 8.3", "x", "pack in.txt -o manual.html", "selfdoc: file name \"manual.html\" is not a DOS"},
      {"bad file name", "x", "pack in.txt -o out.exe --file-name 'a b.exe'", "selfdoc: file name \"a b.exe\""},
      {"title too long", "x", "pack in.txt -o out.exe --title " + std::string(36, 'T'),
       "selfdoc: title is 36 characters long"},
      {"bad attribute", "x", "pack in.txt -o out.exe --color-attr 1G", "selfdoc: --color-attr: \"1G\" is not a byte"},
      {"lines per page too small", "x", "pack in.txt -o out.exe --lines-per-page 10", "--lines-per-page"},
      {"bad long-lines value", "x", "pack in.txt -o out.exe --long-lines=fold", "--long-lines"},
      {"stdout without a name", "x", "pack in.txt -o -", "selfdoc: --file-name is needed"},
      {"no output option", "x", "pack in.txt", "--output is required"},
  };
  for (const Case& c : cases) {
    Write("in.txt", c.input);
    CommandResult r = Selfdoc(c.args);
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    if (c.message.rfind("selfdoc: ", 0) == 0) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": one line expected: " << r.err;
    }
    // Nothing but the input is left: no output, no temporary file.
    EXPECT_EQ(Files(), std::vector<std::string>{"in.txt"}) << c.name;
  }
}

TEST_F(SelfdocCommand, Pack_FailureOverExistingOutput_LeavesItUntouched) {
  // Given an output file from an earlier run
  Write("out.exe", "earlier");
  Write("in.txt", "\xE2\x98\x83");
  // When a pack into it fails
  CommandResult r = Selfdoc("pack in.txt -o out.exe");
  // Then the earlier file is still there, unchanged
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(Read("out.exe"), "earlier");
}

TEST_F(SelfdocCommand, InfoUnpack_NotADocument_NonZeroOneLine) {
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  };
  std::vector<uint8_t> built = BuildDocumentFromPages({{"a", "b"}}, {}, {});
  std::string damaged(built.begin(), built.end());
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
      EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.name << ", " << command;
      EXPECT_EQ(r.out, "") << c.name;
      EXPECT_FALSE(fs::exists(Path("back.txt"))) << c.name;
    }
  }
}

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
  EXPECT_EQ(doc.pages.size(), formFeeds + 1);
  EXPECT_GE(doc.pages.size(), 3u);
  size_t widest = 0;
  for (const auto& page : doc.pages) {
    EXPECT_LT(page.size(), 60u);
    for (const auto& line : page) widest = std::max(widest, line.size());
  }
  EXPECT_GT(widest, 80u);
  EXPECT_LE(widest, 109u);  // the viewer's view shifts up to 30 columns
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
  EXPECT_EQ(version.out, "selfdoc " SELFDOC_VERSION_TEXT "\n");
  EXPECT_NE(Selfdoc("").status, 0);
  EXPECT_NE(Selfdoc("frobnicate").status, 0);
}

}  // namespace
}  // namespace selfdoc
