// Resident mode on the simulated PC: the hot-key box, the install from the
// menu and with TSR:n, pop-ups raised by a key press and a timer tick
// through the vector table (the kernel's handlers are modelled there), what
// a pop-up keeps and gives back, and the removal.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/hot_keys.h"
#include "app/program_values.h"
#include "app/resident_mode.h"
#include "platform/kernel_layout.h"
#include "platform/pc_numbers.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "print/print.h"
#include "resident/popup_kernel.h"
#include "screen/keyboard.h"
#include "tests/support/doc_fixture.h"
#include "tests/support/program_fixture.h"
#include "viewer/viewer.h"

namespace {

constexpr uint8_t kHookedVectors[] = {0x08, 0x09, 0x10, 0x13, 0x14, 0x16,
                                      0x17, 0x21, 0x25, 0x26, 0x28};
constexpr uint8_t kCtrlAlt = 0x0C;
constexpr uint8_t kScanD = 0x20;
// In a pop-up's steps: a snapshot instead of a key.
constexpr int16_t kSnap = 0;
// The foreground program a pop-up interrupts.
constexpr uint16_t kOtherPsp = 0x3000;
// One text page of 80 x 25 in video memory (the BIOS's 0040:004C).
constexpr uint16_t kPageBytes = 4096;

std::string InstallLine(const std::string& name) {
  return "TSR Installed.  Press <" + name + "> to view document.\r\n";
}

class ResidentTest : public ProgramTest {
 protected:
  std::array<uint32_t, sizeof(kHookedVectors)> Vectors() const {
    std::array<uint32_t, sizeof(kHookedVectors)> v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = m->Vector(kHookedVectors[i]);
    return v;
  }

  bool AllVectorsInCopy() const {
    for (uint8_t n : kHookedVectors) {
      if (m->Vector(n) >> 16 != sim::Machine::kKernelSegment) return false;
    }
    return true;
  }

  // Installs from the menu with "3" and the hot key's number.
  void Install(char hotKey = '1') {
    Run(fixture::NumberedDocument(3, 60), {'3', hotKey});
    ASSERT_TRUE(ended);
    ASSERT_TRUE(m->ResidentParagraphs().has_value());
  }

  // Another program runs (its PSP current); the hot key (Ctrl+Alt+D) is
  // pressed and a tick comes. The pop-up, if one starts, is given the steps
  // (keys, kSnap for a snapshot) only while it waits for a key, as a reader
  // would; the run stops at the wait after the last step.
  sim::RunResult PopUp(const std::vector<int16_t>& steps, uint8_t shift = kCtrlAlt) {
    size_t next = 0;
    std::vector<sim::Screen> shots;
    sim::FunctionFeed feed([&](sim::Machine& machine) {
      if (next == 0) {
        breakVectorInPopup = machine.Vector(0x23);
        breakKeyVectorInPopup = machine.Vector(0x1B);
      }
      while (next < steps.size() && steps[next] == kSnap) {
        shots.push_back(machine.CaptureScreen());
        ++next;
      }
      if (next == steps.size()) return sim::FeedAnswer::Stop();
      return sim::FeedAnswer::Key(steps[next++]);
    });
    sim::RunResult r = HotKeyWith(feed, shift);
    r.snapshots = shots;
    stepsLeft = steps.size() - next;
    return r;
  }
  size_t stepsLeft = 0;
  uint32_t breakVectorInPopup = 0;

  // Another program runs, the hot key and a tick come; the pop-up, if one
  // starts, takes its keys from feed.
  sim::RunResult HotKeyWith(sim::KeyFeed& feed, uint8_t shift = kCtrlAlt) {
    m->SetCurrentPsp(kOtherPsp);
    return sim::Run(
        *m,
        [&] {
          m->PressKey(kScanD, shift);
          m->TimerTick();
        },
        feed);
  }  // INT 23h and 1Bh at the pop-up's first wait
  uint32_t breakKeyVectorInPopup = 0;

