// The pop-up kernel's program side: what it records about DOS at start,
// arming the hot key, looking for a resident copy, going resident, entering
// and leaving a pop-up, and removal. The interrupt handlers themselves are
// the platform's (src/platform/dos/popup_kernel.S on DOS); they share only
// the kernel's state in the code segment (platform/kernel_layout.h).
#pragma once

#include <stdint.h>

// Shift state x 256 + scan code.
using HotKeyCode = uint16_t;

enum class ArmOutcome : uint8_t { Armed, AlreadyArmed, OtherCopyResident };

// Program data the kernel keeps; reset for each host run.
struct KernelProgramValues {
  uint16_t ownPsp = 0;
  uint16_t dosVersion = 0;  // major in the low byte
  uint16_t critErrSegment = 0;
  uint16_t critErrOffset = 0;
  uint16_t savedPsp = 0;  // the interrupted program's, during a pop-up
  uint16_t savedDtaSegment = 0;
  uint16_t savedDtaOffset = 0;
  void (*activation)() = nullptr;  // what a pop-up runs
};
extern KernelProgramValues kernelValues;

// At program start: own PSP, DOS version, DOS's critical-error flag, the
// program's memory block sized to the program.
void LocateDosFlags();

// Hooks the eleven interrupts for the hot key; a pop-up makes the copy's
// PSP current, keeps breaks harmless and runs `activation`. Nothing is
// hooked when refused.
ArmOutcome ArmPopup(HotKeyCode hotKey, const char* id, uint16_t idLength, void (*activation)());

// Whether another copy whose identification block matches `id` is in memory.
bool FindResidentCopy(const char* id, uint16_t idLength);

// Marks the copy resident and ends the program for DOS, keeping it in
// memory. Should DOS refuse, the hooks are undone and the program ends with
// exit code 255. Does not return.
[[noreturn]] void StayResident(const char* id, uint16_t idLength);

// Removes the copy that runs it (inside one of its pop-ups): true when the
// vectors are restored and its memory freed.
bool RemoveResident();

// Ends a pop-up: the interrupted program's PSP, DTA and break handler back,
// then into the interrupted program. Does not return.
[[noreturn]] void PopDown();

// Writes every hooked vector back into the vector table (no check).
void UnhookAll();

void ResetKernelValues();
