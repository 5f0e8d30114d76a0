/*
 * Holds the program-wide records and the text output used around start and exit. Lines pass
 * through WriteStdout to DOS handle 1, and EndWithLine leaves the program after its line.
 * OpenDocument reports a failure itself, so callers need only act on false.
 */
#include "app/program_values.h"

#include "base/text.h"
#include "document/open_document.h"
#include "platform/pc.h"
#include "screen/keyboard.h"

ProgramValues program;
ActivationValues activation;

// Written to standard output at every start; a resident copy is recognised
// by its first 16 characters.
const char ResidentId[77] =
    "SELFDOC Viewer 0.1 - self-displaying document, 80386+ and DOS 3.0+  (c) 2026";
static_assert(sizeof(ResidentId) == 77, "the identification text is 76 characters");

const char NotEnoughMemory[] = "Not enough memory to show the document.";

void WriteStdout(const char* text) {
  uint16_t written = 0;
  pc::DosWrite(1, text, TextLength(text), written);
}

__attribute__((noinline)) void WriteStdoutLine(const char* text) {
  WriteStdout(text);
  WriteStdout("\r\n");
}

void EndWithLine(const char* text, uint8_t code) {
  WriteStdoutLine(text);
  pc::DosExit(code);
}

bool OpenDocument() {
  if (OpenDocumentFile()) return true;
  Beep();
  Beep();
  // A resident copy gives just the two beeps, with no text and no wait for a key.
  if (!program.isResident) {
    WriteStdoutLine("Unable to open document.  File may have been modified.");
    WriteStdout("Press Return ");
    WaitKey();
  }
  return false;
}

// Assigning a fresh record restores every member's initialiser, so a new member needs no line
// here.
void ResetProgramValues() { program = ProgramValues{}; }

void ResetActivationState() { activation = ActivationValues{}; }
