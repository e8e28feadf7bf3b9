// What dhbatch's commands share: the data directory, the scan options and the run of a scan
// with its progress on stderr and its summary line on stdout.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "engine/scan/scan_run.h"
#include "engine/scan/term_table.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/result.h"

namespace datehunt::batch {

// The data directory of GLOBAL (--data-dir, DATEHUNT_HOME or the default), created and given
// the shipped files when it is new.
Result<DataDir> OpenDataDir(const GlobalOptions& global);

// The search list in the file at PATH, loaded as the scan loads user.txt (a list past 500
// entries is cut with the scan's message on stderr); an error names the file when it cannot be
// read. What `--terms FILE` names.
Result<TermTable> LoadTermsFile(const std::string& path);

// A scan as the command line asks for it.
struct ScanOptions {
  ScanOptions();  // request.jobs starts at the number of cores

  ScanRequest request;                // data_dir is filled in by RunScanForBatch
  std::vector<std::string> paths;     // PATH arguments; none: the files of scan.txt
  std::vector<std::string> includes;  // --include globs for the files of a walked directory
};

// The option lines of `--help` for the options ParseScanOption understands.
extern const char kScanOptionsHelp[];

enum class OptionParse {
  kNotMine,  // ARGS[I] is not a scan option; nothing consumed
  kTaken,    // consumed; I points at the last argument used
  kError,    // a scan option with a missing or bad value; ERROR says which
};

// Parses the scan option at ARGS[I] (with its value, when it takes one) into OPTIONS.
OptionParse ParseScanOption(const std::vector<std::string>& args, size_t& i, ScanOptions& options,
                            std::string& error);

// Parses ARGS as scan options and PATHs (every argument not starting with "-"; after "--"
// every argument). False with ERROR set on an unknown option or a bad value.
bool ParseScanOptions(const std::vector<std::string>& args, ScanOptions& options,
                      std::string& error);

// The files named by PATHS in order: a file as given, a directory walked recursively in sorted
// order keeping the regular files that match one of INCLUDES (all when INCLUDES is empty), a
// name that does not exist as given (the scan lists it as not found).
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths,
                                     const std::vector<std::string>& includes);

// Runs the scan: progress on stderr (a counter on a terminal, the files that could not be
// opened, the run's progress lines with --verbose), messages on stderr, one summary line on stdout
// when PRINT_SUMMARY. Ctrl-C cancels the run and leaves the previous outputs. Returns the exit
// code; TOTALS, when given, receives the run's counts.
int RunScanForBatch(const GlobalOptions& global, ScanOptions& options, bool print_summary = true,
                    ScanTotals* totals = nullptr);

}  // namespace datehunt::batch
