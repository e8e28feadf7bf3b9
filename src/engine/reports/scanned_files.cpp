/*
 * Collects the file names from a scan report's heading lines in one pass, keeping repeats.
 */
#include "engine/reports/scanned_files.h"

#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

std::optional<std::vector<std::string>> FilesOfScanReport(const std::string& path) {
  // Lines are cut at 2050 characters here, so a name keeps at most 2039.
  ScanReportReader reader(path, kResultsLineWidth);
  if (!reader.ok()) return std::nullopt;
  std::vector<std::string> files;
  ScanReportLine line;
  constexpr std::string_view kHeading = "Report for ";
  while (reader.Next(line)) {
    // The length test comes first because substr throws on a line shorter than the prefix.
    if (line.kind != ScanLineKind::kFileHeading || line.text.size() <= kHeading.size()) continue;
    std::string_view name = TrimRight(line.text.substr(kHeading.size()));
    if (!name.empty()) files.emplace_back(name);
  }
  return files;
}

}  // namespace datehunt
