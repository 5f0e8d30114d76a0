#include "tests/support/sim_fixture.h"

#include "app/program_state.h"

namespace sim {

RunResult RunProgram(void (*entry)()) {
  NoKeys feed;
  return RunProgram(entry, feed);
}

RunResult RunProgram(void (*entry)(), KeyFeed& feed) {
  ResetProgramState();
  return Run(Current(), entry, feed);
}

}  // namespace sim

std::string AdapterTestName(const ::testing::TestParamInfo<sim::Adapter>& info) {
  static const char* const names[] = {
      "Mda",       "Hercules",   "Cga",      "EgaMono",
      "EgaColour", "EgaColourSwitches6",     "VgaMono",
      "VgaColour", "McgaMono",   "McgaColour", "VgaColourControllerMonoDisplay",
  };
  return names[static_cast<int>(info.param)];
}
