// The `selfdoc view` and `selfdoc run` commands as a script sees them: run
// through the shell with standard output a pipe.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/display_adapters.h"
#include "tests/support/doc_fixture.h"

namespace {
namespace fs = std::filesystem;

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error
};

CommandResult RunSelfdoc(const std::string& arguments) {
  std::string command = std::string(SELFDOC_EXE) + " " + arguments + " 2>&1";
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class ViewCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ =
        (fs::temp_directory_path() / ("selfdoc-view-command-" + std::to_string(getpid()) + ".exe"))
            .string();
    fixture::DocumentPlan plan = fixture::NumberedDocument(3, 60);
    plan.title1 = "Command Fixture";
    std::ofstream(path_, std::ios::binary) << fixture::BuildDocument(plan);
  }
  void TearDown() override { fs::remove(path_); }
  std::string path_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  return lines;
}

TEST_F(ViewCommand, View_OutputNotATerminal_PrintsTheFirstScreenAndSucceeds) {
  // Given a document and standard output a pipe
  // When it is viewed
  CommandResult result = RunSelfdoc("view " + path_);
  // Then the menu is printed as 25 lines of text, exit status 0
  EXPECT_EQ(result.status, 0) << result.output;
  std::vector<std::string> lines = Lines(result.output);
  ASSERT_EQ(lines.size(), 25u) << result.output;
  EXPECT_NE(lines[6].find("Command Fixture"), std::string::npos);
  EXPECT_NE(lines[9].find("1) - View Document"), std::string::npos);
}

TEST_F(ViewCommand, View_KeysAndDump_PrintTheScreenAfterTheKeys) {
  // Given keys that open the viewer and go to the last page
  // When they are given with --dump
  CommandResult result = RunSelfdoc("view --dump --keys '1,End' " + path_);
  // Then the screen shows page 3's last line on row 24
  EXPECT_EQ(result.status, 0) << result.output;
  std::vector<std::string> lines = Lines(result.output);
  ASSERT_EQ(lines.size(), 25u) << result.output;
  EXPECT_NE(lines[0].find("Page  3 of 3"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[23].substr(0, 6), "P3 L60");
}

TEST_F(ViewCommand, View_Faults_ExitNonZeroWithAMessage) {
  // Given a bad key list, keys past the program's end, a file that is no
  // document and a missing file
  std::ofstream(path_ + ".txt") << "plain text\n";
  // clang-format off
  const std::pair<std::string, std::string> cases[] = {
      {"view --keys '1,Nope' " + path_, "\"Nope\""},
      {"view --keys '4,1' " + path_, "the program ended after 1 of the 2 keys"},
      {"view " + path_ + ".txt", path_ + ".txt: "},
      {"view " + path_ + ".missing", path_ + ".missing"},
      {"run --dosbox /nonexistent/dosbox " + path_, path_ + ": no DOS viewer in front of the document"},
  };
  // clang-format on
  for (const auto& [arguments, message] : cases) {
    // When the command runs
    CommandResult result = RunSelfdoc(arguments);
    // Then it fails and says why
    EXPECT_NE(result.status, 0) << arguments;
    EXPECT_NE(result.output.find(message), std::string::npos) << arguments << ": " << result.output;
  }
  fs::remove(path_ + ".txt");
}

TEST_F(ViewCommand, View_Adapter_TakesEveryToolNameOfTheAdapterTable) {
  // Given the tool names of the adapter table
  std::vector<std::string> names;
#define VIEW_TEST_TOOL_NAME(name, code, segment, colour, snow, tool) \
  if (const char* t = tool) names.emplace_back(t);
  DISPLAY_ADAPTERS(VIEW_TEST_TOOL_NAME)
#undef VIEW_TEST_TOOL_NAME
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    // When the document is viewed on that adapter
    CommandResult result = RunSelfdoc("view --dump --adapter " + name + " " + path_);
    // Then it runs and shows the menu
    EXPECT_EQ(result.status, 0) << name << ": " << result.output;
    EXPECT_NE(result.output.find("Command Fixture"), std::string::npos) << name;
  }
  // and a name not in the table is refused with the list of them all
  CommandResult refused = RunSelfdoc("view --adapter pc98 " + path_);
  EXPECT_NE(refused.status, 0);
  for (const std::string& name : names) {
    EXPECT_NE(refused.output.find(name), std::string::npos) << name << ": " << refused.output;
  }
}

