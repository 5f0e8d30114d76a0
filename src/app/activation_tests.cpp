// The activation start and the exit sequence on the simulated PC: where the
// program goes on, the text colour, the margin, the critical-error handler,
// and the DOS screen given back at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/activation.h"
#include "app/program_start.h"
#include "app/program_state.h"
#include "document/file_io.h"
#include "document/open_document.h"
#include "platform/pc.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "print/print.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "viewer/viewer.h"

namespace {

const std::string kNoMemory = "Not enough memory to show the document.\r\n";

class ActivationTest : public ProgramTest {
 protected:
  bool MenuShown() const { return m->RowText(10).substr(27, 18) == "1) - View Document"; }
  bool ViewerShown() const { return m->RowText(2).substr(0, 5) == "P1 L1"; }
};

fixture::DocumentPlan Document(bool printAllowed, bool residentAllowed, bool startInViewer) {
  fixture::DocumentPlan plan = fixture::NumberedDocument(3, 60);
  plan.printAllowed = printAllowed;
  plan.residentAllowed = residentAllowed;
  plan.startInViewer = startInViewer;
  return plan;
}

TEST_F(ActivationTest, ActivationStart_TrailerOptions_ChooseMenuOrViewer) {
  const struct {
    bool print;
    bool resident;
    bool startInViewer;
    const char* tail;
    bool viewer;
  } cases[] = {
      {true, true, false, "", false},
      {true, false, false, "", false},
      {false, true, false, "", false},
      {false, false, false, "", true},  // nothing for the menu to offer
      {true, true, true, "", true},
      {false, false, true, "", true},
  };
  for (const auto& c : cases) {
    // Given the trailer's options (and the command tail)
    Fresh();
    m->SetCommandTail(c.tail);
    // When the program starts
    Run(Document(c.print, c.resident, c.startInViewer), {});
    // Then the first activation goes to the viewer or to the menu
    EXPECT_FALSE(ended);
    EXPECT_EQ(ViewerShown(), c.viewer) << c.print << c.resident << c.startInViewer << c.tail;
    EXPECT_EQ(MenuShown(), !c.viewer) << c.print << c.resident << c.startInViewer << c.tail;
    EXPECT_EQ(viewer.topLimit, 3 * 61 - 22);
  }
}

TEST_F(ActivationTest, ActivationStart_StartInViewer_EscShowsMenu) {
  // Given a document that starts in the viewer and allows printing
  // When Esc is pressed there
  Run(Document(true, false, true), {key::Esc});
  // Then the main menu comes
  EXPECT_FALSE(ended);
  EXPECT_TRUE(MenuShown());
}

TEST_F(ActivationTest, ActivationStart_Adapter_PicksMonoOrColourAttribute) {
  for (sim::Adapter adapter : sim::kAllAdapters) {
    // Given the display adapter
    Fresh(adapter);
    fixture::DocumentPlan plan = Document(false, false, false);
    plan.monoAttr = 0x0F;
    plan.colorAttr = 0x1E;
    // When the viewer opens
    Run(plan, {});
    // Then codes 1 and 2 take MonoAttr, all others ColorAttr
    uint16_t expected = sim::ExpectedAdapterCode(adapter) >= 3 ? 0x1E : 0x0F;
    EXPECT_EQ(activation.adapterCode, sim::ExpectedAdapterCode(adapter))
        << sim::AdapterName(adapter);
    EXPECT_EQ(viewer.textColour, expected) << sim::AdapterName(adapter);
    EXPECT_EQ(m->AttrAt(2, 1), expected) << sim::AdapterName(adapter);
  }
}

TEST_F(ActivationTest, ActivationStart_Margin_TakenFromTrailerOnlyWhenZero) {
  const struct {
    int16_t before;
    uint16_t trailer;
    int16_t expected;
  } cases[] = {{0, 5, 5}, {3, 5, 3}, {0, 0, 0}};
  for (const auto& c : cases) {
    // Given a margin already chosen, or none, and the trailer's margin
    Fresh();
    printSettings.leftMargin = c.before;
    fixture::DocumentPlan plan = Document(true, true, false);
    plan.printMargin = c.trailer;
    // When the activation starts
    Run(plan, {});
    // Then a margin of 0 takes the trailer's, another stays
    EXPECT_EQ(printSettings.leftMargin, c.expected) << c.before << " " << c.trailer;
  }
}

TEST_F(ActivationTest, ActivationStart_CriticalErrorHook_HeldDuringActivationOnly) {
  // Given the program in its menu
  Run(Document(true, true, false), {});
  // Then the program's handler is DOS's critical-error handler
  EXPECT_EQ(m->Vector(0x24), m->CriticalHookVector());
  // When the reader leaves, the vector DOS had is back
  m->AddKey('4');
  EXPECT_TRUE(sim::Run(*m, [] { RunScreens(Screen::MainMenu); }).Exited());
  EXPECT_EQ(m->Vector(0x24), sim::Machine::kDosCriticalVector);
}

TEST_F(ActivationTest, ActivationStart_CriticalErrorWhileReadingPages_CaughtByOurHandler) {
  // Given every read after the trailers and the index failing with a
  // critical error
  m->AddFile(kPath, fixture::BuildDocument(Document(false, false, false)));
  sim::FileFaults faults;
  faults.criticalReadAt = 4;  // trailer at start, trailer and index here
  faults.criticalReadRepeat = 0;
  m->SetFaults(kPath, faults);
  // When the viewer reads its pages
  ASSERT_TRUE(sim::Run(*m, ProgramStart).WaitingForKey());
  // Then the program's handler took the error (71, not DOS's failure) and
  // the viewer waits for keys with blank rows
  EXPECT_EQ(lastError, 71);
  EXPECT_EQ(m->RowText(2), std::string(80, ' '));
  EXPECT_EQ(m->StdoutText().find("Abort"), std::string::npos);
}

TEST_F(ActivationTest, ExitSequence_AfterMenuOrViewer_RestoresDosScreenAndCursor) {
  const struct {
    const char* name;
    bool print;
    bool resident;
    std::vector<int16_t> keys;
  } cases[] = {
      {"4 in the menu", true, true, {'4'}},
      {"esc in the menu", true, true, {key::Esc}},
      {"f4 after the viewer", true, true, {'1', key::PgDn, 'B', key::Esc, key::F4}},
      {"esc in a viewer-only document", false, false, {key::End, key::Esc}},
  };
  for (const auto& c : cases) {
    // Given a DOS screen with the cursor at row 18, column 6
    Fresh();
    sim::Screen before = PaintDosScreen();
    // When the program runs and the reader leaves
    Run(Document(c.print, c.resident, false), c.keys);
    // Then it ends with code 0 and every cell, the cursor's place and shape
    // are as before the start
    sim::Screen after = m->CaptureScreen();
    EXPECT_TRUE(ended) << c.name;
    EXPECT_EQ(exitCode, 0) << c.name;
    EXPECT_EQ(after.bytes, before.bytes) << c.name;
    EXPECT_EQ(after.cursorPosition, 0x1105) << c.name;
    EXPECT_EQ(after.cursorShape, 0x0507) << c.name;
    EXPECT_EQ(document.file, 0xFFFF) << c.name;  // the document is closed
  }
}

TEST_F(ActivationTest, ActivationStart_DocumentUnreadableAtActivation_ReportsAndRestores) {
  // Given a document whose trailer reads at the program start but not at
  // the activation's own open
  sim::Screen before = PaintDosScreen();
  m->AddFile(kPath, fixture::BuildDocument(Document(true, true, false)));
  sim::FileFaults faults;
  faults.readErrorAt = 2;
  m->SetFaults(kPath, faults);
  m->AddKey(key::Enter);
  // When the program starts
  sim::RunResult result = sim::Run(*m, ProgramStart);
  ended = result.ended;
  exitCode = result.exitCode;
  // Then two beeps, the message and a key, and the DOS screen is back
  EXPECT_TRUE(ended);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(m->BellCount(), 2u);
  EXPECT_NE(m->StdoutText().find(
                "Unable to open document.  File may have been modified.\r\nPress Return "),
            std::string::npos);
  EXPECT_EQ(m->CaptureScreen().bytes, before.bytes);
  EXPECT_EQ(m->Vector(0x24), sim::Machine::kDosCriticalVector);
}

TEST_F(ActivationTest, ActivationStart_NoRoomForThePageWindow_EndsWithMessage) {
  // Given DOS memory for the index and the screen buffer but not the window
  m->SetFreeParagraphs(300);
  sim::Screen before = PaintDosScreen();
  // When the program starts
  Run(Document(true, true, false), {});
  // Then it ends at once with the message behind the restored screen
  EXPECT_TRUE(ended);
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(m->StdoutText().find(kNoMemory), std::string::npos);
  EXPECT_EQ(m->CaptureScreen().bytes, before.bytes);
  EXPECT_EQ(m->Vector(0x24), sim::Machine::kDosCriticalVector);
}

TEST_F(ActivationTest, ActivationStart_ScreenSaveBuffer_AllocatedOnceForTheRun) {
  // Given the program in its menu
  Run(Document(true, true, false), {});
  // Then a block of 2,001 cells was taken
  ASSERT_NE(activation.screenSaveBuffer, 0);
  bool found = false;
  for (const sim::MemoryBlock& b : m->MemoryBlocks()) {
    if (b.mcbSegment + 1 == activation.screenSaveBuffer) {
      found = true;
      EXPECT_GE(b.paragraphs * 16u, 2001u * 2u);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
