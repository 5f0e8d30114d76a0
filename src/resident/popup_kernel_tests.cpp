// The pop-up kernel's program side on the simulated PC: where it finds
// DOS's critical-error flag for each DOS version, and the flag raised around
// the PSP calls under DOS 2.
#include "resident/popup_kernel.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/program_values.h"
#include "platform/kernel_layout.h"
#include "platform/pc.h"
#include "tests/support/sim_fixture.h"

namespace {

class PopupKernelTest : public SimTest {};

TEST_F(PopupKernelTest, LocateDosFlags_DosVersion_FindsTheCriticalErrorFlag) {
  // A compare of the byte at 1234h with 0, a jump, INT 28h: what DOS before
  // 3.10 has where it tests the flag.
  const std::vector<uint8_t> test = {0x80, 0x3E, 0x34, 0x12, 0x00, 0x75, 0x05, 0xCD, 0x28};
  const struct {
    uint8_t major;
    uint8_t minor;
    bool placed;
    uint16_t offset;
  } cases[] = {
      {5, 0, true, sim::Machine::kInDosOffset - 1},  // from 3.10: the byte before InDOS
      {3, 10, true, sim::Machine::kInDosOffset - 1},
      {3, 0, true, 0x1234},  // before: the scan
      {2, 11, true, 0x1234},
      {3, 0, false, 0},  // no such place: offset 0
  };
  for (const auto& c : cases) {
    // Given a DOS version and, in DOS's segment, the test or not
    UseAdapter(sim::Adapter::VgaColour);
    machine().SetDosVersion(c.major, c.minor);
    if (c.placed) {
      for (uint16_t i = 0; i < test.size(); ++i) {
        machine().Poke(sim::Machine::kDosDataSegment, static_cast<uint16_t>(0x0300 + i), test[i]);
      }
    }
    // When the kernel looks at DOS
    LocateDosFlags();
    // Then the flag's place is found as the version needs
    EXPECT_EQ(kernelValues.critErrSegment, sim::Machine::kDosDataSegment);
    EXPECT_EQ(kernelValues.critErrOffset, c.offset) << int(c.major) << "." << int(c.minor);
  }
}

TEST_F(PopupKernelTest, RemoveResident_Dos2_CriticalErrorFlagRaisedAroundPspCalls) {
  const struct {
    uint8_t major;
    uint8_t during;
  } cases[] = {
      {2, 1},
      {5, 0},
  };
  for (const auto& c : cases) {
    // Given a DOS version and a handler above DOS that notes the critical-
    // error flag at every call of function 50h or 51h
    UseAdapter(sim::Adapter::VgaColour);
    machine().SetDosVersion(c.major, 0);
    LocateDosFlags();
    std::vector<uint8_t> seen;
    const uint32_t dos = machine().Vector(0x21);
    machine().SetVector(0x21, machine().AddRoutine([&](sim::Registers& r) {
      if (r.ah() == 0x50 || r.ah() == 0x51) {
        seen.push_back(machine().Peek(kernelValues.critErrSegment, kernelValues.critErrOffset));
      }
      machine().CallHandler(dos, r);
    }));
    // When the removal switches to the copy's PSP and back
    RemoveResident();
    // Then under DOS 2 every such call saw the flag raised by one, and it
    // is back at 0 afterwards
    ASSERT_FALSE(seen.empty());
    for (uint8_t v : seen) EXPECT_EQ(v, c.during) << int(c.major);
    EXPECT_EQ(machine().Peek(kernelValues.critErrSegment, kernelValues.critErrOffset), 0);
  }
}

void NeverRun() { FAIL() << "a pop-up ran before the copy went resident"; }

TEST_F(PopupKernelTest, ArmPopup_BeforeGoingResident_HotKeyConsumedNothingRuns) {
  // Given the hot key armed, the copy not yet resident
  LocateDosFlags();
  ASSERT_EQ(ArmPopup(0x0C20, ResidentId, 76, &NeverRun), ArmOutcome::Armed);
  // When the hot key and a tick come
  machine().PressKey(0x20, 0x0C);
  machine().TimerTick();
  // Then the request is taken and dropped: no pop-up
  EXPECT_EQ(machine().PopupCount(), 0u);
  EXPECT_EQ(machine().PeekWord(sim::Machine::kKernelSegment, KERNEL_REQUEST_TICKS), 0);
  EXPECT_EQ(machine().Peek(sim::Machine::kKernelSegment, KERNEL_ACTIVE), 0);
}

TEST_F(PopupKernelTest, ArmPopup_Twice_SecondRefusedVectorsKept) {
  // Given the hot key armed once
  LocateDosFlags();
  ASSERT_EQ(ArmPopup(0x0C20, ResidentId, 76, &NeverRun), ArmOutcome::Armed);
  std::vector<uint32_t> armed;
  for (int n = 0; n < 256; ++n) armed.push_back(machine().Vector(static_cast<uint8_t>(n)));
  // When it is armed again with another key
  ArmOutcome again = ArmPopup(0x0C2F, ResidentId, 76, &NeverRun);
  // Then it is refused and nothing changes
  EXPECT_EQ(again, ArmOutcome::AlreadyArmed);
  for (int n = 0; n < 256; ++n)
    EXPECT_EQ(machine().Vector(static_cast<uint8_t>(n)), armed[static_cast<size_t>(n)]) << n;
  EXPECT_EQ(machine().Peek(sim::Machine::kKernelSegment, KERNEL_HOT_SCAN), 0x20);
}

}  // namespace