  uint16_t RequestTicks() const {
    return m->PeekWord(sim::Machine::kKernelSegment, KERNEL_REQUEST_TICKS);
  }
};

// ---- The hot-key box and the install -----------------------------------------------

TEST_F(ResidentTest, HotKeyMenu_Choice_InstallsWithThatKeysName) {
  const struct {
    int16_t key;
    const char* name;
  } cases[] = {
      {'1', "Ctrl+Alt-D"},
      {key::F2, "Ctrl+Alt-V"},
      {'3', "Ctrl+Alt-Tab"},
      {key::F4, "Ctrl+Alt-BackSpace"},
  };
  for (const auto& c : cases) {
    // Given a program started from DOS
    Fresh();
    sim::Screen dos = PaintDosScreen();
    auto before = Vectors();
    // When "3" opens the box and the key chooses a hot key (ignored keys
    // first)
    Run(fixture::NumberedDocument(3, 60), {'3', '5', key::Enter, 'x', c.key});
    // Then the program stays resident with the eleven vectors pointing into
    // it, the DOS screen back and the install line written after it
    EXPECT_TRUE(ended) << c.name;
    EXPECT_EQ(exitCode, 0) << c.name;
    EXPECT_EQ(m->ResidentParagraphs(), sim::Machine::kProgramParagraphs) << c.name;
    EXPECT_TRUE(AllVectorsInCopy()) << c.name;
    EXPECT_NE(Vectors(), before) << c.name;
    EXPECT_EQ(m->CaptureScreen().bytes, dos.bytes) << c.name;
    EXPECT_EQ(m->StdoutText().substr(m->StdoutText().find("\r\n") + 2), InstallLine(c.name))
        << c.name;
  }
}

TEST_F(ResidentTest, HotKeyMenu_Box_DrawnWithItsTexts) {
  // Given the hot-key box open
  Run(fixture::NumberedDocument(3, 60), {'3'});
  // Then it shows its title, the four keys and the selection line, with the
  // cursor after it
  ASSERT_FALSE(ended);
  EXPECT_EQ(m->RowText(7).substr(32, 12), "TSR Hot Keys");
  EXPECT_EQ(m->RowText(10).substr(27, 15), "1) - Ctrl+Alt-D");
  EXPECT_EQ(m->RowText(12).substr(27, 15), "2) - Ctrl+Alt-V");
  EXPECT_EQ(m->RowText(14).substr(27, 17), "3) - Ctrl+Alt-Tab");
  EXPECT_EQ(m->RowText(16).substr(27, 23), "4) - Ctrl+Alt-BackSpace");
  EXPECT_EQ(m->RowText(19).substr(28, 16), "Enter Selection:");
  EXPECT_EQ(m->CursorRow(), 19);
  EXPECT_EQ(m->CursorCol(), 46);
}

TEST_F(ResidentTest, HotKeyMenu_Esc_BackToMenuNothingHooked) {
  // Given the box open
  auto before = Vectors();
  // When Esc is pressed
  Run(fixture::NumberedDocument(3, 60), {'3', key::Esc});
  // Then the main menu is back, drawn afresh, and nothing is hooked
  ASSERT_FALSE(ended);
  EXPECT_EQ(m->RowText(14).substr(27, 19), "3) - Install as TSR");
  EXPECT_EQ(Vectors(), before);
}

TEST_F(ResidentTest, CommandLine_TsrSwitch_InstallsWithoutMenu) {
  // Given TSR:4 on the command line
  m->SetCommandTail(" tsr:4");
  sim::Screen dos = PaintDosScreen();
  // When the program starts (no key given)
  Run(fixture::NumberedDocument(3, 60), {});
  // Then it is resident at once, the screen as before
  EXPECT_TRUE(ended);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(m->ResidentParagraphs().has_value());
  EXPECT_EQ(m->CaptureScreen().bytes, dos.bytes);
  EXPECT_EQ(m->StdoutText().substr(m->StdoutText().find("\r\n") + 2),
            InstallLine("Ctrl+Alt-BackSpace"));
}

TEST_F(ResidentTest, HotKeyTable_EveryRow_TsrSwitchArmsItsKeyAndNamesIt) {
  for (const HotKey& row : kHotKeys) {
    // Given TSR: with the row's digit on the command line
    Fresh();
    m->SetCommandTail(std::string(" TSR:") + static_cast<char>(row.digit));
    // When the program starts
    Run(fixture::NumberedDocument(3, 60), {});
    // Then the kernel waits for the row's scan code with its shift flags,
    // and the install line names the row's key
    ASSERT_TRUE(m->ResidentParagraphs().has_value()) << row.name;
    EXPECT_EQ(m->Peek(sim::Machine::kKernelSegment, KERNEL_HOT_SCAN), row.scanCode) << row.name;
    EXPECT_EQ(m->Peek(sim::Machine::kKernelSegment, KERNEL_HOT_SHIFT), row.shiftFlags) << row.name;
    EXPECT_EQ(m->StdoutText().substr(m->StdoutText().find("\r\n") + 2), InstallLine(row.name))
        << row.name;
  }
}

// A copy already resident: its identification block where a program's
// image would stand in another memory block.
void PlaceResidentCopy(sim::Machine& machine) {
  uint16_t seg = 0;
  uint16_t largest = 0;
  ASSERT_EQ(pc::DosAllocate(0x200, seg, largest), pc::DosError::None);
  for (uint16_t i = 0; i < 16; ++i) {
    uint8_t c = static_cast<uint8_t>(ResidentId[i]);
    machine.Poke(static_cast<uint16_t>(seg + 0x10), i, i < 2 ? static_cast<uint8_t>(~c) : c);
  }
}

TEST_F(ResidentTest, InstallResident_OtherCopyResident_RefusedNothingKept) {
  const struct {
    const char* tail;
    std::vector<int16_t> keys;
    bool ends;
  } cases[] = {
      {" TSR:2", {}, true},                 // a line and exit code 1
      {"", {'3', '2', key::Enter}, false},  // the notice, then the menu
  };
  for (const auto& c : cases) {
    // Given another copy resident
    Fresh();
    PlaceResidentCopy(*m);
    m->SetCommandTail(c.tail);
    auto before = Vectors();
    // When this copy is asked to install
    Run(fixture::NumberedDocument(3, 60), c.keys);
    // Then it does not go resident and hooks nothing
    EXPECT_FALSE(m->ResidentParagraphs().has_value()) << c.tail;
    EXPECT_EQ(Vectors(), before) << c.tail;
    EXPECT_EQ(ended, c.ends) << c.tail;
    if (c.ends) {
      EXPECT_EQ(exitCode, 1);
      EXPECT_NE(m->StdoutText().find("TSR is already installed.\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(m->RowText(14).substr(27, 19), "3) - Install as TSR");
      EXPECT_EQ(m->BellCount(), 1u);
    }
  }
}

TEST_F(ResidentTest, StayResident_DosRefuses_HooksUndoneExit255) {
  // Given DOS refusing function 31h
  m->SetKeepResidentError(8);
  auto before = Vectors();
  // When the program installs
  Run(fixture::NumberedDocument(3, 60), {'3', '1'});
  // Then it ends with 255 and no vector points into its freed memory
  EXPECT_TRUE(ended);
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(Vectors(), before);
  EXPECT_FALSE(FindResidentCopy(ResidentId, 76));
}

// ---- Pop-ups ------------------------------------------------------------------------

TEST_F(ResidentTest, PopUp_FirstTime_MenuWithRemoveEntryScreenGivenBack) {
  // Given the copy resident and another program's screen
  Install();
  sim::Screen dos = PaintDosScreen();
  // When the hot key and a tick come, and "4" ends the pop-up
  sim::RunResult r = PopUp({kSnap, '4'});
  // Then the menu showed "3) - Remove TSR", and the screen and cursor are
  // the other program's again
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(m->PopupCount(), 1u);
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_EQ(r.snapshots[0].RowText(14).substr(27, 15), "3) - Remove TSR");
  sim::Screen after = m->CaptureScreen();
  EXPECT_EQ(after.bytes, dos.bytes);
  EXPECT_EQ(after.cursorPosition, dos.cursorPosition);
  EXPECT_EQ(after.cursorShape, dos.cursorShape);
  EXPECT_EQ(m->CurrentPsp(), kOtherPsp);
}

TEST_F(ResidentTest, PopUp_AfterF10_ViewerAsLeft) {
  // Given a pop-up that opened the viewer, moved it, shifted it sideways,
  // changed its colour, and ended with F10
  Install();
  sim::RunResult first = PopUp({'1', key::PgDn, key::Right, 'F', kSnap, key::F10});
  ASSERT_TRUE(first.ended);
  ASSERT_EQ(first.snapshots.size(), 1u);
  EXPECT_NE(first.snapshots[0].RowText(25).find("F10-Exit TSR"), std::string::npos);
  // When the hot key comes again
  sim::RunResult second = PopUp({kSnap, key::F10});
  // Then the viewer opens at the same place in the same colours
  ASSERT_EQ(second.snapshots.size(), 1u);
  EXPECT_EQ(second.snapshots[0].bytes, first.snapshots[0].bytes);
  EXPECT_EQ(m->PopupCount(), 2u);
}

TEST_F(ResidentTest, PopUp_EndedFromMenu_MenuNextTime) {
  // Given a pop-up that went to the viewer, back to the menu and ended there
  Install();
  ASSERT_TRUE(PopUp({'1', key::Esc, '4'}).ended);
  // When the hot key comes again
  sim::RunResult r = PopUp({kSnap, key::Esc});
  // Then the menu opens
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_EQ(r.snapshots[0].RowText(10).substr(27, 18), "1) - View Document");
}

TEST_F(ResidentTest, PopUp_SearchTextAndMargin_KeptForTheNext) {
  // Given a pop-up whose search looked for "p2", and one that printed with
  // a margin of 7
  Install();
  ASSERT_TRUE(PopUp({'1', key::F3, 'p', '2', key::Enter, key::Esc, '4'}).ended);
  ASSERT_TRUE(PopUp({'2', key::Enter, key::Enter, '7', ' ', key::Enter, key::Enter, key::Enter,
                     key::Enter, kSnap, '4'})
                  .ended);
  // Then the next pop-up's viewer and print dialog still hold them
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(viewer.searchText), 2), "P2");
  EXPECT_EQ(printSettings.leftMargin, 7);
}

