// The dialog layer every screen draws with: the screen's size and colours,
// the blank line, framed boxes, the standard dialog frame and the message
// line on row 25.
#pragma once

#include <stdint.h>

constexpr uint16_t kScreenRows = 25;
constexpr uint16_t kScreenColumns = 80;
constexpr uint16_t kMessageRow = 25;

// Black on light grey: boxes, the viewer's title bar and the message line.
constexpr uint16_t kDialogAttr = 0x70;
// The frame style of every box: single line.
constexpr uint16_t kSingleLine = 1;

// FillRect, then DrawBox: a box cleared inside and framed.
void DrawFilledBox(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t style,
                   uint16_t attr);

// The standard dialog box, rows 6-20 and columns 16-64, shared by the main
// menu, the print dialog and the hot-key menu.
namespace dialog {
constexpr uint16_t kTop = 6;
constexpr uint16_t kLeft = 16;
constexpr uint16_t kBottom = 20;
constexpr uint16_t kRight = 64;
constexpr uint16_t kTitleRow = 7;
constexpr uint16_t kTitleBandBottom = 8;
constexpr uint16_t kSelectionBandTop = 18;
constexpr uint16_t kSelectionRow = 19;
}  // namespace dialog

enum class DialogBands : uint8_t {
  TitleOnly,          // the title band over the body
  TitleAndSelection,  // and the selection band ("Enter Selection:") under it
};

// Clears the standard dialog box and draws its frame with the band lines;
// the frame is drawn last again, so that the band lines meet its sides in
// straight verticals.
void DrawDialogFrame(DialogBands bands);

// Texts one per row in the dialog colour, from column on: texts holds them
// back to back, each ending in a NUL, and rows their rows, count of each.
void WriteDialogLines(const char* texts, const uint8_t* rows, uint16_t count, uint16_t column);

// The message line: text from column 2 of row 25 in the dialog colour,
// blanks to column 80; what would pass column 80 is dropped.
void ShowMessage(const uint8_t* text, uint16_t length);
void ShowMessage(const char* text);
