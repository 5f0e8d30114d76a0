#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc.h"
#include "platform/sim/machine.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr uint16_t kBufferSeg = 0x3000;  // free memory above the program

// A fresh machine for each test, with the screen detections unset.
class TextScreenTest : public SimTest {
 protected:
  void SetUp() override { ResetScreenState(); }

  void Boot(sim::Adapter adapter) {
    UseAdapter(adapter);
    ResetScreenState();
  }

  // Every cell of page 0 gets a distinct character and attribute.
  void FillPattern(uint16_t seg) {
    for (uint16_t i = 0; i < 2000; ++i) {
      machine().PokeWord(seg, static_cast<uint16_t>(i * 2),
                         static_cast<uint16_t>(((i % 97) + 1) << 8 | (i % 251)));
    }
  }

  uint16_t CellIn(uint16_t seg, int row, int col) {
    return machine().PeekWord(seg, static_cast<uint16_t>(((row - 1) * 80 + col - 1) * 2));
  }
};

// ---- Detection ---------------------------------------------------------------

struct AdapterCase {
  sim::Adapter adapter;
  AdapterCode code;
  uint16_t segment;
  bool rectSnow;  // the rectangle operations wait for the retrace
  bool textSnow;  // WriteText waits for the retrace
};

// clang-format off
const AdapterCase kAdapterCases[] = {
    {sim::Adapter::Mda, 1, 0xB000, false, false},
    {sim::Adapter::Hercules, 2, 0xB000, false, false},
    {sim::Adapter::Cga, 3, 0xB800, true, true},
    {sim::Adapter::EgaMono, 4, 0xB000, false, false},
    {sim::Adapter::EgaColour, 5, 0xB800, false, false},
    {sim::Adapter::VgaMono, 6, 0xB000, false, false},
    {sim::Adapter::VgaColour, 7, 0xB800, false, false},
    {sim::Adapter::McgaMono, 8, 0xB800, false, true},
    {sim::Adapter::McgaColour, 9, 0xB800, false, true},
    {sim::Adapter::EgaColourSwitches6, 10, 0xB800, false, false},
    {sim::Adapter::VgaColourControllerMonoDisplay, 11, 0xB800, false, false},
};
// clang-format on

