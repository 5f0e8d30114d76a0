/*
 * Composes boxes, dialog text and the message line from the text screen's fill, box and text
 * calls. Nothing is remembered between calls, so whatever is drawn later covers what was there.
 */
#include "screen/dialog.h"

#include "base/bytes.h"
#include "base/text.h"
#include "screen/text_screen.h"

void DrawFilledBox(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t style,
                   uint16_t attr) {
  FillRect(top, left, bottom, right, attr);
  DrawBox(top, left, bottom, right, style, attr);
}

void DrawDialogFrame(DialogBands bands) {
  using namespace dialog;
  DrawFilledBox(kTop, kLeft, kBottom, kRight, kSingleLine, kDialogAttr);
  DrawBox(kTop, kLeft, kTitleBandBottom, kRight, kSingleLine, kDialogAttr);
  if (bands == DialogBands::TitleAndSelection) {
    DrawBox(kSelectionBandTop, kLeft, kBottom, kRight, kSingleLine, kDialogAttr);
  }
  DrawBox(kTop, kLeft, kBottom, kRight, kSingleLine, kDialogAttr);
}

void WriteDialogLines(const char* texts, const uint8_t* rows, uint16_t count, uint16_t column) {
  for (uint16_t i = 0; i < count; ++i) {
    WriteText(texts, rows[i], column, kDialogAttr);
    // The extra 1 steps over the NUL, so an empty text still uses up its entry in rows.
    texts += TextLength(texts) + 1;
  }
}

void ShowMessage(const uint8_t* text, uint16_t length) {
  uint8_t row[kScreenColumns];
  memset(row, ' ', kScreenColumns);
  // The leading blank takes one of the 80 cells, leaving 79: a text of 90 characters loses its
  // last 11.
  if (length > kScreenColumns - 1) length = kScreenColumns - 1;
  memcpy(row + 1, text, length);
  WriteText(row, kScreenColumns, kMessageRow, 1, kDialogAttr);
}

void ShowMessage(const char* text) {
  ShowMessage(reinterpret_cast<const uint8_t*>(text), TextLength(text));
}
