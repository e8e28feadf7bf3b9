// dhbatch's sub-commands register themselves here; main() looks them up by name.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt::batch {

// Exit status of dhbatch, as grep's: an error wins over what --fail-on found.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFound = 1;  // --fail-on found what it names
inline constexpr int kExitError = 2;  // a run ended with a message, a rejected entry, an
                                      // unreadable file, a failed write to standard output
inline constexpr int kExitRunError = kExitError;
inline constexpr int kExitUsage = kExitError;  // the command line is wrong

// The exit status paragraph of every `--help`.
extern const char kExitStatusHelp[];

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

// Prints a command's `--help`: USAGE, then the exit status paragraph.
void PrintCommandHelp(std::string_view usage);

// A usage error: prints MESSAGE and USAGE on stderr and returns kExitUsage.
int UsageError(std::string_view message, std::string_view usage);

}  // namespace datehunt::batch
