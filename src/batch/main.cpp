// dhbatch: every DATEHUNT job from the command line, over the same engine calls as the windows.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "batch/command_registry.h"
#include "batch/option_table.h"
#include "batch/standard_output.h"
#include "engine/platform/platform.h"
#include "engine/shell/signals.h"

namespace datehunt::batch {
namespace {

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "usage: dhbatch [--data-dir DIR] [--verbose] COMMAND [ARGS ...]\n\n"
               "Finds the lines of program source that a planned change touches, and reports\n"
               "them, as the DATEHUNT windows do. The data directory is DIR, else $DATEHUNT_HOME,\n"
               "else $HOME/datehunt. These options may also follow the command.\n\n"
               "Options:\n");
  std::fputs(OptionsHelp(kGlobal, 18).c_str(), out);
  std::fprintf(out, "\nCommands:\n");
  for (const Command& c : Commands()) {
    std::fprintf(out, "  %-10s %s\n", c.name.c_str(), c.summary.c_str());
  }
  std::fprintf(out, "\n%s", kExitStatusHelp);
}

// Takes the global option at ARGS[I] (and its value) into OPTIONS. 1: taken, 0: not a global
// option, -1: a usage error, already printed.
int TakeGlobalOption(const std::vector<std::string>& args, size_t& i, GlobalOptions& options) {
  const std::string& arg = args[i];
  if (arg == "-v") {
    options.verbose = true;
    return 1;
  }
  OptionTarget target{.global = &options};
  std::string error;
  const OptionRow* row = nullptr;
  switch (ParseOption(args, i, kGlobal, Fills::kGlobal, target, error, &row)) {
    case OptionParse::kNotMine:
      return 0;
    case OptionParse::kTaken:
      return 1;
    case OptionParse::kError:
      break;
  }
  std::fprintf(stderr, "dhbatch: %s\n", error.c_str());
  // A --data-dir without its directory is told with the help, as it always has been.
  if (row->name == "--data-dir") PrintHelp(stderr);
  return -1;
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
  // The long runs stop on Ctrl-C, SIGTERM and SIGHUP between lines or stages, keeping the previous
  // outputs; the other commands end at once, as they always have.
  std::optional<CancelSignals> signals;
  if (name == "scan" || name == "xref" || name == "summary" || name == "assess" ||
      name == "report" || name == "model" || name == "fields") {
    signals.emplace();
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
  datehunt::platform::IgnoreBrokenPipeSignal();
  std::vector<std::string> arguments = datehunt::platform::CommandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int code;
  try {
    code = datehunt::batch::Main(static_cast<int>(arguments.size()), pointers.data());
  } catch (const std::bad_alloc&) {
    // The files being written were dropped on the way out: the previous outputs stay.
    std::fprintf(stderr,
                 "dhbatch: out of memory; the outputs of the run that ran out keep their previous "
                 "content\n");
    code = datehunt::batch::kExitError;
  } catch (const std::system_error& e) {
    std::fprintf(stderr,
                 "dhbatch: cannot start a thread (%s); the outputs of the run keep their previous "
                 "content\n",
                 e.what());
    code = datehunt::batch::kExitError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dhbatch: %s\n", e.what());
    code = datehunt::batch::kExitError;
  }
  // A report piped into a full disk is a failed run, not a finished one; one piped into a reader
  // that has gone ends without a word, as a pipeline's writer does.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    datehunt::batch::EndIfReaderGone(errno);
    std::fprintf(stderr, "dhbatch: cannot write to standard output\n");
    code = datehunt::batch::kExitError;
  }
  return code;
}
