// The date-field analysis as machine records: JSON Lines "field", "use" and "risk" records
// (docs/field-records.md) closed by a "summary" record, or a SARIF 2.1.0 log with a result for
// each risk under one rule per risk kind. Each record has a fingerprint, made as the scan's hits
// make theirs, and against a baseline (an earlier run's output) a state, new or unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields/civil_date.h"
#include "engine/fields/field_analysis.h"
#include "engine/model/program_model.h"
#include "engine/scan/baseline.h"

namespace datehunt {

enum class FieldFormat { kJsonLines, kSarif };

struct FieldRecordSettings {
  FieldFormat format = FieldFormat::kJsonLines;
  std::string source_root;  // fingerprints and SARIF URIs are relative to it; empty: current
  std::string tool_version;
  Horizon horizon;
  const Baseline* baseline = nullptr;
};

// What the records counted; NEW, UNCHANGED and ABSENT only against a baseline, over the records
// of the baseline's kinds: all three for one of JSON Lines, the risks for one of SARIF (its
// date items and uses then get no state).
struct FieldRecordTotals {
  uint64_t fields = 0;
  uint64_t uses = 0;
  uint64_t risks = 0;
  uint64_t new_records = 0;
  uint64_t unchanged = 0;
  uint64_t absent = 0;  // baseline fingerprints this run did not make
  uint64_t new_risks = 0;
};

// The fingerprint entry of each record: "field", "use", "risk:KIND". The text it is made with is
// the record's own (the item's qualified name and program; the verb and the items of a use; the
// item and the pivot of a risk), not its line, so a record keeps its fingerprint when lines are
// added above it; the occurrence counts the records of the same file, entry and text.
std::string FieldRecords(const std::vector<ProgramModel>& programs, const FieldAnalysis& analysis,
                         const FieldRecordSettings& settings, FieldRecordTotals* totals = nullptr);

// The risk kinds a SARIF log has a rule for, in order: the four the analysis tells.
const std::vector<std::string>& FieldRiskRules();

}  // namespace datehunt
