// The viewer's page prompt (F1).
#pragma once

#include <stdint.h>

// Asks for a page number and gives back the page to show: the answer
// brought into 1 .. PageCount + 1, or 0 when the answer is 0 or no number,
// which leaves the view where it is.
int32_t PagePrompt();