TEST_F(TextScreenTest, DetectAdapter_EachAdapter_GivesItsCode) {
  for (const AdapterCase& c : kAdapterCases) {
    SCOPED_TRACE(sim::AdapterName(c.adapter));
    // Given a freshly booted machine with the adapter
    Boot(c.adapter);
    // When the adapter is detected
    AdapterCode code = DetectAdapter();
    // Then the code is the one of its profile
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(TextScreenTest, DetectAdapter_SecondCall_TouchesNoHardware) {
  for (const AdapterCase& c : kAdapterCases) {
    SCOPED_TRACE(sim::AdapterName(c.adapter));
    // Given a detection that has run
    Boot(c.adapter);
    AdapterCode first = DetectAdapter();
    machine().ResetCounters();
    // When it is asked again
    AdapterCode second = DetectAdapter();
    // Then the same code comes back without a BIOS call or a port read
    EXPECT_EQ(second, first);
    EXPECT_EQ(machine().counters().BiosCalls(0x10), 0u);
    EXPECT_EQ(machine().counters().portReads, 0u);
  }
}

TEST_F(TextScreenTest, Drawing_EachAdapter_WritesItsSegmentWithItsRetraceWait) {
  for (const AdapterCase& c : kAdapterCases) {
    SCOPED_TRACE(sim::AdapterName(c.adapter));
    // Given a fresh machine with the adapter
    Boot(c.adapter);
    uint16_t other = c.segment == 0xB000 ? 0xB800 : 0xB000;
    // When text is written, then a rectangle filled
    WriteText("Hello", 1, 1, 0x70);
    uint64_t textOutside = machine().counters().writesOutsideRetrace;
    FillRect(2, 1, 2, 5, 0x1F);
    uint64_t rectOutside = machine().counters().writesOutsideRetrace - textOutside;
    // Then both land in the adapter's segment and nothing in the other one
    EXPECT_EQ(ProbeVideo(), c.segment);
    EXPECT_EQ(CellIn(c.segment, 1, 1), 0x7000 | 'H');
    EXPECT_EQ(CellIn(c.segment, 2, 5), 0x1F20);
    EXPECT_EQ(CellIn(other, 1, 1), 0x0720);
    EXPECT_EQ(CellIn(other, 2, 1), 0x0720);
    // And every write waits for a retrace exactly where the wait is in force
    EXPECT_EQ(textOutside, c.textSnow ? 0u : 5u);
    EXPECT_EQ(rectOutside, c.rectSnow ? 0u : 5u);
  }
}

TEST_F(TextScreenTest, DetectAdapter_VgaColourDisplayOnMonoController_GivesCode6) {
  // Given a VGA with an analog colour display whose BIOS has the monochrome
  // controller (BIOS byte B4h)
  machine().Poke(0x40, 0x63, 0xB4);
  // When the adapter is detected and a fill drawn
  AdapterCode code = DetectAdapter();
  FillRect(1, 1, 1, 1, 0x70);
  // Then it counts as VGA in monochrome mode, drawing at B000h
  EXPECT_EQ(code, 6);
  EXPECT_EQ(machine().PeekWord(0xB000, 0), 0x7020);
}

// ---- WriteText -----------------------------------------------------------------

TEST_F(TextScreenTest, WriteText_EmptyText_WritesNothing) {
  // Given a probed screen
  ProbeVideo();
  machine().ResetCounters();
  // When an empty text is written
  WriteText(reinterpret_cast<const uint8_t*>("x"), 0, 3, 3, 0x70);
  // Then no cell changes
  EXPECT_EQ(machine().counters().videoCellWrites, 0u);
  EXPECT_EQ(machine().CellAt(3, 3), 0x0720);
}

TEST_F(TextScreenTest, WriteText_PastTheRowEnd_GoesOnAtColumnOneOfNextRow) {
  // Given a cursor at row 10, column 5
  Locate(10, 5);
  // When a text of five characters starts at column 78
  WriteText("ABCDE", 2, 78, 0x1E);
  // Then three land at the row's end and two at the next row's start
  EXPECT_EQ(machine().CellAt(2, 78), 0x1E00 | 'A');
  EXPECT_EQ(machine().CellAt(2, 80), 0x1E00 | 'C');
  EXPECT_EQ(machine().CellAt(3, 1), 0x1E00 | 'D');
  EXPECT_EQ(machine().CellAt(3, 2), 0x1E00 | 'E');
  EXPECT_EQ(machine().CellAt(3, 3), 0x0720);
  // And the cursor has not moved
  EXPECT_EQ(machine().CursorRow(), 10);
  EXPECT_EQ(machine().CursorCol(), 5);
}

TEST_F(TextScreenTest, WriteText_AttributeOf255_IsWrittenAsGiven) {
  // Given a screen of grey blanks
  // When text is written with attribute 255 (KeepAttr means nothing here)
  WriteText("Z", 1, 1, KeepAttr);
  // Then the cell carries attribute FFh
  EXPECT_EQ(machine().CellAt(1, 1), 0xFF00 | 'Z');
}

TEST_F(TextScreenTest, WriteText_FullRow_NoBiosCallPerCharacter) {
  // Given a screen whose probe has run
  WriteText("x", 1, 1, 0x07);
  machine().ResetCounters();
  std::vector<uint8_t> row(80, 'r');
  // When a whole row is written
  WriteText(row.data(), 80, 5, 1, 0x07);
  // Then it is 80 direct cell writes and not one BIOS call or port read
  EXPECT_EQ(machine().counters().videoCellWrites, 80u);
  EXPECT_EQ(machine().counters().BiosCalls(0x10), 0u);
  EXPECT_EQ(machine().counters().portReads, 0u);
}

// ---- DrawBox -------------------------------------------------------------------

struct BoxCase {
  uint16_t style;
  uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

// clang-format off
const BoxCase kBoxCases[] = {
    {0, 0, 0, 0, 0, 0, 0},
    {1, 196, 179, 218, 191, 192, 217},
    {2, 205, 186, 201, 187, 200, 188},
    {3, 205, 179, 213, 184, 212, 190},
    {4, 196, 186, 214, 183, 211, 189},
    {177, 177, 177, 177, 177, 177, 177},
    {0x0102, 205, 186, 201, 187, 200, 188},  // only the low byte counts
    {0x0500, 0, 0, 0, 0, 0, 0},
};
// clang-format on

TEST_F(TextScreenTest, DrawBox_EachStyle_DrawsItsFrameAndLeavesTheInside) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.style);
    // Given a screen of distinct cells
    Boot(sim::Adapter::VgaColour);
    FillPattern(0xB800);
    std::vector<uint16_t> before;
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) before.push_back(machine().CellAt(r, col));
    // When a box from (3, 10) to (7, 20) is drawn
    DrawBox(3, 10, 7, 20, c.style, 0x4E);
    // Then the frame cells hold the style's characters in the attribute
    auto cell = [](uint8_t ch) { return static_cast<uint16_t>(0x4E00 | ch); };
    EXPECT_EQ(machine().CellAt(3, 10), cell(c.topLeft));
    EXPECT_EQ(machine().CellAt(3, 20), cell(c.topRight));
    EXPECT_EQ(machine().CellAt(7, 10), cell(c.bottomLeft));
    EXPECT_EQ(machine().CellAt(7, 20), cell(c.bottomRight));
    for (int col = 11; col <= 19; ++col) {
      EXPECT_EQ(machine().CellAt(3, col), cell(c.horizontal));
      EXPECT_EQ(machine().CellAt(7, col), cell(c.horizontal));
    }
    for (int r = 4; r <= 6; ++r) {
      EXPECT_EQ(machine().CellAt(r, 10), cell(c.vertical));
      EXPECT_EQ(machine().CellAt(r, 20), cell(c.vertical));
    }
    // And every other cell, the inside included, is as it was
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        bool frame = (r == 3 || r == 7) ? (col >= 10 && col <= 20)
                                        : (r > 3 && r < 7 && (col == 10 || col == 20));
        if (!frame) {
          ASSERT_EQ(machine().CellAt(r, col), before[static_cast<size_t>((r - 1) * 80 + col - 1)])
              << "row " << r << " column " << col;
        }
      }
    }
    EXPECT_EQ(machine().counters().videoCellWrites, 2u * 11u + 2u * 3u);
  }
}

