#include "batch/command_registry.h"

#include <algorithm>
#include <cstdio>

namespace datehunt::batch {

namespace {
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

void RegisterCommand(Command command) {
  auto& commands = Registry();
  commands.push_back(std::move(command));
  std::stable_sort(commands.begin(), commands.end(),
                   [](const Command& a, const Command& b) { return a.order < b.order; });
}

const std::vector<Command>& Commands() {
  return Registry();
}

int UsageError(std::string_view message, std::string_view usage) {
  std::fprintf(stderr, "dhbatch: %.*s\n%.*s", static_cast<int>(message.size()), message.data(),
               static_cast<int>(usage.size()), usage.data());
  return kExitUsage;
}

}  // namespace datehunt::batch
