// Text-mode screen services: adapter detection, direct video output, boxes,
// fills, rectangle save and restore, and the hardware cursor.
//
// Rows and columns are 1-based. Nothing is checked: callers keep within the
// 25 x 80 screen.
#pragma once

#include <stdint.h>

// Attribute value that makes DrawBox and FillRect write characters only.
constexpr uint16_t KeepAttr = 255;

// An adapter code 1..11 (platform/display_adapters.h), see DetectAdapter.
using AdapterCode = uint16_t;

// Low word: cursor shape (start line * 256 + end line). High word: position
// (row * 256 + column), both 0-based.
using CursorState = uint32_t;

AdapterCode DetectAdapter();

// The video segment found by the quick probe that WriteText runs on first
// use (B000h or B800h); the field editor chooses its cursor shapes by it.
uint16_t ProbeVideo();

void WriteText(const uint8_t* text, uint16_t length, uint16_t row, uint16_t column, uint16_t attr);
// Convenience for NUL-terminated literals.
void WriteText(const char* text, uint16_t row, uint16_t column, uint16_t attr);

void DrawBox(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t style,
             uint16_t attr);
void FillRect(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t attr);

// Buffers are far: segment:offset of the first cell. page -1 is the active
// page.
void SaveRect(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t bufferSeg,
              uint16_t bufferOff, int16_t page);
void RestoreRect(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t bufferSeg,
                 uint16_t bufferOff, int16_t page);

// Reads the video mode. Over an 80-column text mode (2, 3 or 7) WriteText,
// DrawBox and FillRect draw on the active page from now on, and the result
// is true; over any other mode (graphics, 40 columns) they draw on page 0
// as at the start, and the result is false: the screen cannot be shown and
// given back.
bool UseActiveTextPage();

// The mouse driver's cursor, when a driver is installed (INT 33h set, and
// not at an IRET): hidden before a screen save (INT 33h 02h), shown again
// after the restore (01h) only when HideMouseCursor hid it. The driver
// counts them, so a cursor the program had hidden stays hidden.
void HideMouseCursor();
void ShowMouseCursor();

CursorState ReadCursor();
void RestoreCursor(CursorState state);
void CursorOn();
void CursorOff();
void SetCursorShape(uint16_t startLine, uint16_t endLine);
void Locate(uint16_t row, uint16_t column);

// Detection state of this module, for ResetProgramState.
void ResetScreenState();
