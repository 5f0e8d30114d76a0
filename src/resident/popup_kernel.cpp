#include "resident/popup_kernel.h"

#include "platform/kernel_layout.h"
#include "platform/pc.h"
#include "platform/pc_numbers.h"

KernelProgramValues kernelValues;

namespace {

// ---- Constants -------------------------------------------------------------

// The order in which removal checks and restores the hook slots (the
// interrupt of each slot is kHookVectors', platform/kernel_layout.h).
constexpr uint8_t kRemovalOrder[KERNEL_HOOK_COUNT] = {
    HOOK_INT09, HOOK_INT08, HOOK_INT10, HOOK_INT13, HOOK_INT14, HOOK_INT16,
    HOOK_INT17, HOOK_INT21, HOOK_INT25, HOOK_INT26, HOOK_INT28};
constexpr uint16_t kUnhooked = 0xFFFF;
constexpr uint16_t kDos310 = 0x030A;
constexpr uint8_t kLastBlock = MCB_LAST;
constexpr uint8_t kMiddleBlock = MCB_MIDDLE;
// A compare of a memory byte with a constant, two more bytes, INT 28h: the
// place in DOS before 3.10 that tests the critical-error flag.
constexpr uint8_t kCritErrTest[2] = {0x80, 0x3E};
constexpr uint8_t kInt28[2] = {0xCD, 0x28};

// ---- Helpers ---------------------------------------------------------------

uint16_t Kernel() { return pc::KernelSegment(); }
uint16_t SlotOffset(uint8_t slot) { return static_cast<uint16_t>(KERNEL_HOOK_SLOT(slot)); }
bool SlotHooked(uint8_t slot) {
  return pc::PeekWord(Kernel(), static_cast<uint16_t>(SlotOffset(slot) + 2)) != kUnhooked;
}

uint8_t DosMajor() { return static_cast<uint8_t>(kernelValues.dosVersion); }

// Under DOS 2 the PSP calls are made with the critical-error flag raised, so
// that DOS uses the stack that leaves its state alone.
void RaiseCritErrForDos2(int8_t delta) {
  if (DosMajor() != 2) return;
  uint16_t seg = kernelValues.critErrSegment;
  uint16_t off = kernelValues.critErrOffset;
  pc::PokeByte(seg, off, static_cast<uint8_t>(pc::PeekByte(seg, off) + delta));
}

uint16_t CurrentPsp() {
  RaiseCritErrForDos2(1);
  uint16_t psp = pc::DosGetCurrentPsp();
  RaiseCritErrForDos2(-1);
  return psp;
}

void MakeCurrentPsp(uint16_t psp) {
  RaiseCritErrForDos2(1);
  pc::DosSetCurrentPsp(psp);
  RaiseCritErrForDos2(-1);
}

// Before DOS 3.10: the critical-error flag's offset from the first
// "80 3E a b c d e CD 28" in DOS's segment, 0 when there is none.
uint16_t ScanForCritErr(uint16_t dosSeg) {
  for (uint16_t p = 0; p != 0xFFFF; ++p) {
    if (pc::PeekByte(dosSeg, p) != kCritErrTest[0]) continue;
    if (pc::PeekByte(dosSeg, static_cast<uint16_t>(p + 1)) != kCritErrTest[1]) continue;
    if (pc::PeekByte(dosSeg, static_cast<uint16_t>(p + 7)) != kInt28[0]) continue;
    if (pc::PeekByte(dosSeg, static_cast<uint16_t>(p + 8)) != kInt28[1]) continue;
    return pc::PeekWord(dosSeg, static_cast<uint16_t>(p + 2));
  }
  return 0;
}

// The identification as stored: its first 16 bytes at most, the first two
// complemented, so that the text itself (in every copy's data) never
// matches.
uint16_t StoredId(const char* id, uint16_t idLength, uint8_t* out) {
  uint16_t n = idLength < KERNEL_RESIDENT_ID_BYTES ? idLength : KERNEL_RESIDENT_ID_BYTES;
  for (uint16_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(id[i]);
  for (uint16_t i = 0; i < n && i < 2; ++i) out[i] = static_cast<uint8_t>(~out[i]);
  return n;
}

uint16_t FirstMemoryBlock() {
  uint16_t seg = 0;
  uint16_t off = 0;
  pc::DosListOfLists(seg, off);
  return pc::PeekWord(seg, static_cast<uint16_t>(off - 2));
}

// Writes each saved vector straight back into the vector table with
// interrupts off, in the removal order. The slots keep the saved vectors:
// the interrupted program may itself be inside one of the handlers (waiting
// in the keyboard hook's loop, or in a console call), and it goes on
// chaining through them after the pop-up has ended; an unhooked marker
// there would send it to FFFF:FFFF.
void RestoreVectors() {
  for (uint8_t slot : kRemovalOrder) {
    if (!SlotHooked(slot)) continue;
    uint16_t at = static_cast<uint16_t>(kHookVectors[slot] * 4);
    uint16_t off = pc::PeekWord(Kernel(), SlotOffset(slot));
    uint16_t seg = pc::PeekWord(Kernel(), static_cast<uint16_t>(SlotOffset(slot) + 2));
    pc::DisableInterrupts();
    pc::PokeWord(0, at, off);
    pc::PokeWord(0, static_cast<uint16_t>(at + 2), seg);
    pc::EnableInterrupts();
  }
}

// Whether every hooked vector still points at this copy's handler.
bool VectorsStillOurs() {
  for (uint8_t slot : kRemovalOrder) {
    if (!SlotHooked(slot)) continue;
    uint16_t seg = 0;
    uint16_t off = 0;
    pc::DosGetVector(kHookVectors[slot], seg, off);
    if (seg != Kernel() || off != pc::KernelHandler(slot)) return false;
  }
  return true;
}

// Frees every block the copy's PSP owns (with that PSP current); false at
// the first free that fails.
bool FreeOwnBlocks() {
  uint16_t mcb = FirstMemoryBlock();
  for (;;) {
    uint8_t kind = pc::PeekByte(mcb, 0);
    if (kind != kMiddleBlock && kind != kLastBlock) return true;  // end of a broken chain
    uint16_t owner = pc::PeekWord(mcb, 1);
    uint16_t next = static_cast<uint16_t>(mcb + pc::PeekWord(mcb, 3) + 1);
    if (owner == kernelValues.ownPsp &&
        pc::DosFree(static_cast<uint16_t>(mcb + 1)) != pc::DosError::None)
      return false;
    if (kind == kLastBlock) return true;
    mcb = next;
  }
}

// The resume point: the first steps of every pop-up.
void PopupResume() {
  KernelProgramValues& k = kernelValues;
  if (k.savedPsp == 0) {
    pc::DosGetDta(k.savedDtaSegment, k.savedDtaOffset);
    k.savedPsp = CurrentPsp();
    MakeCurrentPsp(k.ownPsp);
  }
  // Ctrl+C or Ctrl+Break seen by DOS during the pop-up would end the current
  // process, the resident copy, inside another program's interrupt: the
  // break handlers let DOS go on instead, until PopDown gives the
  // interrupted program's back.
  pc::HookBreak();
  k.activation();
}

}  // namespace

void LocateDosFlags() {
  KernelProgramValues& k = kernelValues;
  k.ownPsp = pc::DosOwnPsp();
  k.dosVersion = pc::DosVersion();
  uint16_t seg = 0;
  uint16_t off = 0;
  pc::DosInDosAddress(seg, off);
  k.critErrSegment = seg;
  uint16_t version = static_cast<uint16_t>(DosMajor() * 256 + (k.dosVersion >> 8));
  k.critErrOffset = version >= kDos310 ? static_cast<uint16_t>(off - 1) : ScanForCritErr(seg);
  uint16_t largest = 0;
  pc::DosResize(k.ownPsp, pc::ProgramParagraphs(), largest);
}

bool FindResidentCopy(const char* id, uint16_t idLength) {
  uint8_t stored[KERNEL_RESIDENT_ID_BYTES];
  uint16_t n = StoredId(id, idLength, stored);
  uint16_t imageDistance = static_cast<uint16_t>(Kernel() - kernelValues.ownPsp);
  uint16_t mcb = FirstMemoryBlock();
  for (;;) {
    uint8_t kind = pc::PeekByte(mcb, 0);
    if (kind != kMiddleBlock && kind != kLastBlock) return false;  // a broken chain ends the search
    uint16_t block = static_cast<uint16_t>(mcb + 1);
    uint16_t image = static_cast<uint16_t>(block + imageDistance);
    bool match = true;
    for (uint16_t i = 0; i < n && match; ++i) {
      match = pc::PeekByte(image, static_cast<uint16_t>(KERNEL_RESIDENT_ID + i)) == stored[i];
    }
    if (match && block != kernelValues.ownPsp) return true;
    if (kind == kLastBlock) return false;
    mcb = static_cast<uint16_t>(mcb + pc::PeekWord(mcb, 3) + 1);
  }
}

ArmOutcome ArmPopup(HotKeyCode hotKey, const char* id, uint16_t idLength, void (*activation)()) {
  if (SlotHooked(HOOK_INT21)) return ArmOutcome::AlreadyArmed;
  if (FindResidentCopy(id, idLength)) return ArmOutcome::OtherCopyResident;

  uint16_t ks = Kernel();
  pc::PokeByte(ks, KERNEL_HOT_SCAN, static_cast<uint8_t>(hotKey));
  pc::PokeByte(ks, KERNEL_HOT_SHIFT, static_cast<uint8_t>(hotKey >> 8));
  kernelValues.activation = activation;
  pc::SetResumePoint(&PopupResume);

  uint16_t seg = 0;
  uint16_t off = 0;
  pc::DosInDosAddress(seg, off);
  pc::PokeWord(ks, KERNEL_INDOS_OFFSET, off);
  pc::PokeWord(ks, KERNEL_DOS_FLAG_SEG, seg);
  pc::PokeWord(ks, KERNEL_CRITERR_OFFSET, kernelValues.critErrOffset);

  for (uint8_t slot = 0; slot < KERNEL_HOOK_COUNT; ++slot) {
    uint16_t prevSeg = 0;
    uint16_t prevOff = 0;
    pc::DosGetVector(kHookVectors[slot], prevSeg, prevOff);
    pc::PokeWord(ks, SlotOffset(slot), prevOff);
    pc::PokeWord(ks, static_cast<uint16_t>(SlotOffset(slot) + 2), prevSeg);
    pc::DosSetVector(kHookVectors[slot], ks, pc::KernelHandler(slot));
  }
  return ArmOutcome::Armed;
}

void StayResident(const char* id, uint16_t idLength) {
  uint8_t stored[KERNEL_RESIDENT_ID_BYTES];
  uint16_t n = StoredId(id, idLength, stored);
  pc::CopyToFar(Kernel(), KERNEL_RESIDENT_ID, stored, n);
  pc::PokeWord(Kernel(), KERNEL_RESIDENT_MARKER, KERNEL_RESIDENT_SET);
  // The environment block is given back: the program's path was copied out
  // of it at start, and nothing else of it is read again. The PSP then
  // names none, so that no one takes the freed block for ours.
  uint16_t psp = kernelValues.ownPsp;
  uint16_t environment = pc::PeekWord(psp, PSP_ENVIRONMENT);
  if (environment != 0 && pc::DosFree(environment) == pc::DosError::None)
    pc::PokeWord(psp, PSP_ENVIRONMENT, 0);
  pc::DosKeepResident(0, pc::ProgramParagraphs());
  // DOS refused to keep the program: it ends after all, so nothing may
  // point into its memory any more, and no new copy may take it for a
  // resident one.
  UnhookAll();
  pc::PokeWord(Kernel(), KERNEL_RESIDENT_MARKER, 0);
  pc::FillFar(Kernel(), KERNEL_RESIDENT_ID, 0, KERNEL_RESIDENT_ID_BYTES);
  pc::DosExit(255);
}

bool RemoveResident() {
  if (!VectorsStillOurs()) return false;
  RestoreVectors();

  uint16_t remembered = CurrentPsp();
  MakeCurrentPsp(kernelValues.ownPsp);
  bool freed = FreeOwnBlocks();
  if (freed) {
    uint16_t first = pc::PeekWord(Kernel(), KERNEL_RESIDENT_ID);
    pc::PokeWord(Kernel(), KERNEL_RESIDENT_ID, static_cast<uint16_t>(~first));
  }
  MakeCurrentPsp(remembered);
  return freed;
}

void PopDown() {
  KernelProgramValues& k = kernelValues;
  pc::UnhookBreak();
  if (k.savedPsp != 0) {
    MakeCurrentPsp(k.savedPsp);
    k.savedPsp = 0;
    pc::DosSetDta(k.savedDtaSegment, k.savedDtaOffset);
  }
  pc::LeavePopup();
}

void UnhookAll() { RestoreVectors(); }

void ResetKernelValues() { kernelValues = KernelProgramValues{}; }
