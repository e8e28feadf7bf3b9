// dhbatch summary: the main window's summary of the last scan report, each reported line once.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/report_steps.h"
#include "engine/reports/summary.h"

namespace datehunt::batch {
namespace {

constexpr char kSummaryUsage[] =
    "usage: dhbatch [--data-dir DIR] [--verbose] summary\n\n"
    "Turns the last scan report (scanprt.txt) into the summary, each reported line once:\n"
    "summary.txt, sumprt.txt and sumprt.csv.\n";

int RunSummary(const GlobalOptions& global, const std::vector<std::string>& args) {
  // Tested ahead of the argument check below, which refuses every argument and so would refuse
  // --help too.
  if (WantsHelp(args)) {
    PrintCommandHelp(kSummaryUsage);
    return kExitOk;
  }
  if (!args.empty()) return UsageError("summary takes no arguments", kSummaryUsage);
  return WithDataDir(global, [&](const DataDir& dir) {
    SummaryTotals totals;
    int rc = RunSummaryStep(global, dir, totals);
    // The step's exit code is passed on as it is; totals is used only after the step has
    // succeeded.
    if (rc != kExitOk) return rc;
    // The cast makes the argument fit %llu whatever integer type the count has on the platform.
    // The paths come from dir.File, so they show the data directory really in use.
    std::printf("Summary of %llu lines; report in %s and %s\n",
                static_cast<unsigned long long>(totals.records),
                dir.File(kSummaryPrintFile).c_str(), dir.File(kSummaryCsvFile).c_str());
    return kExitOk;
  });
}

const CommandRegistrar kSummary{
    {"summary", "summary of the last scan, each reported line once", RunSummary, 60}};

}  // namespace
}  // namespace datehunt::batch