TEST_F(ViewCommand, View_Printing_WritesHostFilesAndNamesThem) {
  // Given a folder to work in, and the bytes printing pages 1-3 gives
  // (margin 1: no blanks, CR LF lines, a form feed after each page)
  fs::path dir = fs::temp_directory_path() / ("selfdoc-view-print-" + std::to_string(getpid()));
  std::string expected;
  for (uint16_t p = 1; p <= 3; ++p) {
    for (uint16_t k = 1; k <= 60; ++k) expected += fixture::NumberedLine(p, k) + "\r\n";
    expected += "\f";
  }
  const std::string dialog = "2,Enter,Enter,Enter,Enter,Enter,Enter";  // PRN, I, 1, 1, 3, confirm
  struct Case {
    std::string keys;
    std::string options;
    std::string existing;  // a host file there before
    std::string written;
    std::string note;  // on standard error
  };
  // clang-format off
  const Case cases[] = {
      {"2,'OUT.TXT',Enter,Enter,Enter,Enter,Enter,Enter", "", "", "OUT.TXT",
       "selfdoc: view: C:\\OUT.TXT was written to OUT.TXT\n"},
      {"2,'C:\\OUT.TXT',Enter,Enter,Enter,Enter,Enter,Enter", "", "OUT.TXT", "OUT-2.TXT",
       "selfdoc: view: C:\\OUT.TXT was written to OUT-2.TXT\n"},
      {dialog, "--printer printed.txt", "", "printed.txt", ""},
      {dialog, "", "", "doc-PRN.txt", "selfdoc: view: what was printed to PRN was written to doc-PRN.txt\n"},
      {dialog, "", "doc-PRN.txt", "doc-PRN-2.txt",
       "selfdoc: view: what was printed to PRN was written to doc-PRN-2.txt\n"},
      {"2,'LPT2',Enter,Enter,Enter,Enter,Enter,Enter", "", "", "doc-LPT2.txt",
       "selfdoc: view: what was printed to LPT2 was written to doc-LPT2.txt\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(path_, dir / "doc.exe");
    if (!c.existing.empty()) std::ofstream(dir / c.existing) << "earlier";
    // When the document prints from the preview
    std::string command = "cd '" + dir.string() +
                          "' && '" SELFDOC_EXE "' view --dump doc.exe --keys \"" + c.keys + "\" " +
                          c.options + " 2>stderr.txt >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << c.keys;
    // Then the printed bytes are in the host file, which is named on exit,
    // and a file there before is left as it was
    std::ifstream written(dir / c.written, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, expected) << c.keys << " " << c.options;
    std::ifstream err(dir / "stderr.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>()),
              c.note);
    if (!c.existing.empty()) {
      std::ifstream before(dir / c.existing);
      EXPECT_EQ(
          std::string((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>()),
          "earlier");
    }
  }
  fs::remove_all(dir);
}

TEST(BundledManual, Drawings_MatchTheScreensTheProgramShows) {
  // Given the bundled manual, packed with the title its menu drawing shows
  std::ifstream in(SELFDOC_EXAMPLES "/manual.txt", std::ios::binary);
  const std::string manual((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string doc =
      (fs::temp_directory_path() / ("selfdoc-manual-" + std::to_string(getpid()) + ".exe"))
          .string();
  ASSERT_EQ(RunSelfdoc("pack " SELFDOC_EXAMPLES "/manual.txt -o " + doc +
                       " --title 'SELFDOC VIEWER  -  MANUAL'")
                .status,
            0);
  for (const char* keys : {"", "2,Enter,Enter,Enter,Enter,Enter"}) {
    // When the program shows its main menu and its print dialog
    std::vector<std::string> rows =
        Lines(RunSelfdoc("view --dump " + doc + " --keys '" + keys + "'").output);
    ASSERT_EQ(rows.size(), 25u) << keys;
    // Then the manual draws the box (rows 6-20, columns 16-64) as it stands,
    // indented by 8
    std::string drawing;
    for (int row = 6; row <= 20; ++row) {
      std::u32string wide;
      for (size_t i = 0; i < rows[row - 1].size();) {
        unsigned char c = static_cast<unsigned char>(rows[row - 1][i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        wide += static_cast<char32_t>(i);  // where the character starts
        i += n;
      }
      size_t from = static_cast<size_t>(wide[15]);
      size_t to = wide.size() > 64 ? static_cast<size_t>(wide[64]) : rows[row - 1].size();
      drawing += "        " + rows[row - 1].substr(from, to - from) + "\n";
    }
    EXPECT_NE(manual.find(drawing), std::string::npos) << "the manual lacks:\n" << drawing;
  }
  fs::remove(doc);
}

}  // namespace