TEST_F(ResidentTest, PopUp_DocumentGone_TwoBeepsStraightBack) {
  // Given the copy resident and its file deleted
  Install();
  m->RemoveFile(kPath);
  sim::Screen dos = PaintDosScreen();
  uint32_t bells = m->BellCount();
  // When the hot key comes
  sim::RunResult r = PopUp({'1'});
  // Then two beeps, nothing drawn, no key read, and the program goes on
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(m->BellCount(), bells + 2);
  EXPECT_EQ(m->CaptureScreen().bytes, dos.bytes);
  EXPECT_EQ(stepsLeft, 1u);
  EXPECT_EQ(m->CurrentPsp(), kOtherPsp);
}

TEST_F(ResidentTest, Install_EnvironmentBlock_FreedPopUpStillFindsTheDocument) {
  // Given the environment block the program was started with
  const uint16_t environment = sim::Machine::kEnvironment;
  // When it installs
  Install();
  // Then the block is free and the PSP names none
  for (const sim::MemoryBlock& b : m->MemoryBlocks()) {
    if (b.mcbSegment + 1 == environment) {
      EXPECT_EQ(b.owner, 0) << "environment still owned";
    }
  }
  EXPECT_EQ(m->PeekWord(sim::Machine::kPsp, PSP_ENVIRONMENT), 0);
  // and a pop-up still opens the document by the path taken at start
  sim::RunResult r = PopUp({'1', kSnap, key::F10});
  ASSERT_TRUE(r.ended);
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_NE(r.snapshots[0].RowText(1).find("of 3"), std::string::npos) << r.snapshots[0].RowText(1);
}

