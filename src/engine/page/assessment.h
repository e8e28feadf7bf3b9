// The model of the assessment page: what the last scan of a data directory found, program by
// program, with the source lines around its hits, the copybooks' figures, the cost factors and,
// optionally, the comparison with an earlier run's hits.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assess/statistics.h"
#include "engine/formats/run_record.h"
#include "engine/scan/baseline.h"
#include "engine/scan/hit.h"
#include "engine/scan/line_matcher.h"
#include "engine/shell/result.h"

namespace datehunt {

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

  // Of an outline: the hit lines let go until ReadProgramHits gives them back, and the entries
  // they hold, each once, in order.
  uint64_t released_lines = 0;
  std::vector<uint32_t> hit_entries;

  uint64_t distinct_lines() const { return hit_lines.empty() ? released_lines : hit_lines.size(); }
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

// LoadAssessment without the sources' lines, for a writer that takes one program at a time: each
// program's state comes from its size and modification time against the scan's record. Without
// a baseline each program's hit lines are let go as soon as the report's part of it is read
// (released_lines and hit_entries keep what the index needs), for ReadProgramHits to give back
// one program at a time; with one they stay, as the comparison needs them all. ProgramLines
// then reads a program's source lines.
Result<Assessment> LoadAssessmentOutline(const std::string& data_dir,
                                         const Baseline* baseline = nullptr,
                                         const std::string& source_root = {},
                                         const std::atomic<bool>* cancel = nullptr);

// Calls EACH with the index of every program of the outline A in turn, the program's hit lines
// (the report's text, its entries) given back for the call and let go after it: the scan report
// is read again, so that no more than one program's hit lines are held at a time.
Status ReadProgramHits(const std::string& data_dir, Assessment& a,
                       const std::function<void(size_t)>& each);

// The source lines of the programs of an outline, one program at a time.
class ProgramLines {
 public:
  explicit ProgramLines(const Assessment& a);
  // Gives P, a program of A, what LoadAssessment gives it: the source's text of its hit lines,
  // the lines around them and the matched words; a source that cannot be read now is kMissing.
  void Read(const Assessment& a, ProgramView& p);
  // Frees what Read gave P and the report's text of its hit lines, once its page is written.
  static void Drop(ProgramView& p);

 private:
  LineMatcher matcher_;
  std::vector<Hit> found_;
};

}  // namespace datehunt
