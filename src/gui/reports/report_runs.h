// The cross-reference and summary runs of the main window as worker jobs: both stages run on the
// worker thread; the table window is opened by the main window once the job is done, from what
// the job leaves in its outcome.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "gui/app/worker_run.h"

namespace datehunt {

// What a run leaves for the main window, written by the worker and read once the run has ended.
struct ReportRunOutcome {
  // The second stage wrote its reports: open the table window.
  bool open_window = false;
  // The LIST1 line that ends the handler once the window has been closed; empty when the run
  // stopped before its second stage ("scanprt.txt is missing. Ending Run.").
  std::string end_line;
  // Summary runs: the shared record count of the summary window, set once the run has put its
  // files in place.
  std::optional<std::string> save_count;
};

// "&Cross Reference": stage 1 and DHMAP over DATA_DIR, with their LIST1 lines and messages. A
// cancel stops the run between its stages, and then no window opens.
RunJob CrossReferenceJob(std::string data_dir, std::shared_ptr<ReportRunOutcome> outcome);

// "Su&mmarize": stage 1 and DHSUM over DATA_DIR, with their LIST1 lines and messages; cancelled
// like the cross reference.
RunJob SummaryJob(std::string data_dir, std::shared_ptr<ReportRunOutcome> outcome);

}  // namespace datehunt
