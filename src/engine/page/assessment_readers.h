// The readers LoadAssessment builds the assessment with besides the run record and the scan
// report: the copybooks' figures of copyprt.txt and the comparison with a baseline.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/page/assessment.h"
#include "engine/scan/baseline.h"
#include "engine/shell/data_dir.h"

namespace datehunt {

// The hits of the scan report, by program (as Assessment::programs) and in the report's order:
// the line number and the entry (an index into Assessment::entries) of each.
using ReportHits = std::vector<std::vector<std::pair<uint64_t, uint32_t>>>;

// The figures of copyprt.txt for the programs and copybooks of A, matched by their names;
// nothing when the report names no copybook (the scan did not follow COPY statements).
void ReadCopyReport(const DataDir& dir, Assessment& a);

// Marks the hits of A new or unchanged against BASELINE by their fingerprints, made as the scan
// makes them: each program is read again as the scan read it (scanfmt.txt), its path taken
// below SOURCE_ROOT (empty: the folder the scan ran in). A source changed since the scan cannot
// be fingerprinted: its hits count as new, and a warning says so. The baseline's hits not found
// are absent, each counted for the program its path names; the hits only under REPLACING, which
// have no line on the page, are left out of the comparison.
void CompareWithBaseline(const DataDir& dir, const Baseline& baseline,
                         const std::string& source_root, const ReportHits& report_hits,
                         Assessment& a);

}  // namespace datehunt
