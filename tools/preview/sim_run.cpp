#include "sim_run.h"

#include <string_view>

#include "app/program_start.h"
#include "app/program_state.h"
#include "platform/kernel_layout.h"
#include "platform/pc.h"

namespace preview {
namespace {

constexpr const char* kDocumentPath = "C:\\DOC.EXE";
constexpr uint8_t kEsc = 27;
constexpr uint8_t kF12Scan = 0x86;

void Teletype(std::string_view text) {
  for (char c : text) {
    pc::BiosRegs r;
    r.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c));
    pc::VideoBios(r);
  }
}

// The DOS prompt after the program has gone resident: what it wrote to
// standard output, then the prompt and how to go on. A terminal cannot pass
// Ctrl+Alt with a letter on to the simulated keyboard, so F12 stands for the
// hot key: it presses the chosen key (port 60h, INT 09h) and gives a tick,
// and the resident copy pops up as on DOS. Esc ends the preview.
void ResidentPrompt(sim::Machine& machine, std::string_view output) {
  Teletype(output);
  Teletype("\r\nC:\\>  (preview: F12 presses the hot key, Esc ends)");
  const uint8_t scan = machine.Peek(sim::Machine::kKernelSegment, KERNEL_HOT_SCAN);
  const uint8_t shift = machine.Peek(sim::Machine::kKernelSegment, KERNEL_HOT_SHIFT);
  for (;;) {
    pc::BiosRegs r;
    pc::KeyboardBios(r);  // function 00h: wait for a key
    if ((r.ax & 0xFF) == kEsc) return;
    if (r.ax >> 8 == kF12Scan) {
      machine.PressKey(scan, shift);
      machine.TimerTick();
    }
  }
}

}  // namespace

RunResult RunDocument(std::span<const uint8_t> document, KeyFeed& feed, sim::Adapter adapter,
                      uint16_t freeKb) {
  sim::Machine machine(adapter);
  if (freeKb != 0) machine.SetFreeParagraphs(static_cast<uint16_t>(freeKb * 64u));
  ResetProgramState();
  machine.AddFile(kDocumentPath, std::string_view(reinterpret_cast<const char*>(document.data()),
                                                  document.size()));
  sim::RunResult run = sim::Run(machine, ProgramStart, feed);
  std::string output = run.standardOutput;
  if (run.ended && machine.ResidentParagraphs().has_value()) {
    run = sim::Run(
        machine, [&] { ResidentPrompt(machine, output); }, feed);
    output += run.standardOutput;
  }
  RunResult result;
  result.programEnded = run.ended;
  result.exitCode = run.exitCode;
  result.screen = machine.CaptureScreen();
  result.standardOutput = output;
  result.printerOutput = machine.PrinterOutput();
  for (const std::string& name : machine.FileNames()) {
    if (name != kDocumentPath) result.files[name] = machine.FileContents(name);
  }
  result.deviceOutput = machine.DeviceOutputs();
  return result;
}

}  // namespace preview
