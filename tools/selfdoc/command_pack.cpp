// selfdoc pack: the author's text becomes one DOS executable, the viewer
// stub with the document behind it.
#include <iostream>
#include <memory>

#include "builder.h"
#include "cli_support.h"
#include "command_registry.h"
#include "platform/dos/stub_image.h"

namespace selfdoc {
namespace {

struct PackArguments {
  std::string input;
  std::string output;
  std::string monoAttr, colorAttr, backgroundAttr;
  bool noPrint = false;
  bool noResident = false;
  PackOptions options;
};

void RunPack(const PackArguments& args) {
  PackOptions options = args.options;
  options.sourceName = args.input;
  options.printAllowed = !args.noPrint;
  options.residentAllowed = !args.noResident;
  if (!args.monoAttr.empty()) options.monoAttr = ParseByteValue("--mono-attr", args.monoAttr);
  if (!args.colorAttr.empty()) options.colorAttr = ParseByteValue("--color-attr", args.colorAttr);
  if (!args.backgroundAttr.empty()) {
    options.backgroundAttr = ParseByteValue("--background-attr", args.backgroundAttr);
  }
  if (options.fileName.empty()) {
    if (args.output == "-") {
      throw BuildError("--file-name is needed when the output is standard output");
    }
    options.fileName = BaseName(args.output);
  }
  CheckPackOptions(options);

  std::string text = ReadWholeFile(args.input);
  std::vector<uint8_t> document;
  try {
    document = BuildDocument(text, options, std::span<const uint8_t>(kViewerStub, kViewerStubSize));
  } catch (const BuildError& e) {
    // Errors at a place in the text already start with the input's name.
    std::string what = e.what();
    if (what.rfind(args.input + ":", 0) == 0) throw;
    throw BuildError(args.input + ": " + what);
  }
  if (kViewerStubSize == 0) {
    std::cerr << "selfdoc: warning: built without the DOS viewer stub; " << args.output
              << " holds the document only and does not run under DOS\n";
  }
  WriteWholeFile(args.output, document);
}

void SetUpPack(CLI::App& app) {
  auto args = std::make_shared<PackArguments>();
  PackOptions& o = args->options;
  CLI::App* pack = app.add_subcommand("pack", "Pack a text file into a self-displaying DOS document");
  pack->add_option("TEXT", args->input, "Text file to pack (- for standard input)")->required();
  pack->add_option("-o,--output", args->output, "Document to write (OUT.EXE; - for standard output)")
      ->required();
  pack->add_option("--title", o.title, "First title line (at most 35 characters)");
  pack->add_option("--subtitle", o.subtitle, "Second title line, woven into the menu background");
  pack->add_option("--lines-per-page", o.linesPerPage, "Lines per page")
      ->check(CLI::Range(kMinLinesPerPage, kMaxLinesPerPage))
      ->capture_default_str();
  pack->add_option("--margin", o.margin, "Default left print margin (column where text begins)")
      ->check(CLI::Range(uint16_t{0}, kMaxPrintMargin))
      ->capture_default_str();
  pack->add_option("--mono-attr", args->monoAttr, "Text attribute on monochrome displays (default 07h)");
  pack->add_option("--color-attr", args->colorAttr, "Text attribute on colour displays (default 1Fh)");
  pack->add_option("--background-attr", args->backgroundAttr,
                   "Attribute of the main menu's background (default 17h)");
  pack->add_flag("--start-in-viewer", o.startInViewer, "Open the viewer at once, skipping the menu");
  pack->add_flag("--no-print", args->noPrint, "Do not allow printing");
  pack->add_flag("--no-resident", args->noResident, "Do not allow resident pop-up use");
  pack->add_flag("--separator-rule", o.separatorRule, "Separate pages with a rule of \"=\" characters");
  pack->add_option("--file-name", o.fileName,
                   "8.3 name stored for DOS versions that cannot tell a program its path"
                   " (default: the output's name)");
  pack->add_option("--tab-width", o.tabWidth, "Columns between tab stops")
      ->check(CLI::Range(uint16_t{1}, kMaxTabWidth))
      ->capture_default_str();
  pack->add_option("--long-lines", o.longLines,
                   "Lines too long to store (over 154 characters or 255 bytes): wrap, cut or error")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, LongLines>{
              {"wrap", LongLines::Wrap}, {"cut", LongLines::Cut}, {"error", LongLines::Error}},
          CLI::ignore_case))
      ->default_str("wrap");
  pack->add_flag("--replace", o.replaceUnmappable,
                 "Write \"?\" for characters code page 437 lacks instead of failing");
  pack->add_flag("--truncate-titles", o.truncateTitles, "Cut titles longer than 35 characters");
  pack->add_flag("--cp437", o.inputCp437, "The text is in code page 437, not UTF-8");
  pack->callback([args] { RunPack(*args); });
}

const CommandRegistration registration("pack", SetUpPack);

}  // namespace
}  // namespace selfdoc
