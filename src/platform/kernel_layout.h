// Where the pop-up kernel keeps its state: fixed offsets in the program's
// code segment, inside the 128-byte area at code offset 0 (PSP:0100h), and
// the interrupts it hooks. The interrupt handlers
// (src/platform/dos/popup_kernel.S) reach the fields with CS overrides;
// program code (src/resident) reaches them as far memory at
// pc::KernelSegment(), and the simulated PC models the handlers over them.
// All include this header from the platform layer, so they always agree.
//
// The area stands at the same distance from the start of every copy's memory
// block, which is how a new copy finds the identification block of one
// already resident.
#pragma once

// Identification: the first 16 characters of the program's identification
// text, the first two bytes complemented; zero until the copy goes resident.
#define KERNEL_RESIDENT_ID 0x00
#define KERNEL_RESIDENT_ID_BYTES 16

// Where a pop-up enters the program: near code offset, then segment.
#define KERNEL_RESUME_POINT 0x10
// The interrupted program's stack during a pop-up: 32-bit ESP, then SS.
#define KERNEL_SAVED_STACK 0x14
#define KERNEL_SAVED_STACK_SEG 0x18
// DOS's flag bytes: offsets of InDOS and of the critical-error byte, then
// their segment (so the critical-error pointer is a far pointer at 1Ch).
#define KERNEL_INDOS_OFFSET 0x1A
#define KERNEL_CRITERR_OFFSET 0x1C
#define KERNEL_DOS_FLAG_SEG 0x1E
// Pop-up request countdown in timer ticks (word).
#define KERNEL_REQUEST_TICKS 0x20
#define KERNEL_HOT_SCAN 0x22
#define KERNEL_HOT_SHIFT 0x23
// 0FFh while a pop-up runs.
#define KERNEL_ACTIVE 0x24
// BIOS and absolute-disk services now running through the hooks.
#define KERNEL_BIOS_BUSY 0x25
// 0FFh while a DOS character call (01h-0Ch) runs through the INT 21h hook.
#define KERNEL_IN_CONSOLE_CALL 0x26
// FFFFh once the copy has gone resident; while 0 no pop-up starts.
#define KERNEL_RESIDENT_MARKER 0x28
// 3FFFh while a pop-up runs on the program's own stack.
#define KERNEL_OWN_STACK_MARKER 0x2A
// The previous vector of each hooked interrupt (offset, segment), in the
// order the hooks are made; FFFF:FFFF = not hooked.
#define KERNEL_HOOK_TABLE 0x2C
#define KERNEL_HOOK_COUNT 11
#define KERNEL_HOOK_SLOT(k) (KERNEL_HOOK_TABLE + 4 * (k))
// During a pop-up, the interrupted program's keys typed ahead: the BIOS
// keyboard buffer's head and tail words and its 16 words (0040:001A to
// 0040:003D) as the program left them.
#define KERNEL_TYPE_AHEAD 0x58
#define KERNEL_TYPE_AHEAD_WORDS 18
#define KERNEL_AREA_BYTES 0x80

// Slot numbers: the order in which the interrupts are hooked.
#define HOOK_INT08 0
#define HOOK_INT10 1
#define HOOK_INT13 2
#define HOOK_INT14 3
#define HOOK_INT16 4
#define HOOK_INT17 5
#define HOOK_INT21 6
#define HOOK_INT25 7
#define HOOK_INT26 8
#define HOOK_INT28 9
#define HOOK_INT09 10

// The hooks, one row a slot in slot order: X(slot, interrupt, handler). The
// handlers are popup_kernel.S's; the program side hooks each interrupt with
// its slot's handler, and the simulated PC dispatches by the interrupt.
#define KERNEL_HOOKS(X)           \
  X(HOOK_INT08, 0x08, PopupInt08) \
  X(HOOK_INT10, 0x10, PopupInt10) \
  X(HOOK_INT13, 0x13, PopupInt13) \
  X(HOOK_INT14, 0x14, PopupInt14) \
  X(HOOK_INT16, 0x16, PopupInt16) \
  X(HOOK_INT17, 0x17, PopupInt17) \
  X(HOOK_INT21, 0x21, PopupInt21) \
  X(HOOK_INT25, 0x25, PopupInt25) \
  X(HOOK_INT26, 0x26, PopupInt26) \
  X(HOOK_INT28, 0x28, PopupInt28) \
  X(HOOK_INT09, 0x09, PopupInt09)

#define KERNEL_REQUEST_START_TICKS 18
#define KERNEL_RESIDENT_SET 0xFFFF
#define KERNEL_OWN_STACK_SET 0x3FFF

#ifndef __ASSEMBLER__
#include <stdint.h>

static_assert(KERNEL_HOOK_SLOT(KERNEL_HOOK_COUNT) <= KERNEL_TYPE_AHEAD,
              "the keys typed ahead follow the hook table");
static_assert(KERNEL_TYPE_AHEAD + 2 * KERNEL_TYPE_AHEAD_WORDS <= KERNEL_AREA_BYTES,
              "the kernel's state fits in the area at code offset 0");

// The interrupt that each slot hooks.
inline constexpr uint8_t kHookVectors[] = {
#define KERNEL_HOOK_VECTOR(slot, interrupt, handler) interrupt,
    KERNEL_HOOKS(KERNEL_HOOK_VECTOR)
#undef KERNEL_HOOK_VECTOR
};
static_assert(sizeof kHookVectors == KERNEL_HOOK_COUNT, "one row a hook slot");

constexpr bool KernelHooksInSlotOrder() {
  const uint8_t slots[] = {
#define KERNEL_HOOK_SLOT_NUMBER(slot, interrupt, handler) slot,
      KERNEL_HOOKS(KERNEL_HOOK_SLOT_NUMBER)
#undef KERNEL_HOOK_SLOT_NUMBER
  };
  for (uint8_t i = 0; i < KERNEL_HOOK_COUNT; ++i) {
    if (slots[i] != i) return false;
  }
  return true;
}
static_assert(KernelHooksInSlotOrder(), "the hook rows stand in slot order");
#endif
