#include "dosbox_launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/doc_fixture.h"

namespace preview {
namespace {
namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    hadOld_ = old != nullptr;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (hadOld_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A folder for one test: a document with an MZ program in front, and a
// stand-in "dosbox" that records what it was given and ends with status 3.
class DosBoxLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "selfdoc-launch-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "bin");
    document_ = fixture::BuildDocument(fixture::NumberedDocument(2, 60));
    document_[0] = 'M';
    document_[1] = 'Z';
    WriteFile(dir_ / "my manual.exe", document_);
    WriteFile(dir_ / "bin" / "dosbox",
              "#!/bin/sh\n"
              "log=" +
                  (dir_ / "log").string() +
                  "\n"
                  "mkdir -p \"$log\"\n"
                  "printf '%s\\n' \"$@\" > \"$log/args\"\n"
                  "cp \"$2\" \"$log/conf\"\n"
                  "drive=$(sed -n 's/^mount c \"\\(.*\\)\"$/\\1/p' \"$2\")\n"
                  "ls \"$drive\" > \"$log/drive\"\n"
                  "cp \"$drive\"/* \"$log/\"\n"
                  "exit 3\n");
    fs::permissions(dir_ / "bin" / "dosbox", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string document_;
};

TEST_F(DosBoxLaunch, RunInDosBox_Document_CopiesMountsRunsAndCleansUp) {
  // Given a document and a dosbox on PATH, with a display
  ScopedEnv path("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str());
  ScopedEnv display("SDL_VIDEODRIVER", "dummy");
  // When it is run
  LaunchOutcome outcome = RunInDosBox((dir_ / "my manual.exe").string(), DosBoxOptions{});
  // Then dosbox got a conf that mounts a folder holding the document under
  // its DOS name, starts it and exits; its status is passed on; and the
  // temporary folder is gone afterwards
  EXPECT_EQ(outcome.status, 3);
  std::string args = ReadFile(dir_ / "log" / "args");
  EXPECT_EQ(args.rfind("-conf\n", 0), 0u) << args;
  EXPECT_EQ(ReadFile(dir_ / "log" / "drive"), "MY_MANUA.EXE\n");
  EXPECT_TRUE(ReadFile(dir_ / "log" / "MY_MANUA.EXE") == document_);
  std::string conf = ReadFile(dir_ / "log" / "conf");
  EXPECT_NE(conf.find("\nc:\nMY_MANUA.EXE\nexit\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("machine=svga_s3\n"), std::string::npos);
  std::string confPath = args.substr(6, args.find('\n', 6) - 6);
  EXPECT_FALSE(fs::exists(fs::path(confPath).parent_path()));
}

TEST_F(DosBoxLaunch, RunInDosBox_NoDosBox_SaysHowToGetIt) {
  // Given a PATH without dosbox
  ScopedEnv path("PATH", (dir_ / "nothing-here").c_str());
  ScopedEnv display("SDL_VIDEODRIVER", "dummy");
  // When the document is run
  LaunchOutcome outcome = RunInDosBox((dir_ / "my manual.exe").string(), DosBoxOptions{});
  // Then it fails with a message that names DOSBox and how to install it
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.message.find("dosbox was not found"), std::string::npos) << outcome.message;
  EXPECT_NE(outcome.message.find("apt-get install dosbox"), std::string::npos);
}

TEST_F(DosBoxLaunch, RunInDosBox_UnfitInputs_FailBeforeStartingDosBox) {
  // Given a dosbox on PATH, and three inputs DOSBox cannot show
  ScopedEnv path("PATH", (dir_ / "bin").c_str());
  std::string bare = fixture::BuildDocument(fixture::NumberedDocument(2, 60));
  WriteFile(dir_ / "bare.exe", bare);
  WriteFile(dir_ / "text.txt", "just some text\n");
  // A display number no X server of this machine listens on.
  const std::string unreachable = ":" + std::to_string(5000 + getpid() % 1000);
  struct Case {
    std::string file;
    const char* display;
    std::string message;
  } cases[] = {
      {(dir_ / "bare.exe").string(), ":0", "no DOS viewer in front of the document"},
      {(dir_ / "text.txt").string(), ":0", "text.txt: "},
      {(dir_ / "missing.exe").string(), nullptr, "missing.exe: "},
      {(dir_ / "my manual.exe").string(), nullptr, "no display"},
      {(dir_ / "my manual.exe").string(), unreachable.c_str(),
       "the display \"" + unreachable + "\" (DISPLAY) does not answer"},
      {(dir_ / "my manual.exe").string(), "nonsense", "DISPLAY \"nonsense\" names no display"},
  };
  for (const Case& c : cases) {
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv sdl("SDL_VIDEODRIVER", nullptr);
    // When it is run
    LaunchOutcome outcome = RunInDosBox(c.file, DosBoxOptions{});
    // Then it fails with a message, and dosbox never ran
    EXPECT_EQ(outcome.status, 1) << c.file;
    EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
    EXPECT_FALSE(fs::exists(dir_ / "log")) << c.file;
  }
}

// `selfdoc run` with a stand-in dosbox that says where it runs, talks on
// both outputs and sleeps; the signal goes to selfdoc once the stand-in runs
// (0: none, the stand-in ends by itself).
TEST_F(DosBoxLaunch, RunCommand_SignalsAndVerbose_EndDosBoxCleanUpAndSetTheStatus) {
  WriteFile(dir_ / "bin" / "talker",
            "#!/bin/sh\n"
            "echo \"sound: chatter on stdout\"\n"
            "echo \"config: chatter on stderr\" >&2\n"
            "echo $$ > " +
                (dir_ / "pid").string() +
                ".tmp\n"
                "dirname \"$2\" >> " +
                (dir_ / "pid").string() +
                ".tmp\n"
                "mv " +
                (dir_ / "pid").string() + ".tmp " + (dir_ / "pid").string() +
                "\n"
                "[ -n \"$TALKER_SLEEP\" ] && exec sleep 30\n"
                "exit 0\n");
  fs::permissions(dir_ / "bin" / "talker", fs::perms::owner_all);
  struct Case {
    int signal;
    const char* flags;
    int status;
    bool chatterShown;
  } cases[] = {
      {SIGTERM, "", 143, false}, {SIGINT, "", 130, false},  {SIGHUP, "", 129, false},
      {0, "", 0, false},         {0, "--verbose", 0, true},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "pid");
    std::string out = (dir_ / "out.txt").string();
    pid_t selfdoc = fork();
    if (selfdoc == 0) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      if (c.signal != 0) setenv("TALKER_SLEEP", "1", 1);
      std::string talker = (dir_ / "bin" / "talker").string();
      std::string doc = (dir_ / "my manual.exe").string();
      if (*c.flags != 0) {
        execl(SELFDOC_EXE, SELFDOC_EXE, "run", "--dosbox", talker.c_str(), c.flags, doc.c_str(),
              (char*)nullptr);
      } else {
        execl(SELFDOC_EXE, SELFDOC_EXE, "run", "--dosbox", talker.c_str(), doc.c_str(),
              (char*)nullptr);
      }
      _exit(127);
    }
    // When the stand-in runs, the signal goes to selfdoc
    for (int i = 0; i < 500 && !fs::exists(dir_ / "pid"); ++i) usleep(10000);
    std::istringstream started(ReadFile(dir_ / "pid"));
    pid_t dosbox = 0;
    std::string folder;
    started >> dosbox >> folder;
    ASSERT_GT(dosbox, 0) << "the stand-in never ran";
    if (c.signal != 0) kill(selfdoc, c.signal);
    int raw = 0;
    waitpid(selfdoc, &raw, 0);
    // Then selfdoc ends with the status, the stand-in is gone, so is the
    // temporary folder, and the stand-in's chatter shows only with --verbose
    EXPECT_TRUE(WIFEXITED(raw)) << c.signal;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.signal;
    EXPECT_NE(kill(dosbox, 0), 0) << "dosbox still runs after signal " << c.signal;
    EXPECT_FALSE(fs::exists(folder)) << folder;
    std::string output = ReadFile(out);
    EXPECT_EQ(output.find("chatter on stdout") != std::string::npos, c.chatterShown)
        << c.flags << output;
    EXPECT_EQ(output.find("chatter on stderr") != std::string::npos, c.chatterShown)
        << c.flags << output;
  }
}

TEST(DosBoxConfText, DosBoxConf_Options_SetMachineCyclesCapturesAndTheEnd) {
  // Given options for another machine, a folder for screenshots, and the prompt kept
  DosBoxOptions options;
  options.machine = "hercules";
  options.cycles = "fixed 20000";
  options.stayAtPrompt = true;
  // When the conf is written
  std::string conf = DosBoxConf("/tmp/x/c", "DOC.EXE", "/tmp/shots", options);
  // Then it carries them, and with the prompt kept it does not exit
  EXPECT_NE(conf.find("machine=hercules\n"), std::string::npos);
  EXPECT_NE(conf.find("cycles=fixed 20000\n"), std::string::npos);
  EXPECT_NE(conf.find("captures=/tmp/shots\n"), std::string::npos);
  EXPECT_NE(conf.find("[autoexec]\nmount c \"/tmp/x/c\"\nc:\nDOC.EXE\n"), std::string::npos);
  EXPECT_EQ(conf.find("exit"), std::string::npos);
}

TEST(DosBoxValues, MachineAndCyclesProblem_Values_AcceptDosBoxsOwnInLowerCase) {
  // Given values DOSBox takes, in any letter case, and values it does not
  // clang-format off
  const std::pair<std::string, std::string> machines[] = {
      {"svga_s3", ""}, {"HERCULES", ""}, {"VgaOnly", ""}, {"tandy", ""}, {"vesa_oldvbe", ""},
      {"vga", "\"vga\" is none of DOSBox's machine types: hercules, cga,"}, {"", "\"\" is none"},
      {"svga_s3 ", "\"svga_s3 \" is none"},
  };
  // clang-format off
  const std::pair<std::string, std::string> cycles[] = {
      {"auto", ""}, {"MAX", ""}, {"1", ""}, {"20000", ""}, {"2147483647", ""},
      {"0", "\"0\" is not auto, max or a number of cycles 1..2147483647"}, {"2147483648", "\"2147483648\" is not"},
      {"-5", "\"-5\" is not"}, {"fast", "\"fast\" is not"}, {"12k", "\"12k\" is not"}, {"", "\"\" is not"},
  };
  // clang-format on
  // clang-format on
  for (const auto& [value, problem] : machines) {
    // When each is checked
    std::string checked = value;
    std::string found = MachineProblem(checked);
    // Then DOSBox's own are accepted, lowered, and the others named with the choices
    EXPECT_EQ(found.substr(0, problem.size()), problem) << value << ": " << found;
    EXPECT_EQ(found.empty(), problem.empty()) << value;
  }
  std::string upper = "EGA";
  EXPECT_EQ(MachineProblem(upper), "");
  EXPECT_EQ(upper, "ega");  // DOSBox is given the name as it lists it
  for (const auto& [value, problem] : cycles) {
    std::string checked = value;
    std::string found = CyclesProblem(checked);
    EXPECT_EQ(found.substr(0, problem.size()), problem) << value << ": " << found;
    EXPECT_EQ(found.empty(), problem.empty()) << value;
  }
}

TEST(DosBoxConfText, DosNameFor_HostNames_GiveEightThreeNames) {
  // Given host file names
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"manual.exe", "MANUAL.EXE"},          {"/a/b/My Manual.exe", "MY_MANUA.EXE"},
      {"handbook-2026.exe", "HANDBOOK.EXE"}, {"x_y.EXE", "X_Y.EXE"},
      {"äöü.exe", "___.EXE"},                {"noext", "NOEXT.EXE"},
      {".exe", "_EXE.EXE"},                  {"v1.2.exe", "V1_2.EXE"},
  };
  // clang-format on
  for (const auto& [host, dos] : cases) {
    // When its DOS name is made
    // Then it is upper case, at most 8 characters, with .EXE
    EXPECT_EQ(DosNameFor(host), dos) << host;
  }
}

}  // namespace
}  // namespace preview
