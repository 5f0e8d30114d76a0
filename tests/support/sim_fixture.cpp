/*
 * Both forms reset the program state before the run but keep the current machine, including any
 * files and keys already on it.
 */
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
  return sim::AdapterName(info.param);
}
