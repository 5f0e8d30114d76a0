// The display adapters the simulated PC can have, and what their BIOS and
// ports answer. Each profile is
// chosen so that the detection (BIOS byte at 0040:0063, port 3BAh bit 7,
// INT 10h AX=1A00h, INT 10h AH=12h BL=10h) ends at one adapter code:
//
//   adapter                      0063 mode 3BAh b7  1A00h BL  12h/10h BH,BL,CH,CL  code
//   Mda                          B4h  7    fixed   (none)    (none)               1
//   Hercules                     B4h  7    toggles (none)    (none)               2
//   Cga                          D4h  3    -       (none)    (none)               3
//   EgaMono                      B4h  7    fixed   (none)    1, 3, 0, 0Bh         4
//   EgaColour                    D4h  3    -       (none)    0, 3, 0, 09h         5
//   EgaColourSwitches6           D4h  3    -       (none)    0, 3, 0, 06h        10
//   VgaMono                      B4h  7    fixed   07h       1, 3, 0, 0Bh         6
//   VgaColour                    D4h  3    -       08h       0, 3, 0, 09h         7
//   McgaMono                     D4h  3    -       0Bh       (none)               8
//   McgaColour                   D4h  3    -       0Ch       (none)               9
//   VgaColourControllerMonoDisp  D4h  3    -       07h       0, 3, 0, 09h        11
//
// "(none)" means the BIOS lacks the function and returns the registers
// unchanged (AL stays 00h after AX=1A00h, BL stays 10h after AH=12h). Mode 7
// boots with cursor shape 0B0Ch and video segment B000h; mode 3 with 0607h
// and B800h. A port that the adapter lacks reads FFh.
#pragma once

#include <stdint.h>

#include "platform/display_adapters.h"

namespace sim {

// The adapters of the table in platform/display_adapters.h.
using Adapter = ::DisplayAdapter;

// Every adapter, in the order of the adapter codes 1..11 they lead to.
extern const Adapter kAllAdapters[kAdapterCount];
// The adapter code (1..11) that the detection reaches on the adapter.
uint16_t ExpectedAdapterCode(Adapter adapter);
// The adapter's name in the table ("Mda", "EgaColourSwitches6", ...).
const char* AdapterName(Adapter adapter);

// What the adapter's BIOS answers. See the table above.
struct Profile {
  bool mono;      // monochrome controller (B4h), mode 7
  bool hercules;  // bit 7 of 3BAh changes
  bool hasCombination;
  uint8_t combination;  // active display code of AX=1A00h
  bool hasEgaInfo;
  uint8_t egaBh, egaBl, egaCh, egaCl;
  uint8_t pages;
};

const Profile& ProfileOf(Adapter a);

}  // namespace sim
