// The summary run: stage 1 turns scanprt.txt into summary.txt (each reported line once, in the
// order of the report, then a count record); DHSUM writes the printable sumprt.txt and the
// comma-delimited sumprt.csv from it. Both stages stream: memory does not grow with the report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/reports/report_observer.h"
#include "engine/shell/result.h"

namespace datehunt {

inline constexpr std::string_view kSummaryStartLine = "Start summary processing";
inline constexpr std::string_view kSummaryAlsoLine =
    "Summary report can also be found in sumprt.txt";
// The front end adds this line once the summary window has been closed.
inline constexpr std::string_view kSummaryEndLine = "End summary Processing";

struct SummaryTotals {
  uint64_t records = 0;  // summary records before the count record
  // The shared record count for the summary window: 5 digits, 99999 when the count has more.
  std::string save_count;
};

// Stage 1: reads DATA_DIR/scanprt.txt and replaces DATA_DIR/summary.txt. The error is the
// "missing" message when the report cannot be opened, and then no file is changed.
Result<SummaryTotals> SummaryStage1(const std::string& data_dir);

// DHSUM: reads DATA_DIR/summary.txt, count record included, and replaces sumprt.txt and
// sumprt.csv; on failure both keep their earlier content.
Status DhSum(const std::string& data_dir);

// The shared record count for RECORDS summary records: 5 digits, 99999 when the count has more.
std::string SaveCountOf(uint64_t records);

// Both stages, with the run's progress lines (all but kSummaryEndLine) and the observer's end of
// the first stage; the three files are put in place as one set. When the observer is Cancelled()
// after stage 1, the run returns its totals with the earlier run's three files left as they were,
// as XrefRun does.
Result<SummaryTotals> SummaryRun(const std::string& data_dir, ReportObserver& observer);

}  // namespace datehunt
