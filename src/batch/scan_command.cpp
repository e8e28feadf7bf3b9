// dhbatch scan: the main window's Scan over the files named, or over the files of scan.txt.
#include <cstdio>

#include "batch/batch_scan.h"
#include "batch/command_registry.h"
#include "batch/scan_options.h"

namespace datehunt::batch {
namespace {

std::string Usage() {
  return std::string(
             "usage: dhbatch [--data-dir DIR] [--verbose] scan [OPTIONS] [PATH ...]\n\n"
             "Scans every line of every file for the entries of user.txt and writes scanprt.txt,\n"
             "scanprt.csv and scanstat.txt in the data directory. A data directory without any\n"
             "user.txt is searched for the shipped default terms, and stderr says so. With no\n"
             "PATH the files of scan.txt are scanned; otherwise exactly the PATHs, in the order\n"
             "given, each directory walked recursively in sorted order (links to directories are\n"
             "not followed) as git sees it: ignored, hidden and binary files are left out.\n"
             "Ctrl-C stops the scan and keeps the previous outputs.\n\n"
             "Options:\n") +
         OptionsHelp(kScan) + "\n  --help                     show this help\n";
}

int RunScan(const GlobalOptions& global, const std::vector<std::string>& args) {
  // Help is looked for ahead of the real parse, so that it is printed even when another option on
  // the line is wrong or the repository's defaults cannot be read. The search stops at "--", since
  // every argument after it is a path: `scan -- --help` scans a file of that name.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      PrintCommandHelp(Usage().c_str());
      return kExitOk;
    }
  }
  ScanOptions options;
  std::string error;
  // The error may stem from a configuration file as well as from ARGS; in that case its text
  // starts with the name of that file.
  if (!ParseScanOptions(args, options, error)) {
    return UsageError(error,
                      "usage: dhbatch [--data-dir DIR] [--verbose] scan [OPTIONS] [PATH ...]\n"
                      "`dhbatch scan --help` lists the options.\n");
  }
  // options.paths may be empty here, which stands for the files of scan.txt.
  return RunScanForBatch(global, options);
}

const CommandRegistrar kScan{
    {"scan", "scan files for the search terms and write the scan report", RunScan, 10}};

}  // namespace
}  // namespace datehunt::batch
