#include "engine/reports/summary.h"

#include <algorithm>

#include "engine/reports/csv_fields.h"
#include "engine/reports/scan_report.h"
#include "engine/reports/xref.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

constexpr size_t kRecordWidth = 256;
constexpr uint64_t kMaxSaveCount = 99'999;

std::string SummaryTitleLine(const std::string& run_date) {
  std::string line = " RUN DATE  " + run_date;
  line.append(25, ' ');
  line.append("DATEHUNT SUMMARY REPORT");
  return line;
}

std::string SummaryHeadingLine() {
  std::string line = Fit(" LINE CONTAINS ", 78);
  line.append("LINE NUMBER  FILE NAME");
  return line;
}

}  // namespace

Result<SummaryTotals> SummaryStage1(const std::string& data_dir) {
  DataDir dir(data_dir);
  ScanReportReader reader(dir.File(kOutFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kSummaryFile));
  if (!out.ok()) return out.error();

  std::string file(kSummaryFileWidth, ' ');
  // Line number and file name of the last record written: a line reported again for another
  // term follows itself in the report and is written once.
  std::string last_key(kMapLineWidth + kSummaryFileWidth, ' ');
  std::string key;
  std::string record;
  uint64_t records = 0;
  ScanReportLine line;
  while (reader.Next(line)) {
    if (line.kind == ScanLineKind::kFileHeading) {
      file = HeadingFileName(line.text);
    } else if (line.kind == ScanLineKind::kHit) {
      key = HitLineNumber7(line.text) + file;
      if (key == last_key) continue;
      record = Fit(HitText(line.text), kSummaryTextWidth) + key;
      out->WriteRecord(record);
      last_key = key;
      ++records;
    }
  }
  out->WriteRecord(std::string(kSummaryTextWidth, ' ') + CountField7(records));
  Status committed = out->Commit();
  if (!committed.ok()) return committed.error();
  return SummaryTotals{records, Digits(std::min(records, kMaxSaveCount), 5)};
}

Status DhSum(const std::string& data_dir) {
  DataDir dir(data_dir);
  LineReader reader(dir.File(kSummaryFile));
  if (!reader.ok()) return Error{"summary.txt is missing. Ending Run."};
  const std::string run_date = RunDateYYMMDD();
  Result<AtomicFile> print = AtomicFile::Create(dir.File(kSummaryPrintFile));
  if (!print.ok()) return print.error();
  Result<AtomicFile> csv = AtomicFile::Create(dir.File(kSummaryCsvFile));
  if (!csv.ok()) return csv.error();

  print->WriteRecord(SummaryTitleLine(run_date));
  print->WriteRecord(SummaryHeadingLine());
  csv->WriteRecord(R"("LINE CONTAINS","LINE NUMBER","FILE NAME","")");
  std::string_view text;
  std::string record;
  std::string line;
  while (reader.Next(text, kRecordWidth)) {
    record = Fit(text, kRecordWidth);
    std::string_view r = record;
    line.clear();
    AppendCsvField(line, r.substr(0, 50));
    line.push_back(',');
    AppendCsvField(line, r.substr(kSummaryLineOffset, kMapLineWidth));
    line.push_back(',');
    AppendCsvField(line, r.substr(kSummaryFileOffset, 50));
    line.append(",\"\"");
    csv->WriteRecord(line);

    line.assign(1, ' ');
    line.append(r.substr(0, kSummaryTextWidth));
    line.push_back(' ');
    line.append(r.substr(kSummaryLineOffset, kMapLineWidth));
    line.push_back(' ');
    line.append(r.substr(kSummaryFileOffset, kSummaryFileWidth));
    print->WriteRecord(line);
  }
  Status committed = print->Commit();
  if (!committed.ok()) return committed;
  return csv->Commit();
}

Result<SummaryTotals> SummaryRun(const std::string& data_dir, ReportObserver& observer) {
  observer.Progress(kSummaryStartLine);
  Result<SummaryTotals> totals = SummaryStage1(data_dir);
  if (!totals.ok()) return totals;
  observer.Progress(kSummaryAlsoLine);
  Status written = DhSum(data_dir);
  if (!written.ok()) return written.error();
  return totals;
}

}  // namespace datehunt
