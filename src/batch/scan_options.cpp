/*
 * Turns arguments into a ScanOptions in two passes over the same object: first the defaults from a
 * configuration file, then the command line. Both passes run through ParseArgs, which sorts paths
 * from options and hands each option to TakeScanOption and on to ParseScanOption, where the option
 * table decides what it fills. Rules that tie two options together are checked only after both
 * passes. The names in --files-from lists are not read during parsing; AddListedFiles adds them to
 * the paths in a separate call.
 */
#include "batch/scan_options.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "batch/option_args.h"
#include "batch/repository_defaults.h"
#include "engine/platform/platform.h"
#include "engine/scan/matcher.h"
#include "engine/shell/fixed_text.h"
#include "engine/source/scan_names.h"
#include "engine/source/source_reader.h"

namespace datehunt::batch {

namespace fs = std::filesystem;

ScanOptions::ScanOptions() {
  request.jobs = DefaultScanJobs();
}

OptionParse ParseScanOption(const std::vector<std::string>& args, size_t& i, unsigned commands,
                            ScanOptions& options, std::string& error) {
  // The options that only scan takes are noted for assess, which names them in its refusal.
  const OptionRow* row = FindOption(SplitOptionArg(args[i]).name, commands, Fills::kScan);
  if (row != nullptr && (commands & kScan) != 0 && (row->commands & kAssess) == 0) {
    options.scan_only.emplace_back(row->name);
  }
  OptionTarget target;
  target.scan = &options;
  return ParseOption(args, i, commands, Fills::kScan, target, error);
}

bool TakeScanOption(const std::vector<std::string>& args, size_t& i, unsigned commands,
                    ScanOptions& options, std::string& error) {
  const std::string& arg = args[i];
  switch (ParseScanOption(args, i, commands, options, error)) {
    case OptionParse::kTaken:
      return true;
    case OptionParse::kError:
      return false;
    case OptionParse::kNotMine:
      error = Join({"unknown option ", arg});
      return false;
  }
  return false;
}

bool AddListedFiles(ScanOptions& options) {
  // Stops at the first list that cannot be read; names taken from the lists before it stay in
  // options.paths.
  for (const std::string& list : options.files_from) {
    if (!ReadFilesFrom(list, options.null_separated, options.paths)) {
      std::fprintf(stderr, "dhbatch: cannot read the list of files %s\n", list.c_str());
      return false;
    }
  }
  return true;
}

namespace {

bool ParseArgs(const std::vector<std::string>& args, ScanOptions& options, std::string& error,
               bool paths_allowed) {
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as paths, and so does everything after "--". Testing
    // for empty first keeps arg[0] from being read on an empty string.
    if (only_paths || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!paths_allowed) {
        error = Join({"a configuration file holds options only, not '", arg, "'"});
        return false;
      }
      options.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_paths = true;
      continue;
    }
    if (!TakeScanOption(args, i, kScan | kAssess, options, error)) return false;
  }
  return true;
}

}  // namespace

bool ParseScanOptions(const std::vector<std::string>& args, ScanOptions& options,
                      std::string& error) {
  std::string config = OptionValue(args, "--config");
  const bool named = !config.empty();
  if (!named) {
    // Picked out of ARGS before the real parse, because the source root decides which defaults
    // file is found, and those defaults must be parsed ahead of ARGS.
    std::string root = OptionValue(args, "--source-root");
    config = FindDatehuntFile(root.empty() ? fs::path(".") : platform::PathOf(root));
  }
  std::vector<std::string> defaults;
  if (!ReadConfig(config, named, defaults, error)) return false;
  ResolveConfigPaths(defaults, fs::path(config).parent_path());
  if (!ParseArgs(defaults, options, error, false)) {
    error = Join({config, ": ", error});
    return false;
  }
  // Has to stand between the two passes. Earlier there would be nothing to clear; later it would
  // also wipe the scan-only options typed on the command line, which the calling command needs to
  // see in scan_only.
  if (options.defaults_without_scan_only) {
    options.scan_only.clear();
    options.format.reset();
    options.output.clear();
    options.baseline.clear();
    options.fail_on = ScanOptions::FailOn::kNever;
    options.request.reports = true;
  }
  if (!ParseArgs(args, options, error, true)) return false;
  const std::array<char, 2>& code = options.request.comment_code;
  // Two spaces stand for no comment code given. This check and those below see the merged result,
  // so `--fail-on new` on the command line is accepted when the configuration file supplies the
  // baseline.
  if (options.request.comment_column == 0 && (code[0] != ' ' || code[1] != ' ')) {
    error = "--comment-code needs --comment-column";
    return false;
  }
  if (options.default_terms && !options.request.terms_file.empty()) {
    error = "--terms and --default-terms exclude each other";
    return false;
  }
  if (options.fail_on == ScanOptions::FailOn::kNew && options.baseline.empty()) {
    error = "--fail-on new needs --baseline";
    return false;
  }
  if (!options.output.empty() && !options.format) {
    error = "--output needs --format";
    return false;
  }
  return true;
}

}  // namespace datehunt::batch
