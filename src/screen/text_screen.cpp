// Text-mode screen services on the BIOS data area, the video status ports,
// INT 10h and direct video memory.
//
// All drawing goes straight into video memory. INT 10h is used only to learn
// the video mode, the column count and the active page, to handle the
// cursor and to detect the adapter; never once per character. INT 33h
// (a mouse driver, when there is one) only hides and shows its cursor.
#include "screen/text_screen.h"

#include "base/text.h"
#include "platform/display_adapters.h"
#include "platform/pc.h"
#include "platform/pc_numbers.h"

namespace {

// ---- Constants ------------------------------------------------------------

constexpr uint16_t kMonoSeg = MONO_TEXT_SEGMENT;
constexpr uint16_t kColourSeg = COLOUR_TEXT_SEGMENT;
constexpr uint16_t kMonoStatusPort = MONO_STATUS_PORT;
constexpr uint16_t kColourStatusPort = COLOUR_STATUS_PORT;
constexpr uint16_t kRetraceReads = 32768;

constexpr uint16_t kFixedStrideBytes = 160;  // WriteText's 80 columns
constexpr uint8_t kBlank = 32;

constexpr uint16_t kMouseVector = 0x33;
constexpr uint8_t kIret = 0xCF;
constexpr uint16_t kMouseShow = 0x0001;
constexpr uint16_t kMouseHide = 0x0002;

// ---- State ----------------------------------------------------------------

// Both detections run once on first use; their results stay for the run.
// The page drawn on is chosen at each activation, and the mouse cursor is
// hidden by one.
// Every value starts as zero, so that the record costs the program file no
// bytes: the segments are read only once the detection or the probe has set
// them.
struct ScreenState {
  // The adapter detection (DetectAdapter and the rectangle operations).
  AdapterCode adapter = 0;  // 0: not yet detected
  uint16_t adapterSeg = 0;
  bool adapterSnow = false;
  // The quick probe (WriteText and the field editor's cursor shapes).
  bool probed = false;
  uint16_t probeSeg = 0;
  bool probeSnow = false;
  // Paragraphs from the video segment to the page drawn on.
  uint16_t drawPageParas = 0;
  bool mouseHidden = false;
};

ScreenState screen;

// ---- Helpers --------------------------------------------------------------

bool CrtIsMono() { return pc::PeekByte(BDA_SEGMENT, BDA_CRT_PORT) == CRT_PORT_MONO_LOW; }

// True when bit 7 of the monochrome status port changes within the sample:
// a Hercules card drives it, an MDA leaves it still.
__attribute__((noinline)) bool MonoRetraceBitMoves() {
  uint8_t first = static_cast<uint8_t>(pc::InPort(kMonoStatusPort) & 0x80);
  for (uint16_t i = 0; i < kRetraceReads; ++i) {
    if ((pc::InPort(kMonoStatusPort) & 0x80) != first) return true;
  }
  return false;
}

// INT 10h AX=1A00h (read display combination).
__attribute__((noinline)) pc::BiosRegs ReadDisplayCombination() {
  pc::BiosRegs r;
  r.ax = 0x1A00;
  pc::VideoBios(r);
  return r;
}

// INT 10h AH=12h BL=10h (EGA information).
__attribute__((noinline)) pc::BiosRegs ReadEgaInformation() {
  pc::BiosRegs r;
  r.ax = 0x1200;
  r.bx = 0x0010;
  pc::VideoBios(r);
  return r;
}

uint8_t LowByte(uint16_t v) { return static_cast<uint8_t>(v); }
uint8_t HighByte(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

// The adapter code; its segment and snow wait come from the adapter table.
__attribute__((noinline)) AdapterCode RunDetection() {
  bool mono = CrtIsMono();
  if (mono && MonoRetraceBitMoves()) return 2;
  pc::BiosRegs dcc = ReadDisplayCombination();
  if (LowByte(dcc.ax) == 0x1A) {
    uint8_t display = LowByte(dcc.bx);
    if (display == 7) return mono ? 6 : 11;
    if (display == 8) return mono ? 6 : 7;
  }
  pc::BiosRegs ega = ReadEgaInformation();
  if (LowByte(ega.bx) != 0x10) {
    bool colourMode = HighByte(ega.bx) == 0;
    if ((LowByte(ega.cx) & 6) != 6) return colourMode ? 5 : 4;
    if (colourMode) return 10;
  }
  if (mono) return 1;
  dcc = ReadDisplayCombination();
  if (LowByte(dcc.ax) == 0) return 3;
  return LowByte(dcc.bx) == 0x0B ? 8 : 9;
}

void EnsureDetected() {
  if (screen.adapter != 0) return;
  screen.adapter = RunDetection();
  screen.adapterSeg = AdapterTextSegment(screen.adapter);
  screen.adapterSnow = AdapterNeedsSnowWait(screen.adapter);
}

__attribute__((noinline)) void RunProbe() {
  screen.probeSeg = kMonoSeg;
  screen.probeSnow = false;
  screen.probed = true;
  if (CrtIsMono()) return;
  screen.probeSeg = kColourSeg;
  if (LowByte(ReadEgaInformation().bx) == 0x10) screen.probeSnow = true;
}

// Waits for the end of a retrace in progress, disables interrupts and waits
// for the next horizontal retrace to begin. The caller writes one cell and
// enables interrupts again: writing outside the retrace shows as snow on a
// CGA.
__attribute__((noinline)) void WaitForRetrace() {
  while ((pc::InPort(kColourStatusPort) & 1) != 0) {
  }
  pc::DisableInterrupts();
  while ((pc::InPort(kColourStatusPort) & 1) == 0) {
  }
}

// Stores one cell, or its character byte alone when keepAttr. Under the
// snow wait the store happens inside one retrace with interrupts disabled,
// and interrupts are enabled again right after it.
__attribute__((noinline)) void StoreCell(uint16_t seg, uint16_t off, uint16_t cell, bool keepAttr,
                                         bool snow) {
  if (snow) WaitForRetrace();
  if (keepAttr) {
    pc::PokeByte(seg, off, LowByte(cell));
  } else {
    pc::PokeWord(seg, off, cell);
  }
  if (snow) pc::EnableInterrupts();
}

uint16_t MakeCell(uint8_t ch, uint16_t attr) {
  return static_cast<uint16_t>(ch | (LowByte(attr) << 8));
}

bool IsKeepAttr(uint16_t attr) { return LowByte(attr) == KeepAttr; }

// INT 10h function 0Fh: AH columns, BH active page.
__attribute__((noinline)) pc::BiosRegs ReadVideoMode() {
  pc::BiosRegs r;
  r.ax = 0x0F00;
  pc::VideoBios(r);
  return r;
}

// Two bytes a column of the mode the BIOS reports. Computed in 16 bits so
// that a mode of 128 columns or more still gets its true stride.
uint16_t StrideOf(const pc::BiosRegs& mode) {
  return static_cast<uint16_t>(HighByte(mode.ax) * 2u);
}

uint16_t CellOffset(uint16_t row, uint16_t column, uint16_t stride) {
  return static_cast<uint16_t>((row - 1u) * stride + (column - 1u) * 2u);
}

// Where the rectangle operations draw: page 0 of the detected segment, or a
// given page for the save and restore.
struct Surface {
  uint16_t seg = 0;
  uint16_t stride = 0;
  uint16_t activePage = 0;
};

__attribute__((noinline)) Surface PrepareSurface() {
  EnsureDetected();
  pc::BiosRegs mode = ReadVideoMode();
  Surface s;
  s.seg = static_cast<uint16_t>(screen.adapterSeg + screen.drawPageParas);
  s.stride = StrideOf(mode);
  s.activePage = HighByte(mode.bx);
  return s;
}

// Segment of a display page: the BIOS's page length in paragraphs per page.
uint16_t PageSegment(uint16_t page) {
  uint16_t paragraphs = static_cast<uint16_t>(pc::PeekWord(BDA_SEGMENT, BDA_PAGE_LENGTH) / 16u);
  return static_cast<uint16_t>(screen.adapterSeg + page * paragraphs);
}

bool MouseDriverPresent() {
  uint16_t seg = 0;
  uint16_t off = 0;
  pc::DosGetVector(kMouseVector, seg, off);
  return (seg != 0 || off != 0) && pc::PeekByte(seg, off) != kIret;
}

// Copies the rectangle row by row between the screen page and the far
// buffer; interrupts are enabled after every row.
__attribute__((noinline)) void CopyRect(uint16_t top, uint16_t left, uint16_t bottom,
                                        uint16_t right, uint16_t bufferSeg, uint16_t bufferOff,
                                        uint16_t page, bool toScreen, const Surface& s) {
  uint16_t seg = PageSegment(page);
  uint16_t rowOff = CellOffset(top, left, s.stride);
  uint16_t buf = bufferOff;
  uint16_t width = right < left ? 0 : static_cast<uint16_t>(right - left + 1u);
  for (uint16_t row = top; row <= bottom; ++row) {
    if (toScreen) {
      pc::CopyCells(seg, rowOff, bufferSeg, buf, width, screen.adapterSnow);
    } else {
      pc::CopyCells(bufferSeg, buf, seg, rowOff, width, screen.adapterSnow);
    }
    pc::EnableInterrupts();
    buf = static_cast<uint16_t>(buf + width * 2u);
    rowOff = static_cast<uint16_t>(rowOff + s.stride);
  }
}

// The six frame characters of a box style.
struct FrameChars {
  uint8_t horizontal = 0;
  uint8_t vertical = 0;
  uint8_t topLeft = 0;
  uint8_t topRight = 0;
  uint8_t bottomLeft = 0;
  uint8_t bottomRight = 0;
};

// clang-format off
constexpr FrameChars kFrames[4] = {
    {196, 179, 218, 191, 192, 217},  // 1: single line
    {205, 186, 201, 187, 200, 188},  // 2: double line
    {205, 179, 213, 184, 212, 190},  // 3: double horizontal, single vertical
    {196, 186, 214, 183, 211, 189},  // 4: single horizontal, double vertical
};
// clang-format on

FrameChars FrameOf(uint16_t style) {
  uint8_t pick = LowByte(style);
  if (pick >= 1 && pick <= 4) return kFrames[pick - 1];
  return FrameChars{pick, pick, pick, pick, pick, pick};
}

// Stores n copies of one cell from off on in one far fill, or cell by cell
// the character bytes alone when the attribute is kept.
__attribute__((noinline)) void StoreRun(uint16_t seg, uint16_t off, uint8_t ch, uint16_t n,
                                        uint16_t attr) {
  uint16_t cell = MakeCell(ch, attr);
  if (!IsKeepAttr(attr)) {
    pc::FillCells(seg, off, cell, n, screen.adapterSnow);
    return;
  }
  for (uint16_t i = 0; i < n; ++i) {
    StoreCell(seg, off, cell, true, screen.adapterSnow);
    off = static_cast<uint16_t>(off + 2u);
  }
}

// One row of the frame: a corner, the horizontals, the other corner.
__attribute__((noinline)) void DrawFrameRow(uint16_t seg, uint16_t off, uint16_t inner,
                                            uint8_t first, uint8_t middle, uint8_t last,
                                            uint16_t attr) {
  StoreRun(seg, off, first, 1, attr);
  StoreRun(seg, static_cast<uint16_t>(off + 2u), middle, inner, attr);
  StoreRun(seg, static_cast<uint16_t>(off + 2u + inner * 2u), last, 1, attr);
}

}  // namespace

// ---- Detection --------------------------------------------------------------

AdapterCode DetectAdapter() {
  EnsureDetected();
  return screen.adapter;
}

uint16_t ProbeVideo() {
  if (!screen.probed) RunProbe();
  return screen.probeSeg;
}

void ResetScreenState() { screen = ScreenState{}; }

bool UseActiveTextPage() {
  pc::BiosRegs mode = ReadVideoMode();
  uint8_t number = static_cast<uint8_t>(LowByte(mode.ax) & 0x7F);  // bit 7: kept memory
  bool text80 = HighByte(mode.ax) == 80 && (number == 2 || number == 3 || number == 7);
  screen.drawPageParas =
      text80 ? static_cast<uint16_t>(pc::PeekWord(BDA_SEGMENT, BDA_PAGE_OFFSET) / 16u) : 0;
  return text80;
}

void HideMouseCursor() {
  screen.mouseHidden = MouseDriverPresent();
  if (screen.mouseHidden) pc::MouseCall(kMouseHide);
}

void ShowMouseCursor() {
  if (screen.mouseHidden) pc::MouseCall(kMouseShow);
  screen.mouseHidden = false;
}

// ---- Drawing ----------------------------------------------------------------

void WriteText(const uint8_t* text, uint16_t length, uint16_t row, uint16_t column, uint16_t attr) {
  uint16_t seg = static_cast<uint16_t>(ProbeVideo() + screen.drawPageParas);
  pc::PokeCells(seg, CellOffset(row, column, kFixedStrideBytes), text, length, LowByte(attr),
                screen.probeSnow);
}

void WriteText(const char* text, uint16_t row, uint16_t column, uint16_t attr) {
  WriteText(reinterpret_cast<const uint8_t*>(text), TextLength(text), row, column, attr);
}

void DrawBox(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t style,
             uint16_t attr) {
  Surface s = PrepareSurface();
  FrameChars f = FrameOf(style);
  uint16_t innerWidth = static_cast<uint16_t>(right - left - 1u);
  uint16_t innerHeight = static_cast<uint16_t>(bottom - top - 1u);
  uint16_t rightGap = static_cast<uint16_t>((right - left) * 2u);
  bool keep = IsKeepAttr(attr);

  uint16_t off = CellOffset(top, left, s.stride);
  DrawFrameRow(s.seg, off, innerWidth, f.topLeft, f.horizontal, f.topRight, attr);
  for (uint16_t i = 0; i < innerHeight; ++i) {
    off = static_cast<uint16_t>(off + s.stride);
    StoreCell(s.seg, off, MakeCell(f.vertical, attr), keep, screen.adapterSnow);
    StoreCell(s.seg, static_cast<uint16_t>(off + rightGap), MakeCell(f.vertical, attr), keep,
              screen.adapterSnow);
  }
  off = CellOffset(bottom, left, s.stride);
  DrawFrameRow(s.seg, off, innerWidth, f.bottomLeft, f.horizontal, f.bottomRight, attr);
}

void FillRect(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t attr) {
  Surface s = PrepareSurface();
  uint16_t width = right < left ? 0 : static_cast<uint16_t>(right - left + 1u);
  uint16_t rowOff = CellOffset(top, left, s.stride);
  for (uint16_t row = top; row <= bottom; ++row) {
    StoreRun(s.seg, rowOff, kBlank, width, attr);
    pc::EnableInterrupts();
    rowOff = static_cast<uint16_t>(rowOff + s.stride);
  }
}

void SaveRect(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t bufferSeg,
              uint16_t bufferOff, int16_t page) {
  Surface s = PrepareSurface();
  uint16_t raw = static_cast<uint16_t>(page);
  uint16_t chosen = LowByte(raw) == 0xFF ? s.activePage : LowByte(raw);
  CopyRect(top, left, bottom, right, bufferSeg, bufferOff, chosen, false, s);
}

void RestoreRect(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t bufferSeg,
                 uint16_t bufferOff, int16_t page) {
  Surface s = PrepareSurface();
  uint16_t chosen = page == -1 ? s.activePage : LowByte(static_cast<uint16_t>(page));
  CopyRect(top, left, bottom, right, bufferSeg, bufferOff, chosen, true, s);
}

// ---- Cursor -----------------------------------------------------------------

namespace {

uint16_t ActivePageBx() { return static_cast<uint16_t>(ReadVideoMode().bx & 0xFF00); }

// INT 10h function 03h on the active page: CX shape, DX position.
pc::BiosRegs ReadCursorRegs() {
  pc::BiosRegs r;
  r.bx = ActivePageBx();
  r.ax = 0x0300;
  pc::VideoBios(r);
  return r;
}

void SetShapeWord(uint16_t shape) {
  pc::BiosRegs r;
  r.ax = 0x0100;
  r.cx = shape;
  pc::VideoBios(r);
}

void SetPositionWord(uint16_t position) {
  pc::BiosRegs r;
  r.bx = ActivePageBx();
  r.ax = 0x0200;
  r.dx = position;
  pc::VideoBios(r);
}

}  // namespace

CursorState ReadCursor() {
  pc::BiosRegs r = ReadCursorRegs();
  return (static_cast<CursorState>(r.dx) << 16) | r.cx;
}

void RestoreCursor(CursorState state) {
  SetPositionWord(static_cast<uint16_t>(state >> 16));
  SetShapeWord(static_cast<uint16_t>(state));
}

void CursorOn() {
  uint16_t shape = ReadCursorRegs().cx;
  SetShapeWord(static_cast<uint16_t>(shape & 0x1FFF));
}

void CursorOff() {
  uint16_t shape = ReadCursorRegs().cx;
  SetShapeWord(static_cast<uint16_t>(shape | 0x2000));
}

void SetCursorShape(uint16_t startLine, uint16_t endLine) {
  SetShapeWord(static_cast<uint16_t>((LowByte(startLine) << 8) | LowByte(endLine)));
}

void Locate(uint16_t row, uint16_t column) {
  uint8_t dh = LowByte(static_cast<uint16_t>(row - 1u));
  uint8_t dl = LowByte(static_cast<uint16_t>(column - 1u));
  SetPositionWord(static_cast<uint16_t>((dh << 8) | dl));
}
