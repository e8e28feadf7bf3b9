// dhbatch xref, summary, stats and results: the report commands of the main window and the
// statistics window's CALCULATE, over the last scan's outputs in the data directory.
#include "batch/report_commands.h"

#include <cstdio>
#include <functional>
#include <string_view>

#include "batch/data_dir_access.h"
#include "batch/option_args.h"
#include "batch/standard_output.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/signals.h"

namespace datehunt::batch {

// The header declares this array extern, which gives it external linkage; a const array would
// otherwise be local to this file. The ranges are written by hand and must match the limits
// ParseCostOption enforces: 99.99, 999 and 99999.
const char kCostOptionsHelp[] =
    "  --cost-per-line AMOUNT     cost to fix a line of code, 0.00-99.99 (default 1.10)\n"
    "  --hourly-rate N            cost of a programmer hour, 0-999 (default 33)\n"
    "  --hours-per-year N         programmer hours per year, 0-99999 (default 2000)\n";

// ReportUsage appends its --source-root lines straight after this text, so the last line must keep
// its line end. The default of 250000 is typed in here, while the value in force comes from
// kDefaultHtmlMaxHits; change both together.
const char kHtmlOptionsHelp[] =
    "  --html FILE                write the assessment as one HTML page to FILE\n"
    "  --baseline FILE            mark the hits new since an earlier run: the JSON Lines or\n"
    "                             SARIF of dhbatch scan, compared by fingerprint as scan\n"
    "                             --baseline compares\n"
    "  --html-max-hits N          refuse the page past N hits (default 250000)\n";

namespace {

void PrintLine(std::FILE* out, std::string_view line) {
  line = TrimRight(line);
  if (out == stdout) {
    WriteStandardOutputLine(line);
    return;
  }
  // A string_view need not end in a NUL, so the text is written by its length, not as a C string.
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

// Returns the exit code so that a caller can print the message and leave in one return statement.
int Fail(const Error& error) {
  PrintLine(stderr, error.message);
  return kExitRunError;
}

// Progress lines depend on --verbose, but diagnostics are printed in either case.
class BatchReportObserver : public ReportObserver {
 public:
  explicit BatchReportObserver(bool verbose) : verbose_(verbose) {}
  void Progress(std::string_view line) override {
    if (verbose_) PrintLine(stderr, line);
  }
  void Diagnostic(std::string_view line) override { PrintLine(stderr, line); }
  // Reads the process-wide signal state, not a member, so a run that asks here and the step that
  // checks after the run see the same cancel.
  bool Cancelled() const override { return CancelSignals::cancelled(); }

 private:
  bool verbose_;
};

// A null stream drops the trace, which lets RunStatsStep pass one observer in all its modes. The
// stream is borrowed and not closed here.
class BatchList2 : public StatisticsObserver {
 public:
  explicit BatchList2(std::FILE* out) : out_(out) {}
  void ListLine(std::string_view line) override {
    if (out_ != nullptr) PrintLine(out_, line);
  }

 private:
  std::FILE* out_;
};

// Whole units 0..MAX from digits.
bool ParseWhole(const std::string& text, uint64_t max, uint64_t& value) {
  // std::stoull throws on an empty string and on a number too large for it. At most nine digits,
  // up to 999999999, always fit. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9 || !IsAllDigits(text)) return false;
  // The value is stored before the range check: "1000" with a MAX of 999 returns false but leaves
  // 1000 in VALUE. A caller must not use VALUE after false.
  value = std::stoull(text);
  return value <= max;
}

// An amount 0.00-99.99 in hundredths: up to two whole digits and up to two decimals.
bool ParseAmount(const std::string& text, uint64_t& cents) {
  // Without a point, find gives npos and the substr below takes the whole text, so "7" is 7 whole
  // units with no fraction. A second point stays in the fraction, where the length or digit check
  // refuses it.
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Refuses "" and "." but lets ".5" and "5." through, which give 50 and 500 hundredths.
  if (whole.empty() && fraction.empty()) return false;
  if (whole.size() > 2 || fraction.size() > 2) return false;
  if ((!whole.empty() && !IsAllDigits(whole)) || (!fraction.empty() && !IsAllDigits(fraction))) {
    return false;
  }
  // Pads on the right so that a single decimal counts as tenths: "1.5" gives "50" and so 150
  // hundredths. Unpadded it would give 105. An empty fraction becomes "00", which also keeps
  // std::stoull from throwing.
  fraction.resize(2, '0');
  // Two digits on each side bound the result at 99 * 100 + 99 = 9999.
  cents = (whole.empty() ? 0 : std::stoull(whole)) * 100 + std::stoull(fraction);
  return true;
}

constexpr char kXrefUsage[] =
    "usage: dhbatch [--data-dir DIR] [--verbose] xref [--sort-only]\n\n"
    "Turns the last scan report (scanprt.txt) into the cross reference: map.txt, sortmap.txt\n"
    "(sorted by term, file name and line number), mapprt.txt and mapprt.csv.\n"
    "  --sort-only  only sort the existing map.txt into sortmap.txt\n";

constexpr char kSummaryUsage[] =
    "usage: dhbatch [--data-dir DIR] [--verbose] summary\n\n"
    "Turns the last scan report (scanprt.txt) into the summary, each reported line once:\n"
    "summary.txt, sumprt.txt and sumprt.csv.\n";

constexpr char kResultsUsage[] =
    "usage: dhbatch [--data-dir DIR] results\n\n"
    "Prints the last scan report, scanprt.txt.\n";

// The shared option lines are an array, not a literal, so the text is joined at run time.
std::string StatsUsage() {
  return std::string(
             "usage: dhbatch [--data-dir DIR] [--verbose] stats [OPTIONS]\n\n"
             "Totals the last scan's per-file counts (scanstat.txt), estimates the cost of the\n"
             "change and writes statprt.txt and statprt.csv; prints the statistics trace.\n\n"
             "Options:\n") +
         kCostOptionsHelp;
}

std::string ReportUsage() {
  return std::string(
             "usage: dhbatch [--data-dir DIR] report --html FILE [--baseline FILE]\n"
             "                                        [--source-root DIR] [--html-max-hits N]\n\n"
             "Writes the assessment of the last scan (its run record scanrun.txt and\n"
             "scanprt.txt, the cost factors of the last stats run) as one self-contained HTML\n"
             "page: header, estimate, charts, program table, the hits of every program with\n"
             "the source lines around them, the term index and a filter box.\n\n"
             "Options:\n") +
         kHtmlOptionsHelp +
         "  --source-root DIR          the folder the baseline's fingerprints are relative to, as\n"
         "                             scan --source-root (default: the folder the scan ran in)\n";
}

// The commands call this before they parse anything, so a request for help wins over a bad
// argument: "stats --bogus -h" prints the help and returns kExitOk.
bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// The DataDir lives in this frame, so RUN may use its reference only during the call. RUN is not
// called when the directory fails to open; otherwise its return value is the exit code.
int WithDataDir(const GlobalOptions& global, const std::function<int(const DataDir&)>& run) {
  Result<DataDir> dir = OpenDataDir(global);
  if (!dir.ok()) return Fail(dir.error());
  return run(*dir);
}

int RunXref(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(kXrefUsage);
    return kExitOk;
  }
  // The size test comes first so that args[0] is not read when there are no arguments.
  const bool sort_only = args.size() == 1 && args[0] == "--sort-only";
  if (!args.empty() && !sort_only)
    return UsageError("unknown xref argument " + args[0], kXrefUsage);
  // Capturing by reference is sound because WithDataDir calls the lambda before it returns.
  return WithDataDir(global, [&](const DataDir& dir) {
    if (sort_only) {
      // This path skips RunXrefStep: it takes map.txt as an earlier run left it and passes no
      // observer.
      Result<XrefTotals> totals = SortMapFile(dir.File(kMapFile), dir.File(kSortMapFile));
      if (!totals.ok()) return Fail(totals.error());
      std::printf("Sorted map.txt into %s\n", dir.File(kSortMapFile).c_str());
      return kExitOk;
    }
    XrefTotals totals;
    // The totals are filled only with kExitOk, so the code is tested before they are printed.
    int rc = RunXrefStep(global, dir, totals);
    if (rc != kExitOk) return rc;
    // The cast makes the argument match %llu whatever integer type the count has; printf does not
    // convert it.
    std::printf("Cross reference of %llu hits; report in %s and %s\n",
                static_cast<unsigned long long>(totals.hits), dir.File(kMapPrintFile).c_str(),
                dir.File(kMapCsvFile).c_str());
    return kExitOk;
  });
}

int RunSummary(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(kSummaryUsage);
    return kExitOk;
  }
  if (!args.empty()) return UsageError("summary takes no arguments", kSummaryUsage);
  return WithDataDir(global, [&](const DataDir& dir) {
    SummaryTotals totals;
    int rc = RunSummaryStep(global, dir, totals);
    if (rc != kExitOk) return rc;
    std::printf("Summary of %llu lines; report in %s and %s\n",
                static_cast<unsigned long long>(totals.records),
                dir.File(kSummaryPrintFile).c_str(), dir.File(kSummaryCsvFile).c_str());
    return kExitOk;
  });
}

int RunStats(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(StatsUsage().c_str());
    return kExitOk;
  }
  // An option that is not given keeps the value CostFactors starts with, and a repeated one
  // overwrites the earlier value.
  CostFactors factors;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    // The parser advances i past a separate value: "--hourly-rate 40" at index 0 leaves i at 1,
    // and the loop goes on at 2. With "--hourly-rate=40" i stays at 0. After kNotMine i has not
    // moved, so args[i] is still the unknown argument.
    CostParse parse = ParseCostOption(args, i, factors, error);
    if (parse == CostParse::kError) return UsageError(error, StatsUsage());
    if (parse == CostParse::kNotMine)
      return UsageError("unknown stats argument " + args[i], StatsUsage());
  }
  return WithDataDir(global, [&](const DataDir& dir) {
    StatisticsFigures figures;
    // The true sends the trace to standard output with or without --verbose.
    int rc = RunStatsStep(global, dir, factors, true, figures);
    if (rc != kExitOk) return rc;
    std::printf("Report in %s and %s\n", dir.File(kStatPrintFile).c_str(),
                dir.File(kStatCsvFile).c_str());
    return kExitOk;
  });
}

