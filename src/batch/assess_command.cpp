// dhbatch assess: the whole assessment in one go (scan, cross reference, summary and
// statistics), then a short plain-text digest of what was found and where the reports are.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_scan.h"
#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/html_options.h"
#include "batch/option_table.h"
#include "batch/report_steps.h"
#include "batch/scan_options.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/signals.h"

namespace datehunt::batch {
namespace {

// Runs the assessment as a chain: the arguments are split between the cost and page options and
// the scan's own, then the scan, cross reference, summary, statistics and optional page run in
// that order, and one commit puts their outputs in place. The totals each step returns are kept in
// memory for PrintDigest, which prints only after the commit. A step that fails ends the run with
// its own code, while a scan that completed with unreadable files lets the rest go on and gives
// its code at the end.
constexpr size_t kTermsShown = 10;

// The option lines come from OptionsHelp; --help is added by hand because RunAssess handles it
// before ParseOption sees it.
std::string Usage() {
  return std::string(
             "usage: dhbatch [--data-dir DIR] [--verbose] assess [OPTIONS] [PATH ...]\n\n"
             "Scans the files (the PATHs, or with none the files of scan.txt) for the entries of\n"
             "user.txt, then writes the cross reference, the summary and the statistics with\n"
             "the cost estimate, and prints a digest: files, lines, hits per term, cost, hours,\n"
             "man-years and the path of every report. A data directory without any user.txt\n"
             "is searched for the shipped default terms, and stderr says so. With --html, the\n"
             "assessment is also written as one HTML page (a name ending in .html) or as a\n"
             "report folder (any other name); a page refused over --html-max-hits leaves the\n"
             "other reports written and exits with 2. Every output goes in place\n"
             "once the last step has ended: a failure, a cancel or a kill before then leaves\n"
             "all the previous ones.\n\n"
             "Options:\n") +
         OptionsHelp(kAssess) + "  --help                     show this help\n";
}

// The %llu of printf needs exactly unsigned long long, and uint64_t is another type on some
// platforms.
unsigned long long U(uint64_t v) {
  return static_cast<unsigned long long>(v);
}

void PrintDigest(const DataDir& dir, const ScanTotals& scan, const XrefTotals& xref,
                 const SummaryTotals& summary, const StatisticsFigures& f,
                 const CostFactors& factors) {
  std::printf("DATEHUNT assessment\n");
  std::printf("Files scanned:  %llu of %llu\n", U(scan.files_scanned), U(scan.files_listed));
  std::printf("Lines read:     %llu\n", U(scan.lines));
  std::printf("Hits:           %llu on %llu lines\n", U(scan.hits), U(summary.records));
  // The first entries are taken as they stand, so the heading relies on hits_per_reference coming
  // with the most frequent first. With fewer than ten terms all are shown, with none the heading
  // is dropped.
  const size_t shown = std::min(kTermsShown, xref.hits_per_reference.size());
  if (shown > 0) {
    std::printf("Most frequent terms:\n");
    size_t width = 0;
    // The longest of the shown names sets the column, so the counts line up; names further down
    // the list do not widen it.
    for (size_t i = 0; i < shown; ++i)
      width = std::max(width, xref.hits_per_reference[i].first.size());
    for (size_t i = 0; i < shown; ++i) {
      const auto& [term, hits] = xref.hits_per_reference[i];
      std::printf("  %-*s %llu\n", static_cast<int>(width), term.c_str(), U(hits));
    }
  }
  // Cents are split by integer division: 205 prints as $2.05, the %02 keeping the zero.
  std::printf("Total cost:     $%llu (%llu lines at $%llu.%02llu)\n", U(f.total_cost),
              U(f.date_refs), U(factors.cost_per_line_cents / 100),
              U(factors.cost_per_line_cents % 100));
  std::printf("Hours:          %llu (at $%llu an hour)\n", U(f.job_hours_whole),
              U(factors.hourly_rate));
  // The figure is in ten-thousandths of a man-year: 10050 prints as 1.0050, and without %04 it
  // would read 1.50.
  std::printf("Man-years:      %llu.%04llu (at %llu hours a year)\n", U(f.man_years_e4 / 10000),
              U(f.man_years_e4 % 10000), U(factors.hours_per_year));
  std::printf("Reports:\n");
  for (std::string_view name : {kScanReportFile, kScanCsvFile, kMapPrintFile, kMapCsvFile,
                                kSummaryPrintFile, kSummaryCsvFile, kStatPrintFile, kStatCsvFile}) {
    std::printf("  %s\n", dir.File(name).c_str());
  }
}

// Returns before the data directory is opened when an option, or the place for the page, is not
// usable.
int RunAssess(const GlobalOptions& global, const std::vector<std::string>& args) {
  ScanOptions options;
  CostFactors factors;
  HtmlOptions html;
  std::vector<std::string> scan_args;
  bool only_paths = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (only_paths) {
      scan_args.push_back(args[i]);
      continue;
    }
    if (args[i] == "--") {
      only_paths = true;
      // The marker is passed on too, so that ParseScanOptions also takes what follows as paths,
      // even a name that begins with a dash.
      scan_args.push_back(args[i]);
      continue;
    }
    if (args[i] == "--help" || args[i] == "-h") {
      PrintCommandHelp(Usage().c_str());
      return kExitOk;
    }
    // The cost and page options here; the scan's after the repository's defaults.
    std::string error;
    OptionTarget target{.cost = &factors, .html = &html};
    // The cost options are tried first and the page options only if that table does not know the
    // argument. An argument neither knows is left for ParseScanOptions, and an error from either
    // ends the run.
    OptionParse parse = ParseOption(args, i, kAssess, Fills::kCost, target, error);
    if (parse == OptionParse::kNotMine) {
      parse = ParseOption(args, i, kAssess, Fills::kHtml, target, error);
    }
    if (parse == OptionParse::kError) return UsageError(error, Usage());
    if (parse == OptionParse::kNotMine) scan_args.push_back(args[i]);
  }
  std::string error;
  // Set ahead of the call because ParseScanOptions receives it inside options.
  options.defaults_without_scan_only = true;
  if (!ParseScanOptions(scan_args, options, error)) return UsageError(error, Usage());
  if (!options.scan_only.empty()) {
    return UsageError(options.scan_only.front() + " is an option of scan, not of assess", Usage());
  }
  // The source root is known only once the scan options are parsed. The page's output is checked
  // here, so that an unusable one is reported before a long scan and not after it.
  html.source_root = options.source_root;
  if (const int usable = CheckHtmlOutput(html); usable != kExitOk) return usable;

