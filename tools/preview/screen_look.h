// How a cell of the PC's text screen looks on a terminal: its code page 437
// glyph as a Unicode character, its foreground and background as PC colour
// numbers, and those colours turned into the nearest ones a terminal has.
// Also the plain-text form of a whole screen for scripts and pipes.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/sim/machine.h"

namespace preview {

// What attribute bit 7 means. On a PC in its start-up state the bit makes
// the character blink, and the background is bits 4-6 only; with blinking
// switched off (EGA and later) it selects the bright backgrounds 8-15.
enum class BlinkBit : uint8_t {
  Ignore,            // background 0-7, no blinking (the PC's colours, still)
  BrightBackground,  // background 0-15
};

struct CellLook {
  char32_t glyph = U' ';
  uint8_t foreground = 7;  // PC colour 0-15
  uint8_t background = 0;  // PC colour 0-7, or 0-15 with BrightBackground
};

// Character 0 shows as a blank, as it does on the screen.
CellLook LookOf(uint8_t character, uint8_t attribute, BlinkBit blink);

// The 25 rows of page 0 as UTF-8 text, each of exactly 80 glyphs and ended
// by LF.
std::string ScreenText(const sim::Screen& screen);

// A PC colour as a terminal shows it. `colours` is how many colours the
// terminal has (COLORS): 256 or more uses the xterm colour cube and grey
// ramp (the PC's own shades, whatever the terminal's theme); 16 to 255 the
// sixteen ANSI colours; 8 to 15 the eight basic ones, where a bright
// foreground is drawn bold instead (how such terminals show bright text).
// Below 8 there are no colours: index is -1.
struct TerminalColour {
  int index = -1;
  bool bold = false;
};
TerminalColour ForegroundColour(uint8_t pcColour, int colours);
TerminalColour BackgroundColour(uint8_t pcColour, int colours);  // bold is never set

// The PC's 16 colours as 0xRRGGBB.
uint32_t PcColourRgb(uint8_t pcColour);

// For a terminal without colours: whether a cell is best shown in reverse
// video (its background brighter than its text) and whether in bold (bright
// text on a dark background).
struct MonoLook {
  bool reverse = false;
  bool bold = false;
};
MonoLook MonochromeLook(uint8_t foreground, uint8_t background);

}  // namespace preview

namespace preview {

// A plain-ASCII stand-in for a code page 437 character, for terminals whose
// character set is not UTF-8: lines as | - +, shades and blocks as #, the
// sideways markers 174/175 as < >, other characters beyond ASCII as ?.
char AsciiFallback(uint8_t character);

}  // namespace preview

namespace preview {

// Text the program wrote to standard output, as a terminal shows it after
// the program ends: UTF-8, CR LF and LF as line ends, tabs kept, CR and
// the bell dropped, every other byte as its glyph.
std::string StandardOutputText(std::string_view cp437);

}  // namespace preview