int RunResults(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(kResultsUsage);
    return kExitOk;
  }
  if (!args.empty()) return UsageError("results takes no arguments", kResultsUsage);
  return WithDataDir(global, [&](const DataDir& dir) {
    ScanReportReader reader(dir.File(kScanReportFile), kResultsLineWidth);
    // Without a scan report the command fails with a message instead of printing nothing and
    // returning kExitOk.
    if (!reader.ok()) return Fail(Error{std::string(kResultsInputMissing)});
    // The loop refills this one object; PrintLine drops the blanks at the end of each line's text.
    ScanReportLine line;
    while (reader.Next(line)) PrintLine(stdout, line.text);
    return kExitOk;
  });
}

int RunReport(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(ReportUsage());
    return kExitOk;
  }
  HtmlOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    // The source root is an option of scan too, where assess takes it from.
    if (OptionArg root = SplitOptionArg(args[i]); root.name == "--source-root") {
      // A missing value and an empty one, as in "--source-root=", get the same message, so the
      // text in ERROR is not used here.
      if (!TakeOptionValue(args, i, root, error) || root.value.empty()) {
        return UsageError("--source-root needs a value", ReportUsage());
      }
      options.source_root = root.value;
      continue;
    }
    HtmlParse parse = ParseHtmlOption(args, i, options, error);
    if (parse == HtmlParse::kError) return UsageError(error, ReportUsage());
    if (parse == HtmlParse::kNotMine)
      return UsageError("unknown report argument " + args[i], ReportUsage());
  }
  // Checked after the loop because the options may come in any order. ParseHtmlOption refuses an
  // empty value, so an empty output means that --html was not given.
  if (options.output.empty()) return UsageError("report needs --html FILE", ReportUsage());
  return WithDataDir(global, [&](const DataDir& dir) {
    HtmlReportEnd end;
    // A page refused over the hit limit still gives kExitOk here, and TellHtmlStep turns it into
    // kExitUsage. Its code must therefore be returned, not rc.
    const int rc = WriteHtmlStep(dir, options, end);
    return rc != kExitOk ? rc : TellHtmlStep(end, options);
  });
}

