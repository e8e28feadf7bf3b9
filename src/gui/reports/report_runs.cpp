#include "gui/reports/report_runs.h"

#include <cstdio>
#include <utility>

#include "engine/reports/summary.h"
#include "engine/reports/xref.h"

namespace datehunt {
namespace {

// Progress lines go to LIST1; the sort-status line goes to standard output; the sink's cancel
// flag stops a run between its stages. Once the first stage has ended, the handler ends with
// END_LINE, whether the second stage succeeds or not.
class SinkObserver : public ReportObserver {
 public:
  SinkObserver(RunSink& sink, ReportRunOutcome& outcome, std::string_view end_line)
      : sink_(sink), outcome_(outcome), end_line_(end_line) {}
  void Progress(std::string_view line) override { sink_.ListAdd(std::string(line)); }
  void Diagnostic(std::string_view line) override {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
  }
  void FirstStageEnded(uint64_t) override { outcome_.end_line = std::string(end_line_); }
  bool Cancelled() const override { return sink_.cancel()->load(); }

 private:
  RunSink& sink_;
  ReportRunOutcome& outcome_;
  std::string_view end_line_;
};

RunEnd Fail(RunSink& sink, const Error& error) {
  sink.Message(error.message, std::string(kErrorTitle));
  return RunEnd::kError;
}

// Cancel is honoured between the stages: a stage that has begun runs to its end, so every file
// is either the new one or the earlier run's, never half written.
bool Cancelled(RunSink& sink, std::string_view line) {
  if (!sink.cancel()->load()) return false;
  sink.ListAdd(std::string(line));
  return true;
}

constexpr std::string_view kXrefCancelled = "XREF processing cancelled.";
constexpr std::string_view kSummaryCancelled = "Summary processing cancelled.";

}  // namespace

RunJob CrossReferenceJob(std::string data_dir, std::shared_ptr<ReportRunOutcome> outcome) {
  return [data_dir = std::move(data_dir), outcome = std::move(outcome)](RunSink& sink) {
    SinkObserver observer(sink, *outcome, kXrefEndLine);
    // Both stages in one call: the sort takes stage 1's records in memory, not from map.txt.
    const Result<XrefTotals> mapped = XrefRun(data_dir, observer);
    if (!mapped.ok()) return Fail(sink, mapped.error());
    if (Cancelled(sink, kXrefCancelled)) return RunEnd::kCancelled;
    outcome->open_window = true;
    return RunEnd::kNormal;
  };
}

RunJob SummaryJob(std::string data_dir, std::shared_ptr<ReportRunOutcome> outcome) {
  return [data_dir = std::move(data_dir), outcome = std::move(outcome)](RunSink& sink) {
    SinkObserver observer(sink, *outcome, kSummaryEndLine);
    // Both stages in one call, so that summary.txt and its two reports go into place together.
    const Result<SummaryTotals> totals = SummaryRun(data_dir, observer);
    if (!totals.ok()) return Fail(sink, totals.error());
    if (Cancelled(sink, kSummaryCancelled)) return RunEnd::kCancelled;
    // The record count of the summary.txt now in place.
    outcome->save_count = totals->save_count;
    outcome->open_window = true;
    return RunEnd::kNormal;
  };
}

}  // namespace datehunt
