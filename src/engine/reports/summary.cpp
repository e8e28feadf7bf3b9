#include "engine/reports/summary.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/formats/listing_layout.h"
#include "engine/formats/run_record.h"
#include "engine/formats/summary_layout.h"
#include "engine/reports/chunked_writer.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

namespace sum = summary_record;

constexpr uint64_t kMaxSaveCount = 99'999;
constexpr char kSpaces[] =
    "                                                                                ";
static_assert(sizeof kSpaces - 1 == sum::kTextWidth);

// Stage 1 into OUT, summary.txt written whole but not yet in place.
Result<SummaryTotals> Stage1(const std::string& data_dir, std::optional<AtomicFile>& out_file) {
  DataDir dir(data_dir);
  ScanReportReader reader(dir.File(kScanReportFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kSummaryFile));
  if (!out.ok()) return out.error();

  std::string file(sum::kFileWidth, ' ');
  std::string_view file_trimmed;
  // Line number and file name of the last record written: a line reported again for another
  // term follows itself in the report and is written once.
  std::string last_number;
  std::string last_file;
  uint64_t records = 0;
  {
    ChunkedWriter writer(*out);
    ScanReportLine line;
    while (reader.Next(line)) {
      if (line.kind == ScanLineKind::kFileHeading) {
        file = HeadingFileName(line.text);
        file_trimmed = TrimRight(file);
      } else if (line.kind == ScanLineKind::kHit) {
        const std::string_view number = HitLineDigits(line.text);
        if (records > 0 && number == last_number && file == last_file) continue;
        const std::string_view text = HitTextView(line.text).substr(0, sum::kTextWidth);
        writer.Append(text);
        writer.Append(std::string_view(kSpaces).substr(0, sum::kTextWidth - text.size()));
        writer.Append('0');
        writer.Append(number);
        writer.Append(file_trimmed);
        writer.EndLine();
        last_number.assign(number);
        last_file.assign(file);
        ++records;
      }
    }
    if (reader.error() != 0) return Error{reader.ErrorText(kScanReportFile) + ". Ending Run."};
    writer.Append(std::string_view(kSpaces).substr(0, sum::kTextWidth));
    writer.Append(CountField7(records));
    writer.EndLine();
  }
  if (Status finished = out->Finish(); !finished.ok()) return finished.error();
  out_file.emplace(std::move(*out));
  return SummaryTotals{records, SaveCountOf(records)};
}

}  // namespace

std::string SaveCountOf(uint64_t records) {
  return Digits(std::min(records, kMaxSaveCount), sum::kSaveCountWidth);
}

namespace {

// DHSUM from the summary records at SUMMARY_PATH; the two reports are put in place as one set
// with SUMMARY_FILE and RUN_RECORD (sumrun.txt), each when it is given.
Status WriteSummaryReports(const DataDir& dir, const std::string& summary_path,
                           AtomicFile* summary_file, AtomicFile* run_record) {
  // Closed before the commit: Windows renames no file that is open, and the temporary
  // summary.txt read here is one of the set.
  std::optional<LineReader> reader;
  reader.emplace(summary_path);
  if (!reader->ok()) return Error{"summary.txt is missing. Ending Run."};
  if (Status date = CheckRunDate(); !date.ok()) return date;
  const std::string run_date = RunDateYYMMDD();
  Result<AtomicFile> print = AtomicFile::Create(dir.File(kSummaryPrintFile));
  if (!print.ok()) return print.error();
  Result<AtomicFile> csv = AtomicFile::Create(dir.File(kSummaryCsvFile));
  if (!csv.ok()) return csv.error();

  {
    ChunkedWriter print_out(*print);
    ChunkedWriter csv_out(*csv);
    print_out.Line(listing::TitleLine(sum::kPrintTitle, run_date));
    print_out.Line(listing::HeadingLine(sum::kPrintFirstHeading));
    csv_out.Line(CsvRow(sum::kCsvHeadings));
    std::string_view text;
    std::string record;
    while (reader->Next(text, kRecordWidth)) {
      record.assign(text);
      record.resize(kRecordWidth, ' ');
      const std::string_view r = record;
      const std::string_view number = r.substr(sum::kLineAt, sum::kLineWidth);
      csv_out.AppendCsvField(r.substr(0, sum::kCsvTextWidth));
      csv_out.Append(',');
      csv_out.AppendCsvField(number);
      csv_out.Append(',');
      csv_out.AppendCsvField(r.substr(sum::kFileAt, sum::kCsvFileWidth));
      csv_out.AppendCsvEnd();
      csv_out.EndLine();

      print_out.Append(' ');
      print_out.Append(r.substr(0, sum::kTextWidth));
      print_out.Append(' ');
      print_out.Append(number);
      print_out.Append(' ');
      print_out.Append(r.substr(sum::kFileAt, sum::kFileWidth));
      print_out.EndLine();
    }
    if (reader->error() != 0) return Error{reader->ErrorText(kSummaryFile) + ". Ending Run."};
  }
  reader.reset();
  std::vector<AtomicFile*> set;
  if (summary_file != nullptr) set.push_back(summary_file);
  set.push_back(&*print);
  set.push_back(&*csv);
  if (run_record != nullptr) set.push_back(run_record);
  return CommitFiles(dir.root().string(), set);
}

}  // namespace

Result<SummaryTotals> SummaryStage1(const std::string& data_dir) {
  std::optional<AtomicFile> out;
  Result<SummaryTotals> totals = Stage1(data_dir, out);
  if (!totals.ok()) return totals;
  if (Status committed = out->Commit(); !committed.ok()) return committed.error();
  return totals;
}

Status DhSum(const std::string& data_dir) {
  DataDir dir(data_dir);
  return WriteSummaryReports(dir, dir.File(kSummaryFile), nullptr, nullptr);
}

Result<SummaryTotals> SummaryRun(const std::string& data_dir, ReportObserver& observer) {
  observer.Progress(kSummaryStartLine);
  std::optional<AtomicFile> out;
  Result<SummaryTotals> totals = Stage1(data_dir, out);
  if (!totals.ok()) return totals;
  observer.Progress(kSummaryAlsoLine);
  observer.FirstStageEnded(totals->records);
  // A cancel here leaves the earlier run's three files.
  if (observer.Cancelled()) return totals;
  const DataDir dir(data_dir);
  Result<AtomicFile> record = PrepareReportRunRecord(dir, kSummaryRunFile, {});
  if (!record.ok()) return record.error();
  Status written = WriteSummaryReports(dir, out->temp_path(), &*out, &*record);
  if (!written.ok()) return written.error();
  return totals;
}

}  // namespace datehunt