// Nothing else in this file refers to RunXref; the command is reached through the entry given to
// this object. The same holds for the four registrars below.
const CommandRegistrar kXref{
    {"xref", "cross reference of the last scan by term, file and line", RunXref, 50}};
const CommandRegistrar kSummary{
    {"summary", "summary of the last scan, each reported line once", RunSummary, 60}};
const CommandRegistrar kStats{
    {"stats", "statistics and cost estimate of the last scan", RunStats, 70}};
const CommandRegistrar kReport{
    {"report", "the assessment of the last scan as one HTML page", RunReport, 75}};
const CommandRegistrar kResults{{"results", "print the last scan report", RunResults, 40}};

}  // namespace

// An option of another parser returns kNotMine before I, FACTORS or ERROR is touched, so a caller
// can offer the same argument to the next parser.
CostParse ParseCostOption(const std::vector<std::string>& args, size_t& i, CostFactors& factors,
                          std::string& error) {
  OptionArg option = SplitOptionArg(args[i]);
  const std::string& name = option.name;
  // A reference, not a copy: TakeOptionValue may fill option.value later from the next argument,
  // and the checks below must see that text.
  const std::string& value = option.value;
  if (name != "--cost-per-line" && name != "--hourly-rate" && name != "--hours-per-year") {
    return CostParse::kNotMine;
  }
  if (!TakeOptionValue(args, i, option, error)) return CostParse::kError;
  bool ok = false;
  if (name == "--cost-per-line") {
    ok = ParseAmount(value, factors.cost_per_line_cents);
    if (!ok) error = "--cost-per-line takes an amount from 0.00 to 99.99, not " + value;
  } else if (name == "--hourly-rate") {
    ok = ParseWhole(value, 999, factors.hourly_rate);
    if (!ok) error = "--hourly-rate takes a whole number from 0 to 999, not " + value;
  } else {
    ok = ParseWhole(value, 99999, factors.hours_per_year);
    if (!ok) error = "--hours-per-year takes a whole number from 0 to 99999, not " + value;
  }
  return ok ? CostParse::kTaken : CostParse::kError;
}