TEST_F(ResidentTest, PopUp_AllocatesNoMemory) {
  // Given the copy resident
  Install();
  m->ResetCounters();
  // When a pop-up goes through the viewer, a search and the print dialog
  ASSERT_TRUE(
      PopUp({'1', key::PgDn, key::F3, 'x', key::Enter, key::Esc, '2', key::Esc, '4'}).ended);
  // Then it asked DOS for no memory
  EXPECT_EQ(m->counters().DosCalls(0x48), 0u);
  EXPECT_EQ(m->counters().DosCalls(0x4A), 0u);
}

TEST_F(ResidentTest, HotKey_NotExactlyIt_NoRequest) {
  const struct {
    const char* what;
    uint8_t shift;
  } cases[] = {
      {"Ctrl+Alt+Shift", 0x0E},
      {"Alt alone", 0x08},
  };
  for (const auto& c : cases) {
    // Given the copy resident
    Fresh();
    Install();
    // When the key comes with another shift state
    sim::RunResult r = PopUp({'4'}, c.shift);
    // Then no request is made and no pop-up starts
    EXPECT_TRUE(r.ended) << c.what;
    EXPECT_EQ(m->PopupCount(), 0u) << c.what;
    EXPECT_EQ(RequestTicks(), 0) << c.what;
  }
}

