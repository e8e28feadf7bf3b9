#include "gui/reports/results.h"

#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

Status AppendScanReport(const std::string& path, LineListModel& list) {
  ScanReportReader reader(path, kResultsLineWidth);
  if (!reader.ok()) return Error{std::string(kResultsInputMissing)};
  std::vector<std::string> lines;
  ScanReportLine line;
  // Readers pad every line with spaces, so trailing spaces carry nothing and are not kept.
  while (reader.Next(line)) lines.emplace_back(TrimRight(line.text));
  list.Append(std::move(lines));
  return {};
}

std::optional<HitLocation> PickHit(const std::vector<std::string>& lines, size_t row) {
  if (row >= lines.size()) return std::nullopt;
  return HitAt([&lines](size_t i) { return std::string_view(lines[i]); }, row);
}

}  // namespace datehunt