TEST_F(TextScreenTest, DrawBox_ThreeByThree_LeavesTheInnerCell) {
  // Given a marked cell at (6, 6)
  machine().PokeWord(0xB800, static_cast<uint16_t>((5 * 80 + 5) * 2), 0x2A58);
  // When a 3 x 3 box is drawn around it
  DrawBox(5, 5, 7, 7, 1, 0x70);
  // Then the inner cell is untouched and the eight frame cells are drawn
  EXPECT_EQ(machine().CellAt(6, 6), 0x2A58);
  EXPECT_EQ(machine().CellAt(5, 6), 0x7000 | 196);
  EXPECT_EQ(machine().CellAt(6, 5), 0x7000 | 179);
  EXPECT_EQ(machine().CellAt(6, 7), 0x7000 | 179);
  EXPECT_EQ(machine().CellAt(7, 7), 0x7000 | 217);
  EXPECT_EQ(machine().counters().videoCellWrites, 8u);
}

TEST_F(TextScreenTest, DrawBoxAndFillRect_KeepAttr_ChangeCharactersOnly) {
  // Given a screen of distinct attributes
  FillPattern(0xB800);
  std::vector<uint8_t> attrs;
  for (int r = 1; r <= 25; ++r)
    for (int col = 1; col <= 80; ++col) attrs.push_back(machine().AttrAt(r, col));
  // When a box and a fill are drawn with KeepAttr
  DrawBox(2, 2, 10, 40, 2, KeepAttr);
  FillRect(3, 3, 9, 39, KeepAttr);
  // Then the characters changed and every attribute is as it was
  EXPECT_EQ(machine().CharAt(2, 2), 201);
  EXPECT_EQ(machine().CharAt(5, 20), ' ');
  for (int r = 1; r <= 25; ++r)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(machine().AttrAt(r, col), attrs[static_cast<size_t>((r - 1) * 80 + col - 1)]);
}

