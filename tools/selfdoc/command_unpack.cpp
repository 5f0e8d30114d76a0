// selfdoc unpack: a document's text back as a text file.
#include <memory>

#include "builder.h"
#include "cli_support.h"
#include "command_registry.h"

namespace selfdoc {
namespace {

struct UnpackArguments {
  std::string input;
  std::string output = "-";
  bool cp437 = false;
  bool force = false;
};

void SetUpUnpack(CLI::App& app) {
  auto args = std::make_shared<UnpackArguments>();
  CLI::App* unpack = app.add_subcommand("unpack",
                                        "Write a document's text back (UTF-8; a form feed before "
                                        "each page that follows a short page)");
  unpack->add_option("FILE", args->input, "Document to read (- for standard input)")->required();
  unpack->add_option("-o,--output", args->output, "Text file to write (- for standard output)")
      ->capture_default_str();
  unpack->add_flag("--cp437", args->cp437, "Write code page 437 instead of UTF-8");
  unpack->add_flag("-f,--force", args->force, "Replace an output file that is read-only");
  unpack->callback([args] {
    if (args->output.empty()) throw UsageError("--output: the name is empty");
    CheckOutputPath(args->output, args->input, args->force);
    DocumentContents doc = ReadDocumentFile(args->input).contents;
    std::string text;
    try {
      CheckViewerShowsAll(doc);
      text = DocumentText(doc, args->cp437);
    } catch (const BuildError& e) {
      throw BuildError(args->input + ": " + e.what());
    }
    WriteWholeFile(args->output,
                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  });
}

const CommandRegistration registration("unpack", SetUpUnpack);

}  // namespace
}  // namespace selfdoc
