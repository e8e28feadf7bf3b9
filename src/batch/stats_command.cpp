// dhbatch stats: the statistics window's CALCULATE over the last scan's per-file counts, with
// the cost factors the options give.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/option_table.h"
#include "batch/report_steps.h"
#include "engine/assess/statistics.h"

namespace datehunt::batch {
namespace {

std::string StatsUsage() {
  return std::string(
             "usage: dhbatch [--data-dir DIR] [--verbose] stats [OPTIONS]\n\n"
             "Totals the last scan's per-file counts (scanstat.txt), estimates the cost of the\n"
             "change and writes statprt.txt and statprt.csv; prints the statistics trace.\n\n"
             "Options:\n") +
         OptionsHelp(kStats);
}

int RunStats(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(StatsUsage().c_str());
    return kExitOk;
  }
  // Options that are not given leave their factor as CostFactors initialises it.
  CostFactors factors;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    // Only the cost member is set, to match Fills::kCost below; the values parsed land in factors
    // through this pointer.
    OptionTarget target{.cost = &factors};
    // ParseOption takes i by reference so that it can step over an option's value. A taken option
    // passes both tests below and the loop goes on. All arguments are parsed before the data
    // directory is opened, so a bad one ends the command without touching it.
    OptionParse parse = ParseOption(args, i, kStats, Fills::kCost, target, error);
    if (parse == OptionParse::kError) return UsageError(error, StatsUsage());
    if (parse == OptionParse::kNotMine)
      return UsageError("unknown stats argument " + args[i], StatsUsage());
  }
  return WithDataDir(global, [&](const DataDir& dir) {
    StatisticsFigures figures;
    int rc = RunStatsStep(global, dir, factors, true, figures);
    // A failed step hands its own exit code back, and the line naming the reports is printed only
    // after success.
    if (rc != kExitOk) return rc;
    std::printf("Report in %s and %s\n", dir.File(kStatPrintFile).c_str(),
                dir.File(kStatCsvFile).c_str());
    return kExitOk;
  });
}

const CommandRegistrar kStats{
    {"stats", "statistics and cost estimate of the last scan", RunStats, 70}};

}  // namespace
}  // namespace datehunt::batch
