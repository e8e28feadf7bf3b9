// dhbatch: every DATEHUNT job from the command line, over the same engine calls as the windows.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "engine/platform/platform.h"

namespace datehunt::batch {
namespace {

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "usage: dhbatch [--data-dir DIR] [--verbose] COMMAND [ARGS ...]\n\n"
               "Finds the lines of program source that a planned change touches, and reports\n"
               "them, as the DATEHUNT windows do. The data directory is DIR, else $DATEHUNT_HOME,\n"
               "else $HOME/datehunt. These options may also follow the command.\n\n"
               "Options:\n"
               "  --data-dir DIR  use DIR as the data directory\n"
               "  --verbose       print the run's progress lines on stderr\n"
               "  --help          show this help; `dhbatch COMMAND --help` shows a command's\n"
               "  --version       show the program's name and version\n\n"
               "Commands:\n");
  for (const Command& c : Commands()) {
    std::fprintf(out, "  %-10s %s\n", c.name.c_str(), c.summary.c_str());
  }
  std::fprintf(out, "\n%s", kExitStatusHelp);
}

// Takes the global option at ARGS[I] (and its value) into OPTIONS. 1: taken, 0: not a global
// option, -1: a usage error, already printed.
int TakeGlobalOption(const std::vector<std::string>& args, size_t& i, GlobalOptions& options) {
  const std::string& arg = args[i];
  if (arg == "--verbose" || arg == "-v") {
    options.verbose = true;
  } else if (arg == "--data-dir") {
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "dhbatch: --data-dir needs a directory\n");
      PrintHelp(stderr);
      return -1;
    }
    options.data_dir = args[++i];
  } else if (arg.rfind("--data-dir=", 0) == 0) {
    options.data_dir = arg.substr(11);
  } else {
    return 0;
  }
  return 1;
}

int Main(int argc, char** argv) {
  GlobalOptions options;
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp(stdout);
      return kExitOk;
    }
    if (arg == "--version") {
      std::printf("dhbatch %s\n", DH_VERSION);
      return kExitOk;
    }
    int taken = TakeGlobalOption(args, i, options);
    if (taken < 0) return kExitUsage;
    if (taken > 0) continue;
    if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "dhbatch: unknown option %s\n", arg.c_str());
      PrintHelp(stderr);
      return kExitUsage;
    }
    break;
  }
  if (i >= args.size()) {
    std::fprintf(stderr, "dhbatch: no command given\n");
    PrintHelp(stderr);
    return kExitUsage;
  }
  std::string name = args[i++];
  // The global options may follow the command too, up to a "--".
  std::vector<std::string> rest;
  for (; i < args.size(); ++i) {
    if (args[i] == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    int taken = TakeGlobalOption(args, i, options);
    if (taken < 0) return kExitUsage;
    if (taken == 0) rest.push_back(args[i]);
  }
  for (const Command& c : Commands()) {
    if (c.name == name) return c.run(options, rest);
  }
  std::fprintf(stderr, "dhbatch: unknown command %s\n", name.c_str());
  PrintHelp(stderr);
  return kExitUsage;
}

}  // namespace
}  // namespace datehunt::batch

int main(int argc, char** argv) {
  datehunt::platform::PrepareStandardStreams();
  std::vector<std::string> arguments = datehunt::platform::CommandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int code;
  try {
    code = datehunt::batch::Main(static_cast<int>(arguments.size()), pointers.data());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dhbatch: %s\n", e.what());
    code = datehunt::batch::kExitError;
  }
  // A report piped into a full disk or a closed pipe is a failed run, not a finished one.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "dhbatch: cannot write to standard output\n");
    code = datehunt::batch::kExitError;
  }
  return code;
}
