// The statistics on any scanstat.txt: they never crash, every row of statprt.csv is a strict
// comma-delimited row, and the totals are the sums of what the records hold.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assess/statistics.h"
#include "engine/formats/scanstat_counts.h"
#include "engine/formats/scanstat_layout.h"
#include "engine/shell/fixed_text.h"
#include "fuzz/fuzz_support.h"
#include "support/strict_csv.h"

// Feeds the input to CalculateStatistics as the scanstat.txt of a scratch directory, then sums
// lines and hits over the same bytes in memory and compares both totals with the figures returned.
// SOURCE_DATE_EPOCH is set once, before the first input, so that an input gives the same result on
// each run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datehunt;
  const auto dir = fuzz::ScratchDir();
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::WriteBytes(dir / "scanstat.txt", text);
  StatisticsRequest request;
  request.data_dir = dir.string();
  // The first byte also serves as the price of a line, 0 to 255 cents, while staying part of the
  // file. Empty input has no data[0] and keeps the default.
  if (size > 0) request.factors.cost_per_line_cents = data[0];
  StatisticsObserver quiet;
  Result<StatisticsFigures> figures = CalculateStatistics(request, quiet);
  fuzz::Check(figures.ok(), "the statistics failed on a readable scanstat.txt");
  const std::string csv = fuzz::ReadBytes(dir / "statprt.csv");
  for (std::string_view row : fuzz::SplitLines(csv)) {
    auto fields = test::ParseStrictCsvRow(row);
    // An empty last field means that the row ends in its delimiter.
    fuzz::Check(fields.has_value() && fields->back().empty(), "a row of statprt.csv is not strict");
  }

  // The totals, summed here over the records the statistics count.
  uint64_t lines = 0;
  uint64_t hits = 0;
  for (std::string_view line : fuzz::ReaderLines(text)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The width is settled first because substr at kLinesAt throws on a string shorter than that.
    const std::string record = Fit(line, kRecordWidth);
    const std::string_view name = std::string_view(record).substr(0, scanstat::kNameWidth);
    // A blank name or one of zeros alone, such as 000, marks a record left out of both sums.
    if (IsBlank(name) || name.find_first_not_of('0') == std::string_view::npos) continue;
    const StatsCounts counts = ReadStatsCounts(std::string_view(record).substr(scanstat::kLinesAt));
    lines += counts.lines;
    hits += counts.hits;
  }
  fuzz::Check(figures->total_lines == lines, "the line total is not the sum of the records");
  fuzz::Check(figures->total_hits == hits, "the hit total is not the sum of the records");
  return 0;
}
