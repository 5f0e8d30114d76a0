// selfdoc run: the document in a DOSBox window, for authors who have DOSBox.
#include <memory>

#include "builder.h"
#include "cli_support.h"
#include "command_registry.h"
#include "dosbox_launch.h"

namespace selfdoc {
namespace {

void SetUpRun(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  auto options = std::make_shared<preview::DosBoxOptions>();
  CLI::App* run = app.add_subcommand("run",
                                     "Run a document in DOSBox: copies it into a temporary folder, "
                                     "mounts that as C: and starts it");
  run->add_option("FILE", *path, "Document to run")->required();
  run->add_option("--dosbox", options->dosbox, "The DOSBox program (default: dosbox on PATH)")
      ->type_name("PROGRAM");
  // DOSBox takes values it does not know for its defaults and starts
  // anyway: the values are checked here, a bad one is a usage error.
  auto check = [](std::string (*problem)(std::string&)) {
    return CLI::Validator([problem](std::string& text) { return problem(text); }, "");
  };
  run->add_option(
         "--machine", options->machine,
         "DOSBox's machine type: svga_s3, vgaonly, ega, cga, hercules, tandy, pcjr, svga_et3000,"
         " svga_et4000, svga_paradise, vesa_nolfb, vesa_oldvbe")
      ->type_name("TYPE")
      ->check(check(preview::MachineProblem))
      ->capture_default_str();
  run->add_option("--cycles", options->cycles, "DOSBox's CPU cycles: auto, max, or a number")
      ->type_name("CYCLES")
      ->check(check(preview::CyclesProblem))
      ->capture_default_str();
  run->add_flag("--stay", options->stayAtPrompt,
                "Stay at the DOS prompt when the document ends (to try the resident pop-up)");
  run->add_option("--captures", options->captures,
                  "Folder for DOSBox's screenshots (Ctrl+F5); it must exist")
      ->type_name("FOLDER")
      ->check(
          CLI::Validator([](std::string& folder) { return preview::CapturesProblem(folder); }, ""));
  run->add_flag("--verbose", options->verbose,
                "Show DOSBox's own output (kept out of the terminal otherwise)");
  run->callback([path, options] {
    preview::LaunchOutcome outcome = preview::RunInDosBox(*path, *options);
    // The exit status is DOSBox's (or 128 + the signal that stopped it).
    if (!outcome.message.empty() && outcome.status != 0) PrintError("run: " + outcome.message);
    CommandStatus() = outcome.status;
  });
}

const CommandRegistration registration("run", SetUpRun);

}  // namespace
}  // namespace selfdoc
