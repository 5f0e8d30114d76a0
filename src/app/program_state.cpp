#include "app/program_state.h"

#include "app/activation.h"
#include "app/program_start.h"
#include "document/document_file.h"
#include "document/file_io.h"
#include "document/open_document.h"
#include "document/page_window.h"
#include "print/print.h"
#include "resident/popup_kernel.h"
#include "screen/text_screen.h"
#include "viewer/viewer.h"

void ResetProgramState() {
  lastError = 0;
  ResetProgramValues();
  ResetOpenDocument();
  ResetDocumentState();
  pageWindow = PageWindow{};
  ResetScreenState();
  ResetPrintState();
  ResetActivationState();
  ResetViewerState();
  ResetKernelValues();
}
