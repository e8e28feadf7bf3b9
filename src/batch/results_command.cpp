// dhbatch results: prints the last scan report as the results window shows it.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/report_steps.h"
#include "batch/standard_output.h"
#include "engine/reports/scan_report.h"

namespace datehunt::batch {
namespace {

constexpr char kResultsUsage[] =
    "usage: dhbatch [--data-dir DIR] results\n\n"
    "Prints the last scan report, scanprt.txt.\n";

int RunResults(const GlobalOptions& global, const std::vector<std::string>& args) {
  // Help comes before the argument check, as `results --help` would otherwise be refused for
  // having an argument.
  if (WantsHelp(args)) {
    PrintCommandHelp(kResultsUsage);
    return kExitOk;
  }
  if (!args.empty()) return UsageError("results takes no arguments", kResultsUsage);
  return WithDataDir(global, [&](const DataDir& dir) {
    ScanReportReader reader(dir.File(kScanReportFile), kResultsLineWidth);
    // Asked once, before the loop. Without this test a report that cannot be opened would look
    // like an empty one and end with kExitOk.
    if (!reader.ok()) return FailRun(Error{std::string(kResultsInputMissing)});
    ScanReportLine line;
    while (reader.Next(line)) PrintReportLine(stdout, line.text);
    return kExitOk;
  });
}

// Built before main runs, as a static object. Nothing else in this file refers to RunResults, so
// without this line the command could not be reached from here.
const CommandRegistrar kResults{{"results", "print the last scan report", RunResults, 40}};

}  // namespace
}  // namespace datehunt::batch
