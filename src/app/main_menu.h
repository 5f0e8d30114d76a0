// The main menu, its background and its notices.
#pragma once

#include "app/program_values.h"

// Draws the menu, waits for a choice and gives the screen it leads to.
Screen MainMenu();
void DrawMenuBackground();
void ShowDisabledNotice();
// A notice in the menu's style on rows 22-24: beep, wait for a key.
void ShowNotice(const char* text);
