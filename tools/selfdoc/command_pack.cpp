// selfdoc pack: the author's text becomes one DOS executable, the viewer
// stub with the document behind it.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>

#include "builder.h"
#include "cli_support.h"
#include "command_registry.h"
#include "platform/dos/stub_image.h"

namespace selfdoc {
namespace {

struct PackArguments {
  std::vector<std::string> inputs;
  std::string output;
  std::string monoAttr, colorAttr, backgroundAttr;
  bool noPrint = false;
  bool noResident = false;
  bool noTransliterate = false;
  bool force = false;
  bool titleGiven = false;
  bool outputGiven = false;
  PackOptions options;
};

// Without -o: MANUAL.EXE beside manual.txt; standard output for standard
// input.
std::string DefaultOutput(const std::string& input) {
  if (input == "-") return "-";
  size_t slash = input.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : input.substr(0, slash + 1);
  std::string name = DosNameFromPath(input);
  return folder + name.substr(0, name.find('.')) + ".EXE";
}

bool EndsInExe(const std::string& path) {
  std::string name = BaseName(path);
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".EXE";
}

// One way characters took into the code page, for the summary line.
struct CharacterGroup {
  size_t count;
  std::string what;    // "transliterated"
  std::string detail;  // what the parentheses say besides the first place
  TextPlace first;
};

// "12 characters transliterated (Cyrillic, first at changelog:205), 3 given
// a nearest form": the groups by size, the largest with its first line.
std::string CharacterSummary(const PackReport& report) {
  std::string scripts;
  for (size_t k = 0; k < report.scripts.size() && k < 3; ++k) {
    scripts += (k > 0 ? ", " : "") + report.scripts[k].first;
  }
  if (report.scripts.size() > 3) scripts += " and others";
  std::vector<CharacterGroup> groups = {
      {report.transliteratedChars, "transliterated", scripts, report.firstTransliterated},
      {report.mappedChars, "given a nearest form", "", report.firstMapped},
      {report.replacedChars, "written as \"?\"", "", report.firstReplaced},
  };
  std::erase_if(groups, [](const CharacterGroup& g) { return g.count == 0; });
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CharacterGroup& a, const CharacterGroup& b) { return a.count > b.count; });
  std::string line;
  for (size_t k = 0; k < groups.size(); ++k) {
    const CharacterGroup& g = groups[k];
    std::string detail = g.detail;
    if (k == 0) {
      detail += (detail.empty() ? "" : ", ") + std::string("first at ") + g.first.source + ":" +
                std::to_string(g.first.line);
    }
    const char* noun = k > 0 ? " " : g.count == 1 ? " character " : " characters ";
    line += (k == 0 ? "" : ", ") + std::to_string(g.count) + noun + g.what +
            (detail.empty() ? "" : " (" + detail + ")");
  }
  return line;
}

// What pack did to the text that the author should know: one line each,
// and below the summary of characters those written as "?", one a line.
void ReportOnText(const PackReport& report) {
  for (const std::string& warning : report.warnings) PrintWarning(warning);
  if (report.mappedChars > 0 || report.transliteratedChars > 0 || report.replacedChars > 0) {
    PrintLines(CharacterSummary(report), report.unmapped);
  }
  if (report.hiddenLines > 0) {
    PrintWarning(std::to_string(report.hiddenLines) + (report.hiddenLines == 1 ? " line is" : " lines are") +
                 " longer than " + std::to_string(kMaxVisibleLineChars) +
                 " characters and cannot be fully seen on screen");
  }
}