TEST_F(ResidentTest, TimerTick_DosBusy_RequestWaitsThenLapses) {
  const struct {
    const char* what;
    bool inDos;
    bool critical;
  } cases[] = {
      {"InDOS set", true, false},
      {"critical error", false, true},
  };
  for (const auto& c : cases) {
    // Given the copy resident and DOS busy
    Fresh();
    Install();
    m->SetInDos(c.inDos ? 1 : 0);
    m->SetCriticalErrorFlag(c.critical ? 1 : 0);
    // When the hot key and 17 ticks come, the request is still pending;
    // after the 18th it has lapsed
    sim::Run(*m, [&] {
      m->PressKey(kScanD, kCtrlAlt);
      for (int i = 0; i < 17; ++i) m->TimerTick();
    });
    EXPECT_EQ(RequestTicks(), 1) << c.what;
    sim::Run(*m, [&] { m->TimerTick(); });
    EXPECT_EQ(RequestTicks(), 0) << c.what;
    // Then DOS free again brings no pop-up
    m->SetInDos(0);
    m->SetCriticalErrorFlag(0);
    sim::Run(*m, [&] { m->TimerTick(); });
    EXPECT_EQ(m->PopupCount(), 0u) << c.what;
  }
}

TEST_F(ResidentTest, DosIdle_InDosSet_PopsUp) {
  // Given the copy resident, the hot key pressed and DOS waiting for console
  // input (InDOS 1, so ticks do not pop up)
  Install();
  m->SetInDos(1);
  sim::Run(*m, [&] {
    m->PressKey(kScanD, kCtrlAlt);
    m->TimerTick();
  });
  EXPECT_EQ(m->PopupCount(), 0u);
  // When DOS issues its idle interrupt
  m->AddKey('4');
  sim::RunResult r = sim::Run(*m, [&] { m->DosIdle(); });
  // Then the pop-up runs there
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(m->PopupCount(), 1u);
}

TEST_F(ResidentTest, PopUp_BreakKeys_OursWhileItRunsGivenBackAfter) {
  // Given the copy resident over a program with break handlers of its own
  Install();
  uint32_t own23 = m->AddRoutine([](sim::Registers&) {});
  uint32_t own1B = m->AddRoutine([](sim::Registers&) {});
  m->SetVector(0x23, own23);
  m->SetVector(0x1B, own1B);
  // When a pop-up runs (the viewer reads the document: DOS calls)
  sim::RunResult r = PopUp({'1', key::End, key::F10});
  // Then while it ran, Ctrl+C seen by DOS (INT 23h) and Ctrl+Break (INT 1Bh)
  // reached the program's harmless handlers, not the interrupted
  // program's, which has both back afterwards
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(breakVectorInPopup, m->BreakHookVector());
  EXPECT_EQ(breakKeyVectorInPopup, m->BreakKeyHookVector());
  EXPECT_EQ(m->Vector(0x23), own23);
  EXPECT_EQ(m->Vector(0x1B), own1B);
}

