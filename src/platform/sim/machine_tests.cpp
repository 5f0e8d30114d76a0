// The simulated PC itself: adapter answers, the retrace model, the key
// script, file faults, critical errors and memory blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/program_state.h"
#include "platform/pc.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "screen/text_screen.h"
#include "tests/support/sim_fixture.h"

namespace {

// ---- Adapters -----------------------------------------------------------------

class MachineAdapter : public ::testing::TestWithParam<sim::Adapter> {};

TEST_P(MachineAdapter, Detection_EveryProfile_ReachesItsAdapterCode) {
  // Given a machine with the adapter and a fresh detection state
  sim::Machine machine(GetParam());
  ResetProgramState();
  // When the screen services detect the adapter
  AdapterCode code = DetectAdapter();
  // Then the detection ends at the code the profile stands for
  EXPECT_EQ(code, sim::ExpectedAdapterCode(GetParam())) << sim::AdapterName(GetParam());
}

TEST_P(MachineAdapter, Boot_ModeSegmentAndCursor_MatchTheController) {
  // Given a freshly booted machine
  sim::Machine machine(GetParam());
  const bool monoController = machine.Peek(0x40, 0x63) == 0xB4;
  // When the BIOS is asked for the mode and the cursor
  pc::BiosRegs mode;
  mode.ax = 0x0F00;
  pc::VideoBios(mode);
  pc::BiosRegs cursor;
  cursor.ax = 0x0300;
  pc::VideoBios(cursor);
  // Then mode, video segment and cursor shape follow the controller
  EXPECT_EQ(mode.ax & 0xFF, monoController ? 7 : 3);
  EXPECT_EQ(mode.ax >> 8, 80);
  EXPECT_EQ(mode.bx >> 8, 0);
  EXPECT_EQ(machine.VideoSegment(), monoController ? 0xB000 : 0xB800);
  EXPECT_EQ(cursor.cx, monoController ? 0x0B0C : 0x0607);
  EXPECT_EQ(machine.PeekWord(0x40, 0x4C), 4096);
  EXPECT_EQ(machine.Peek(0x40, 0x62), 0);
}

INSTANTIATE_TEST_SUITE_P(AllAdapters, MachineAdapter, ::testing::ValuesIn(sim::kAllAdapters),
                         AdapterTestName);

TEST(MachineAdapter, Profiles_AllAdapters_CoverCodesOneToEleven) {
  // Given every profile
  bool seen[12] = {};
  // When their codes are collected
  for (sim::Adapter a : sim::kAllAdapters) seen[sim::ExpectedAdapterCode(a)] = true;
  // Then each code 1..11 has a profile
  for (int code = 1; code <= 11; ++code) EXPECT_TRUE(seen[code]) << code;
}

// ---- Video BIOS ----------------------------------------------------------------

TEST(MachineVideo, CursorAndPages_SetThenRead_KeptPerPageInTheBda) {
  // Given a colour machine
  sim::Machine machine(sim::Adapter::VgaColour);
  pc::BiosRegs r;
  // When page 1's cursor is set, page 2 selected and a hidden shape set
  r.ax = 0x0200;
  r.bx = 0x0100;
  r.dx = 0x0A05;
  pc::VideoBios(r);
  r = {};
  r.ax = 0x0502;
  pc::VideoBios(r);
  r = {};
  r.ax = 0x0100;
  r.cx = 0x2607;
  pc::VideoBios(r);
  // Then function 03h reads page 1's position back, the BDA shows page 2 and
  // its offset, and the shape keeps the hiding bit
  r = {};
  r.ax = 0x0300;
  r.bx = 0x0100;
  pc::VideoBios(r);
  EXPECT_EQ(r.dx, 0x0A05);
  EXPECT_EQ(r.cx, 0x2607);
  EXPECT_EQ(machine.PeekWord(0x40, 0x52), 0x0A05);
  EXPECT_EQ(machine.Peek(0x40, 0x62), 2);
  EXPECT_EQ(machine.PeekWord(0x40, 0x4E), 0x2000);
  EXPECT_TRUE(machine.CaptureScreen().CursorHidden());
}

TEST(MachineVideo, Teletype_BellThenLetter_BellCountsLetterDrawn) {
  // Given a machine with the cursor at row 3, column 4
  sim::Machine machine;
  pc::BiosRegs r;
  r.ax = 0x0200;
  r.dx = 0x0203;
  pc::VideoBios(r);
  const sim::Screen before = machine.CaptureScreen();
  // When character 7 and then 'A' go out by teletype
  r = {};
  r.ax = 0x0E07;
  pc::VideoBios(r);
  const sim::Screen afterBell = machine.CaptureScreen();
  r = {};
  r.ax = 0x0E41;
  pc::VideoBios(r);
  // Then the bell counts without touching screen or cursor, and 'A' lands
  // at the cursor, which moves on
  EXPECT_EQ(machine.BellCount(), 1u);
  EXPECT_EQ(afterBell.bytes, before.bytes);
  EXPECT_EQ(afterBell.cursorPosition, before.cursorPosition);
  EXPECT_EQ(machine.CharAt(3, 4), 'A');
  EXPECT_EQ(machine.CursorCol(), 5);
}

// ---- Status ports and retrace --------------------------------------------------

// The snow wait: retrace in progress ends, interrupts off, next retrace begins.
void WaitForRetrace() {
  int guard = 0;
  while ((pc::InPort(0x3DA) & 1) != 0) ASSERT_LT(++guard, 10000);
  pc::DisableInterrupts();
  while ((pc::InPort(0x3DA) & 1) == 0) ASSERT_LT(++guard, 10000);
}

TEST(MachineRetrace, VideoWrite_UnderTheSnowWait_InsideRetrace) {
  // Given a CGA
  sim::Machine machine(sim::Adapter::Cga);
  // When 300 cells are written, each after its own retrace wait
  for (uint16_t i = 0; i < 300; ++i) {
    WaitForRetrace();
    pc::PokeWord(0xB800, static_cast<uint16_t>(i * 2), 0x0741);
    pc::EnableInterrupts();
  }
  // Then none was written outside a retrace
  EXPECT_EQ(machine.counters().videoCellWrites, 300u);
  EXPECT_EQ(machine.counters().writesOutsideRetrace, 0u);
  EXPECT_TRUE(machine.InterruptsEnabled());
}

TEST(MachineRetrace, VideoWrite_WithoutAFullWait_CountsAsOutside) {
  // Given a CGA
  sim::Machine machine(sim::Adapter::Cga);
  // When a cell is written with no wait, two cells after one wait, and one
  // cell after a retrace seen with interrupts enabled
  pc::PokeWord(0xB800, 0, 0x0741);
  WaitForRetrace();
  pc::PokeByte(0xB800, 2, 'B');
  pc::PokeByte(0xB800, 4, 'C');
  pc::EnableInterrupts();
  int guard = 0;
  while ((pc::InPort(0x3DA) & 1) == 0) ASSERT_LT(++guard, 10000);
  pc::PokeByte(0xB800, 6, 'D');
  // Then only the first cell after the wait counts as inside
  EXPECT_EQ(machine.counters().videoCellWrites, 4u);
  EXPECT_EQ(machine.counters().writesOutsideRetrace, 3u);
}

TEST(MachineRetrace, StatusPort_ReadLoop_SeesRetraceStartAndEnd) {
  // Given a colour machine
  sim::Machine machine(sim::Adapter::Cga);
  // When the status port is read through more than one frame
  int changes = 0;
  bool vertical = false;
  uint8_t last = pc::InPort(0x3DA);
  for (int i = 0; i < 2000; ++i) {
    uint8_t v = pc::InPort(0x3DA);
    if ((v & 1) != (last & 1)) ++changes;
    if ((v & 8) != 0) {
      vertical = true;
      EXPECT_EQ(v & 1, 1) << "bit 0 is set during the vertical retrace";
    }
    last = v;
  }
  // Then bit 0 starts and ends many times and bit 3 shows up
  EXPECT_GT(changes, 100);
  EXPECT_TRUE(vertical);
  // And the monochrome port is absent on a colour adapter
  EXPECT_EQ(pc::InPort(0x3BA), 0xFF);
}

// ---- Keyboard -------------------------------------------------------------------

pc::BiosRegs Int16(uint16_t ax, uint16_t cx = 0) {
  pc::BiosRegs r;
  r.ax = ax;
  r.cx = cx;
  pc::KeyboardBios(r);
  return r;
}

TEST(MachineKeyboard, StatusAndRead_ScriptedKeys_ComeWithTheirScanCodes) {
  // Given a script of a character, a control character, a key without a
  // character and the raw key 0/0
  sim::Machine machine;
  machine.AddKeys({'a', 13, -81});
  machine.AddRawKey(0, 0);
  // When the keys are read with 01h then 00h
  struct Expected {
    uint16_t ax;
  };
  const Expected expected[] = {{0x1E61}, {0x1C0D}, {0x5100}, {0x0000}};
  for (const Expected& e : expected) {
    pc::BiosRegs status = Int16(0x0100);
    // Then status shows the key without taking it, and 00h takes it
    ASSERT_FALSE(status.zero);
    EXPECT_EQ(status.ax, e.ax);
    EXPECT_EQ(machine.BufferedKeys(), 1u);
    EXPECT_EQ(Int16(0x0000).ax, e.ax);
  }
  EXPECT_EQ(machine.ScriptRemaining(), 0u);
}

TEST(MachineKeyboard, Poll_SnapshotMarker_RecordsScreenAtThatPoll) {
  // Given a script: snapshot, key, snapshot
  sim::Machine machine;
  machine.AddSnapshot();
  machine.AddKey('x');
  machine.AddSnapshot();
  // When the program draws 'A' at row 1, polls, draws 'B', takes the key
  // and polls again
  pc::PokeWord(0xB800, 0, 0x1F41);
  EXPECT_TRUE(Int16(0x0100).zero);
  pc::PokeWord(0xB800, 2, 0x1F42);
  EXPECT_FALSE(Int16(0x0100).zero);
  EXPECT_EQ(Int16(0x0000).ax & 0xFF, 'x');
  EXPECT_TRUE(Int16(0x0100).zero);
  // Then each snapshot shows the screen as it was at its poll
  ASSERT_EQ(machine.Snapshots().size(), 2u);
  EXPECT_EQ(machine.Snapshots()[0].Char(1, 1), 'A');
  EXPECT_EQ(machine.Snapshots()[0].Attr(1, 1), 0x1F);
  EXPECT_EQ(machine.Snapshots()[0].Char(1, 2), ' ');
  EXPECT_EQ(machine.Snapshots()[1].Char(1, 2), 'B');
  EXPECT_EQ(machine.Snapshots()[1].cursorShape, 0x0607);
}

TEST(MachineKeyboard, Poll_EmptyScript_StopsWhenTheWaitShows) {
  // Given a machine with no keys and no run
  sim::Machine machine;
  // When the program polls without doing anything else
  uint32_t polls = 0;
  bool thrown = false;
  try {
    for (;;) {
      ++polls;
      Int16(0x0100);
    }
  } catch (const sim::RunStopped&) {
    thrown = true;
  }
  // Then the wait ends at the poll that shows it
  EXPECT_TRUE(thrown);
  EXPECT_EQ(polls, sim::Machine::kPollsThatShowAWait);
  // And a read with 00h throws at once
  EXPECT_THROW(Int16(0x0000), sim::RunStopped);
}

TEST(MachineKeyboard, Poll_BetweenWork_NeverTakenForWaiting) {
  // Given a machine with no keys
  // When the program polls between steps of each kind of work
  uint16_t handle = 0;
  uint8_t near[2] = {0, 0};
  const struct {
    const char* name;
    std::function<void()> work;
  } cases[] = {
      {"video write", [] { pc::PokeByte(0xB800, 0, 'x'); }},
      {"far read", [] { (void)pc::PeekByte(0x2000, 0); }},
      {"far copy", [&] { pc::CopyFromFar(near, 0x2000, 0, 2); }},
      {"port read", [] { (void)pc::InPort(0x3DA); }},
      {"DOS call", [&] { pc::DosOpen("NOFILE", 0, handle); }},
      {"video BIOS",
       [] {
         pc::BiosRegs r;
         r.ax = 0x0F00;
         pc::VideoBios(r);
       }},
  };
  for (const auto& c : cases) {
    sim::Machine machine;
    auto pollBetweenWork = [&] {
      for (uint32_t i = 0; i < 1000; ++i) {
        Int16(0x0100);
        c.work();
      }
    };
    // Then it is not taken for a program that waits for a key
    EXPECT_NO_THROW(pollBetweenWork()) << c.name;
  }
}

TEST(MachineKeyboard, Read_Feed_SuppliesTheKey) {
  // Given a feed that has the key at its second wait
  sim::Machine machine;
  int calls = 0;
  sim::FunctionFeed feed([&](sim::Machine&) {
    return ++calls == 2 ? sim::FeedAnswer::Key(27) : sim::FeedAnswer::Nothing();
  });
  // When the program waits with 00h
  pc::BiosRegs r;
  sim::RunResult result = sim::Run(
      machine, [&] { r = Int16(0x0000); }, feed);
  // Then the feed was asked until the key came, and 00h returned it
  EXPECT_TRUE(result.Exited());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(r.ax, 0x011B);
}

TEST(MachineKeyboard, EmptyPollsInARow_IoBetweenPolls_StartsAgain) {
  // Given a feed that never has a key
  sim::Machine machine;
  sim::FunctionFeed feed([](sim::Machine&) { return sim::FeedAnswer::Nothing(); });
  uint32_t beforeWrite = 0;
  // When the program polls three times, writes the screen, and polls twice
  sim::Run(
      machine,
      [&] {
        for (int i = 0; i < 3; ++i) Int16(0x0100);
        beforeWrite = machine.EmptyPollsInARow();
        pc::PokeByte(0xB800, 0, 'x');
        Int16(0x0100);
        Int16(0x0100);
      },
      feed);
  // Then the count shows the polls since the last I/O only
  EXPECT_EQ(beforeWrite, 3u);
  EXPECT_EQ(machine.EmptyPollsInARow(), 2u);
}

TEST(MachineKeyboard, StoreKey_SixteenKeys_BufferHoldsFifteen) {
  // Given an empty buffer
  sim::Machine machine;
  // When 16 keys are stored with 05h
  for (uint16_t i = 0; i < 15; ++i)
    EXPECT_EQ(Int16(0x0500, static_cast<uint16_t>(0x1E61 + i)).ax & 0xFF, 0);
  pc::BiosRegs full = Int16(0x0500, 0x3062);
  // Then the 16th is refused and the 15 come out in order
  EXPECT_EQ(full.ax & 0xFF, 1);
  for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(Int16(0x0000).ax, 0x1E61 + i);
}

[[gnu::noinline]] void PollAtDepth(int depth) {
  volatile char pad[256];
  for (volatile char& byte : pad) byte = 0;  // every byte written, so that no compiler keeps less
  if (depth > 0) {
    PollAtDepth(depth - 1);
  } else {
    Int16(0x0100);
  }
  (void)pad[0];
}

TEST(MachineKeyboard, LowestFrame_DeeperCall_GoesDown) {
  // Given a poll from a shallow call (a key waiting, so that no poll is
  // taken for a wait)
  sim::Machine machine;
  machine.StoreKeyCode('a');
  PollAtDepth(0);
  const uintptr_t shallow = machine.LowestKeyboardFrame();
  // When a poll comes from 20 calls deeper
  PollAtDepth(20);
  const uintptr_t deep = machine.LowestKeyboardFrame();
  // Then the lowest frame went down by at least the pads, and a reset forgets it
  EXPECT_GE(shallow - deep, 20u * 256u);
  machine.ResetStackDepth();
  PollAtDepth(0);
  EXPECT_EQ(machine.LowestKeyboardFrame(), shallow);
}

// ---- DOS: names and files --------------------------------------------------------

TEST(MachineDos, TrueName_NameTable_GivesCanonicalFormOrError) {
  // Given current directory C:\DOCS and a second drive D:
  sim::Machine machine;
  machine.SetCurrentDirectory("c:\\docs");
  machine.AddDirectory("D:\\");
  struct Case {
    const char* in;
    pc::DosError error;
    const char* out;
  };
  // clang-format off
  const Case cases[] = {
      {"readme.txt", pc::DosError::None, "C:\\DOCS\\README.TXT"},
      {"..\\a.b", pc::DosError::None, "C:\\A.B"},
      {"C:/x/./y/../z.txt", pc::DosError::None, "C:\\X\\Z.TXT"},
      {"\\longfilename.text", pc::DosError::None, "C:\\LONGFILE.TEX"},
      {"d:file", pc::DosError::None, "D:\\FILE"},
      {"prn", pc::DosError::None, "C:/PRN"},
      {"C:\\TEMP\\lpt1.txt", pc::DosError::None, "C:/LPT1"},
      {"nul", pc::DosError::None, "C:/NUL"},
      {"\\..", pc::DosError::PathNotFound, ""},
      {"a<b", pc::DosError::PathNotFound, ""},
      {"q:\\x", pc::DosError::InvalidDrive, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // When function 60h canonicalises the name
    char out[128];
    std::memset(out, 'x', sizeof out);
    pc::DosError err = pc::DosTrueName(c.in, out);
    // Then it gives the canonical form or the DOS error with an empty result
    EXPECT_EQ(err, c.error) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(MachineDos, OpenReadSeek_OrdinaryUse_BehaveAsDos) {
  // Given a file and a read-only file
  sim::Machine machine;
  machine.AddFile("C:\\DATA.BIN", "0123456789");
  machine.AddFile("C:\\RO.TXT", "r", 0x21);
  uint16_t h = 0;
  ASSERT_EQ(pc::DosOpen("data.bin", 0, h), pc::DosError::None);
  char buf[16] = {};
  uint16_t got = 0;
  uint16_t written = 0;
  uint32_t pos = 0;
  // When it is read, seeked from the end and written through a read handle
  EXPECT_EQ(pc::DosRead(h, buf, 4, got), pc::DosError::None);
  EXPECT_EQ(std::string(buf, got), "0123");
  EXPECT_EQ(pc::DosSeek(h, 2, static_cast<uint32_t>(-3), pos), pc::DosError::None);
  EXPECT_EQ(pos, 7u);
  EXPECT_EQ(pc::DosRead(h, buf, 16, got), pc::DosError::None);
  EXPECT_EQ(std::string(buf, got), "789");
  EXPECT_EQ(pc::DosRead(h, buf, 16, got), pc::DosError::None);
  EXPECT_EQ(got, 0);
  // Then writing on the read-only handle fails with 5
  EXPECT_EQ(pc::DosWrite(h, "x", 1, written), pc::DosError::AccessDenied);
  EXPECT_EQ(pc::DosClose(h), pc::DosError::None);
  EXPECT_EQ(pc::DosClose(h), pc::DosError::InvalidHandle);
  // And the other errors are DOS's
  EXPECT_EQ(pc::DosOpen("C:\\NONE.TXT", 0, h), pc::DosError::FileNotFound);
  EXPECT_EQ(pc::DosOpen("C:\\NODIR\\A.TXT", 0, h), pc::DosError::PathNotFound);
  EXPECT_EQ(pc::DosOpen("RO.TXT", 1, h), pc::DosError::AccessDenied);
  EXPECT_EQ(pc::DosCreate("RO.TXT", 0x20, h), pc::DosError::AccessDenied);
  EXPECT_EQ(machine.OpenHandleCount(), 5u);
}

TEST(MachineDos, CreateAndWrite_ExistingFile_TruncatedThenExtendedOrCut) {
  // Given an existing file
  sim::Machine machine;
  machine.AddFile("C:\\OUT.TXT", "old contents");
  uint16_t h = 0;
  uint16_t written = 0;
  uint32_t pos = 0;
  // When it is created anew, written beyond its end and cut with a 0-byte write
  ASSERT_EQ(pc::DosCreate("C:\\OUT.TXT", 0x20, h), pc::DosError::None);
  EXPECT_EQ(machine.FileContents("C:\\OUT.TXT"), "");
  EXPECT_EQ(pc::DosWrite(h, "abcdef", 6, written), pc::DosError::None);
  EXPECT_EQ(pc::DosSeek(h, 0, 8, pos), pc::DosError::None);
  EXPECT_EQ(pc::DosWrite(h, "Z", 1, written), pc::DosError::None);
  // Then the gap is zeros
  EXPECT_EQ(machine.FileContents("C:\\OUT.TXT"), std::string("abcdef\0\0Z", 9));
  EXPECT_EQ(pc::DosSeek(h, 0, 3, pos), pc::DosError::None);
  EXPECT_EQ(pc::DosWrite(h, "", 0, written), pc::DosError::None);
  EXPECT_EQ(machine.FileContents("C:\\OUT.TXT"), "abc");
  EXPECT_EQ(machine.FileAttribute("C:\\OUT.TXT"), 0x20);
}

TEST(MachineDos, Write_Devices_OutputCaptured) {
  // Given the standard handles and opened devices
  sim::Machine machine;
  uint16_t written = 0;
  uint16_t prn = 0;
  uint16_t nul = 0;
  ASSERT_EQ(pc::DosCreate("PRN", 0, prn), pc::DosError::None);
  ASSERT_EQ(pc::DosOpen("C:\\NUL", 1, nul), pc::DosError::None);
  // When text goes to stdout, handle 4, PRN and NUL
  pc::DosWrite(1, "hello\r\n", 7, written);
  pc::DosWrite(4, "a", 1, written);
  pc::DosWrite(prn, "b", 1, written);
  pc::DosWrite(nul, "c", 1, written);
  // Then stdout and the printer hold it and NUL swallowed its byte
  EXPECT_EQ(machine.StdoutText(), "hello\r\n");
  EXPECT_EQ(machine.PrinterOutput(), "ab");
  EXPECT_EQ(written, 1);
}

TEST(MachineDos, ReadWrite_InjectedFaults_FireOnTheirCalls) {
  // Given a file with every ordinary fault set
  sim::Machine machine;
  machine.AddFile("C:\\F.DAT", std::string(100, 'x'));
  sim::FileFaults faults;
  faults.readErrorAt = 2;
  faults.readError = pc::DosError::ReadFault;
  faults.maxBytesPerRead = 7;
  faults.writeErrorAt = 1;
  faults.writeError = pc::DosError::WriteFault;
  faults.diskFullAfter = 5;
  machine.SetFaults("f.dat", faults);
  uint16_t h = 0;
  uint16_t got = 0;
  char buf[64];
  ASSERT_EQ(pc::DosOpen("C:\\F.DAT", 2, h), pc::DosError::None);
  // When it is read three times and written three times
  EXPECT_EQ(pc::DosRead(h, buf, 50, got), pc::DosError::None);
  EXPECT_EQ(got, 7);
  EXPECT_EQ(pc::DosRead(h, buf, 50, got), pc::DosError::ReadFault);
  EXPECT_EQ(pc::DosRead(h, buf, 50, got), pc::DosError::None);
  EXPECT_EQ(got, 7);
  EXPECT_EQ(pc::DosWrite(h, "abc", 3, got), pc::DosError::WriteFault);
  EXPECT_EQ(pc::DosWrite(h, "abcd", 4, got), pc::DosError::None);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(pc::DosWrite(h, "abcd", 4, got), pc::DosError::None);
  // Then only the nth call failed, reads are short and the disk fills
  EXPECT_EQ(got, 1);
  EXPECT_EQ(pc::DosWrite(h, "abcd", 4, got), pc::DosError::None);
  EXPECT_EQ(got, 0);
  // And an open error applies to every open and create of the name
  sim::FileFaults openFault;
  openFault.openError = pc::DosError::TooManyOpenFiles;
  machine.SetFaults("C:\\F.DAT", openFault);
  EXPECT_EQ(pc::DosOpen("F.DAT", 0, h), pc::DosError::TooManyOpenFiles);
  EXPECT_EQ(pc::DosCreate("F.DAT", 0, h), pc::DosError::TooManyOpenFiles);
}

TEST(MachineDos, CriticalError_OwnHandler_Stores71AndIgnores) {
  // Given a printer whose second write raises a critical error, and the
  // program's handler installed
  sim::Machine machine;
  sim::FileFaults faults;
  faults.criticalWriteAt = 2;
  faults.criticalWriteRepeat = 0;
  machine.SetFaults("PRN", faults);
  volatile uint16_t cell = 0;
  pc::HookCriticalError(&cell);
  pc::HookCriticalError(&cell);  // a second install changes nothing
  EXPECT_EQ(machine.Vector(0x24), machine.CriticalHookVector());
  uint16_t written = 0;
  // When the program writes
  EXPECT_EQ(pc::DosWrite(4, "ab", 2, written), pc::DosError::None);
  EXPECT_EQ(cell, 0);
  EXPECT_EQ(pc::DosWrite(4, "cd", 2, written), pc::DosError::None);
  // Then the handler stored 71 and the call ended as after "ignore"
  EXPECT_EQ(cell, 71);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(machine.PrinterOutput(), "ab");
  // And with the vector given back, DOS's handler fails the call with 83
  pc::UnhookCriticalError();
  EXPECT_EQ(machine.Vector(0x24), sim::Machine::kDosCriticalVector);
  cell = 0;
  EXPECT_EQ(pc::DosWrite(4, "ef", 2, written), pc::DosError::FailOnCriticalError);
  EXPECT_EQ(cell, 0);
}

// ---- Break keys -------------------------------------------------------------

TEST(MachineDos, BreakCheck_WhenDosLooks_EchoesAndEndsUnlessTheHandlerIsOurs) {
  enum class Pending { None, CtrlC, BiosFlag };
  const struct {
    const char* name;
    bool checking;  // BREAK=ON
    bool hooked;    // pc::HookBreak (turns the checking off)
    bool console;   // a write to stdout instead of a file read
    Pending pending;
    bool ended;
    bool echoed;
  } cases[] = {
      {"checking off, file read", false, false, false, Pending::CtrlC, false, false},
      {"checking on, file read, ctrl+c", true, false, false, Pending::CtrlC, true, true},
      {"checking on, file read, bios flag", true, false, false, Pending::BiosFlag, true, true},
      {"checking on, nothing pending", true, false, false, Pending::None, false, false},
      {"checking off, console write", false, false, true, Pending::CtrlC, true, true},
      {"hooked, file read", true, true, false, Pending::CtrlC, false, false},
      {"hooked, console write, ctrl+c", true, true, true, Pending::CtrlC, false, true},
      {"hooked, console write, bios flag", true, true, true, Pending::BiosFlag, false, true},
  };
  for (const auto& c : cases) {
    // Given a break pending when a DOS call begins
    sim::Machine machine;
    machine.AddFile("C:\\D.BIN", "abc");
    machine.SetBreakChecking(c.checking);
    if (c.hooked) pc::HookBreak();
    uint16_t h = 0;
    ASSERT_EQ(pc::DosOpen("D.BIN", 0, h), pc::DosError::None) << c.name;
    if (c.pending == Pending::CtrlC) machine.StoreKey(3, 0x2E);
    if (c.pending == Pending::BiosFlag) machine.Poke(0x40, 0x71, 0x80);
    // When the program reads the file or writes to stdout
    char buffer[3] = {};
    uint16_t n = 0;
    sim::Run(machine, [&] {
      if (c.console) {
        pc::DosWrite(1, "xy", 2, n);
      } else {
        pc::DosRead(h, buffer, 3, n);
      }
    });
    const bool ended = machine.ExitCode().has_value();
    // Then DOS ends the program, or the call goes on with its transfer
    EXPECT_EQ(ended, c.ended) << c.name;
    EXPECT_EQ(machine.EndedByBreak(), c.ended) << c.name;
    EXPECT_EQ(machine.RowText(1).substr(0, 2) == "^C", c.echoed) << c.name;
    if (!ended) {
      EXPECT_EQ(n, c.console ? 2 : 3) << c.name;
    }
    // And a break DOS saw is used up: the key taken, the flag cleared
    EXPECT_EQ(machine.BufferedKeys(), c.pending == Pending::CtrlC && !c.echoed ? 1u : 0u) << c.name;
    EXPECT_EQ(machine.Peek(0x40, 0x71) & 0x80,
              c.pending == Pending::BiosFlag && !c.echoed ? 0x80 : 0)
        << c.name;
  }
}

TEST(MachineDos, HookBreak_VectorsAndChecking_TakenOnceAndGivenBackAtExit) {
  // Given BREAK=ON and DOS's own vectors
  sim::Machine machine;
  machine.SetBreakChecking(true);
  const uint32_t keyVector = machine.Vector(0x1B);
  // When the program hooks the break keys, twice
  pc::HookBreak();
  pc::HookBreak();
  // Then its handlers are in and DOS's checking is off
  EXPECT_EQ(machine.Vector(0x23), machine.BreakHookVector());
  EXPECT_EQ(machine.Vector(0x1B), machine.BreakKeyHookVector());
  EXPECT_FALSE(machine.BreakChecking());
  // And unhooking, or the program's end, gives everything back
  pc::UnhookBreak();
  EXPECT_EQ(machine.Vector(0x23), sim::Machine::kDosBreakVector);
  EXPECT_EQ(machine.Vector(0x1B), keyVector);
  EXPECT_TRUE(machine.BreakChecking());
  pc::HookBreak();
  EXPECT_THROW(pc::DosExit(0), sim::ProgramExit);
  EXPECT_EQ(machine.Vector(0x23), sim::Machine::kDosBreakVector);
  EXPECT_EQ(machine.Vector(0x1B), keyVector);
  EXPECT_TRUE(machine.BreakChecking());
}

TEST(MachineKeyboard, CtrlBreak_EmptiesBufferSetsFlagUnlessOurHandlerClearsIt) {
  for (bool hooked : {false, true}) {
    // Given two keys waiting
    sim::Machine machine;
    if (hooked) pc::HookBreak();
    machine.StoreKeyCode('a');
    machine.StoreKeyCode('b');
    // When Ctrl+Break is pressed
    machine.PressCtrlBreak();
    // Then only the empty key is left, and the BIOS flag is set unless the
    // program's INT 1Bh handler cleared it
    EXPECT_EQ(machine.BufferedKeys(), 1u) << hooked;
    pc::BiosRegs r;
    pc::KeyboardBios(r);
    EXPECT_EQ(r.ax, 0x0000) << hooked;
    EXPECT_EQ(machine.Peek(0x40, 0x71) & 0x80, hooked ? 0 : 0x80) << hooked;
  }
}

TEST(MachineDos, CriticalError_AnotherHandlerAboveOurs_ItsAnswerDecides) {
  const struct {
    const char* name;
    bool passesOn;  // chains to our handler, or answers "fail" itself
    pc::DosError error;
    uint16_t cell;
    uint16_t got;
  } cases[] = {
      {"answers fail", false, pc::DosError::FailOnCriticalError, 0, 0},
      {"passes the call on", true, pc::DosError::None, 71, 3},
  };
  for (const auto& c : cases) {
    // Given the hook installed, then vector 24h taken by another program
    sim::Machine machine;
    machine.AddFile("C:\\D.BIN", "abc");
    sim::FileFaults faults;
    faults.criticalReadAt = 1;
    machine.SetFaults("C:\\D.BIN", faults);
    volatile uint16_t cell = 0;
    pc::HookCriticalError(&cell);
    const uint32_t ours = machine.Vector(0x24);
    int calls = 0;
    uint8_t ah = 0xFF;
    machine.SetVector(0x24, machine.AddRoutine([&](sim::Registers& r) {
      ++calls;
      ah = r.ah();
      if (c.passesOn) {
        machine.CallHandler(ours, r);
      } else {
        r.SetAl(3);
      }
    }));
    uint16_t h = 0;
    uint16_t got = 0;
    char buf[4];
    ASSERT_EQ(pc::DosOpen("C:\\D.BIN", 0, h), pc::DosError::None) << c.name;
    // When the read raises the critical error
    const pc::DosError err = pc::DosRead(h, buf, 3, got);
    // Then the other handler saw it (a read: AH bit 0 clear), and its
    // answer (or ours behind it) decided the call; unhooking restores DOS's
    // vector
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(ah & 1, 0) << c.name;
    EXPECT_EQ(err, c.error) << c.name;
    EXPECT_EQ(cell, c.cell) << c.name;
    EXPECT_EQ(got, c.got) << c.name;
    pc::UnhookCriticalError();
    EXPECT_EQ(machine.Vector(0x24), sim::Machine::kDosCriticalVector) << c.name;
  }
}

TEST(MachineMemory, WordAtTheSegmentsEnd_WrapsToItsStart) {
  // Given a segment with known bytes at its first offset
  sim::Machine machine;
  machine.Poke(0x2000, 0x0000, 0xAA);
  // When the program writes a word at offset FFFFh and reads it back
  pc::PokeWord(0x2000, 0xFFFF, 0x1234);
  // Then its high byte went to offset 0 of the same segment, not past it
  EXPECT_EQ(machine.Peek(0x2000, 0xFFFF), 0x34);
  EXPECT_EQ(machine.Peek(0x2000, 0x0000), 0x12);
  EXPECT_EQ(machine.Peek(0x3000, 0x0000), 0x00);
  EXPECT_EQ(pc::PeekWord(0x2000, 0xFFFF), 0x1234);
}

TEST(MachineDos, FailedCalls_OutputArguments_AsPcHPromises) {
  // Given a machine without the files, handles, drive or memory asked for
  sim::Machine machine;
  constexpr uint16_t kUntouched = 0xBEEF;
  uint16_t handle = kUntouched;
  uint32_t pos = 0xBEEFBEEF;
  uint16_t count = kUntouched;
  uint16_t seg = kUntouched;
  uint16_t largest = kUntouched;
  char text[128];
  char buffer[4];
  // When each call fails
  // Then handles, positions and segments are left alone, counts are 0, a
  // name or directory is the empty string, and the largest block is given
  EXPECT_NE(pc::DosOpen("C:\\NONE", 0, handle), pc::DosError::None);
  EXPECT_EQ(handle, kUntouched);
  EXPECT_NE(pc::DosCreate("C:\\NODIR\\X", 0x20, handle), pc::DosError::None);
  EXPECT_EQ(handle, kUntouched);
  EXPECT_NE(pc::DosSeek(17, 0, 5, pos), pc::DosError::None);
  EXPECT_EQ(pos, 0xBEEFBEEFu);
  EXPECT_NE(pc::DosRead(17, buffer, 4, count), pc::DosError::None);
  EXPECT_EQ(count, 0);
  count = kUntouched;
  EXPECT_NE(pc::DosReadFar(17, 0x2000, 0, 4, count), pc::DosError::None);
  EXPECT_EQ(count, 0);
  count = kUntouched;
  EXPECT_NE(pc::DosWrite(17, "ab", 2, count), pc::DosError::None);
  EXPECT_EQ(count, 0);
  std::memset(text, 'x', sizeof text);
  EXPECT_NE(pc::DosCurrentDirectory(26, text), pc::DosError::None);
  EXPECT_STREQ(text, "");
  std::memset(text, 'x', sizeof text);
  EXPECT_NE(pc::DosTrueName("q:\\x", text), pc::DosError::None);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(pc::DosAllocate(0xFFFF, seg, largest), pc::DosError::InsufficientMemory);
  EXPECT_EQ(seg, kUntouched);
  EXPECT_EQ(largest, machine.LargestFreeBlock());
}

TEST(MachineDos, Boot_TailAndPath_LaidOutAsDosDoes) {
  // Given a command tail and a program path
  sim::Machine machine;
  machine.SetCommandTail(" /tsr:2");
  machine.SetProgramPath("C:\\BOOKS\\MANUAL.EXE");
  const uint16_t psp = pc::DosOwnPsp();
  // When the PSP and the environment block are read
  const uint16_t env = pc::PeekWord(psp, 0x2C);
  uint16_t off = 0;
  while (!(pc::PeekByte(env, off) == 0 && pc::PeekByte(env, static_cast<uint16_t>(off + 1)) == 0))
    ++off;
  std::string path;
  for (uint16_t i = static_cast<uint16_t>(off + 4); pc::PeekByte(env, i) != 0; ++i) {
    path.push_back(static_cast<char>(pc::PeekByte(env, i)));
  }
  // Then the tail lies at 80h with its length and CR, and the path follows
  // the strings, their double NUL and the word 1
  EXPECT_EQ(pc::PeekByte(psp, 0x80), 7);
  EXPECT_EQ(pc::PeekByte(psp, 0x81), ' ');
  EXPECT_EQ(pc::PeekByte(psp, 0x88), 0x0D);
  EXPECT_EQ(pc::PeekWord(env, static_cast<uint16_t>(off + 2)), 1);
  EXPECT_EQ(path, "C:\\BOOKS\\MANUAL.EXE");
  EXPECT_EQ(pc::DosVersion(), 0x0005);
}

TEST(MachineDos, DosExit_OpenFile_ThrowsCodeAndClosesHandles) {
  // Given an open file
  sim::Machine machine;
  machine.AddFile("C:\\A", "");
  uint16_t h = 0;
  ASSERT_EQ(pc::DosOpen("A", 0, h), pc::DosError::None);
  // When the program exits with code 3
  sim::RunResult result = sim::Run(machine, [] { pc::DosExit(3); });
  // Then the code is carried and recorded, and every handle is closed
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(machine.ExitCode(), 3);
  EXPECT_EQ(machine.OpenHandleCount(), 0u);
}

// ---- DOS: memory ---------------------------------------------------------------

// The chain must run from the first block to a 'Z' block without gaps.
void ExpectChainIntact(const sim::Machine& machine) {
  auto blocks = machine.MemoryBlocks();
  ASSERT_FALSE(blocks.empty());
  EXPECT_TRUE(blocks.back().last);
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    EXPECT_FALSE(blocks[i].last);
    EXPECT_EQ(blocks[i + 1].mcbSegment, blocks[i].mcbSegment + blocks[i].paragraphs + 1);
  }
}

TEST(MachineMemory, AllocateFreeResize_Sequence_KeepTheChain) {
  // Given 1000h free paragraphs
  sim::Machine machine;
  machine.SetFreeParagraphs(0x1000);
  uint16_t a = 0;
  uint16_t b = 0;
  uint16_t c = 0;
  uint16_t largest = 0;
  // When blocks are allocated, one is too large, and blocks are freed,
  // grown and shrunk
  ASSERT_EQ(pc::DosAllocate(0x100, a, largest), pc::DosError::None);
  ASSERT_EQ(pc::DosAllocate(0x200, b, largest), pc::DosError::None);
  EXPECT_EQ(b, a + 0x101);
  EXPECT_EQ(pc::DosAllocate(0x1000, c, largest), pc::DosError::InsufficientMemory);
  EXPECT_EQ(largest, 0x1000 - 0x100 - 0x200 - 2);  // two MCBs came in
  ExpectChainIntact(machine);
  // Then the freed first block is found again, and blocks reach memory
  ASSERT_EQ(pc::DosFree(a), pc::DosError::None);
  EXPECT_EQ(pc::DosFree(a + 1), pc::DosError::InvalidBlock);
  ASSERT_EQ(pc::DosAllocate(0x80, c, largest), pc::DosError::None);
  EXPECT_EQ(c, a);
  pc::PokeWord(c, 0x7FE, 0xBEEF);
  EXPECT_EQ(machine.PeekWord(c, 0x7FE), 0xBEEF);
  // c can grow into the free rest of a's old block, but not beyond: b follows
  EXPECT_EQ(pc::DosResize(c, 0x101, largest), pc::DosError::InsufficientMemory);
  EXPECT_EQ(largest, 0x100);
  ASSERT_EQ(pc::DosResize(b, 0x20, largest), pc::DosError::None);
  ASSERT_EQ(pc::DosResize(b, 0x300, largest), pc::DosError::None);
  ExpectChainIntact(machine);
  EXPECT_EQ(machine.LargestFreeBlock(), 0x1000 - 0x80 - 0x7F - 0x300 - 3);
}

TEST(MachineMemory, ResizeAndFree_ProgramBlock_FreeSpaceJoins) {
  // Given a block right behind the program
  sim::Machine machine;
  uint16_t a = 0;
  uint16_t largest = 0;
  const uint16_t before = machine.LargestFreeBlock();
  ASSERT_EQ(pc::DosAllocate(0x10, a, largest), pc::DosError::None);
  // When the program block shrinks, the block is freed and all memory is
  // asked for
  ASSERT_EQ(pc::DosResize(machine.PspSegment(), 0x800, largest), pc::DosError::None);
  ASSERT_EQ(pc::DosFree(a), pc::DosError::None);
  uint16_t all = 0;
  EXPECT_EQ(pc::DosAllocate(0xFFFF, all, largest), pc::DosError::InsufficientMemory);
  // Then the free space joined into one block that includes the program's
  // released paragraphs
  EXPECT_EQ(largest, before + 0x800);
  ExpectChainIntact(machine);
}

TEST(MachineMemory, Allocate_BrokenChain_FailsWithError7) {
  // Given a chain whose free block's signature was overwritten
  sim::Machine machine;
  machine.Poke(sim::Machine::kPsp + sim::Machine::kProgramParagraphs, 0, 'X');
  uint16_t seg = 0;
  uint16_t largest = 0;
  // When memory is asked for, Then DOS reports the destroyed chain
  EXPECT_EQ(pc::DosAllocate(1, seg, largest), pc::DosError::MemoryBlocksDestroyed);
}

// ---- Fixture ------------------------------------------------------------------

void ExitWithSeven() { pc::DosExit(7); }
void WaitForever() {
  for (;;) {
    pc::BiosRegs r;
    r.ax = 0x0100;
    pc::KeyboardBios(r);
  }
}

class SimFixture : public SimTest {};

TEST_F(SimFixture, RunProgram_ExitOrEndlessWait_ToldApart) {
  // Given the fixture's machine
  // When programs that exit and that wait for ever run
  sim::RunResult exited = RunProgram(ExitWithSeven);
  sim::RunResult waiting = RunProgram(WaitForever);
  // Then each end is told apart
  EXPECT_TRUE(exited.Exited());
  EXPECT_EQ(exited.exitCode, 7);
  EXPECT_TRUE(waiting.WaitingForKey());
  EXPECT_EQ(&sim::Current(), &machine());
}

}  // namespace
