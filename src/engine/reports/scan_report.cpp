/*
 * Sorts the lines of a scan report into kinds by how they begin, and cuts fixed-position fields
 * out of them. The reader classifies lines as it streams through a file; the lookups instead fetch
 * lines by index through a callback and walk upwards from a hit to the heading that names its
 * file. Field functions returning strings pad to full width, while those returning views give
 * unpadded pieces that last only as long as the line's storage.
 */
#include "engine/reports/scan_report.h"

#include "engine/formats/scan_report_layout.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace sr = scan_report;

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
  // The length test matters because HitLineDigits returns a short line whole, and a few digits
  // alone would then pass as a hit.
  return line.size() >= sr::kLineNumberWidth && IsAllDigits(HitLineDigits(line));
}

bool IsFileHeadingLine(std::string_view line) {
  // The line counts as padded with spaces, so a heading cut after "Report for" is one too.
  constexpr size_t kMark = sr::kHeadingMark.size();
  // The size test also keeps line[kMark] from reading past the end of a line that is just the
  // mark.
  return StartsWith(line, sr::kHeadingMark) && (line.size() == kMark || line[kMark] == ' ');
}

ScanLineKind ClassifyScanLine(std::string_view line) {
  if (IsBlank(line)) return ScanLineKind::kSkipped;
  // Skipped marks are tested before the other kinds, so a line that fits both is skipped.
  for (std::string_view mark : sr::kSkippedMarks) {
    if (StartsWith(line, mark)) return ScanLineKind::kSkipped;
  }
  if (StartsWith(line, sr::kHeadingMark)) return ScanLineKind::kFileHeading;
  if (StartsWith(line, sr::kFoundMark)) return ScanLineKind::kFound;
  if (IsHitLine(line)) return ScanLineKind::kHit;
  return ScanLineKind::kOther;
}

std::string HeadingFileName(std::string_view line) {
  return Field(line, sr::kFileNameAt, sr::kFileNameWidth);
}

std::string FoundEntry(std::string_view line) {
  return Field(line, sr::kEntryAt, sr::kEntryWidth);
}

std::string_view FoundEntryView(std::string_view line) {
  return line.size() > sr::kEntryAt ? line.substr(sr::kEntryAt) : std::string_view();
}

std::string_view HitLineDigits(std::string_view line) {
  return line.substr(0, sr::kLineNumberWidth);
}

std::string HitLineNumber(std::string_view line) {
  // The result is one character longer than the field in the report.
  return "0" + Field(line, 0, sr::kLineNumberWidth);
}

std::string HitText(std::string_view line) {
  return Field(line, sr::kTextAt, sr::kTextWidth);
}

std::optional<size_t> FindFileHeadingAbove(const std::function<std::string_view(size_t)>& line_at,
                                           size_t index) {
  for (size_t i = index + 1; i > 0; --i) {
    if (IsFileHeadingLine(line_at(i - 1))) return i - 1;
  }
  return std::nullopt;
}

std::string_view HitTextView(std::string_view line) {
  return line.size() > sr::kTextAt ? line.substr(sr::kTextAt) : std::string_view();
}

std::optional<HitLocation> HitAt(const std::function<std::string_view(size_t)>& line_at,
                                 size_t index) {
  if (!IsHitLine(line_at(index))) return std::nullopt;
  const std::optional<size_t> heading = FindFileHeadingAbove(line_at, index);
  if (!heading) return std::nullopt;
  const std::string_view heading_line = line_at(*heading);
  const std::string_view name = heading_line.size() > sr::kFileNameAt
                                    ? heading_line.substr(sr::kFileNameAt)
                                    : std::string_view();
  // Braces evaluate left to right, so the name is copied before line_at is called again and
  // heading_line need not outlive that call.
  return HitLocation{std::string(TrimRight(name)), HitLineNumber(line_at(index))};
}

ScanReportReader::ScanReportReader(const std::string& path, size_t width)
    : reader_(path), width_(width) {}

bool ScanReportReader::Next(ScanReportLine& line) {
  std::string_view text;
  // At the end, the caller's line keeps its previous contents.
  if (!reader_.Next(text, width_)) return false;
  line.text = text;
  line.kind = ClassifyScanLine(text);
  return true;
}

}  // namespace datehunt
