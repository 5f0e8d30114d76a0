// selfdoc view: the document in the terminal, shown by the real viewer
// running on the simulated PC; or, for scripts, the screen after a list of
// keys as text.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <memory>

#include "builder.h"
#include "cli_support.h"
#include "command_registry.h"
#include "key_names.h"
#include "screen_look.h"
#include "sim_run.h"
#include "terminal_view.h"

namespace selfdoc {
namespace {

struct ViewArguments {
  std::string path;
  std::string keys;
  bool dump = false;
  bool brightBackground = false;
  sim::Adapter adapter = sim::Adapter::VgaColour;
  uint16_t freeKb = 0;
  std::string printer;
};

// A host file name not yet taken: `name`, else "stem-2.ext", "stem-3.ext"...
std::string FreeName(const std::string& name) {
  size_t dot = name.find_last_of('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
  std::string candidate = name;
  for (int n = 2; ::access(candidate.c_str(), F_OK) == 0; ++n)
    candidate = stem + "-" + std::to_string(n) + ext;
  return candidate;
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  WriteWholeFile(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// What the viewer printed, as host files in the current folder: PRN to
// --printer or to "<document>-PRN.txt"; a file named in the print dialog
// under its own name (the last part of its DOS path); another device to
// "<document>-<device>.txt". A name already taken gets "-2", "-3"... rather
// than replacing a host file. Each file made this way is named on standard
// error.
void SavePrinted(const ViewArguments& args, const preview::RunResult& run) {
  std::string stem = args.path == "-" ? "selfdoc" : BaseName(args.path);
  if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  auto save = [](const std::string& what, const std::string& name, const std::string& bytes) {
    std::string path = FreeName(name);
    WriteHostFile(path, bytes);
    PrintNote("view: " + what + " was written to " + path);
  };
  if (!run.printerOutput.empty()) {
    if (!args.printer.empty()) {
      WriteHostFile(args.printer, run.printerOutput);
    } else {
      save("what was printed to PRN", stem + "-PRN.txt", run.printerOutput);
    }
  }
  for (const auto& [device, bytes] : run.deviceOutput) {
    save("what was printed to " + device, stem + "-" + device + ".txt", bytes);
  }
  for (const auto& [dosName, bytes] : run.files) {
    save(dosName, dosName.substr(dosName.find_last_of("\\:/") + 1), bytes);
  }
}

// The program's last line of standard output, for a program that ended
// before it read a key (the document it could not show, not enough memory).
std::string LastOutputLine(const std::string& standardOutput) {
  std::string text = preview::StandardOutputText(standardOutput);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::string line = text.substr(text.find_last_of('\n') + 1);
  return line.empty() ? "(no message)" : line;
}

void RunView(const ViewArguments& args) {
  std::vector<int16_t> keys;
  try {
    keys = preview::ParseKeyList(args.keys);
  } catch (const preview::KeyListError& e) {
    throw UsageError(std::string("--keys: ") + e.what());
  }
  if (!args.printer.empty()) CheckOutputPath(args.printer, args.path, false, "--printer", "");
  const std::vector<uint8_t> bytes = ReadDocumentBytes(args.path);

  bool dump = args.dump || !isatty(STDOUT_FILENO);
  if (!dump) {
    std::string why = preview::TerminalCannotDraw();
    if (!why.empty()) {
      PrintWarning("view: " + why + "; showing the screen as text instead (as with --dump)");
      dump = true;
    }
  }
  if (dump) {
    preview::ListFeed feed(keys);
    preview::RunResult result = preview::RunDocument(bytes, feed, args.adapter, args.freeKb);
    if (result.programEnded && feed.Used() == 0) {
      throw BuildError("view: the program ended at start: " +
                       LastOutputLine(result.standardOutput));
    }
    std::cout << preview::ScreenText(result.screen);
    SavePrinted(args, result);
    if (feed.Used() < feed.Size()) {
      std::cerr << "selfdoc: view: the program ended after " << feed.Used() << " of the "
                << feed.Size() << " keys\n";
      CommandStatus() = 1;
    }
    return;
  }

  preview::TerminalOptions options;
  options.blink =
      args.brightBackground ? preview::BlinkBit::BrightBackground : preview::BlinkBit::Ignore;
  options.firstKeys = keys;
  options.adapter = args.adapter;
  options.freeKb = args.freeKb;
  preview::TerminalOutcome outcome = preview::RunInTerminal(bytes, options);
  if (!outcome.message.empty()) throw BuildError("view: " + outcome.message);
  // What the program wrote to standard output stays on the terminal after
  // it ends, as under DOS.
  std::cout << preview::StandardOutputText(outcome.run.standardOutput) << std::flush;
  SavePrinted(args, outcome.run);
  CommandStatus() = outcome.status;
  if (outcome.run.programEnded && !outcome.keyGiven) {
    throw BuildError("view: the program ended at start: " +
                     LastOutputLine(outcome.run.standardOutput));
  }
}

// The adapters of the table (platform/display_adapters.h) that have a
// tool name, by that name.
std::vector<std::pair<std::string, sim::Adapter>> AdapterChoices() {
  std::vector<std::pair<std::string, sim::Adapter>> choices;
  auto add = [&choices](const char* tool, sim::Adapter adapter) {
    if (tool != nullptr) choices.emplace_back(tool, adapter);
  };
#define VIEW_ADAPTER_CHOICE(name, code, segment, colour, snow, tool) add(tool, sim::Adapter::name);
  DISPLAY_ADAPTERS(VIEW_ADAPTER_CHOICE)
#undef VIEW_ADAPTER_CHOICE
  return choices;
}

void SetUpView(CLI::App& app) {
  auto args = std::make_shared<ViewArguments>();
  CLI::App* view = app.add_subcommand(
      "view", "Preview a document in the terminal: the DOS viewer itself, run on a simulated PC");
  view->footer(
      "Keys as on a PC: arrows, PgUp/PgDn, Home/End, Tab, Shift+Tab, Ctrl+Left/Right, F1-F10, Esc; "
      "Ctrl+C leaves at once. When standard output is not a terminal, the first screen (or, with "
      "--keys, the screen after them) is printed as 25 lines of 80 characters instead.\n"
      "Example: selfdoc view MANUAL.EXE --dump --keys \"1,PgDn,F3,'printer',Enter\"");
  view->add_option("FILE", args->path, "Document to show (- for standard input)")->required();
  view->add_option(
      "--keys", args->keys,
      "Keys to press first, comma-separated: names (Enter, Esc, Tab, ShiftTab, Up, PgDn, "
      "CtrlRight, F1..F10, Comma, ...), single characters, or 'quoted text'");
  view->add_flag(
      "--dump", args->dump,
      "No terminal: press the --keys, then print the screen as 25 lines of 80 characters (UTF-8)");
  view->add_flag(
      "--bright-background", args->brightBackground,
      "Show attribute bit 7 as a bright background (blinking off) instead of ignoring it");
  AddChoiceOption(view, "--adapter", args->adapter, AdapterChoices(),
                  "Display adapter of the simulated PC")
      ->default_str("vga");
  AddNumberOption(
      view, "--free-memory", args->freeKb, uint16_t{1}, uint16_t{512},
      "DOS memory free above the program, in KB, to try the document on a smaller machine"
      " (default: the simulated PC's own)")
      ->default_str("");
  view->add_option("--printer", args->printer,
                   "Write what the viewer prints to PRN into this file (default: DOCUMENT-PRN.txt, "
                   "named on exit)")
      ->type_name("FILE");
  view->callback([args] { RunView(*args); });
}

const CommandRegistration registration("view", SetUpView);

}  // namespace
}  // namespace selfdoc
