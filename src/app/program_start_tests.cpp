// Program start from DOS: the identification line, the command-line switch
// and the document check, on the simulated PC.
#include <gtest/gtest.h>

#include <string>

#include "app/program_start.h"
#include "app/program_state.h"
#include "document/open_document.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "tests/support/doc_fixture.h"

namespace {

// Must equal the program path the simulated machine starts with: the tests add the document here
// without setting a path, and the program opens the file it finds by its own path.
constexpr const char* kPath = "C:\\DOC.EXE";
const std::string kIdLine =
    "SELFDOC Viewer 0.1 - self-displaying document, 80386+ and DOS 3.0+  (c) 2026\r\n";
// Starts with a line break because ProgramStart writes one before the message, which leaves a
// blank line under the identification.
const std::string kDisabled = "\r\nTSR option has been disabled.\r\n";
const std::string kUnable =
    "Unable to open document.  File may have been modified.\r\nPress Return ";

class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  // Runs on the current machine, not on the fixture's member, so a test that builds a local
  // machine gets that one.
  sim::RunResult Run() { return sim::Run(sim::Current(), ProgramStart); }

  void AddDocument(bool residentAllowed) {
    fixture::DocumentPlan plan = fixture::NumberedDocument(2, 20);
    plan.residentAllowed = residentAllowed;
    machine.AddFile(kPath, fixture::BuildDocument(plan));
  }

  sim::Machine machine;
};

TEST_F(ProgramStartTest, ProgramStart_GoodDocument_WritesIdentificationAndGoesOn) {
  AddDocument(true);
  sim::RunResult outcome = Run();
  EXPECT_EQ(machine.StdoutText(), kIdLine);
  EXPECT_EQ(std::string(ResidentId).size(), 76u);
  EXPECT_FALSE(outcome.ended);  // the activation waits for the reader
  EXPECT_EQ(machine.BellCount(), 0u);
  EXPECT_EQ(std::string(documentPath), kPath);
}

// A switch can be found and still choose no key: "TSR:5" names no row of the four, and "TSR:" ends
// at length 4, so no digit is read. "TSR 2" fails on the fourth character and counts as not found.
TEST_F(ProgramStartTest, ProgramStart_TsrSwitch_FoundAnywhereInAnyCase) {
  const struct {
    const char* tail;
    bool found;
    uint16_t hotKey;
  } cases[] = {
      {"", false, 0},        {" tsr:2", true, 2}, {"/TsR:2", true, 2},   {"xxtsr:2 more", true, 2},
      {"\t TSR:4", true, 4}, {"TSR:1", true, 1},  {"TSR:0", true, 0},    {"TSR:5", true, 0},
      {"TSR:", true, 0},     {"TSR 2", false, 0}, {"T S R:2", false, 0},
  };
  for (const auto& c : cases) {
    for (bool allowed : {true, false}) {
      // A new machine and reset state for each case keep one run's output and request out of the
      // next.
      sim::Machine m;
      ResetProgramState();
      fixture::DocumentPlan plan = fixture::NumberedDocument(2, 20);
      plan.residentAllowed = allowed;
      m.AddFile(kPath, fixture::BuildDocument(plan));
      m.SetCommandTail(c.tail);
      sim::RunResult outcome = Run();
      SCOPED_TRACE(std::string("tail '") + c.tail + "' allowed " + (allowed ? "yes" : "no"));
      // The refusal depends on the switch alone, not on a valid digit: "TSR:0" ends the program
      // too.
      if (c.found && !allowed) {
        EXPECT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(m.StdoutText(), kIdLine + kDisabled);
      } else {
        EXPECT_EQ(m.StdoutText().substr(0, kIdLine.size()), kIdLine);
        EXPECT_EQ(m.StdoutText().find("disabled"), std::string::npos);
        EXPECT_EQ(program.residentRequest, c.hotKey);
      }
    }
  }
}

TEST_F(ProgramStartTest, ProgramStart_BadDocument_BeepsReportsAndWaitsForOneKey) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(2, 20);
  std::string bytes = fixture::BuildDocument(plan);
  // One zeroed byte at the trailer's start is enough for the document check to fail although the
  // file exists.
  bytes[fixture::TrailerOffset(bytes)] = 0;
  machine.AddFile(kPath, bytes);
  // Two keys are queued so that the one left over shows that the prompt took a single key.
  machine.AddKeys({'x', 'y'});
  sim::RunResult outcome = Run();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(machine.StdoutText(), kIdLine + kUnable);
  EXPECT_EQ(machine.BellCount(), 2u);
  EXPECT_EQ(machine.ScriptRemaining(), 1u);  // exactly one key was taken
  // Nothing was drawn: the screen was not saved or touched.
  EXPECT_EQ(machine.counters().videoCellWrites, 0u);
}

TEST_F(ProgramStartTest, ProgramStart_MissingDocument_ReportsAndNeverCreatesIt) {
  // Answers the "Press Return" prompt; without a key the run would stop there, waiting, and not
  // count as ended.
  machine.AddKey(13);
  sim::RunResult outcome = Run();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(machine.StdoutText(), kIdLine + kUnable);
  EXPECT_FALSE(machine.HasFile(kPath));
}

TEST_F(ProgramStartTest, FindOwnPath_ReadsThePathBehindTheEnvironment) {
  // Several strings make the search pass single NULs and stop only at the double one, behind which
  // the count word and the path follow.
  machine.SetEnvironment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\UTIL", "PROMPT=$P$G"});
  machine.SetProgramPath("D:\\DOCS\\MANUAL.EXE");
  char path[128];
  EXPECT_TRUE(FindOwnPath(path));
  EXPECT_STREQ(path, "D:\\DOCS\\MANUAL.EXE");
}

TEST_F(ProgramStartTest, FindOwnPath_BeforeDos3_GivesEmptyText) {
  machine.SetDosVersion(2, 11);
  // Filled beforehand to show that the text is emptied even when the version check returns early.
  char path[128] = "junk";
  EXPECT_FALSE(FindOwnPath(path));
  EXPECT_STREQ(path, "");
}

}  // namespace
