// dhbatch's sub-commands register themselves here; main() looks them up by name.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt::batch {

// Exit codes of dhbatch.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunError = 1;  // a run ended with one of the system's messages
inline constexpr int kExitUsage = 2;     // the command line is wrong

// Options that stand before the sub-command.
struct GlobalOptions {
  std::string data_dir;  // --data-dir; empty: DATEHUNT_HOME or the platform default
  bool verbose = false;  // --verbose: the run's progress lines on stderr
  // --lock-wait: how long to wait for another run to release the data directory
  std::chrono::milliseconds lock_wait{10000};
};

using CommandFn = std::function<int(const GlobalOptions&, const std::vector<std::string>& args)>;

struct Command {
  std::string name;     // "scan"
  std::string summary;  // one line for `dhbatch --help`
  CommandFn run;
  int order = 0;  // position in `dhbatch --help`
};

void RegisterCommand(Command command);
const std::vector<Command>& Commands();

// Registers a command at program start: `const CommandRegistrar kScan{{"scan", "...", RunScan}};`
struct CommandRegistrar {
  explicit CommandRegistrar(Command command) { RegisterCommand(std::move(command)); }
};

// A usage error: prints MESSAGE and USAGE on stderr and returns kExitUsage.
int UsageError(std::string_view message, std::string_view usage);

}  // namespace datehunt::batch
