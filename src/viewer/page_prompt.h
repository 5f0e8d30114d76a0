// The viewer's page prompt (F1).
#pragma once

// Asks for a page number and moves the view's top line to that page; an
// answer of 0 or no number leaves the view where it is.
void PagePrompt();
