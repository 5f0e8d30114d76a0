// The main menu, its background and the disabled-feature notice.
#pragma once

#include "app/program_values.h"

// Draws the menu, waits for a choice and gives the screen it leads to.
Screen MainMenu();
void DrawMenuBackground();
void ShowDisabledNotice();
