// The viewer's search prompt (F3), the search itself (also Space) and the
// highlight of a hit.
#pragma once

// F3: asks for a search text and searches for it.
void SearchPrompt();
// Space: searches for the current text from after the last hit.
void RunSearch();
// Drawn by the viewer's loop while a hit waits to be shown.
void DrawSearchHighlight();
