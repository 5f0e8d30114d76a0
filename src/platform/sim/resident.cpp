// The simulated PC's side of a resident life: DOS's functions for it (the
// current PSP and DTA, the InDOS address, the list of lists, keep
// resident), the hardware events that drive a pop-up, and a model of the
// pop-up kernel's eleven handlers.
//
// The handlers are host routines placed in the program's code segment, so
// the vectors point into the program as on DOS and "another program hooked
// above us" is a state a test builds with AddRoutine. They keep their state
// in the kernel's area of simulated memory, at the offsets the DOS handlers
// use (platform/kernel_layout.h), and decide in the DOS handlers' order. A
// pop-up runs the real core from the resume point on the host's stack;
// pc::LeavePopup unwinds back into the timer or idle routine that started
// it (PopupEnded).
#include <stdexcept>

#include "platform/kernel_layout.h"
#include "platform/sim/bios_data.h"
#include "platform/sim/machine.h"

namespace sim {

static_assert(Machine::kKernelSegment == Machine::kPsp + 0x10, "the code follows the PSP");

namespace {

constexpr uint16_t kHandlerBytes = 8;

}  // namespace

// The program image as the loader leaves it: the kernel's hook table
// unhooked (FFFF:FFFF), everything else of its area zero. DOS's data: the
// InDOS and critical-error bytes clear, the first memory block's segment
// before the list of lists.
void Machine::BootResident() {
  for (uint16_t i = 0; i < 4 * KERNEL_HOOK_COUNT; ++i) {
    Poke(kKernelSegment, static_cast<uint16_t>(KERNEL_HOOK_TABLE + i), 0xFF);
  }
  PokeWord(kDosDataSegment, kListOfLists - 2, kEnvironmentMcb);
  SetInDos(0);
  SetCriticalErrorFlag(0);
}

// ---- DOS functions ------------------------------------------------------------

void Machine::ResidentDosService(Registers& r) {
  switch (r.ah()) {
    case 0x1A:  // DTA := DS:DX
      dtaSegment_ = r.ds;
      dtaOffset_ = r.dx;
      break;
    case 0x2F:  // DTA in ES:BX
      r.es = dtaSegment_;
      r.bx = dtaOffset_;
      break;
    case 0x31: {  // keep DX paragraphs resident, exit code AL
      if (keepResidentError_ != 0) {
        r.carry = true;
        r.ax = keepResidentError_;
        return;
      }
      uint16_t largest = 0;
      pc::DosError err = DosResize(kPsp, r.dx, largest);
      if (err != pc::DosError::None) {
        r.carry = true;
        r.ax = static_cast<uint16_t>(err);
        return;
      }
      // Like DOS: every block the program owns stays, its handles stay open.
      residentParagraphs_ = r.dx;
      exitCode_ = r.al();
      throw ProgramExit{r.al()};
    }
    case 0x34:  // InDOS flag at ES:BX
      r.es = kDosDataSegment;
      r.bx = kInDosOffset;
      break;
    case 0x50:  // current PSP := BX
      currentPsp_ = r.bx;
      break;
    case 0x51:  // current PSP in BX
      r.bx = currentPsp_;
      break;
    case 0x52:  // list of lists at ES:BX
      r.es = kDosDataSegment;
      r.bx = kListOfLists;
      break;
    default: break;
  }
}

// ---- Events -------------------------------------------------------------------

void Machine::PressKey(uint8_t scan, uint8_t shiftFlags) {
  lastOut_[0x60] = scan;
  Poke(kBiosSeg, kBdaShiftFlags,
       static_cast<uint8_t>((Peek(kBiosSeg, kBdaShiftFlags) & 0xF0) | (shiftFlags & 0x0F)));
  Registers r;
  Interrupt(0x09, r);
}

void Machine::TimerTick() {
  Registers r;
  Interrupt(0x08, r);
}

void Machine::DosIdle() {
  Registers r;
  Interrupt(0x28, r);
}

// ---- The kernel's handlers ------------------------------------------------------

uint32_t Machine::KernelHandlerAddress(uint8_t slot) {
  const uint32_t address =
      FarAddress(kKernelSegment, static_cast<uint16_t>(kKernelHandlers + kHandlerBytes * slot));
  return PlaceRoutine(address, [this, slot](Registers& r) { KernelRoutine(slot, r); });
}

void Machine::KernelRoutine(uint8_t slot, Registers& r) {
  const uint16_t ks = kKernelSegment;
  auto field = [&](uint16_t off) { return Peek(ks, off); };
  auto previous = [&](uint8_t k) {
    uint16_t at = static_cast<uint16_t>(KERNEL_HOOK_SLOT(k));
    return FarAddress(PeekWord(ks, static_cast<uint16_t>(at + 2)), PeekWord(ks, at));
  };
  auto busy = [&](int delta) {
    Poke(ks, KERNEL_BIOS_BUSY, static_cast<uint8_t>(field(KERNEL_BIOS_BUSY) + delta));
  };
  auto aroundBusy = [&](uint8_t k, Registers& regs) {
    busy(1);
    CallHandler(previous(k), regs);
    busy(-1);
  };
  auto ticks = [&] { return PeekWord(ks, KERNEL_REQUEST_TICKS); };
  auto setTicks = [&](uint16_t value) { PokeWord(ks, KERNEL_REQUEST_TICKS, value); };
  auto critErr = [&] {
    return Peek(PeekWord(ks, KERNEL_DOS_FLAG_SEG), PeekWord(ks, KERNEL_CRITERR_OFFSET));
  };
  auto inDos = [&] {
    return Peek(PeekWord(ks, KERNEL_DOS_FLAG_SEG), PeekWord(ks, KERNEL_INDOS_OFFSET));
  };
  auto popUp = [&](uint8_t k) {
    Registers chained;
    CallHandler(previous(k), chained);
    setTicks(0);
    Poke(ks, KERNEL_ACTIVE, 0xFF);
    EnterPopup();
    Poke(ks, KERNEL_ACTIVE, 0);
  };

  switch (kHookVectors[slot]) {
    case 0x09: {
      uint8_t scan = BusIn(0x60);
      if (scan != field(KERNEL_HOT_SCAN)) return CallHandler(previous(slot), r);
      Registers shift;
      shift.ax = 0x0200;
      CallHandler(previous(HOOK_INT16), shift);
      if ((shift.al() & 0x0F) != field(KERNEL_HOT_SHIFT)) return CallHandler(previous(slot), r);
      uint8_t control = BusIn(0x61);
      BusOut(0x61, static_cast<uint8_t>(control | 0x80));
      BusOut(0x61, control);
      BusOut(0x20, 0x20);
      setTicks(KERNEL_REQUEST_START_TICKS);
      return;
    }
    case 0x08:
      if (ticks() == 0) return CallHandler(previous(slot), r);
      if (field(KERNEL_ACTIVE) == 0xFF) {
        setTicks(0);
        return CallHandler(previous(slot), r);
      }
      if (field(KERNEL_BIOS_BUSY) != 0 || critErr() != 0 ||
          (inDos() != 0 && field(KERNEL_IN_CONSOLE_CALL) != 0xFF)) {
        setTicks(static_cast<uint16_t>(ticks() - 1));
        return CallHandler(previous(slot), r);
      }
      return popUp(slot);
    case 0x28:
      if (ticks() == 0 || field(KERNEL_ACTIVE) == 0xFF || critErr() != 0) {
        return CallHandler(previous(slot), r);
      }
      return popUp(slot);
    case 0x21:
      if (r.ah() == 0x00) {
        Poke(ks, KERNEL_IN_CONSOLE_CALL, 0);
        r.ax = static_cast<uint16_t>(0x4C00 | r.al());
        return CallHandler(previous(slot), r);
      }
      if (r.ah() <= 0x0C) {
        Poke(ks, KERNEL_IN_CONSOLE_CALL, 0xFF);
        CallHandler(previous(slot), r);
        Poke(ks, KERNEL_IN_CONSOLE_CALL, 0);
        return;
      }
      Poke(ks, KERNEL_IN_CONSOLE_CALL, 0);
      return CallHandler(previous(slot), r);
    case 0x16:
      if (r.ah() == 0x00 || r.ah() == 0x10) {
        // The wait becomes tests with BiosBusy 0 between them.
        for (;;) {
          Registers test = r;
          test.ax = static_cast<uint16_t>(r.ax + 0x0100);
          aroundBusy(slot, test);
          if (!test.zero) break;
          if (haltEvent_) haltEvent_();  // sti, hlt: the next interrupt, BiosBusy 0
        }
      }
      aroundBusy(slot, r);
      interruptsEnabled_ = true;
      return;
    default:  // 10h, 13h, 14h, 17h, 25h, 26h
      aroundBusy(slot, r);
      return;
  }
}

// The DOS EnterPopup's decisions: none while the copy has not gone
// resident (or a pop-up already runs on the program's stack); otherwise the
// program from its resume point, on "its own stack", with the keys typed
// ahead set aside, until it leaves through pc::LeavePopup.
void Machine::EnterPopup() {
  const uint16_t ks = kKernelSegment;
  if (PeekWord(ks, KERNEL_RESIDENT_MARKER) == 0 || resumePoint_ == nullptr) return;
  if (PeekWord(ks, KERNEL_OWN_STACK_MARKER) != 0) return;  // a pop-up already on its stack
  PokeWord(ks, KERNEL_OWN_STACK_MARKER, KERNEL_OWN_STACK_SET);
  // The keys typed ahead set aside, the buffer empty for the pop-up; back
  // as they were when it ends.
  auto moveTypeAhead = [this](uint16_t fromSeg, uint16_t fromOff, uint16_t toSeg, uint16_t toOff) {
    for (uint16_t i = 0; i < 2 * KERNEL_TYPE_AHEAD_WORDS; ++i) {
      Poke(toSeg, static_cast<uint16_t>(toOff + i),
           Peek(fromSeg, static_cast<uint16_t>(fromOff + i)));
    }
  };
  moveTypeAhead(kBiosSeg, kBdaKeyHead, ks, KERNEL_TYPE_AHEAD);
  PokeWord(kBiosSeg, kBdaKeyHead, PeekWord(kBiosSeg, kBdaKeyHead + 2));
  ++popupCount_;
  bool ended = false;
  try {
    resumePoint_();
  } catch (const PopupEnded&) {
    ended = true;
  }
  moveTypeAhead(ks, KERNEL_TYPE_AHEAD, kBiosSeg, kBdaKeyHead);
  PokeWord(ks, KERNEL_OWN_STACK_MARKER, 0);
  if (!ended) throw std::logic_error("a pop-up ended without leaving through PopDown");
}

}  // namespace sim
