// The display adapters that the screen's detection tells apart, as one table:
// each row is an adapter code (1..11, what DetectAdapter gives) with what the
// program takes from it, and the name the host tools give it. The screen
// expands the properties, the simulated PC its enumeration (one profile of
// BIOS answers each, src/platform/sim/adapters.h) and the host tool the names,
// so that a new adapter is one row here and its profile there.
#pragma once

#include <stdint.h>

#include "platform/pc_numbers.h"

// X(Name, code, text segment, colour attribute, snow wait, tool name or nullptr)
//   text segment     where the detection finds the adapter's text memory
//   colour attribute the viewer shows the document in its colour attribute
//                    (codes 3 and up) rather than its mono attribute
//   snow wait        writes to video memory wait for the retrace (CGA)
//   tool name        for selfdoc view --adapter; nullptr for none
#define DISPLAY_ADAPTERS(X)                                            \
  X(Mda, 1, MONO_TEXT_SEGMENT, false, false, "mda")                    \
  X(Hercules, 2, MONO_TEXT_SEGMENT, false, false, "hercules")          \
  X(Cga, 3, COLOUR_TEXT_SEGMENT, true, true, "cga")                    \
  X(EgaMono, 4, MONO_TEXT_SEGMENT, true, false, "ega-mono")            \
  X(EgaColour, 5, COLOUR_TEXT_SEGMENT, true, false, "ega")             \
  X(VgaMono, 6, MONO_TEXT_SEGMENT, true, false, "vga-mono")            \
  X(VgaColour, 7, COLOUR_TEXT_SEGMENT, true, false, "vga")             \
  X(McgaMono, 8, COLOUR_TEXT_SEGMENT, true, false, nullptr)            \
  X(McgaColour, 9, COLOUR_TEXT_SEGMENT, true, false, "mcga")           \
  X(EgaColourSwitches6, 10, COLOUR_TEXT_SEGMENT, true, false, nullptr) \
  X(VgaColourControllerMonoDisplay, 11, COLOUR_TEXT_SEGMENT, true, false, nullptr)

// The adapters by their codes.
enum class DisplayAdapter : uint8_t {
#define DISPLAY_ADAPTER_ENUM(name, code, segment, colour, snow, tool) name = code,
  DISPLAY_ADAPTERS(DISPLAY_ADAPTER_ENUM)
#undef DISPLAY_ADAPTER_ENUM
};

#define DISPLAY_ADAPTER_ONE(name, code, segment, colour, snow, tool) +1
inline constexpr uint16_t kAdapterCount = 0 DISPLAY_ADAPTERS(DISPLAY_ADAPTER_ONE);
#undef DISPLAY_ADAPTER_ONE

// The text segment of adapter code; the colour segment for a code outside
// the table.
constexpr uint16_t AdapterTextSegment(uint16_t code) {
  switch (code) {
#define DISPLAY_ADAPTER_CASE(name, code, segment, colour, snow, tool) \
  case code: return segment;
    DISPLAY_ADAPTERS(DISPLAY_ADAPTER_CASE)
#undef DISPLAY_ADAPTER_CASE
    default: return COLOUR_TEXT_SEGMENT;
  }
}

// True when the viewer takes the document's colour attribute on adapter code.
constexpr bool AdapterTakesColourAttr(uint16_t code) {
  switch (code) {
#define DISPLAY_ADAPTER_CASE(name, code, segment, colour, snow, tool) \
  case code: return colour;
    DISPLAY_ADAPTERS(DISPLAY_ADAPTER_CASE)
#undef DISPLAY_ADAPTER_CASE
    default: return false;
  }
}

// True when writes to adapter code's video memory wait for the retrace.
constexpr bool AdapterNeedsSnowWait(uint16_t code) {
  switch (code) {
#define DISPLAY_ADAPTER_CASE(name, code, segment, colour, snow, tool) \
  case code: return snow;
    DISPLAY_ADAPTERS(DISPLAY_ADAPTER_CASE)
#undef DISPLAY_ADAPTER_CASE
    default: return false;
  }
}
