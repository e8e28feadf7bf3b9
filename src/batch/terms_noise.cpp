/*
 * Measures how often each search term is hit and how many of those hits lie inside longer words,
 * then prints a table. Arguments are parsed with the scan's own option parser, next the terms are
 * loaded, then the list of files is made, and MeasureTermNoise does the counting over both. The
 * table goes to standard output while errors and the closing count go to stderr, so the table can
 * be piped on its own. Problems with single files or folders do not stop the run but decide its
 * exit code.
 */
#include "batch/terms_noise.h"

#include <cstdio>
#include <filesystem>

#include "batch/batch_support.h"
#include "batch/data_dir_access.h"
#include "batch/scan_options.h"
#include "batch/standard_output.h"
#include "engine/scan/term_noise.h"
#include "engine/scan/term_table.h"
#include "engine/shell/open_failure.h"

namespace datehunt::batch {
namespace {

constexpr char kPreamble[] =
    "usage: dhbatch [--data-dir DIR] terms noise [--terms FILE] [--fuzzy KIND] [--include GLOB]\n"
    "                                            [PATH ...]\n\n"
    "Measures a search list on the sources named (with no PATH, the files of scan.txt) and\n"
    "prints, for each entry, its hits as the scan counts them and how many of them stand\n"
    "inside a longer word (a letter or digit on both sides, as CC in ACCESS), with their\n"
    "share. A term whose hits mostly stand inside longer words fills the report with noise.\n"
    "No file is written.\n\n"
    "Options:\n";

std::string Usage() {
  return std::string(kPreamble) + OptionsHelp(kTermsNoise) +
         "  --help                     show this help\n";
}

}  // namespace

int RunTermsNoise(const GlobalOptions& global, const std::vector<std::string>& args) {
  ScanOptions options;
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // A copy taken before parsing, which may move i on to the option's value; the message for an
    // unknown option needs the option itself.
    std::string arg = args[i];
    // The same rule for paths as ParseArgs in scan_options.cpp: an empty argument, a lone "-" and
    // everything after "--". The two should be changed together.
    if (only_paths || arg.empty() || arg[0] != '-' || arg == "-") {
      options.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_paths = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      PrintCommandHelp(Usage());
      return kExitOk;
    }
    // Only the options that change which lines an entry hits are taken here, and --terms.
    std::string error;
    // Calls ParseScanOption rather than ParseScanOptions, so the defaults of a .datehunt file play
    // no part in the measurement.
    switch (ParseScanOption(args, i, kTermsNoise, options, error)) {
      case OptionParse::kTaken:
        break;
      case OptionParse::kError:
        return UsageError(error, Usage());
      case OptionParse::kNotMine:
        return UsageError("unknown option " + arg, Usage());
    }
  }
  auto dir = OpenDataDir(global);
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitRunError;
  }
  const std::string& terms_file = options.request.terms_file;
  // The file of --terms takes the place of user.txt, it is not added to it. Loading it before the
  // files are listed means that a bad list ends the command before any folder is walked.
  auto table = LoadTermsFile(terms_file.empty() ? dir->File(kUserFile) : terms_file);
  if (!table) {
    std::fprintf(stderr, "dhbatch: %s\n", table.error().message.c_str());
    return kExitRunError;
  }
  NoiseRequest request;
  // Counts folders the walk below could not open. They appear in no figure of the table, so
  // without this count the exit code would be kExitOk although sources were left out.
  uint64_t folders_failed = 0;
  request.table = std::move(*table);
  request.fuzzy = options.request.fuzzy;
  if (options.paths.empty()) {
    // LoadFileList gets the request alone, so the data directory must be filled in before the
    // call.
    options.request.data_dir = dir->root().string();
    auto files = LoadFileList(options.request);
    if (!files) {
      std::fprintf(stderr,
                   "dhbatch: no files to measure: name them as PATHs, or keep them in %s with "
                   "`dhbatch files add`\n",
                   dir->File(kScanListFile).c_str());
      return kExitRunError;
    }
    request.files = std::move(*files);
  } else {
    // The callback reports a folder that failed and returns, so the files found elsewhere are
    // still measured.
    request.files = ExpandPaths(options.paths, options.walk, [&](const WalkedFile& folder) {
      std::fprintf(stderr, "%s\n", OpenFailureText(folder.name, folder.folder_error, true).c_str());
      ++folders_failed;
    });
  }
  NoiseTable noise = MeasureTermNoise(request);
  for (const std::string& error : noise.read_errors) std::fprintf(stderr, "%s\n", error.c_str());
  for (const std::string& line : FormatNoiseTable(noise)) WriteStandardOutputLine(line);
  std::fprintf(stderr, "Measured %llu lines of %llu files",
               static_cast<unsigned long long>(noise.lines),
               static_cast<unsigned long long>(noise.files_read));
  // The closing line is built in pieces: each clause on failures appears only when its count is
  // above zero, and the full stop follows last.
  if (noise.files_missing > 0) {
    std::fprintf(stderr, "; %llu could not be opened",
                 static_cast<unsigned long long>(noise.files_missing));
  }
  if (!noise.read_errors.empty()) {
    std::fprintf(stderr, "; %llu could not be read",
                 static_cast<unsigned long long>(noise.read_errors.size()));
  }
  std::fprintf(stderr, ".\n");
  // As for a scan, a file that could not be opened or read is an error once the others are
  // measured.
  return noise.files_missing > 0 || !noise.read_errors.empty() || folders_failed > 0 ? kExitError
                                                                                     : kExitOk;
}

}  // namespace datehunt::batch
