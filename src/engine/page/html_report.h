// The assessment as one HTML page: the last scan (its run record and scanprt.txt), the cost
// factors of the last statistics run, the source lines around every hit and, optionally, the
// hits of an earlier run to compare with, loaded as the model of assessment.h and rendered by
// html_render.h. WriteHtmlReport does both, within a limit of hits, and writes the page.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/page/assessment.h"
#include "engine/page/html_render.h"
#include "engine/page/html_text.h"
#include "engine/shell/result.h"

namespace datehunt {

// Hits past which the page is refused, unless the caller sets another limit.
inline constexpr uint64_t kDefaultHtmlMaxHits = 250000;

struct HtmlReportRequest {
  std::string data_dir;
  std::string output_path;    // the page, replaced atomically
  std::string baseline_path;  // empty: no baseline
  uint64_t max_hits = kDefaultHtmlMaxHits;
  std::string source_root = {};  // of the baseline's fingerprints; empty: the scan's folder
  // Polled while the page is made; once set, the run ends as cancelled and writes no page.
  const std::atomic<bool>* cancel = nullptr;
};

struct HtmlReportEnd {
  bool refused = false;    // the scan has more hits than max_hits; no page was written
  bool cancelled = false;  // the request's cancel flag was set; no page was written
  std::string message;     // when refused: why, and what narrows the scan
  uint64_t programs = 0;
  uint64_t hits = 0;
  uint64_t distinct_lines = 0;
  bool folder = false;                // a report folder was written, not the single page
  std::vector<size_t> program_pages;  // of a folder: the programs that have a page, by index
};

// Writes the page of the last scan of REQUEST.data_dir to REQUEST.output_path; a path that does
// not end in ".html" (in any case) is a folder, which gets the report folder (report_folder.h).
Result<HtmlReportEnd> WriteHtmlReport(const HtmlReportRequest& request);

// The page the main window wrote into the data directory before it wrote the folder.
inline constexpr std::string_view kAssessmentPageFile = "assessment.html";
// The report folder the main window writes into the data directory.
inline constexpr std::string_view kAssessmentFolder = "assessment";

// Whom the refusal message advises: a dhbatch user (the options that narrow the scan, and the
// folder, which has no limit by default), a user of the main window, or a dhbatch user whose
// report folder was refused over the limit the user set.
enum class HtmlLimitAdvice { kCommandLine, kWindow, kFolder };

// The refusal message for a scan of HITS hits over LIMIT.
std::string HtmlLimitMessage(uint64_t hits, uint64_t limit,
                             HtmlLimitAdvice advice = HtmlLimitAdvice::kCommandLine);

}  // namespace datehunt
