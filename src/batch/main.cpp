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
               "else $HOME/datehunt.\n\n"
               "Options:\n"
               "  --data-dir DIR  use DIR as the data directory\n"
               "  --verbose       print the run's progress lines on stderr\n"
               "  --help          show this help; `dhbatch COMMAND --help` shows a command's\n"
               "  --version       show the program's name and version\n\n"
               "Commands:\n");
  for (const Command& c : Commands()) {
    std::fprintf(out, "  %-10s %s\n", c.name.c_str(), c.summary.c_str());
  }
}

int Main(int argc, char** argv) {
  GlobalOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp(stdout);
      return kExitOk;
    }
    if (arg == "--version") {
      std::printf("dhbatch %s\n", DH_VERSION);
      return kExitOk;
    }
    if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
    } else if (arg == "--data-dir") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "dhbatch: --data-dir needs a directory\n");
        PrintHelp(stderr);
        return kExitUsage;
      }
      options.data_dir = argv[++i];
    } else if (arg.rfind("--data-dir=", 0) == 0) {
      options.data_dir = arg.substr(11);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "dhbatch: unknown option %s\n", arg.c_str());
      PrintHelp(stderr);
      return kExitUsage;
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "dhbatch: no command given\n");
    PrintHelp(stderr);
    return kExitUsage;
  }
  std::string name = argv[i++];
  for (const Command& c : Commands()) {
    if (c.name == name) return c.run(options, std::vector<std::string>(argv + i, argv + argc));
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
  try {
    return datehunt::batch::Main(static_cast<int>(arguments.size()), pointers.data());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dhbatch: %s\n", e.what());
    return datehunt::batch::kExitRunError;
  }
}
