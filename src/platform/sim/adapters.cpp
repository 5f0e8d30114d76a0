// The display adapter profiles of the simulated PC.
#include "platform/sim/adapters.h"

namespace sim {

// Looks up, by adapter code, what the simulated BIOS answers for an adapter, and lists and names
// the adapters. The profile rows are written by hand, while kAllAdapters and AdapterName expand
// DISPLAY_ADAPTERS, so both must follow the same codes. The static_assert compares the number of
// rows with kAdapterCount but cannot see their order.
const Profile& ProfileOf(Adapter a) {
  // By adapter code, 1..11.
  // clang-format off
  static const Profile profiles[] = {
      {true, false, false, 0, false, 0, 0, 0, 0, 1},       // Mda
      {true, true, false, 0, false, 0, 0, 0, 0, 1},        // Hercules
      {false, false, false, 0, false, 0, 0, 0, 0, 4},      // Cga
      {true, false, false, 0, true, 1, 3, 0, 0x0B, 8},     // EgaMono
      {false, false, false, 0, true, 0, 3, 0, 0x09, 8},    // EgaColour
      {true, false, true, 0x07, true, 1, 3, 0, 0x0B, 8},   // VgaMono
      {false, false, true, 0x08, true, 0, 3, 0, 0x09, 8},  // VgaColour
      {false, false, true, 0x0B, false, 0, 0, 0, 0, 8},    // McgaMono
      {false, false, true, 0x0C, false, 0, 0, 0, 0, 8},    // McgaColour
      {false, false, false, 0, true, 0, 3, 0, 0x06, 8},    // EgaColourSwitches6
      {false, false, true, 0x07, true, 0, 3, 0, 0x09, 8},  // VgaColourControllerMonoDisplay
  };
  // clang-format on
  static_assert(sizeof profiles / sizeof profiles[0] == kAdapterCount,
                "one profile for each row of the adapter table");
  // Codes start at 1, so EgaMono, code 4, reads profiles[3]. The value must lie in 1..11.
  return profiles[static_cast<int>(a) - 1];
}

const Adapter kAllAdapters[kAdapterCount] = {
#define SIM_ADAPTER_ROW(name, code, segment, colour, snow, tool) Adapter::name,
    DISPLAY_ADAPTERS(SIM_ADAPTER_ROW)
#undef SIM_ADAPTER_ROW
};

uint16_t ExpectedAdapterCode(Adapter adapter) { return static_cast<uint16_t>(adapter); }

const char* AdapterName(Adapter adapter) {
  switch (adapter) {
// #name makes the string from the enumerator itself, so the two cannot drift apart.
#define SIM_ADAPTER_NAME(name, code, segment, colour, snow, tool) \
  case Adapter::name: return #name;
    DISPLAY_ADAPTERS(SIM_ADAPTER_NAME)
#undef SIM_ADAPTER_NAME
  }
  // Reached only by a value that matches no row.
  return "?";
}

}  // namespace sim