void RunPack(const PackArguments& args) {
  PackOptions options = args.options;
  const std::string& input = args.inputs.front();
  options.sourceName = input;
  if (!options.headingPattern.empty()) options.contents = true;
  options.printAllowed = !args.noPrint;
  options.residentAllowed = !args.noResident;
  options.transliterate = !args.noTransliterate;
  if (!args.monoAttr.empty()) options.monoAttr = ParseByteValue("--mono-attr", args.monoAttr);
  if (!args.colorAttr.empty()) options.colorAttr = ParseByteValue("--color-attr", args.colorAttr);
  if (!args.backgroundAttr.empty()) {
    options.backgroundAttr = ParseByteValue("--background-attr", args.backgroundAttr);
  }
  if (args.outputGiven && args.output.empty()) throw UsageError("--output: the name is empty");
  const std::string output = args.outputGiven ? args.output : DefaultOutput(input);
  if (options.fileName.empty()) {
    // Standard output has no name: the one the file would get by default.
    std::string named = output != "-" ? output : input != "-" ? DefaultOutput(input) : "DOC.EXE";
    options.fileName = DosNameFromPath(named);
  }
  try {
    CheckPackOptions(options);
  } catch (const BuildError& e) {
    throw UsageError(e.what());
  }
  if (output == "-" && isatty(STDOUT_FILENO)) {
    throw BuildError("standard output is a terminal: not writing a DOS program there (redirect it or name a file with -o)");
  }
  for (const std::string& name : args.inputs) CheckOutputPath(output, name, args.force);

  std::vector<std::string> texts;
  std::vector<InputText> inputs;
  for (const std::string& name : args.inputs) {
    std::string bytes = ReadWholeFile(name, kMaxTextBytes, "more text than a document can hold");
    // Unpacked here once, for the default title and the pages alike.
    PackOptions inputOptions = options;
    inputOptions.sourceName = name;
    std::string unpacked;
    if (UnpackInput(bytes, inputOptions, unpacked)) bytes = std::move(unpacked);
    if (bytes.empty()) throw BuildError(name + ": no text to pack");
    texts.push_back(std::move(bytes));
  }
  for (size_t k = 0; k < texts.size(); ++k) inputs.push_back({args.inputs[k], texts[k], true});
  if (!args.titleGiven) {
    // The heading of the text as it reads (gzip unpacked, decoded); a text
    // that cannot be read fails below with the reason.
    std::string first;
    try {
      first = ReadableText(texts.front(), options);
    } catch (const BuildError&) {
    }
    options.title = DefaultTitle(first, input, options);
    try {
      CheckPackOptions(options);
    } catch (const BuildError&) {
      options.title.clear();  // a heading the title field cannot take: no title
    }
  }
  std::vector<uint8_t> document;
  PackReport report;
  try {
    document = BuildDocumentFromInputs(inputs, options,
                                       std::span<const uint8_t>(kViewerStub, kViewerStubSize), &report);
  } catch (const BuildError& e) {
    // Errors at a place in the text already start with an input's name.
    for (const std::string& name : args.inputs) {
      if (e.Headline().rfind(name + ":", 0) == 0) throw;
    }
    throw e.Prefixed(input + ": ");
  }
  ReportOnText(report);
  if (kViewerStubSize == 0) {
    PrintWarning("built without the DOS viewer stub; " + output +
                 " holds the document only and does not run under DOS");
  }
  if (output != "-" && !EndsInExe(output)) {
    PrintWarning(output + " does not end in .EXE; DOS starts a program only by a name NAME.EXE");
  }
  WriteWholeFile(output, document);
}

