// The scan-report reader on any scanprt.txt, with the cross reference and the summary run on
// what it reads: neither crashes, every row of mapprt.csv and sumprt.csv is a strict
// comma-delimited row, and sortmap.txt is map.txt sorted.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/reports/report_observer.h"
#include "engine/reports/scan_report.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/map_records.h"
#include "support/strict_csv.h"

namespace {

void CheckStrictCsv(std::string_view text, size_t fields, const char* what) {
  using namespace datehunt;
  for (std::string_view row : fuzz::SplitLines(text)) {
    auto parsed = test::ParseStrictCsvRow(row);
    fuzz::Check(parsed.has_value(), what);
    fuzz::Check(parsed->size() == fields && parsed->back().empty(), what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datehunt;
  const auto dir = fuzz::ScratchDir();
  fuzz::WriteBytes(dir / "scanprt.txt", fuzz::AsText(data, size));

  // The reader alone, to its end.
  {
    ScanReportReader reader((dir / "scanprt.txt").string());
    fuzz::Check(reader.ok(), "scanprt.txt did not open");
    ScanReportLine line;
    while (reader.Next(line)) {
    }
    fuzz::Check(reader.error() == 0, "scanprt.txt failed to read");
  }

  ReportObserver quiet;
  Result<XrefTotals> xref = XrefRun(dir.string(), quiet);
  fuzz::Check(xref.ok(), "the cross reference failed on a readable scan report");
  fuzz::CheckSortedPermutation(fuzz::ReadBytes(dir / "map.txt"),
                               fuzz::ReadBytes(dir / "sortmap.txt"));
  CheckStrictCsv(fuzz::ReadBytes(dir / "mapprt.csv"), 4, "a row of mapprt.csv is not strict");

  Result<SummaryTotals> summary = SummaryRun(dir.string(), quiet);
  fuzz::Check(summary.ok(), "the summary failed on a readable scan report");
  CheckStrictCsv(fuzz::ReadBytes(dir / "sumprt.csv"), 4, "a row of sumprt.csv is not strict");
  return 0;
}