// ---- A guest of the interrupted program -------------------------------------------

TEST_F(ResidentTest, Install_StandardHandles_ClosedAfterTheInstallLine) {
  // Given the copy installed with its install line on standard output
  Install();
  // Then no handle is left open in the resident copy: the inherited
  // standard handles too are closed, after the line was written
  EXPECT_EQ(m->OpenHandleCount(), 0u);
  EXPECT_NE(m->StdoutText().find(InstallLine("Ctrl+Alt-D")), std::string::npos);
}

TEST_F(ResidentTest, PopUp_TextPageOneActive_DrawnThereBothPagesGivenBack) {
  // Given the copy resident and another program showing text page 1
  Install();
  PaintDosScreen();
  pc::BiosRegs r;
  r.ax = 0x0501;
  pc::VideoBios(r);
  const uint16_t page1 = kPageBytes;
  for (uint16_t i = 0; i < 4000; ++i)
    m->Poke(0xB800, static_cast<uint16_t>(page1 + i), static_cast<uint8_t>(i * 7));
  std::vector<uint8_t> before(2 * kPageBytes);
  for (uint16_t i = 0; i < before.size(); ++i) before[i] = m->Peek(0xB800, i);
  // When a pop-up shows its menu, and "4" ends it
  sim::RunResult popup = PopUp({'4'});
  // Then both pages are as they were, page 1 still the active one
  ASSERT_TRUE(popup.ended);
  std::vector<uint8_t> after(before.size());
  for (uint16_t i = 0; i < after.size(); ++i) after[i] = m->Peek(0xB800, i);
  EXPECT_EQ(after, before);
  EXPECT_EQ(m->Peek(0x40, 0x62), 1);  // the active page
}

TEST_F(ResidentTest, PopUp_TextPageOneActive_MenuOnThatPage) {
  // Given the copy resident and page 1 active
  Install();
  pc::BiosRegs r;
  r.ax = 0x0501;
  pc::VideoBios(r);
  // When the pop-up waits in its menu
  std::string row14;
  std::string page0row14;
  sim::FunctionFeed feed([&](sim::Machine& machine) {
    if (row14.empty()) {
      for (uint16_t c = 0; c < 80; ++c) {
        row14 += static_cast<char>(
            machine.Peek(0xB800, static_cast<uint16_t>(kPageBytes + 13 * 160 + 2 * c)));
        page0row14 +=
            static_cast<char>(machine.Peek(0xB800, static_cast<uint16_t>(13 * 160 + 2 * c)));
      }
      return sim::FeedAnswer::Key('4');
    }
    return sim::FeedAnswer::Stop();
  });
  sim::RunResult run = HotKeyWith(feed);
  // Then its menu is drawn on page 1, and page 0 is not touched
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(row14.substr(27, 15), "3) - Remove TSR");
  EXPECT_EQ(page0row14.find("Remove TSR"), std::string::npos);
}

TEST_F(ResidentTest, PopUp_MonochromeText_PopsUpAndGivesTheScreenBack) {
  // Given the copy resident on a Hercules card (mode 7, segment B000h)
  Fresh(sim::Adapter::Hercules);
  Install();
  sim::Screen dos = PaintDosScreen();
  // When a pop-up shows its menu and "4" ends it
  sim::RunResult r = PopUp({kSnap, '4'});
  // Then the menu came, and the screen is as it was
  ASSERT_TRUE(r.ended);
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_EQ(r.snapshots[0].RowText(14).substr(27, 15), "3) - Remove TSR");
  EXPECT_EQ(m->CaptureScreen().bytes, dos.bytes);
}

