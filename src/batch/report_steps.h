// The report runs of dhbatch (cross reference, summary, statistics, the HTML page) as steps that
// their commands and `assess` after its scan run; each prints its messages on stderr.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/command_registry.h"
#include "batch/html_options.h"
#include "engine/assess/statistics.h"
#include "engine/page/html_report.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/shell/data_dir.h"

namespace datehunt::batch {

// Told when Ctrl-C, SIGTERM or SIGHUP stopped a report run.
inline constexpr std::string_view kCancelledMessage =
    "Run cancelled; the reports it had not finished keep their previous content.";

// Prints LINE without its trailing blanks on OUT (standard output through WriteStandardOutputLine).
void PrintReportLine(std::FILE* out, std::string_view line);
// Prints ERROR's message on stderr and returns kExitRunError.
int FailRun(const Error& error);
// Whether ARGS ask for --help (or -h) anywhere.
bool WantsHelp(const std::vector<std::string>& args);
// Runs RUN over the data directory of GLOBAL, or fails with the reason it cannot be opened.
int WithDataDir(const GlobalOptions& global, const std::function<int(const DataDir&)>& run);

// The cross-reference run; progress lines on stderr with --verbose, the sort-status line and
// messages on stderr.
int RunXrefStep(const GlobalOptions& global, const DataDir& dir, XrefTotals& totals);
int RunSummaryStep(const GlobalOptions& global, const DataDir& dir, SummaryTotals& totals);
// The statistics run; with PRINT_LIST the LIST2 trace goes to stdout, else with --verbose to
// stderr.
int RunStatsStep(const GlobalOptions& global, const DataDir& dir, const CostFactors& factors,
                 bool print_list, StatisticsFigures& figures);

// Whether the --html output of OPTIONS can be written: a folder that is neither new, empty nor
// an earlier report folder prints why on stderr and gives kExitUsage; else kExitOk.
int CheckHtmlOutput(const HtmlOptions& options);

// Writes the page (or the report folder) of the last scan in DIR, or into the open CommitGroup when
// there is one, and gives in END what it wrote. Ctrl-C, SIGTERM or SIGHUP (CancelSignals) cancels
// it. A failure or a cancel prints its message on stderr and returns kExitRunError; else kExitOk,
// also for a page refused over the hit limit, which TellHtmlStep tells.
int WriteHtmlStep(const DataDir& dir, const HtmlOptions& options, HtmlReportEnd& end);
// What WriteHtmlStep gave, once it is in place: a page refused over the hit limit prints the
// refusal on stderr and returns kExitUsage; else the page's path, or the path of the folder's
// index.html, goes to stdout, and the pages of an earlier report that the folder no longer has go.
int TellHtmlStep(const HtmlReportEnd& end, const HtmlOptions& options);

}  // namespace datehunt::batch
