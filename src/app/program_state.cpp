#include "app/program_state.h"

#include "document/file_io.h"

void ResetProgramState() {
  lastError = 0;
}