struct VideoModeCase {
  uint8_t mode;
  uint8_t columns;
};

void PrintTo(const VideoModeCase& c, std::ostream* os) {
  *os << "mode " << int{c.mode} << ", " << int{c.columns} << " columns";
}

class ResidentModeTest : public ResidentTest,
                         public ::testing::WithParamInterface<VideoModeCase> {};

TEST_P(ResidentModeTest, PopUp_NotAn80ColumnTextMode_TwoBeepsScreenUntouched) {
  // Given the copy resident and another program in a graphics or 40-column
  // mode, its video memory holding a pattern
  Install();
  m->Poke(0x40, 0x49, GetParam().mode);
  m->PokeWord(0x40, 0x4A, GetParam().columns);
  for (uint32_t i = 0; i < 0x8000; ++i)
    m->Poke(0xB800, static_cast<uint16_t>(i), static_cast<uint8_t>(i ^ (i >> 8)));
  uint32_t bells = m->BellCount();
  // When the hot key comes
  sim::RunResult r = PopUp({'4'});
  // Then two beeps and no key read; no byte of video memory changed
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(m->BellCount(), bells + 2);
  EXPECT_EQ(stepsLeft, 1u);
  for (uint32_t i = 0; i < 0x8000; ++i) {
    ASSERT_EQ(m->Peek(0xB800, static_cast<uint16_t>(i)), static_cast<uint8_t>(i ^ (i >> 8)))
        << "byte " << i;
  }
  EXPECT_EQ(m->CurrentPsp(), kOtherPsp);
}

// CGA graphics (4: 40 columns; 6: 80 columns), 40-column text, VGA 256 colours.
INSTANTIATE_TEST_SUITE_P(Modes, ResidentModeTest,
                         ::testing::Values(VideoModeCase{4, 40}, VideoModeCase{6, 80},
                                           VideoModeCase{1, 40}, VideoModeCase{0x13, 40}),
                         [](const ::testing::TestParamInfo<VideoModeCase>& info) {
                           char name[32];  // "Mode13h40Columns"
                           std::snprintf(name, sizeof name, "Mode%02Xh%uColumns", info.param.mode,
                                         unsigned{info.param.columns});
                           return std::string(name);
                         });

TEST_F(ResidentTest, PopUp_KeysTypedAhead_KeptForTheProgram) {
  // Given the copy resident and a key typed ahead for the busy program
  Install();
  ASSERT_TRUE(m->StoreKeyCode('a'));
  // When a pop-up comes, and its menu is left with "4" while another key
  // ("z") is still in the buffer
  bool firstWaitEmpty = false;
  int polls = 0;
  sim::FunctionFeed feed([&](sim::Machine& machine) {
    if (polls++ == 0) {
      firstWaitEmpty = machine.BufferedKeys() == 0;
      machine.StoreKeyCode('4');
      machine.StoreKeyCode('z');
      return sim::FeedAnswer::Nothing();
    }
    return sim::FeedAnswer::Stop();
  });
  sim::RunResult r = HotKeyWith(feed);
  // Then the pop-up started with an empty buffer, and afterwards the buffer
  // holds the program's key alone
  ASSERT_TRUE(r.ended);
  EXPECT_TRUE(firstWaitEmpty);
  ASSERT_EQ(m->BufferedKeys(), 1u);
  pc::BiosRegs k;
  k.ax = 0x0000;
  pc::KeyboardBios(k);
  EXPECT_EQ(k.ax & 0xFF, 'a');
}

