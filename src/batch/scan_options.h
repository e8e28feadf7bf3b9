// The options of a scan as the command line and a repository's defaults give them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/option_table.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/file_walk.h"

namespace datehunt::batch {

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

// Parses the scan option at ARGS[I] (with its value, when it takes one) into OPTIONS, as the
// rows of the option table for COMMANDS (OptionCommand bits) read it.
OptionParse ParseScanOption(const std::vector<std::string>& args, size_t& i, unsigned commands,
                            ScanOptions& options, std::string& error);

// As ParseScanOption for a command's own loop over its arguments: false with ERROR set when
// ARGS[I] is no option of COMMANDS ("unknown option ...") or its value is bad.
bool TakeScanOption(const std::vector<std::string>& args, size_t& i, unsigned commands,
                    ScanOptions& options, std::string& error);

// Adds the names of each --files-from list of OPTIONS, in order, to its paths. False, with the
// list that cannot be read named on stderr, when one cannot be read.
bool AddListedFiles(ScanOptions& options);

// Parses ARGS as scan options and PATHs (every argument not starting with "-"; after "--"
// every argument), after the default options of the repository: those of --config FILE, else
// of the file .datehunt in the source root or the nearest folder above it, up to the top of its
// git work tree; the relative paths a configuration file names stand from its folder. False
// with ERROR set on an unknown option or a bad value.
bool ParseScanOptions(const std::vector<std::string>& args, ScanOptions& options,
                      std::string& error);

}  // namespace datehunt::batch
