#include "engine/reports/xref.h"

#include <algorithm>
#include <new>

#include "engine/reports/csv_fields.h"
#include "engine/reports/map_sort.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

constexpr uint64_t kMax7 = 9'999'999;
constexpr std::string_view kSortStatus = "+0016 sort status";

std::string MapTitleLine(const std::string& run_date) {
  std::string line = " RUN DATE  " + run_date;
  line.append(25, ' ');
  line.append("DATEHUNT CROSS REFERENCE MAP REPORT");
  return line;
}

std::string MapHeadingLine() {
  std::string line = Fit(" DATE RELATED REFERENCE ", 78);
  line.append("LINE NUMBER  FILE NAME");
  return line;
}

// A detail line: any of the three fields may be blank.
void DetailLine(std::string& line, std::string_view reference, std::string_view number,
                std::string_view file) {
  line.assign(1, ' ');
  AppendFit(line, reference, kMapReferenceWidth);
  line.push_back(' ');
  AppendFit(line, number, kMapLineWidth);
  line.push_back(' ');
  AppendFit(line, file, kMapFileWidth);
}

void CsvLine(std::string& line, std::string_view reference, std::string_view number,
             std::string_view file) {
  line.clear();
  AppendCsvField(line, reference.substr(0, kMapReferenceFilled));
  line.push_back(',');
  AppendCsvField(line, number);
  line.push_back(',');
  AppendCsvField(line, file.substr(0, 50));
  line.append(",\"\"");
}

std::string Record(std::string_view reference, std::string_view number, std::string_view file) {
  std::string record;
  record.reserve(kMapReferenceWidth + kMapLineWidth + kMapFileWidth);
  record.append(reference).append(number).append(file);
  return record;
}

XrefTotals TotalsOf(const SortedMap& map) {
  XrefTotals totals;
  for (size_t i = 0; i < map.references().size(); ++i) {
    std::string_view reference = TrimRight(map.references()[i]);
    if (reference.empty()) continue;
    totals.hits += map.reference_counts()[i];
    totals.hits_per_reference.emplace_back(std::string(reference), map.reference_counts()[i]);
  }
  std::stable_sort(totals.hits_per_reference.begin(), totals.hits_per_reference.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return totals;
}

Result<SortedMap> LoadSorted(const std::string& map_path, ReportObserver* observer) {
  try {
    Result<SortedMap> map = SortedMap::Load(map_path);
    if (!map.ok() && observer != nullptr) observer->Diagnostic(kSortStatus);
    if (!map.ok()) return Error{std::string(kSortFailed)};
    return map;
  } catch (const std::bad_alloc&) {
    if (observer != nullptr) observer->Diagnostic(kSortStatus);
    return Error{std::string(kSortFailed)};
  }
}

}  // namespace

std::string CountField7(uint64_t count) {
  return Digits(std::min(count, kMax7), kMapLineWidth);
}

Result<uint64_t> XrefStage1(const std::string& data_dir) {
  DataDir dir(data_dir);
  ScanReportReader reader(dir.File(kOutFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kMapFile));
  if (!out.ok()) return out.error();

  // The term and file of the last "Found" and "Report for" lines stay in the record.
  std::string reference(kMapReferenceWidth, ' ');
  std::string file(kMapFileWidth, ' ');
  uint64_t hits = 0;
  std::string record;
  ScanReportLine line;
  while (reader.Next(line)) {
    switch (line.kind) {
      case ScanLineKind::kFileHeading:
        file = Fit(Fit(line.text.substr(std::min<size_t>(11, line.text.size())), kMapFileFilled),
                   kMapFileWidth);
        break;
      case ScanLineKind::kFound:
        reference = Fit(FoundEntry(line.text).substr(0, kMapReferenceFilled), kMapReferenceWidth);
        break;
      case ScanLineKind::kHit:
        record = Record(reference, HitLineNumber7(line.text), file);
        out->WriteRecord(record);
        ++hits;
        break;
      case ScanLineKind::kSkipped:
      case ScanLineKind::kOther:
        break;
    }
  }
  out->WriteRecord(std::string(kMapReferenceWidth, ' ') + CountField7(hits));
  Status committed = out->Commit();
  if (!committed.ok()) return committed.error();
  return hits;
}

Result<XrefTotals> SortMapFile(const std::string& map_path, const std::string& out_path) {
  Result<SortedMap> map = LoadSorted(map_path, nullptr);
  if (!map.ok()) return map.error();
  Result<AtomicFile> out = AtomicFile::Create(out_path);
  if (!out.ok()) return out.error();
  std::string record;
  map->ForEach([&](std::string_view reference, std::string_view number, std::string_view file) {
    record.assign(reference).append(number).append(file);
    out->WriteRecord(record);
  });
  Status committed = out->Commit();
  if (!committed.ok()) return committed.error();
  return TotalsOf(*map);
}

Result<XrefTotals> DhMap(const std::string& data_dir, ReportObserver& observer) {
  DataDir dir(data_dir);
  Result<SortedMap> map = LoadSorted(dir.File(kMapFile), &observer);
  if (!map.ok()) return map.error();
  const std::string run_date = RunDateYYMMDD();

  Result<AtomicFile> sorted = AtomicFile::Create(dir.File(kSortMapFile));
  if (!sorted.ok()) return Error{std::string(kFileInUse)};
  Result<AtomicFile> print = AtomicFile::Create(dir.File(kMapPrintFile));
  if (!print.ok()) return print.error();
  Result<AtomicFile> csv = AtomicFile::Create(dir.File(kMapCsvFile));
  if (!csv.ok()) return csv.error();

  print->WriteRecord(MapTitleLine(run_date));
  csv->WriteRecord(R"("DATE RELATED REFERENCE","LINE NUMBER","FILE NAME","")");
  const std::string heading = MapHeadingLine();
  // The key of the last record printed; no hit record has a blank reference, so a blank start
  // makes the first one open a group.
  std::string_view previous_reference;
  std::string_view previous_file;
  std::string previous_number;
  std::string record;
  std::string line;
  map->ForEach([&](std::string_view reference, std::string_view number, std::string_view file) {
    record.assign(reference).append(number).append(file);
    sorted->WriteRecord(record);
    if (IsBlank(reference)) return;
    CsvLine(line, reference, number, file);
    csv->WriteRecord(line);
    if (reference != previous_reference) {
      print->WriteRecord("");
      print->WriteRecord(heading);
      DetailLine(line, reference, number, file);
      print->WriteRecord(line);
      previous_reference = reference;
      previous_file = file;
      previous_number.assign(number);
    } else if (file != previous_file) {
      DetailLine(line, {}, number, file);
      print->WriteRecord(line);
      previous_file = file;
      previous_number.assign(number);
    } else if (number != previous_number) {
      DetailLine(line, {}, number, {});
      print->WriteRecord(line);
      previous_number.assign(number);
    }
  });

  for (AtomicFile* file : {&*sorted, &*print, &*csv}) {
    Status committed = file->Commit();
    if (!committed.ok()) return committed.error();
  }
  return TotalsOf(*map);
}

Result<XrefTotals> XrefRun(const std::string& data_dir, ReportObserver& observer) {
  observer.Progress(kXrefStartLine);
  Result<uint64_t> hits = XrefStage1(data_dir);
  if (!hits.ok()) return hits.error();
  observer.Progress(kXrefAlsoLine);
  return DhMap(data_dir, observer);
}

}  // namespace datehunt
