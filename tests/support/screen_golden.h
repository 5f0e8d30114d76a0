// Golden screens: a captured 80 x 25 text screen as a readable text file
// under tests/data/screens/. Each of the 25 rows is a line of code page 437
// glyphs (UTF-8) with a line of attribute letters under it, one a cell; a
// legend line gives each letter's attribute in hex ("legend a=70 b=1F"),
// letters taken in the order the attributes first appear; a last line gives
// the cursor. A diff shows what moved and which colours changed.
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
