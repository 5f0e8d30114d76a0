// The program's start from DOS: its own path, the command line and the
// document check before the first activation.
#pragma once

#include <stdint.h>

#include "app/program_values.h"

// Entry from DOS. Never returns.
[[noreturn]] void ProgramStart();

// Writes the running program's full path into out (ASCIIZ, room for 128);
// returns false (empty text) before DOS 3.0.
bool FindOwnPath(char* out);