HtmlParse ParseHtmlOption(const std::vector<std::string>& args, size_t& i, HtmlOptions& options,
                          std::string& error) {
  OptionArg option = SplitOptionArg(args[i]);
  const std::string& name = option.name;
  const std::string& value = option.value;
  if (name != "--html" && name != "--baseline" && name != "--html-max-hits") {
    return HtmlParse::kNotMine;
  }
  if (!TakeOptionValue(args, i, option, error)) return HtmlParse::kError;
  // An empty output stands for no page in HtmlOptions, so "--html=" has to be refused here rather
  // than stored.
  if (value.empty()) {
    error = name + " needs a value";
    return HtmlParse::kError;
  }
  if (name == "--html") {
    options.output = value;
  } else if (name == "--baseline") {
    options.baseline = value;
  } else {
    // Twelve digits, at most 999999999999, fit in 64 bits, so std::stoull cannot throw. Zero is
    // accepted.
    if (value.size() > 12 || !IsAllDigits(value)) {
      error = "--html-max-hits takes a whole number, not " + value;
      return HtmlParse::kError;
    }
    options.max_hits = std::stoull(value);
  }
  return HtmlParse::kTaken;
}

int WriteHtmlStep(const DataDir& dir, const HtmlOptions& options, HtmlReportEnd& end) {
  // The fields are given by position. Output, baseline and source root are all strings, so
  // swapping two of them would still compile. The flag lets the writer see a cancel while it
  // works.
  Result<HtmlReportEnd> written =
      WriteHtmlReport({dir.root().string(), options.output, options.baseline, options.max_hits,
                       options.source_root, CancelSignals::flag()});
  if (!written.ok()) return Fail(written.error());
  // A cancel arrives as a successful Result with its own mark, so it needs a test besides ok().
  // The refused mark is left in END for TellHtmlStep.
  if (written->cancelled) return Fail(Error{std::string(kCancelledMessage)});
  end = std::move(*written);
  return kExitOk;
}

// Expects the END of a WriteHtmlStep that returned kExitOk. A refusal prints no counts and no path
// on standard output.
int TellHtmlStep(const HtmlReportEnd& end, const HtmlOptions& options) {
  if (end.refused) {
    PrintLine(stderr, end.message);
    return kExitUsage;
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
  if (!run.ok()) return Fail(run.error());
  // A run can return ok although a signal has come in; it then still counts as cancelled, and
  // TOTALS stays as the caller had it.
  if (CancelSignals::cancelled()) return Fail(Error{std::string(kCancelledMessage)});
  // Comes after both checks so that a failed or cancelled run does not show the end line. It goes
  // through Progress and so needs --verbose.
  observer.Progress(kXrefEndLine);
  totals = std::move(*run);
  return kExitOk;
}

// Keeps the order of RunXrefStep: error, cancel, end line, then the totals, which change only with
// kExitOk.
int RunSummaryStep(const GlobalOptions& global, const DataDir& dir, SummaryTotals& totals) {
  BatchReportObserver observer(global.verbose);
  Result<SummaryTotals> run = SummaryRun(dir.root().string(), observer);
  if (!run.ok()) return Fail(run.error());
  if (CancelSignals::cancelled()) return Fail(Error{std::string(kCancelledMessage)});
  observer.Progress(kSummaryEndLine);
  totals = std::move(*run);
  return kExitOk;
}

int RunStatsStep(const GlobalOptions& global, const DataDir& dir, const CostFactors& factors,
                 bool print_list, StatisticsFigures& figures) {
  // Unlike the other two runs, this one tests for a cancel before it starts: BatchList2 only
  // receives lines and passes no cancel on to the calculation.
  if (CancelSignals::cancelled()) return Fail(Error{std::string(kCancelledMessage)});
  // The null stream, for neither PRINT_LIST nor --verbose, makes BatchList2 drop the trace while
  // the figures are still calculated.
  BatchList2 list(print_list ? stdout : (global.verbose ? stderr : nullptr));
  Result<StatisticsFigures> run = CalculateStatistics({dir.root().string(), factors}, list);
  if (!run.ok()) return Fail(run.error());
  figures = *run;
  return kExitOk;
}

}  // namespace datehunt::batch