// ---- FillRect ------------------------------------------------------------------

TEST_F(TextScreenTest, FillRect_SingleCell_WritesOneBlank) {
  // Given a screen of distinct cells
  FillPattern(0xB800);
  uint16_t left = machine().CellAt(4, 6);
  uint16_t right = machine().CellAt(4, 8);
  machine().ResetCounters();
  // When one cell is filled
  FillRect(4, 7, 4, 7, 0x30);
  // Then that cell is a blank in the attribute and nothing else moved
  EXPECT_EQ(machine().CellAt(4, 7), 0x3020);
  EXPECT_EQ(machine().CellAt(4, 6), left);
  EXPECT_EQ(machine().CellAt(4, 8), right);
  EXPECT_EQ(machine().counters().videoCellWrites, 1u);
}

TEST_F(TextScreenTest, FillRect_RowStride_ComesFromTheBiosColumnCount) {
  struct Case {
    uint8_t columns;
    uint16_t offset;  // of (2, 1)
  };
  // 132 columns give 264 bytes a row, beyond what 8 bits hold.
  for (Case c : {Case{40, 80}, Case{80, 160}, Case{132, 264}}) {
    SCOPED_TRACE(c.columns);
    // Given a BIOS reporting the column count
    Boot(sim::Adapter::VgaColour);
    machine().Poke(0x40, 0x4A, c.columns);
    // When the first cell of row 2 is filled
    FillRect(2, 1, 2, 1, 0x4F);
    // Then it lands one stride into the segment
    EXPECT_EQ(machine().PeekWord(0xB800, c.offset), 0x4F20);
  }
}

// ---- SaveRect and RestoreRect --------------------------------------------------

TEST_F(TextScreenTest, SaveRect_Rectangle_StoresCellsRowAfterRow) {
  // Given a screen of distinct cells
  FillPattern(0xB800);
  // When a 2 x 3 rectangle is saved
  SaveRect(5, 10, 6, 12, kBufferSeg, 0x10, -1);
  // Then the buffer holds its cells row by row, left to right, and no more
  const int cells[][2] = {{5, 10}, {5, 11}, {5, 12}, {6, 10}, {6, 11}, {6, 12}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(machine().PeekWord(kBufferSeg, static_cast<uint16_t>(0x10 + 2 * i)),
              machine().CellAt(cells[i][0], cells[i][1]));
  }
  EXPECT_EQ(machine().PeekWord(kBufferSeg, 0x10 + 12), 0);
}

TEST_F(TextScreenTest, SaveRectRestoreRect_WholeScreen_GivesBackEveryCell) {
  for (sim::Adapter adapter : {sim::Adapter::VgaColour, sim::Adapter::Cga, sim::Adapter::Mda}) {
    SCOPED_TRACE(sim::AdapterName(adapter));
    // Given a screen of distinct cells, saved whole
    Boot(adapter);
    uint16_t seg = machine().VideoSegment();
    FillPattern(seg);
    sim::Screen before = machine().CaptureScreen();
    SaveRect(1, 1, 25, 80, kBufferSeg, 0, -1);
    // When the screen is overwritten and then restored
    FillRect(1, 1, 25, 80, 0x00);
    RestoreRect(1, 1, 25, 80, kBufferSeg, 0, -1);
    // Then every character and attribute is back
    EXPECT_EQ(machine().CaptureScreen().bytes, before.bytes);
    EXPECT_EQ(machine().counters().writesOutsideRetrace,
              adapter == sim::Adapter::Cga ? 0u : 2u * 2000u);
  }
}

