#include "gui/reports/results.h"

#include "engine/formats/scan_report_layout.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace sr = scan_report;

Status AppendScanReport(const std::string& path, LineListModel& list, const WholeNames& names) {
  ScanReportReader reader(path, kResultsLineWidth);
  if (!reader.ok()) return Error{std::string(kResultsInputMissing)};
  std::vector<std::string> lines;
  // The headings whose name the report holds cut: their rows (from the first appended) and the
  // whole name they show.
  std::vector<std::pair<int, std::string>> shown;
  size_t file_number = 0;
  ScanReportLine line;
  // Readers pad every line with spaces, so trailing spaces carry nothing and are not kept.
  while (reader.Next(line)) {
    if (line.kind == ScanLineKind::kFileHeading) {
      const std::string name = HeadingFileName(line.text);
      std::string heading(sr::kFileHeadingPrefix);
      heading.append(names.Resolve(file_number++, name, sr::kFileNameWidth));
      if (heading != TrimRight(line.text)) {
        shown.emplace_back(static_cast<int>(lines.size()), std::move(heading));
      }
    }
    lines.emplace_back(TrimRight(line.text));
  }
  const int first = list.rowCount();
  list.Append(std::move(lines));
  for (auto& [row, text] : shown) list.SetShown(first + row, std::move(text));
  return {};
}

std::optional<HitLocation> PickHit(const std::vector<std::string>& lines, size_t row,
                                   const WholeNames& names) {
  if (row >= lines.size()) return std::nullopt;
  return HitAt([&lines](size_t i) { return std::string_view(lines[i]); }, row, names);
}

}  // namespace datehunt
