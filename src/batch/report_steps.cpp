/*
 * Runs the cross reference, summary, statistics and HTML report over a data directory and turns
 * each engine result into messages and an exit code. WithDataDir opens the directory and lends it
 * to a callback, which can pass it on to the step functions; these fill their output argument only
 * when they return kExitOk. Failed and cancelled runs end in FailRun, and the cancel state is
 * shared by all steps through CancelSignals. For HTML, CheckHtmlOutput can refuse the target
 * beforehand, WriteHtmlStep writes, and TellHtmlStep must follow once the output is in place,
 * because it also removes stale pages.
 */
#include "batch/report_steps.h"

#include <cstdio>
#include <functional>
#include <string_view>

#include "batch/data_dir_access.h"
#include "batch/standard_output.h"
#include "engine/page/report_folder.h"
#include "engine/page/report_folder_render.h"
#include "engine/platform/platform.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/signals.h"

namespace datehunt::batch {

namespace {

// Connects an engine run to the console: the run reports through it and can ask it whether a
// signal has cancelled the work.
class BatchReportObserver : public ReportObserver {
 public:
  explicit BatchReportObserver(bool verbose) : verbose_(verbose) {}
  void Progress(std::string_view line) override {
    if (verbose_) PrintReportLine(stderr, line);
  }
  void Diagnostic(std::string_view line) override { PrintReportLine(stderr, line); }
  bool Cancelled() const override { return CancelSignals::cancelled(); }

 private:
  bool verbose_;
};

// Accepts a null stream, which discards the lines; RunStatsStep uses that for a quiet run.
class BatchList2 : public StatisticsObserver {
 public:
  explicit BatchList2(std::FILE* out) : out_(out) {}
  void ListLine(std::string_view line) override {
    if (out_ != nullptr) PrintReportLine(out_, line);
  }

 private:
  std::FILE* out_;
};

}  // namespace

void PrintReportLine(std::FILE* out, std::string_view line) {
  line = TrimRight(line);
  if (out == stdout) {
    WriteStandardOutputLine(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

int FailRun(const Error& error) {
  PrintReportLine(stderr, error.message);
  return kExitRunError;
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// RUN must not keep the reference, as the DataDir ends with this call.
int WithDataDir(const GlobalOptions& global, const std::function<int(const DataDir&)>& run) {
  Result<DataDir> dir = OpenDataDir(global);
  if (!dir.ok()) return FailRun(dir.error());
  return run(*dir);
}

int CheckHtmlOutput(const HtmlOptions& options) {
  // No output means no page was asked for, and a single page needs no folder check.
  if (options.output.empty() || IsSinglePageName(options.output)) return kExitOk;
  if (Status usable = CheckReportFolder(options.output); !usable.ok()) {
    PrintReportLine(stderr, usable.error().message);
    // An unusable folder counts as a usage error, so this does not go through FailRun, which would
    // return kExitRunError.
    return kExitUsage;
  }
  return kExitOk;
}

int WriteHtmlStep(const DataDir& dir, const HtmlOptions& options, HtmlReportEnd& end) {
  Result<HtmlReportEnd> written =
      WriteHtmlReport({dir.root().string(), options.output, options.baseline, options.Limit(),
                       options.source_root, CancelSignals::flag()});
  if (!written.ok()) return FailRun(written.error());
  // Tested after ok(), because a cancelled write comes back as a successful Result.
  if (written->cancelled) return FailRun(Error{std::string(kCancelledMessage)});
  end = std::move(*written);
  return kExitOk;
}

int TellHtmlStep(const HtmlReportEnd& end, const HtmlOptions& options) {
  if (end.refused) {
    PrintReportLine(stderr, end.message);
    return kExitUsage;
  }
  if (end.folder) {
    // Reached only for a report that was not refused, so a refusal deletes no page of an earlier
    // report.
    RemoveStaleProgramPages(options.output, end);
    const std::string index =
        (platform::PathOf(options.output) / std::string(kReportIndexFile)).string();
    std::printf("Report folder of %llu programs, %llu hits on %llu lines: %s\n",
                static_cast<unsigned long long>(end.programs),
                static_cast<unsigned long long>(end.hits),
                static_cast<unsigned long long>(end.distinct_lines), index.c_str());
    return kExitOk;
  }
  std::printf("HTML page of %llu programs, %llu hits on %llu lines: %s\n",
              static_cast<unsigned long long>(end.programs),
              static_cast<unsigned long long>(end.hits),
              static_cast<unsigned long long>(end.distinct_lines), options.output.c_str());
  return kExitOk;
}

int RunXrefStep(const GlobalOptions& global, const DataDir& dir, XrefTotals& totals) {
  BatchReportObserver observer(global.verbose);
  Result<XrefTotals> run = XrefRun(dir.root().string(), observer);
  if (!run.ok()) return FailRun(run.error());
  // A signal may arrive although the run returned ok; checking before the end line and the totals
  // keeps both from a cancelled run.
  if (CancelSignals::cancelled()) return FailRun(Error{std::string(kCancelledMessage)});
  observer.Progress(kXrefEndLine);
  totals = std::move(*run);
  return kExitOk;
}

int RunSummaryStep(const GlobalOptions& global, const DataDir& dir, SummaryTotals& totals) {
  BatchReportObserver observer(global.verbose);
  Result<SummaryTotals> run = SummaryRun(dir.root().string(), observer);
  if (!run.ok()) return FailRun(run.error());
  if (CancelSignals::cancelled()) return FailRun(Error{std::string(kCancelledMessage)});
  observer.Progress(kSummaryEndLine);
  totals = std::move(*run);
  return kExitOk;
}

int RunStatsStep(const GlobalOptions& global, const DataDir& dir, const CostFactors& factors,
                 bool print_list, StatisticsFigures& figures) {
  if (CancelSignals::cancelled()) return FailRun(Error{std::string(kCancelledMessage)});
  // PRINT_LIST takes precedence: with it the trace goes to standard output even under --verbose.
  BatchList2 list(print_list ? stdout : (global.verbose ? stderr : nullptr));
  Result<StatisticsFigures> run = CalculateStatistics({dir.root().string(), factors}, list);
  if (!run.ok()) return FailRun(run.error());
  // Reached only after a successful calculation, so a failure leaves the caller's figures
  // unchanged.
  figures = *run;
  return kExitOk;
}

}  // namespace datehunt::batch
