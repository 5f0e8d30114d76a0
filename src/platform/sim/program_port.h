// The simulated PC as the program's pc:: functions (pc_sim.cpp) reach it,
// and nothing else does: the processor's memory, port and flag accesses
// made for the program, the state pc.h's implementation keeps between
// calls, and the places in simulated memory where the program's own
// handlers stand. `Machine` implements it privately, so that a test, which
// holds a Machine, sees only the machine's own face (machine.h); pc_sim.cpp
// takes the current machine as a ProgramPort.
#pragma once

#include <stdint.h>

#include <functional>

namespace sim {

struct Registers;

// A handler of the host, run when the processor reaches its entry stub.
using HostRoutine = std::function<void(Registers&)>;

// What pc.h's implementation keeps for the program between calls (on DOS
// these are statics of the program; here every machine runs a fresh one).
struct ProgramSide {
  bool criticalHooked = false;
  uint32_t criticalPrevious = 0;
  volatile uint16_t* criticalCell = nullptr;
  bool breakHooked = false;
  uint8_t breakCheckingPrevious = 0;
  uint32_t breakPrevious = 0;
  uint32_t breakKeyPrevious = 0;
};

class ProgramPort {
 public:
  virtual ProgramSide& programSide() = 0;

  // ---- The processor's accesses for the program ---------------------------
  // Unlike a test's Peek and Poke, these count as the program's work
  // (run.h), and writes into video memory are counted and judged against
  // the retrace. Offsets wrap within the segment.
  virtual void BusRead(uint16_t seg, uint16_t off, void* dst, uint16_t n) = 0;
  virtual void BusWrite(uint16_t seg, uint16_t off, const void* src, uint16_t n) = 0;
  virtual void BusFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t n) = 0;
  virtual uint8_t BusIn(uint16_t port) = 0;
  virtual void BusOut(uint16_t port, uint8_t value) = 0;
  virtual void SetInterruptFlag(bool enabled) = 0;
  // Lowest frame address seen at pc::KeyboardBios (the deepest stack).
  virtual void NoteKeyboardFrame(uintptr_t frame) = 0;

  // ---- The program's code in simulated memory -----------------------------
  // Writes a host routine's entry stub at address (in some program's code,
  // or in DOS or the BIOS) and returns the address.
  virtual uint32_t PlaceRoutine(uint32_t address, HostRoutine routine) = 0;
  // The pop-up kernel's handler for a hook slot (platform/kernel_layout.h),
  // in the program's code segment: a host routine that decides as the DOS
  // handler does.
  virtual uint32_t KernelHandlerAddress(uint8_t slot) = 0;
  virtual void SetResumePoint(void (*entry)()) = 0;

 protected:
  ~ProgramPort() = default;
};

}  // namespace sim
