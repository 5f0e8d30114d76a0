// selfdoc: makes self-displaying documents for DOS and reads them back.
#include <CLI/CLI.hpp>
#include <iostream>

#include "command_registry.h"

int main(int argc, char** argv) {
  CLI::App app{"Makes self-displaying documents for DOS: one executable that holds a text-mode viewer\n"
               "and the document's pages.",
               "selfdoc"};
  app.set_version_flag("--version", "selfdoc " SELFDOC_VERSION);
  app.require_subcommand(1);
  selfdoc::SetUpCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "selfdoc: " << e.what() << "\n";
    return 1;
  }
  return selfdoc::CommandStatus();
}
