#include "gui/reports/report_runs.h"

#include <cstdio>

#include "engine/reports/summary.h"
#include "engine/reports/xref.h"

namespace datehunt {
namespace {

// Progress lines go to LIST1; the sort-status line goes to standard output; the sink's cancel
// flag stops a run between its stages.
class SinkObserver : public ReportObserver {
 public:
  explicit SinkObserver(RunSink& sink) : sink_(sink) {}
  void Progress(std::string_view line) override {
    if (line == kXrefAlsoLine) stage1_done_ = true;
    if (line == kSummaryAlsoLine) summary_stage1_done_ = true;
    sink_.ListAdd(std::string(line));
  }
  void Diagnostic(std::string_view line) override {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
  }
  bool Cancelled() const override { return sink_.cancel()->load(); }
  // The cross reference's first stage has ended: from here on the handler ends with its end line.
  bool stage1_done() const { return stage1_done_; }
  bool summary_stage1_done() const { return summary_stage1_done_; }

 private:
  RunSink& sink_;
  bool stage1_done_ = false;
  bool summary_stage1_done_ = false;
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
    SinkObserver observer(sink);
    // Both stages in one call: the sort takes stage 1's records in memory, not from map.txt.
    const Result<XrefTotals> mapped = XrefRun(data_dir, observer);
    // Once stage 1 has ended the handler ends with its end line, whether DHMAP succeeds or not.
    if (observer.stage1_done()) outcome->end_line = std::string(kXrefEndLine);
    if (!mapped.ok()) return Fail(sink, mapped.error());
    if (Cancelled(sink, kXrefCancelled)) return RunEnd::kCancelled;
    outcome->open_window = true;
    return RunEnd::kNormal;
  };
}

RunJob SummaryJob(std::string data_dir, std::shared_ptr<ReportRunOutcome> outcome) {
  return [data_dir = std::move(data_dir), outcome = std::move(outcome)](RunSink& sink) {
    SinkObserver observer(sink);
    // Both stages in one call, so that summary.txt and its two reports go into place together.
    const Result<SummaryTotals> totals = SummaryRun(data_dir, observer);
    if (observer.summary_stage1_done()) outcome->end_line = std::string(kSummaryEndLine);
    if (!totals.ok()) return Fail(sink, totals.error());
    outcome->save_count = totals->save_count;
    if (Cancelled(sink, kSummaryCancelled)) return RunEnd::kCancelled;
    outcome->open_window = true;
    return RunEnd::kNormal;
  };
}

}  // namespace datehunt
