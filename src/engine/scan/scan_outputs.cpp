#include "engine/scan/scan_outputs.h"

#include <algorithm>

#include "engine/scan/term_table.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/stats_counts.h"

namespace datehunt {

namespace {

constexpr size_t kRecordWidth = 256;
constexpr std::string_view kHeading2 = "Also found in c:\\datehunt\\scanprt.txt";

void AppendLine(std::string& out, std::string_view record) {
  out.append(TrimRight(record));
  out.push_back('\n');
}

// A text field of a comma-delimited row: TEXT without trailing spaces (an all-blank field keeps
// one space), double quotes turned into apostrophes so that they cannot end the field.
void AppendCsvText(std::string& out, std::string_view text) {
  text = TrimRight(text);
  out.push_back('"');
  if (text.empty()) {
    out.push_back(' ');
  } else {
    size_t at = out.size();
    out.append(text);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '"', '\'');
  }
  out.push_back('"');
}

std::string_view Head(std::string_view text, size_t width) {
  return text.substr(0, std::min(text.size(), width));
}

}  // namespace

HitEntry MakeHitEntry(std::string_view entry) {
  HitEntry h;
  std::string found("Found --> ");
  AppendFit(found, entry, kSearchEntryWidth);
  AppendLine(h.found_line, found);
  AppendCsvText(h.csv_field, Head(entry, kSearchEntryWidth));
  h.csv_field.push_back(',');
  return h;
}

void WriteFileHeading(FileRecords& out, std::string_view name) {
  std::string& r = out.scratch;
  r.assign("Report for ");
  AppendFit(r, name, kReportNameWidth);
  AppendLine(out.report, r);
  AppendLine(out.report, kHeading2);
  AppendLine(out.report, std::string(150, '-'));
  out.csv_name.clear();
  AppendCsvText(out.csv_name, Head(name, kReportNameWidth));
  out.csv_name.push_back(',');
}

void WriteHit(FileRecords& out, const HitEntry& entry, uint64_t line_number,
              std::string_view source_line) {
  ++out.hits;
  char number[6];
  for (size_t i = sizeof number; i > 0; --i) {
    number[i - 1] = static_cast<char>('0' + line_number % 10);
    line_number /= 10;
  }
  const std::string_view number_text(number, sizeof number);

  // The text line: the line number, two spaces and the first 100 characters of the prepared
  // line (the source line in upper case), without trailing spaces.
  std::string& report = out.report;
  report.append(entry.found_line);
  report.append(number_text);
  report.append("  ");
  const size_t text_at = report.size();
  const std::string_view head = Head(source_line, kReportTextWidth);
  report.append(head);
  char* text_begin = report.data() + text_at;
  for (size_t i = 0; i < head.size(); ++i) text_begin[i] = AsciiUpper(text_begin[i]);
  const std::string_view text = TrimRight(std::string_view(text_begin, head.size()));
  report.resize(text.empty() ? text_at - 2 : text_at + text.size());

  std::string& csv = out.csv;
  const size_t row_at = csv.size();
  csv.append(out.csv_name);
  csv.append(entry.csv_field);
  csv.push_back('"');
  csv.append(number_text);
  csv.append("\",\"");
  const std::string_view sequence = Head(source_line, 6);
  if (sequence.size() == 6 && IsAllDigits(sequence)) csv.append(sequence);
  csv.append("\",");
  AppendCsvText(csv, std::string_view(report.data() + text_at, text.size()));
  csv.append(",\"\"");
  if (csv.size() - row_at > kRecordWidth) {
    csv.resize(row_at + kRecordWidth);
    while (csv.size() > row_at && csv.back() == ' ') csv.pop_back();
  }
  csv.push_back('\n');
  report.append("\n\n");  // the end of the text line, and the separator
}

void WriteFileStatistics(FileRecords& out, std::string_view name, uint64_t line_count) {
  std::string& r = out.scratch;
  r.clear();
  AppendFit(r, name, kStatsNameWidth);
  AppendStatsCounts(r, line_count, out.hits);
  AppendLine(out.stats, r);
}

Result<ScanOutputs> ScanOutputs::OpenScanOutputs(const DataDir& dir) {
  auto report = AtomicFile::Create(dir.File(kOutFile));
  if (!report) return report.error();
  auto csv = AtomicFile::Create(dir.File(kCommaDelimitedFile));
  if (!csv) return csv.error();
  auto stats = AtomicFile::Create(dir.File(kStatsFile));
  if (!stats) return stats.error();
  ScanOutputs outputs(dir.root().string(), std::move(*report), std::move(*csv), std::move(*stats));
  outputs.csv_.WriteRecord(kCsvHeading);
  outputs.report_.WriteRecord(kRunTitle);
  outputs.report_.WriteRecord("");
  return outputs;
}

void ScanOutputs::Append(const FileRecords& records) {
  report_.Write(records.report);
  csv_.Write(records.csv);
  stats_.Write(records.stats);
}

Status ScanOutputs::CloseScanOutputs() {
  return CommitFiles(dir_, {&report_, &csv_, &stats_});
}

}  // namespace datehunt
