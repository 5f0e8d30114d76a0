// The display adapter profiles of the simulated PC.
#include "platform/sim/adapters.h"

namespace sim {

const Profile& ProfileOf(Adapter a) {
  static const Profile profiles[] = {
      {"MDA", 1, true, false, false, 0, false, 0, 0, 0, 0, 1},
      {"Hercules", 2, true, true, false, 0, false, 0, 0, 0, 0, 1},
      {"CGA", 3, false, false, false, 0, false, 0, 0, 0, 0, 4},
      {"EGA mono", 4, true, false, false, 0, true, 1, 3, 0, 0x0B, 8},
      {"EGA colour", 5, false, false, false, 0, true, 0, 3, 0, 0x09, 8},
      {"EGA colour, switches 1+2", 10, false, false, false, 0, true, 0, 3, 0, 0x06, 8},
      {"VGA mono", 6, true, false, true, 0x07, true, 1, 3, 0, 0x0B, 8},
      {"VGA colour", 7, false, false, true, 0x08, true, 0, 3, 0, 0x09, 8},
      {"MCGA mono", 8, false, false, true, 0x0B, false, 0, 0, 0, 0, 8},
      {"MCGA colour", 9, false, false, true, 0x0C, false, 0, 0, 0, 0, 8},
      {"VGA colour controller, mono display", 11, false, false, true, 0x07, true, 0, 3, 0, 0x09, 8},
  };
  return profiles[static_cast<int>(a)];
}

const Adapter kAllAdapters[11] = {
    Adapter::Mda,       Adapter::Hercules,  Adapter::Cga,
    Adapter::EgaMono,   Adapter::EgaColour, Adapter::VgaMono,
    Adapter::VgaColour, Adapter::McgaMono,  Adapter::McgaColour,
    Adapter::EgaColourSwitches6, Adapter::VgaColourControllerMonoDisplay,
};

uint16_t ExpectedAdapterCode(Adapter adapter) { return ProfileOf(adapter).code; }

const char* AdapterName(Adapter adapter) { return ProfileOf(adapter).name; }

}  // namespace sim
