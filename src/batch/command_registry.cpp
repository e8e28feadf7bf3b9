/*
 * Keeps the list of sub-commands and prints the help and usage-error text they share. Registrar
 * objects fill the list while static objects are initialized; later readers get the same list
 * through Commands(). Help goes to stdout, usage errors to stderr.
 */
#include "batch/command_registry.h"

#include <algorithm>
#include <cstdio>

namespace datehunt::batch {

const char kExitStatusHelp[] =
    "Exit status: 0 done; 1 only when --fail-on finds new (or any) hits; 2 an error: a usage\n"
    "error, a rejected entry, a run that ended with a message, a file or a walked folder that\n"
    "could not be opened or read (the run still writes its outputs), a failed write to\n"
    "standard output. An error wins over --fail-on.\n";

namespace {
std::vector<Command>& Registry() {
  // A function-local static is built on first use, so a registrar in another source file can add
  // its command whatever the initialization order.
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

void RegisterCommand(Command command) {
  auto& commands = Registry();
  commands.push_back(std::move(command));
  // Stable, so commands of equal order stay as they were registered.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const Command& a, const Command& b) { return a.order < b.order; });
}

const std::vector<Command>& Commands() {
  return Registry();
}

void PrintCommandHelp(std::string_view usage) {
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  std::fprintf(stdout, "\n%s", kExitStatusHelp);
}

int UsageError(std::string_view message, std::string_view usage) {
  std::fprintf(stderr, "dhbatch: %.*s\n%.*s", static_cast<int>(message.size()), message.data(),
               static_cast<int>(usage.size()), usage.data());
  return kExitUsage;
}

}  // namespace datehunt::batch
