// The simulated PC's interrupts: dispatch through the vector table, host
// handlers hooked above the BIOS and DOS, chaining. (The critical-error
// handler on that mechanism is checked with the other DOS cases.)
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/sim/machine.h"

namespace {

// Hooks vector n as a resident program does (DOS functions 35h and 25h)
// with a handler that notes AH and the interrupt flag, then passes the call
// on to the handler it replaced.
struct ChainingHook {
  uint32_t previous = 0;
  std::vector<uint8_t> functions;
  bool interruptsSeenEnabled = false;

  void Install(sim::Machine& m, uint8_t n) {
    sim::Registers get;
    get.ax = static_cast<uint16_t>(0x3500 | n);
    m.Interrupt(0x21, get);
    previous = sim::FarAddress(get.es, get.bx);
    const uint32_t handler = m.AddRoutine([this, &m](sim::Registers& r) {
      functions.push_back(r.ah());
      interruptsSeenEnabled = interruptsSeenEnabled || m.InterruptsEnabled();
      m.CallHandler(previous, r);
    });
    sim::Registers set;
    set.ax = static_cast<uint16_t>(0x2500 | n);
    set.ds = static_cast<uint16_t>(handler >> 16);
    set.dx = static_cast<uint16_t>(handler);
    m.Interrupt(0x21, set);
  }
};

struct HookCase {
  const char* name;
  uint8_t vector;
  uint8_t function;
  // Makes a call through pc.h and returns what it gave back.
  uint32_t (*call)();
};

uint32_t SetThenReadCursor() {
  pc::BiosRegs set;
  set.ax = 0x0200;
  set.dx = 0x0A05;
  pc::VideoBios(set);
  pc::BiosRegs read;
  read.ax = 0x0300;
  pc::VideoBios(read);
  return read.dx;
}

uint32_t StoreThenReadKey() {
  pc::BiosRegs store;
  store.ax = 0x0500;
  store.cx = 0x1E61;
  pc::KeyboardBios(store);
  pc::BiosRegs read;
  read.ax = 0x0000;
  pc::KeyboardBios(read);
  return read.ax;
}

uint32_t CurrentDrive() { return pc::DosCurrentDrive(); }

void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class InterruptsHooked : public ::testing::TestWithParam<HookCase> {};

TEST_P(InterruptsHooked, Call_AnotherProgramHookedAbove_SeesItAndChainsToTheService) {
  // Given the answer of the service without a hook
  const HookCase& c = GetParam();
  uint32_t unhooked = 0;
  {
    sim::Machine plain;
    unhooked = c.call();
  }
  // And a machine where another program hooked the vector above the service
  sim::Machine machine;
  const uint32_t service = machine.Vector(c.vector);
  ChainingHook hook;
  hook.Install(machine, c.vector);
  ASSERT_NE(machine.Vector(c.vector), service);
  // When the program makes the call
  const uint32_t hooked = c.call();
  // Then the hook saw the function with interrupts disabled, and the
  // service behind it answered as without the hook
  ASSERT_FALSE(hook.functions.empty());
  EXPECT_EQ(hook.functions.front(), c.function);
  EXPECT_FALSE(hook.interruptsSeenEnabled);
  EXPECT_EQ(hooked, unhooked);
}

INSTANTIATE_TEST_SUITE_P(Services, InterruptsHooked,
                         ::testing::Values(HookCase{"VideoBios", 0x10, 0x02, SetThenReadCursor},
                                           HookCase{"KeyboardBios", 0x16, 0x05, StoreThenReadKey},
                                           HookCase{"Dos", 0x21, 0x19, CurrentDrive}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Interrupts, Interrupt_VectorAtTheRomIret_ReturnsRegistersAndFlagAsTheyWere) {
  // Given a vector nobody hooked
  sim::Machine machine;
  ASSERT_EQ(machine.Vector(0x60), sim::Machine::kIretVector);
  sim::Registers r;
  r.ax = 0x1234;
  r.dx = 0x5678;
  // When it is raised
  machine.Interrupt(0x60, r);
  // Then nothing changed, the interrupt flag included
  EXPECT_EQ(r.ax, 0x1234);
  EXPECT_EQ(r.dx, 0x5678);
  EXPECT_FALSE(r.carry);
  EXPECT_TRUE(machine.InterruptsEnabled());
}

TEST(Interrupts, Interrupt_VectorIntoEmptyMemory_StopsTheRun) {
  // Given a vector pointing where no handler is
  sim::Machine machine;
  machine.SetVector(0x61, 0x1234, 0x0010);
  sim::Registers r;
  // When it is raised, then the run stops with the address
  try {
    machine.Interrupt(0x61, r);
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("1234:0010"), std::string::npos) << e.what();
  }
}

TEST(Interrupts, DosVectorFunctions_SetThenGet_GoThroughTheTable) {
  // Given a machine
  sim::Machine machine;
  // When function 25h sets vector 62h and function 35h reads it back
  sim::Registers set;
  set.ax = 0x2562;
  set.ds = 0x2000;
  set.dx = 0x0040;
  machine.Interrupt(0x21, set);
  sim::Registers get;
  get.ax = 0x3562;
  machine.Interrupt(0x21, get);
  // Then the table holds it and 35h gives it in ES:BX
  EXPECT_EQ(machine.Vector(0x62), sim::FarAddress(0x2000, 0x0040));
  EXPECT_EQ(get.es, 0x2000);
  EXPECT_EQ(get.bx, 0x0040);
}

TEST(Interrupts, BiosCalls_InterruptsDisabledBefore_OnlyTheKeyboardEnablesThem) {
  // Given interrupts disabled before each call
  sim::Machine machine;
  // When the video and the keyboard services are called
  pc::DisableInterrupts();
  pc::BiosRegs video;
  video.ax = 0x0F00;
  pc::VideoBios(video);
  const bool afterVideo = machine.InterruptsEnabled();
  pc::BiosRegs keyboard;
  keyboard.ax = 0x0200;
  pc::KeyboardBios(keyboard);
  // Then the video service gives the flag back as it was, and the
  // keyboard service returns with interrupts enabled (a contract of pc.h)
  EXPECT_FALSE(afterVideo);
  EXPECT_TRUE(machine.InterruptsEnabled());
}

}  // namespace