void SetUpPack(CLI::App& app) {
  auto args = std::make_shared<PackArguments>();
  PackOptions& o = args->options;
  CLI::App* pack = app.add_subcommand("pack", "Pack text files into a self-displaying DOS document");
  pack->footer(
      "Pages: a form feed in the text ends a page; otherwise a page ends after --lines-per-page lines. "
      "Tabs are expanded, trailing blanks dropped.\n"
      "Example: selfdoc pack manual.txt (writes MANUAL.EXE beside it)");
  pack->add_option("TEXT", args->inputs,
                   "Text files to pack, in order, each from a new page (- for standard input)")
      ->required();
  pack->add_option("-o,--output", args->output,
                   "Document to write (- for standard output; default: the text's name as NAME.EXE beside it)")
      ->type_name("FILE");
  pack->add_flag("-f,--force", args->force, "Replace an output file that is read-only");
  pack->add_option("--title", o.title,
                   "First title line, at most 35 characters (default: a manual page's NAME line or the"
                   " text's first Markdown heading, else its file name without extension)");
  pack->add_option("--subtitle", o.subtitle, "Second title line, woven into the menu background");
  AddNumberOption(pack, "--lines-per-page", o.linesPerPage, kMinLinesPerPage, kMaxLinesPerPage,
                  "Lines on a page when no form feed ends it sooner");
  AddNumberOption(pack, "--margin", o.margin, uint16_t{0}, kMaxPrintMargin,
                  "Default left print margin: the column where text begins");
  pack->add_option("--mono-attr", args->monoAttr, "Text attribute on monochrome displays")
      ->type_name("BYTE")
      ->default_str("07h");
  pack->add_option("--color-attr", args->colorAttr, "Text attribute on colour displays")
      ->type_name("BYTE")
      ->default_str("1Fh");
  pack->add_option("--background-attr", args->backgroundAttr, "Attribute of the main menu's background")
      ->type_name("BYTE")
      ->default_str("17h");
  pack->add_flag("--start-in-viewer", o.startInViewer, "Open the viewer at once, skipping the menu");
  pack->add_flag("--no-print", args->noPrint, "Do not allow printing");
  pack->add_flag("--no-resident", args->noResident, "Do not allow resident pop-up use");
  pack->add_flag("--separator-rule", o.separatorRule, "Separate pages with a rule of \"=\" characters");
  pack->add_option("--file-name", o.fileName,
                   "8.3 name stored for DOS versions that cannot tell a program its path"
                   " (default: made from the output's name)")
      ->type_name("NAME");
  AddNumberOption(pack, "--tab-width", o.tabWidth, uint16_t{1}, kMaxTabWidth, "Columns between tab stops");
  AddChoiceOption(pack, "--long-lines", o.longLines,
                  {{"cut", LongLines::Cut}, {"error", LongLines::Error}, {"wrap", LongLines::Wrap}},
                  "Lines longer than --line-length or 255 bytes when stored: broken at a blank, cut, or"
                  " refused")
      ->default_str("wrap");
  pack->add_flag("--replace", o.replaceUnmappable,
                 "Write \"?\" for characters with no code page 437 form, not even a near one or in"
                 " Latin letters, without listing them (or failing, with --strict or --no-transliterate)");
  pack->add_flag("--truncate-titles", o.truncateTitles, "Cut titles longer than 35 characters");
  pack->add_flag("--cp437", o.inputCp437, "The text is in code page 437, not UTF-8");
  // How real texts come in and what the reader can see of them.
  pack->add_flag("--strict", o.strictMapping,
                 "Refuse every character code page 437 lacks instead of writing its nearest form");
  pack->add_flag("--no-transliterate", args->noTransliterate,
                 "Refuse characters of other scripts (Cyrillic, Greek, Han...) instead of writing them"
                 " in Latin letters");
  pack->add_option("--encoding", o.encoding,
                   "The text's encoding when not UTF-8: latin1, windows-1252, koi8-r... as iconv names them")
      ->type_name("NAME");
  AddNumberOption(pack, "--line-length", o.lineLength, kMinReflowWidth, format::kMaxLineChars,
                  "Longest stored line; over 109 cannot be fully seen on screen (for printing only)");
  AddNumberOption(pack, "--width", o.reflowWidth, kMinReflowWidth, format::kMaxLineChars,
                  "Reflow paragraphs of prose to this many columns: " +
                      std::to_string(kMinReflowWidth) + " up to the --line-length")
      ->type_name(std::to_string(kMinReflowWidth) + "..LINE-LENGTH")
      ->default_str("");
  pack->add_flag("--allow-many-pages", o.allowManyPages,
                 "Pack more than 999 pages (the page prompt and print dialog cannot name the later ones)");
  pack->add_flag("--contents", o.contents, "Add a contents page listing the headings and their pages");
  pack->add_option("--heading", o.headingPattern,
                   "Extended regular expression matching the heading lines for --contents (implies it)")
      ->type_name("REGEX");
  pack->callback([args, pack] {
    args->outputGiven = pack->count("--output") > 0;
    args->titleGiven = pack->count("--title") > 0;
    RunPack(*args);
  });
}

const CommandRegistration registration("pack", SetUpPack);

}  // namespace
}  // namespace selfdoc
