// Subcommands of `selfdoc`. Each lives in its own command_<name>.cpp and
// registers itself with a static CommandRegistration, so adding one needs no
// change anywhere else.
#pragma once

#include <CLI/CLI.hpp>

namespace selfdoc {

// Adds the subcommand, its options and its callback to the application. The
// callback does the work, throws BuildError (or another std::exception) on
// failure and may set CommandStatus() for a non-zero exit without a message.
using CommandSetup = void (*)(CLI::App& app);

struct CommandRegistration {
  CommandRegistration(const char* name, CommandSetup setup);
};

// Calls every registered setup, in name order.
void SetUpCommands(CLI::App& app);

// The exit status the command that ran asks for (0 unless it sets one).
int& CommandStatus();

}  // namespace selfdoc
