// The start of every activation, the screens it passes control between and
// the exit sequence that ends it.
//
// Screens never call each other: each returns the screen to go to next and
// one loop runs them, so a thousand round trips between the menu and the
// viewer leave the stack as deep as one.
#pragma once

#include <stdint.h>

#include "app/program_values.h"

// Opens an activation and runs its screens. Never returns.
[[noreturn]] void ActivationStart();
// Runs screens from `first` until one ends the activation.
[[noreturn]] void RunScreens(Screen first);
// Ends the activation: closes the document, gives the critical-error handler
// back, restores the screen and cursor, then ends the program (or, resident,
// returns to the interrupted program). Never returns.
[[noreturn]] void ExitSequence();

// Arms hot key n (1..4), gives the screen back, writes the install line and
// goes resident; returns only when arming was refused (nothing hooked,
// nothing kept).
void InstallResident(uint16_t n);

// The exit sequence's first steps: the document closed, the critical-error
// handler given back, the screen and cursor as before the activation.
void CloseActivation();

// The program-wide critical-error handler (INT 24h).
void InstallCriticalErrorHook();
void RemoveCriticalErrorHook();