TEST_F(TextScreenTest, SaveRectRestoreRect_ActivePage_UsesThatPage) {
  // Given page 1 active, holding a marked cell, and page 0 different
  pc::BiosRegs r;
  r.ax = 0x0501;
  pc::VideoBios(r);
  const uint16_t page1 = 0xB800 + 4096 / 16;
  machine().PokeWord(page1, (2 * 80 + 3) * 2, 0x1C41);
  machine().PokeWord(0xB800, (2 * 80 + 3) * 2, 0x0742);
  // When (3, 4) is saved with -1 and with a value whose low byte is 255
  SaveRect(3, 4, 3, 4, kBufferSeg, 0, -1);
  SaveRect(3, 4, 3, 4, kBufferSeg, 2, static_cast<int16_t>(0x01FF));
  // Then both copies come from page 1
  EXPECT_EQ(machine().PeekWord(kBufferSeg, 0), 0x1C41);
  EXPECT_EQ(machine().PeekWord(kBufferSeg, 2), 0x1C41);
  // When page 1's cell is restored onto page 0 by number
  RestoreRect(3, 4, 3, 4, kBufferSeg, 0, 0);
  // Then page 0 holds it
  EXPECT_EQ(machine().PeekWord(0xB800, (2 * 80 + 3) * 2), 0x1C41);
  // When a changed buffer is restored onto the active page
  machine().PokeWord(kBufferSeg, 0, 0x2F43);
  RestoreRect(3, 4, 3, 4, kBufferSeg, 0, -1);
  // Then page 1 holds it and page 0 is unchanged
  EXPECT_EQ(machine().PeekWord(page1, (2 * 80 + 3) * 2), 0x2F43);
  EXPECT_EQ(machine().PeekWord(0xB800, (2 * 80 + 3) * 2), 0x1C41);
}

// ---- Interrupt flag and the retrace wait ----------------------------------------

TEST_F(TextScreenTest, RectangleOperations_InterruptsDisabledBefore_ReturnEnabled) {
  // Given a VGA (no retrace wait) with interrupts disabled before each call
  // When each rectangle operation runs
  // Then interrupts are enabled afterwards
  pc::DisableInterrupts();
  FillRect(1, 1, 2, 2, 0x07);
  EXPECT_TRUE(machine().InterruptsEnabled());
  pc::DisableInterrupts();
  SaveRect(1, 1, 2, 2, kBufferSeg, 0, -1);
  EXPECT_TRUE(machine().InterruptsEnabled());
  pc::DisableInterrupts();
  RestoreRect(1, 1, 2, 2, kBufferSeg, 0, -1);
  EXPECT_TRUE(machine().InterruptsEnabled());
}

TEST_F(TextScreenTest, WriteTextAndDrawBox_NoRetraceWait_LeaveTheInterruptFlag) {
  // Given a VGA (no retrace wait) with interrupts disabled
  DetectAdapter();
  ProbeVideo();
  pc::DisableInterrupts();
  // When text and a box are drawn
  WriteText("abc", 1, 1, 0x07);
  EXPECT_FALSE(machine().InterruptsEnabled());
  DrawBox(1, 1, 3, 3, 1, 0x07);
  // Then interrupts are still disabled
  EXPECT_FALSE(machine().InterruptsEnabled());
  pc::EnableInterrupts();
}

TEST_F(TextScreenTest, AllDrawing_Cga_WritesOnlyInsideRetraces) {
  // Given a CGA
  Boot(sim::Adapter::Cga);
  // When every drawing operation runs
  WriteText("Snow-free text", 1, 1, 0x70);
  DrawBox(2, 2, 8, 30, 1, 0x70);
  FillRect(3, 3, 7, 29, 0x17);
  SaveRect(1, 1, 10, 40, kBufferSeg, 0, -1);
  RestoreRect(1, 1, 10, 40, kBufferSeg, 0, -1);
  // Then no cell was written outside a retrace, and interrupts are enabled
  EXPECT_GT(machine().counters().videoCellWrites, 400u);
  EXPECT_EQ(machine().counters().writesOutsideRetrace, 0u);
  EXPECT_TRUE(machine().InterruptsEnabled());
}

