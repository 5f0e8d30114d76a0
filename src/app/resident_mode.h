// Resident mode, the main program's side: the hot-key box (over the table
// of app/hot_keys.h) and the removal of the resident copy from inside a
// pop-up. The install itself ends an activation and lives with the other
// endings in app/activation.
#pragma once

#include <stdint.h>

#include "app/program_values.h"
#include "resident/popup_kernel.h"

// The "TSR Hot Keys" box: the install with the key chosen
// (activation.hotKeyChoice), or the main menu after Esc.
Screen HotKeyMenu();

// "3) - Remove TSR" in a pop-up: removes the copy and ends the pop-up, or
// says it could not and gives the main menu back.
Screen RemoveFromPopup();

// Told when arming is refused because a copy is already resident: on
// standard output, and in the menu's notice.
extern const char AlreadyResident[];
extern const char AlreadyResidentNotice[];
