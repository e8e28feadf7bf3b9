// The printable and comma-delimited reports of a date-field analysis: fldprt.txt and fldprt.csv
// (each date item of each program) and impact.txt and impact.csv (each statement line that
// touches a date item, once).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/fields/civil_date.h"
#include "engine/fields/field_analysis.h"
#include "engine/model/program_model.h"
#include "engine/shell/data_dir.h"  // kFieldPrintFile ...: the reports' names

namespace datehunt {

// "NAME OF GROUP OF RECORD", up to the item's level-01 record.
std::string QualifiedName(const DataItem& item);

// What the reports are made from: the programs of the run, what the analysis found in them, and
// the date the horizon counts from.
struct FieldReportInput {
  const std::vector<ProgramModel>& programs;
  const FieldAnalysis& analysis;
  Horizon horizon;
  std::string run_date;  // YYMMDD, for the title lines
};

// "two-digit-year 2000", "window 2049 (pivot 50)": a risk as the reports name it, with "!" after
// it when it breaks within the horizon (or already has).
std::string RiskText(const FieldRisk& risk, const Horizon& horizon);

// The reason chain of FIELD in one line: its seed, then each statement that carried it.
std::string ReasonText(const FieldReportInput& in, const DateField& field);

std::string FieldPrintText(const FieldReportInput& in);
std::string FieldPrintCsv(const FieldReportInput& in);
std::string ImpactPrintText(const FieldReportInput& in);
std::string ImpactPrintCsv(const FieldReportInput& in);

}  // namespace datehunt
