#include "gui/reports/results.h"

#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

// Position 12 of a heading line, where the file name begins.
constexpr size_t kHeadingNameStart = 11;

}  // namespace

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

std::optional<HitPick> PickHit(const std::vector<std::string>& lines, size_t row) {
  if (row >= lines.size() || !IsHitLine(lines[row])) return std::nullopt;
  const std::optional<size_t> heading =
      FindFileHeadingAbove([&lines](size_t i) { return std::string_view(lines[i]); }, row);
  if (!heading) return std::nullopt;
  const std::string_view heading_line = lines[*heading];
  const std::string_view name =
      heading_line.size() > kHeadingNameStart ? heading_line.substr(kHeadingNameStart) : "";
  return HitPick{std::string(TrimRight(name)), HitLineNumber7(lines[row])};
}

}  // namespace datehunt