TEST_F(TextScreenTest, WriteTextAndDrawBox_Cga_ReturnWithInterruptsEnabled) {
  // Given a CGA, where both wait for the retrace
  Boot(sim::Adapter::Cga);
  // When text is written, then a box drawn
  // Then each returns with interrupts enabled again after its last cell
  WriteText("abc", 1, 1, 0x07);
  EXPECT_TRUE(machine().InterruptsEnabled());
  DrawBox(2, 1, 4, 3, 1, 0x07);
  EXPECT_TRUE(machine().InterruptsEnabled());
}

TEST_F(TextScreenTest, WriteText_Cga_OneCellPerRetrace) {
  // Given a CGA whose status port shows a retrace on 3 reads of every 10
  // (machine.h), so a new retrace starts at least 8 reads after the last
  // retrace read
  Boot(sim::Adapter::Cga);
  ProbeVideo();
  machine().ResetCounters();
  // When 40 cells are written
  std::vector<uint8_t> text(40, 'w');
  WriteText(text.data(), 40, 1, 1, 0x07);
  // Then each cell after the first waited for a retrace of its own
  EXPECT_EQ(machine().counters().writesOutsideRetrace, 0u);
  EXPECT_GE(machine().counters().portReads, 8u * 39u);
}

TEST_F(TextScreenTest, AllDrawing_Vga_ReadsNoStatusPort) {
  // Given a VGA whose detection has run
  DetectAdapter();
  ProbeVideo();
  machine().ResetCounters();
  // When every drawing operation runs
  WriteText("text", 1, 1, 0x70);
  DrawBox(2, 2, 8, 30, 1, 0x70);
  FillRect(3, 3, 7, 29, 0x17);
  SaveRect(1, 1, 10, 40, kBufferSeg, 0, -1);
  RestoreRect(1, 1, 10, 40, kBufferSeg, 0, -1);
  // Then no port was read: no retrace wait on this adapter
  EXPECT_EQ(machine().counters().portReads, 0u);
}

// ---- Cursor --------------------------------------------------------------------

TEST_F(TextScreenTest, CursorOffThenOn_Shape_KeepsStartAndEndLines) {
  for (int shape : {0x0607, 0x0B0C, 0x0007, 0x1F1F}) {
    SCOPED_TRACE(shape);
    // Given a cursor of the shape
    SetCursorShape(static_cast<uint16_t>(shape >> 8), static_cast<uint16_t>(shape & 0xFF));
    // When it is hidden
    CursorOff();
    // Then the invisible bit is set over the same lines
    EXPECT_EQ(machine().CursorShape(), shape | 0x2000);
    EXPECT_TRUE(machine().CaptureScreen().CursorHidden());
    // When it is shown again
    CursorOn();
    // Then the shape is as before
    EXPECT_EQ(machine().CursorShape(), shape);
  }
}

TEST_F(TextScreenTest, CursorOn_HighBitsOfStartLine_Cleared) {
  // Given a start line with bits 5-7 set
  SetCursorShape(0xE6, 0x07);
  // When the cursor is shown
  CursorOn();
  // Then only bits 0-4 of the start line remain
  EXPECT_EQ(machine().CursorShape(), 0x0607);
}

TEST_F(TextScreenTest, ReadCursorRestoreCursor_PositionAndShape_RoundTrip) {
  // Given a cursor at (12, 40), hidden, on the active page 2
  pc::BiosRegs r;
  r.ax = 0x0502;
  pc::VideoBios(r);
  Locate(12, 40);
  SetCursorShape(0x26, 0x07);
  // When it is read
  CursorState state = ReadCursor();
  // Then the high word is the 0-based position and the low word the shape
  EXPECT_EQ(state, (static_cast<CursorState>(11 << 8 | 39) << 16) | 0x2607u);
  // When it is moved and reshaped, then restored
  Locate(1, 1);
  SetCursorShape(6, 7);
  RestoreCursor(state);
  // Then it is back where and as it was, on the active page
  EXPECT_EQ(machine().CursorRow(), 12);
  EXPECT_EQ(machine().CursorCol(), 40);
  EXPECT_EQ(machine().CursorShape(), 0x2607);
  EXPECT_EQ(machine().PeekWord(0x40, 0x50), 0);  // page 0's cursor untouched
}

}  // namespace