TEST_F(ResidentTest, PopUp_DocumentReplacedByAnother_TwoBeepsStraightBack) {
  // Given the copy resident and another valid document copied over its file
  Install();
  fixture::DocumentPlan other = fixture::NumberedDocument(2, 30);
  other.title1 = "Another Document";
  m->AddFile(kPath, fixture::BuildDocument(other));
  sim::Screen dos = PaintDosScreen();
  uint32_t bells = m->BellCount();
  // When the hot key comes
  sim::RunResult r = PopUp({kSnap, '4'});
  // Then it is a document gone: two beeps, nothing drawn, no key read
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(m->BellCount(), bells + 2);
  EXPECT_EQ(m->CaptureScreen().bytes, dos.bytes);
  EXPECT_EQ(stepsLeft, 2u);
  // And with the document back, the pop-up comes again
  m->AddFile(kPath, fixture::BuildDocument(fixture::NumberedDocument(3, 60)));
  EXPECT_TRUE(PopUp({'4'}).ended);
  EXPECT_EQ(stepsLeft, 0u);
}

TEST_F(ResidentTest, PopUp_MouseDriver_CursorHiddenAroundTheScreenSave) {
  // Given the copy resident and a mouse driver, which records its calls
  // and whether the screen was already saved (the menu drawn) at each
  Install();
  std::vector<uint16_t> calls;
  uint32_t driver = m->AddRoutine([&](sim::Registers& r) { calls.push_back(r.ax); });
  m->SetVector(0x33, driver);
  // When a pop-up shows its menu and "4" ends it
  size_t callsAtMenu = 99;
  sim::FunctionFeed feed([&](sim::Machine&) {
    if (callsAtMenu != 99) return sim::FeedAnswer::Stop();
    callsAtMenu = calls.size();
    return sim::FeedAnswer::Key('4');
  });
  sim::RunResult r = HotKeyWith(feed);
  // Then the cursor was hidden (02h) before the menu and shown (01h) after
  // it, and the driver was asked nothing else (no reset)
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(callsAtMenu, 1u);
  EXPECT_EQ(calls, (std::vector<uint16_t>{0x0002, 0x0001}));
}

// ---- Removal --------------------------------------------------------------------------

TEST_F(ResidentTest, RemoveFromPopup_VectorsAndMemoryRestored) {
  // Given the copy resident
  auto before = Vectors();
  Install();
  // When "3) - Remove TSR" is chosen in a pop-up and a key ends it
  sim::RunResult r = PopUp({'3', kSnap, key::Enter});
  // Then the message showed, every vector is as before the install, every
  // block the copy owned is free, and a new copy finds no resident one
  ASSERT_TRUE(r.ended);
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_EQ(r.snapshots[0].RowText(25).substr(1, 34), "TSR Removed.  Press Return to Exit");
  EXPECT_EQ(Vectors(), before);
  for (const sim::MemoryBlock& b : m->MemoryBlocks()) EXPECT_NE(b.owner, sim::Machine::kPsp);
  EXPECT_FALSE(FindResidentCopy(ResidentId, 76));
  EXPECT_EQ(m->CurrentPsp(), kOtherPsp);
  // And the hot key is an ordinary key again
  PopUp({});
  EXPECT_EQ(m->PopupCount(), 1u);
}

TEST_F(ResidentTest, RemoveFromPopup_AnotherProgramHookedAbove_RefusedStillWorks) {
  // Given the copy resident and another resident program hooked on INT 09h
  // above it, passing every key on
  Install();
  uint32_t ours = m->Vector(0x09);
  uint32_t other = m->AddRoutine([this, ours](sim::Registers& r) { m->CallHandler(ours, r); });
  m->SetVector(0x09, other);
  auto hooked = Vectors();
  // When removal is chosen
  sim::RunResult r = PopUp({'3', kSnap, key::Enter, kSnap, '4'});
  // Then it is refused with its message, the menu comes back, nothing is
  // changed, and the next hot key still pops up
  ASSERT_TRUE(r.ended);
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[0].RowText(25).substr(1, 33), "Unable to remove TSR.  Reboot Now");
  EXPECT_EQ(r.snapshots[1].RowText(14).substr(27, 15), "3) - Remove TSR");
  EXPECT_EQ(Vectors(), hooked);
  EXPECT_TRUE(m->ResidentParagraphs().has_value());
  EXPECT_TRUE(PopUp({'4'}).ended);
  EXPECT_EQ(m->PopupCount(), 2u);
}

}  // namespace
