#include "sim_run.h"

#include <string_view>

#include "app/program_start.h"
#include "app/program_state.h"

namespace preview {

RunResult RunDocument(std::span<const uint8_t> document, KeyFeed& feed, sim::Adapter adapter) {
  sim::Machine machine(adapter);
  ResetProgramState();
  machine.AddFile("C:\\DOC.EXE",
                  std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));
  sim::RunResult run = sim::Run(machine, ProgramStart, feed);
  RunResult result;
  result.programEnded = run.ended;
  result.exitCode = run.exitCode;
  result.screen = machine.CaptureScreen();
  result.standardOutput = run.standardOutput;
  result.printerOutput = machine.PrinterOutput();
  return result;
}

}  // namespace preview
