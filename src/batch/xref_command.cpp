// dhbatch xref: the main window's cross reference of the last scan report, or only the sort of
// an existing map.txt.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/option_table.h"
#include "batch/report_steps.h"
#include "engine/reports/xref.h"

namespace datehunt::batch {
namespace {

std::string XrefUsage() {
  return std::string(
             "usage: dhbatch [--data-dir DIR] [--verbose] xref [--sort-only]\n\n"
             "Turns the last scan report (scanprt.txt) into the cross reference: map.txt, "
             "sortmap.txt\n"
             "(sorted by term, file name and line number), mapprt.txt and mapprt.csv.\n") +
         OptionsHelp(kXref, 15);
}

int RunXref(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(XrefUsage());
    return kExitOk;
  }
  // The option is recognised only as the sole argument. It is compared by hand here, while the
  // help text comes from the option table, so a further option for kXref in that table would also
  // need handling here.
  const bool sort_only = args.size() == 1 && args[0] == "--sort-only";
  if (!args.empty() && !sort_only)
    return UsageError("unknown xref argument " + args[0], XrefUsage());
  return WithDataDir(global, [&](const DataDir& dir) {
    if (sort_only) {
      // This branch works on the map.txt already in the data directory and skips RunXrefStep. It
      // hands over only the two map files, so a map.txt edited by hand is sorted as it stands and
      // not built anew from the scan report.
      Result<XrefTotals> totals = SortMapFile(dir.File(kMapFile), dir.File(kSortMapFile));
      if (!totals.ok()) return FailRun(totals.error());
      std::printf("Sorted map.txt into %s\n", dir.File(kSortMapFile).c_str());
      return kExitOk;
    }
    XrefTotals totals;
    int rc = RunXrefStep(global, dir, totals);
    // On failure the step's exit code is returned and no report is named, as the files may not
    // have been written.
    if (rc != kExitOk) return rc;
    std::printf("Cross reference of %llu hits; report in %s and %s\n",
                static_cast<unsigned long long>(totals.hits), dir.File(kMapPrintFile).c_str(),
                dir.File(kMapCsvFile).c_str());
    return kExitOk;
  });
}

const CommandRegistrar kXref{
    {"xref", "cross reference of the last scan by term, file and line", RunXref, 50}};

}  // namespace
}  // namespace datehunt::batch
