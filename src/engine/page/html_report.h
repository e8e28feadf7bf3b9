// The assessment as one HTML page: the last scan (its run record and scanprt.txt), the cost
// factors of the last statistics run, the source lines around every hit and, optionally, the
// hits of an earlier run to compare with. The page is self-contained (inline style sheet, SVG
// and script, no network access); every byte that comes from outside (source text, file names,
// entries) is escaped.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assess/statistics.h"
#include "engine/formats/run_record.h"
#include "engine/scan/baseline.h"
#include "engine/scan/hit.h"
#include "engine/shell/result.h"

namespace datehunt {

// Hits past which the page is refused, unless the caller sets another limit.
inline constexpr uint64_t kDefaultHtmlMaxHits = 250000;

// What the page says of a source file against the scan's record of it.
enum class SourceState {
  kUnchanged,  // same size and modification time: its lines are shown around the hits
  kChanged,    // changed since the scan: the report's text of each hit is shown, no context
  kMissing,    // gone or unreadable since the scan
  kNotFound,   // the scan could not open it either
};

// One line of a program that holds hits.
struct HitLineView {
  uint64_t number = 0;
  std::string text;                   // the source line, or the report's text when changed
  std::vector<uint32_t> entries;      // indexes into Assessment::entries, in report order
  std::vector<WordRange> marks;       // the matched words in TEXT, sorted, not overlapping
  std::vector<uint32_t> new_entries;  // with a baseline: the entries of this line's new hits
};

struct ProgramView {
  std::string name;
  SourceState state = SourceState::kUnchanged;
  uint64_t lines = 0;
  uint64_t hits = 0;
  std::vector<HitLineView> hit_lines;       // by line number
  std::map<uint64_t, std::string> context;  // the lines around the hits, when unchanged
  uint64_t new_hits = 0;                    // with a baseline
  uint64_t absent_hits = 0;                 // with a baseline: its hits that are gone
  // When the scan followed COPY statements (copyprt.txt names a copybook):
  bool copybook = false;                 // a COPY includes this file
  std::vector<std::string> included_by;  // of a copybook: the programs that include it
  // Of a program: the copybooks it includes, directly or not, each once, with their hits.
  std::vector<std::pair<std::string, uint64_t>> copybooks;
  uint64_t copybook_hits = 0;   // the hits of those copybooks, each copybook once
  uint64_t replaced_hits = 0;   // hits only under the REPLACING of a COPY
  uint64_t copybook_lines = 0;  // the copybook lines that hold either, each once

  uint64_t distinct_lines() const { return hit_lines.size(); }
  // The hits a program gets from its copybooks, those only under REPLACING included.
  uint64_t hits_from_copybooks() const { return copybook_hits + replaced_hits; }
};

struct Assessment {
  ScanRunRecord run;
  std::vector<std::string> entries;   // the entries that hit, in table order
  std::vector<uint64_t> entry_hits;   // by entry
  std::vector<ProgramView> programs;  // every listed file, in scan order
  bool has_copybooks = false;         // the scan followed COPY to at least one copybook
  uint64_t hits = 0;
  uint64_t distinct_lines = 0;
  CostFactors factors;
  bool factors_from_statistics = false;
  std::vector<std::string> warnings;  // about reports and sources out of step with the scan
  bool has_baseline = false;
  uint64_t baseline_new = 0;
  uint64_t baseline_absent = 0;
};

// Reads the last scan of DATA_DIR. An error when the scan left no run record or no report.
// With BASELINE, its hits are compared with the scan's by their fingerprints, as
// `dhbatch scan --baseline` compares them, the paths taken below SOURCE_ROOT (empty: the
// folder the scan ran in). Once CANCEL is set it reads no more sources, and what it returns is
// not the whole assessment.
Result<Assessment> LoadAssessment(const std::string& data_dir, const Baseline* baseline = nullptr,
                                  const std::string& source_root = {},
                                  const std::atomic<bool>* cancel = nullptr);

// The page of ASSESSMENT.
std::string RenderAssessmentHtml(const Assessment& assessment);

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
};

// Writes the page of the last scan of REQUEST.data_dir to REQUEST.output_path.
Result<HtmlReportEnd> WriteHtmlReport(const HtmlReportRequest& request);

// The page the main window writes into the data directory.
inline constexpr std::string_view kAssessmentPageFile = "assessment.html";

// Whom the refusal message advises: a dhbatch user (the options that narrow the scan) or a
// user of the main window.
enum class HtmlLimitAdvice { kCommandLine, kWindow };

// The refusal message for a scan of HITS hits over LIMIT.
std::string HtmlLimitMessage(uint64_t hits, uint64_t limit,
                             HtmlLimitAdvice advice = HtmlLimitAdvice::kCommandLine);

// TEXT with &, <, >, " and ' as character references, and any byte that is not part of valid
// UTF-8 taken as the Latin-1 character of that value.
std::string HtmlEscape(std::string_view text);

}  // namespace datehunt
