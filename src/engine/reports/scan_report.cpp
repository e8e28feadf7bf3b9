#include "engine/reports/scan_report.h"

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// Positions FROM (0-based) to FROM+WIDTH of LINE, padded with spaces.
std::string Field(std::string_view line, size_t from, size_t width) {
  return Fit(from < line.size() ? line.substr(from) : std::string_view(), width);
}

}  // namespace

bool IsHitLine(std::string_view line) {
  return line.size() >= 6 && IsAllDigits(line.substr(0, 6));
}

bool IsFileHeadingLine(std::string_view line) {
  // The line counts as padded with spaces, so a heading cut after "Report for" is one too.
  return StartsWith(line, "Report for") && (line.size() == 10 || line[10] == ' ');
}

ScanLineKind ClassifyScanLine(std::string_view line) {
  if (IsBlank(line)) return ScanLineKind::kSkipped;
  if (StartsWith(line, "---") || StartsWith(line, "Als") || StartsWith(line, "DAT")) {
    return ScanLineKind::kSkipped;
  }
  if (StartsWith(line, "Report for")) return ScanLineKind::kFileHeading;
  if (StartsWith(line, "Fou")) return ScanLineKind::kFound;
  if (IsHitLine(line)) return ScanLineKind::kHit;
  return ScanLineKind::kOther;
}

std::string HeadingFileName(std::string_view line) {
  return Field(line, 11, 120);
}

std::string FoundEntry(std::string_view line) {
  return Field(line, 10, 80);
}

std::string HitLineNumber7(std::string_view line) {
  return "0" + Field(line, 0, 6);
}

std::string HitText(std::string_view line) {
  return Field(line, 8, 100);
}

std::optional<size_t> FindFileHeadingAbove(const std::function<std::string_view(size_t)>& line_at,
                                           size_t index) {
  for (size_t i = index + 1; i > 0; --i) {
    if (IsFileHeadingLine(line_at(i - 1))) return i - 1;
  }
  return std::nullopt;
}

ScanReportReader::ScanReportReader(const std::string& path, size_t width)
    : reader_(path), width_(width) {}

bool ScanReportReader::Next(ScanReportLine& line) {
  std::string_view text;
  if (!reader_.Next(text, width_)) return false;
  line.text = text;
  line.kind = ClassifyScanLine(text);
  return true;
}

}  // namespace datehunt
