#include "command_registry.h"

#include <map>
#include <string>

namespace selfdoc {
namespace {

std::map<std::string, CommandSetup>& Registry() {
  static std::map<std::string, CommandSetup> registry;
  return registry;
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, CommandSetup setup) {
  Registry()[name] = setup;
}

void SetUpCommands(CLI::App& app) {
  for (const auto& [name, setup] : Registry()) setup(app);
}

int& CommandStatus() {
  static int status = 0;
  return status;
}

}  // namespace selfdoc
