#include "engine/scan/scan_outputs.h"

#include <algorithm>

#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

constexpr size_t kRecordWidth = 256;
constexpr std::string_view kHeading2 = "Also found in c:\\datehunt\\scanprt.txt";

void AppendLine(std::string& out, std::string_view record) {
  out.append(TrimRight(record));
  out.push_back('\n');
}

// A text field of a comma-delimited row: examined over WIDTH characters, trailing spaces
// dropped (an all-blank field keeps one space), double quotes turned into apostrophes so that
// they cannot end the field.
void AppendCsvText(std::string& out, std::string_view text, size_t width) {
  text = TrimRight(text.substr(0, std::min(text.size(), width)));
  out.push_back('"');
  if (text.empty()) {
    out.push_back(' ');
  } else {
    for (char c : text) out.push_back(c == '"' ? '\'' : c);
  }
  out.push_back('"');
}

}  // namespace

void WriteFileHeading(FileRecords& out, std::string_view name) {
  std::string& r = out.scratch;
  r.assign("Report for ");
  AppendFit(r, name, kReportNameWidth);
  AppendLine(out.report, r);
  AppendLine(out.report, kHeading2);
  AppendLine(out.report, std::string(150, '-'));
}

void WriteHit(FileRecords& out, std::string_view name, std::string_view entry, uint64_t line_number,
              std::string_view source_line) {
  ++out.hits;
  std::string& r = out.scratch;
  r.assign("Found --> ");
  AppendFit(r, entry, kSearchEntryWidth);
  AppendLine(out.report, r);

  // The text of the prepared line: the source line in upper case (the added space and the
  // padding are spaces alike).
  std::string_view head = source_line.substr(0, std::min(source_line.size(), kReportTextWidth));
  std::string number = Digits(line_number, 6);
  r.assign(number);
  r.append("  ");
  size_t text_at = r.size();
  r.append(head);
  for (size_t i = text_at; i < r.size(); ++i) r[i] = AsciiUpper(r[i]);
  std::string_view text = std::string_view(r).substr(text_at);
  AppendLine(out.report, r);

  std::string_view sequence = source_line.substr(0, std::min(source_line.size(), size_t{6}));
  std::string& row = out.row;
  row.clear();
  AppendCsvText(row, name, kReportNameWidth);
  row.push_back(',');
  AppendCsvText(row, entry, kSearchEntryWidth);
  row.append(",\"").append(number).append("\",\"");
  if (sequence.size() == 6 && IsAllDigits(sequence)) row.append(sequence);
  row.append("\",");
  AppendCsvText(row, text, kReportTextWidth);
  row.append(",\"\"");
  if (row.size() > kRecordWidth) row.resize(kRecordWidth);
  AppendLine(out.csv, row);
  out.report.push_back('\n');
}

void WriteFileStatistics(FileRecords& out, std::string_view name, uint64_t line_count) {
  std::string& r = out.scratch;
  r.clear();
  AppendFit(r, name, kStatsNameWidth);
  r.append(Digits(line_count, 7));
  r.append(Digits(out.hits, 7));
  AppendLine(out.stats, r);
}

Result<ScanOutputs> ScanOutputs::OpenScanOutputs(const DataDir& dir) {
  auto report = AtomicFile::Create(dir.File(kOutFile));
  if (!report) return report.error();
  auto csv = AtomicFile::Create(dir.File(kCommaDelimitedFile));
  if (!csv) return csv.error();
  auto stats = AtomicFile::Create(dir.File(kStatsFile));
  if (!stats) return stats.error();
  ScanOutputs outputs(std::move(*report), std::move(*csv), std::move(*stats));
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
  // A file that cannot be put in place stops the rest, which are then discarded.
  for (AtomicFile* file : {&report_, &csv_, &stats_}) {
    Status s = file->Commit();
    if (!s) return s;
  }
  return {};
}

}  // namespace datehunt
