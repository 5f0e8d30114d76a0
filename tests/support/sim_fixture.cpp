#include "tests/support/sim_fixture.h"

#include "app/program_state.h"

namespace sim {

RunResult RunProgram(void (*entry)()) {
  ResetProgramState();
  RunResult result;
  try {
    entry();
    result.end = RunResult::End::Exited;
    result.exitCode = 0;
  } catch (const ProgramExit& exit) {
    result.end = RunResult::End::Exited;
    result.exitCode = exit.code;
  } catch (const KeysExhausted&) {
    result.end = RunResult::End::WaitingForKey;
  }
  return result;
}

std::string Describe(const RunResult& result) {
  if (result.WaitingForKey()) return "waiting for a key";
  return "exit " + std::to_string(result.exitCode);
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
