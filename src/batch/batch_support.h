// What dhbatch's commands share: the data directory, the scan options and the run of a scan
// with its progress on stderr and its summary line on stdout.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/scan_run.h"
#include "engine/scan/term_table.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/file_walk.h"
#include "engine/shell/result.h"
#include "engine/source/scan_names.h"

namespace datehunt::batch {

// The data directory of GLOBAL (--data-dir, DATEHUNT_HOME or the default), created and given
// the shipped files when it is new. The first call takes the directory's lock, waiting up to
// GLOBAL.lock_wait for another run, and holds it until the program ends; a commit left part-way by
// an earlier run is finished and the temporary files of ended runs removed.
Result<DataDir> OpenDataDir(const GlobalOptions& global);

// The search list in the file at PATH, loaded as the scan loads user.txt (a list past 500
// entries is cut with the scan's message on stderr); an error names the file when it cannot be
// read. What `--terms FILE` names.
Result<TermTable> LoadTermsFile(const std::string& path);

// A scan as the command line asks for it.
struct ScanOptions {
  ScanOptions();  // request.jobs starts at the number of cores

  ScanRequest request;             // data_dir is filled in by RunScanForBatch
  std::vector<std::string> paths;  // PATH arguments; none: the files of scan.txt
  WalkOptions walk;                // the selection of the files of a walked directory
  // Each glob of walk.includes and walk.excludes as the options gave it ("--include '*.cbl'").
  std::vector<std::string> include_options;
  std::vector<std::string> exclude_options;
  GlobUse glob_use;  // what the globs matched in the walks of a run (walk.use points here)
  std::vector<std::string> files_from;  // --files-from lists ("-": standard input)
  bool null_separated = false;          // --null: their names end at NUL bytes
  bool default_terms = false;           // --default-terms: the shipped list
  std::optional<HitFormat> format;      // --format
  std::string output;                   // --output FILE; empty: standard output
  std::string source_root;              // --source-root DIR; empty: the current directory
  std::string baseline;                 // --baseline FILE
  enum class FailOn { kNever, kNew, kAny } fail_on = FailOn::kNever;
  // Options given that only `scan` takes, for a command that does not ("--format", ...).
  std::vector<std::string> scan_only;
  // Set by a command other than scan before parsing: the repository defaults that only scan
  // takes are left out for it.
  bool defaults_without_scan_only = false;
};

// The option lines of `--help` for the options ParseScanOption understands.
extern const char kScanOptionsHelp[];
// The option lines of `scan --help` for the options that only `scan` takes.
extern const char kScanOutputHelp[];

// A command-line option as given: "--name" or "--name=value".
struct OptionArg {
  std::string name;
  std::string value;
  bool inline_value = false;  // the value came after "="
};
// ARG split at its first "=" when it is a long option.
OptionArg SplitOptionArg(const std::string& arg);
// Gives OPTION, when it came without "=", the next argument as its value (I moves past it);
// false, with "NAME needs a value" in ERROR, when there is none.
bool TakeOptionValue(const std::vector<std::string>& args, size_t& i, OptionArg& option,
                     std::string& error);

enum class OptionParse {
  kNotMine,  // ARGS[I] is not a scan option; nothing consumed
  kTaken,    // consumed; I points at the last argument used
  kError,    // a scan option with a missing or bad value; ERROR says which
};

// Parses the scan option at ARGS[I] (with its value, when it takes one) into OPTIONS.
OptionParse ParseScanOption(const std::vector<std::string>& args, size_t& i, ScanOptions& options,
                            std::string& error);

// Parses ARGS as scan options and PATHs (every argument not starting with "-"; after "--"
// every argument), after the default options of the repository: those of --config FILE, else
// of the file .datehunt in the source root or the nearest folder above it, up to the top of its
// git work tree; the relative paths a configuration file names stand from its folder. False
// with ERROR set on an unknown option or a bad value.
bool ParseScanOptions(const std::vector<std::string>& args, ScanOptions& options,
                      std::string& error);

// Warns on stderr of each glob of OPTIONS that matched nothing in the walks that noted USE
// (WalkOptions::use), when a folder was walked.
void WarnOfGlobsThatMatchedNothing(const ScanOptions& options, const GlobUse& use);

// Runs the scan: progress on stderr (a counter on a terminal, the files that could not be
// opened, the run's progress lines with --verbose), messages on stderr, one summary line on stdout
// when PRINT_SUMMARY (on stderr when the hits go to standard output). Ctrl-C, SIGTERM or SIGHUP
// (see CancelSignals) cancels the run and leaves the previous outputs. Returns the exit status;
// COMPLETED tells whether the run ended normally (it may still have met unreadable files); TOTALS
// receives the run's counts.
int RunScanForBatch(const GlobalOptions& global, ScanOptions& options, bool print_summary = true,
                    ScanTotals* totals = nullptr, bool* completed = nullptr);

}  // namespace datehunt::batch