  // Every output of the assessment goes in place at the end, as one set: a failure, a cancel
  // or a kill before then leaves the previous run's, each later step reading the new outputs
  // of the steps before it where they wait.
  Result<DataDir> dir = OpenDataDir(global);
  if (!dir.ok()) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return kExitRunError;
  }
  // Must stand before the first step that writes and last until Commit; each early return below
  // leaves without committing.
  CommitGroup outputs(dir->root().string());
  ScanTotals scan;
  bool completed = false;
  // A file that could not be read leaves the assessment to go on; its status stays.
  const int scan_rc = RunScanForBatch(global, options, false, &scan, &completed);
  if (!completed) return scan_rc;
  int rc;
  XrefTotals xref;
  // The order matters, since later steps read what earlier ones wrote.
  if ((rc = RunXrefStep(global, *dir, xref)) != kExitOk) return rc;
  SummaryTotals summary;
  if ((rc = RunSummaryStep(global, *dir, summary)) != kExitOk) return rc;
  StatisticsFigures figures;
  if ((rc = RunStatsStep(global, *dir, factors, false, figures)) != kExitOk) return rc;
  HtmlReportEnd page;
  if (!html.output.empty() && (rc = WriteHtmlStep(*dir, html, page)) != kExitOk) return rc;
  // The last look for a cancel before the outputs are replaced; it catches a signal that came
  // after the scan had ended.
  if (CancelSignals::cancelled()) {
    std::fprintf(stderr, "%s\n", std::string(kCancelledMessage).c_str());
    return kExitRunError;
  }
  if (Status committed = outputs.Commit(); !committed.ok()) {
    std::fprintf(stderr, "%s\n", committed.error().message.c_str());
    return kExitRunError;
  }
  // Printed only now, when the paths it lists hold this run's reports.
  PrintDigest(*dir, scan, xref, summary, figures, factors);
  // The page's own outcome is told after the commit, so a bad one leaves the other reports in
  // place, and its code then wins over scan_rc.
  if (!html.output.empty() && (rc = TellHtmlStep(page, html)) != kExitOk) return rc;
  return scan_rc;
}

// Constructed at program start. RunAssess is local to this file and is reached through the pointer
// handed over here.
const CommandRegistrar kAssess{
    {"assess", "the whole assessment: scan, cross reference, summary, statistics", RunAssess, 5}};

}  // namespace
}  // namespace datehunt::batch
