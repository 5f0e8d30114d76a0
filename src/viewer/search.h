// The viewer's page prompt (F1), search prompt (F3), the search itself
// (also Space) and the highlight of a hit.
#pragma once

// F1: asks for a page number and moves the view there.
void PagePrompt();
// F3: asks for a search text and searches for it.
void SearchPrompt();
// Space: searches for the current text from after the last hit.
void RunSearch();
// Drawn by the viewer's loop while a hit waits to be shown.
void DrawSearchHighlight();
