// The report runs of dhbatch (cross reference, summary, statistics) as steps that `assess`
// chains after its scan; each prints the run's messages on stderr and returns an exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/command_registry.h"
#include "engine/assess/statistics.h"
#include "engine/page/html_report.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/shell/data_dir.h"

namespace datehunt::batch {

// Told when Ctrl-C, SIGTERM or SIGHUP stopped a report run.
inline constexpr std::string_view kCancelledMessage =
    "Run cancelled; the reports it had not finished keep their previous content.";

// The option lines of `--help` for the three cost factors, in the columns of the scan options.
extern const char kCostOptionsHelp[];

enum class CostParse { kNotMine, kTaken, kError };

// Parses the cost-factor option at ARGS[I] (--cost-per-line 0.00-99.99, --hourly-rate 0-999,
// --hours-per-year 0-99999, each also as --name=value) into FACTORS; I then points at the last
// argument used. ERROR says what is wrong with a bad value.
CostParse ParseCostOption(const std::vector<std::string>& args, size_t& i, CostFactors& factors,
                          std::string& error);

// The cross-reference run; progress lines on stderr with --verbose, the sort-status line and
// messages on stderr.
int RunXrefStep(const GlobalOptions& global, const DataDir& dir, XrefTotals& totals);
int RunSummaryStep(const GlobalOptions& global, const DataDir& dir, SummaryTotals& totals);
// The statistics run; with PRINT_LIST the LIST2 trace goes to stdout, else with --verbose to
// stderr.
int RunStatsStep(const GlobalOptions& global, const DataDir& dir, const CostFactors& factors,
                 bool print_list, StatisticsFigures& figures);

// The options of the HTML page, in the columns of the scan options.
extern const char kHtmlOptionsHelp[];

struct HtmlOptions {
  std::string output;       // --html FILE; empty: no page
  std::string baseline;     // --baseline FILE
  std::string source_root;  // of the baseline's fingerprints: scan's --source-root
  uint64_t max_hits = kDefaultHtmlMaxHits;
};

enum class HtmlParse { kNotMine, kTaken, kError };

// Parses the page option at ARGS[I] (--html FILE, --baseline FILE, --html-max-hits N, each
// also as --name=value) into OPTIONS; I then points at the last argument used.
HtmlParse ParseHtmlOption(const std::vector<std::string>& args, size_t& i, HtmlOptions& options,
                          std::string& error);

// Writes the page of the last scan in DIR, or into the open CommitGroup when there is one, and
// gives in END what it wrote. Ctrl-C, SIGTERM or SIGHUP (CancelSignals) cancels it. A failure
// or a cancel prints its message on stderr and returns kExitRunError; else kExitOk, also for a
// page refused over the hit limit, which TellHtmlStep tells.
int WriteHtmlStep(const DataDir& dir, const HtmlOptions& options, HtmlReportEnd& end);
// What WriteHtmlStep gave: a page refused over the hit limit prints the refusal on stderr and
// returns kExitUsage; else the page's path goes to stdout.
int TellHtmlStep(const HtmlReportEnd& end, const HtmlOptions& options);

}  // namespace datehunt::batch
