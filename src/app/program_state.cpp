/*
 * Puts the program's global records back to their starting values by calling each subsystem's own
 * reset in turn; lastError is the one value set here directly.
 */
#include "app/program_state.h"

#include "app/activation.h"
#include "app/program_start.h"
#include "document/document_file.h"
#include "document/document_lines.h"
#include "document/file_io.h"
#include "document/open_document.h"
#include "print/print.h"
#include "resident/popup_kernel.h"
#include "screen/text_screen.h"
#include "viewer/viewer.h"

void ResetProgramState() {
  lastError = 0;
  ResetProgramValues();
  ResetOpenDocument();
  ResetDocumentState();
  ResetLineWindow();
  ResetScreenState();
  ResetPrintState();
  ResetActivationState();
  ResetViewerState();
  ResetKernelValues();
}
