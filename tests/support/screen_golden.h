// Golden screens: a captured 80 x 25 text screen as a readable text file
// under tests/data/screens/. The file holds the 25 rows as code page 437
// glyphs (UTF-8), a line "attributes", the 25 rows of attributes as two hex
// digits a cell, and a last line with the cursor, so that a diff shows what
// moved.
//
// With the environment variable SELFDOC_UPDATE_GOLDEN set, a missing or
// differing file is written instead of failing; every file so written must be
// checked by eye before it is committed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/machine.h"

namespace golden {

// The text form of a screen described above.
std::string Render(const sim::Screen& screen);

// Compares screen with tests/data/screens/<name>.txt.
::testing::AssertionResult MatchesGolden(const sim::Screen& screen, const std::string& name);

}  // namespace golden
