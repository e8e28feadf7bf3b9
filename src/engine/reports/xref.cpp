#include "engine/reports/xref.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/formats/listing_layout.h"
#include "engine/formats/map_layout.h"
#include "engine/formats/run_record.h"
#include "engine/formats/whole_names.h"
#include "engine/reports/chunked_writer.h"
#include "engine/reports/map_sort.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

namespace mr = map_record;

constexpr std::string_view kSortStatus = "+0016 sort status";

// The sort's failure report: the sort-status line and the sort's message.
Error SortFailure(ReportObserver& observer) {
  observer.Diagnostic(kSortStatus);
  return Error{std::string(kSortFailed)};
}

// RUN, with every allocation failure of the sort and of the three files it writes turned into
// the sort's failure report. Any other exception is not a lack of memory and goes on to the
// front end, which reports it as it is.
template <typename F>
auto OrSortFailure(ReportObserver& observer, F&& run) -> decltype(run()) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return SortFailure(observer);
  } catch (const std::system_error& e) {
    // A writer's thread that cannot be had is memory that ran out too.
    if (e.code() != std::errc::resource_unavailable_try_again) throw;
    return SortFailure(observer);
  }
}

std::string CsvField(std::string_view window) {
  std::string field;
  AppendCsvField(field, window);
  return field;
}

// The pieces of the report lines that depend only on a reference or only on a file, worked
// out once per distinct value instead of once per record.
struct LinePieces {
  std::vector<std::string> reference_csv;  // the quoted reference field of mapprt.csv
  std::vector<std::string> file_csv;       // the quoted whole file name field of mapprt.csv
  std::vector<std::string_view> file;      // the file name without trailing spaces
  const WholeNames& names;

  LinePieces(const SortedMap& map, const WholeNames& whole_names) : names(whole_names) {
    for (const std::string& r : map.references()) {
      reference_csv.push_back(CsvField(std::string_view(r).substr(0, mr::kCsvReferenceWidth)));
    }
    for (size_t i = 0; i < map.files().size(); ++i) {
      const std::string& f = map.files()[i];
      file_csv.push_back(CsvField(WholeName(f, map.file_numbers()[i])));
      file.push_back(TrimRight(f));
    }
  }
  // The whole name of the file named FIELD in a record, numbered NUMBER in scan order.
  std::string_view WholeName(std::string_view field, uint64_t number) const {
    if (number == SortedMap::kNoNumber) return names.Find(field, mr::kFileFilled);
    return names.Resolve(number, field, mr::kFileFilled);
  }
  // For records kept as whole keys, which have no ranks, SCRATCH holds the pieces.
  std::string_view ReferenceCsv(const SortedMap::Entry& e, std::string& scratch) const {
    if (e.reference_rank != SortedMap::kNoRank) return reference_csv[e.reference_rank];
    return scratch = CsvField(e.reference.substr(0, mr::kCsvReferenceWidth));
  }
  std::string_view FileCsv(const SortedMap::Entry& e, std::string& scratch) const {
    if (e.file_rank != SortedMap::kNoRank) return file_csv[e.file_rank];
    return scratch = CsvField(WholeName(e.file, e.file_number));
  }
  std::string_view File(const SortedMap::Entry& e) const {
    return e.file_rank != SortedMap::kNoRank ? file[e.file_rank] : TrimRight(e.file);
  }
};

void WriteSortedRecords(const SortedMap& map, const LinePieces& pieces, AtomicFile& file) {
  ChunkedWriter out(file);
  map.ForEach([&](const SortedMap::Entry& e) {
    out.Append(e.reference);
    out.Append(e.line);
    out.Append(pieces.File(e));
    out.EndLine();
  });
}

// One row per hit record, duplicates included; the count record is in neither report.
void WriteMapCsv(const SortedMap& map, const LinePieces& pieces, AtomicFile& file) {
  ChunkedWriter out(file);
  out.Line(CsvRow(mr::kCsvHeadings));
  std::string s1, s2;
  map.ForEach([&](const SortedMap::Entry& e) {
    if (IsBlank(e.reference)) return;
    out.Append(pieces.ReferenceCsv(e, s1));
    out.Append(',');
    out.AppendCsvField(e.line);
    out.Append(',');
    out.Append(pieces.FileCsv(e, s2));
    out.AppendCsvEnd();
    out.EndLine();
  });
}

// Each term a group under a blank line and the column headings; within it each file's first
// line shows the file name, and a line number is printed once per (term, file, line). Two files
// whose names the records keep alike are two files: the second one's first line shows the name
// again.
void WriteMapPrint(const SortedMap& map, const LinePieces& pieces, const std::string& run_date,
                   AtomicFile& file) {
  ChunkedWriter out(file, mr::kPrintWidth);
  out.Line(listing::TitleLine(mr::kPrintTitle, run_date));
  const std::string heading = listing::HeadingLine(mr::kPrintFirstHeading);
  const std::string indent(listing::kDetailLineAt, ' ');
  // No hit record has a blank reference, so an empty start makes the first one open a group.
  std::string_view previous_reference;
  std::string_view previous_file;
  uint64_t previous_file_number = SortedMap::kNoNumber;
  std::string previous_line;
  size_t previous_reference_rank = SortedMap::kNoRank;
  size_t previous_file_rank = SortedMap::kNoRank;
  // Ranks stand for the names where the records have them: equal ranks, equal names.
  auto same = [](size_t rank, size_t previous_rank, std::string_view name,
                 std::string_view previous_name) {
    return rank != SortedMap::kNoRank ? rank == previous_rank : name == previous_name;
  };
  map.ForEach([&](const SortedMap::Entry& e) {
    if (IsBlank(e.reference)) return;
    if (!same(e.reference_rank, previous_reference_rank, e.reference, previous_reference)) {
      out.EndLine();
      out.Line(heading);
      out.Append(' ');
      out.Append(e.reference);
      out.Append(' ');
      out.Append(e.line);
      out.Append(' ');
      out.Append(pieces.File(e));
      out.EndLine();
      previous_reference = e.reference;
      previous_reference_rank = e.reference_rank;
      previous_file = e.file;
      previous_file_rank = e.file_rank;
      previous_file_number = e.file_number;
    } else if (!same(e.file_rank, previous_file_rank, e.file, previous_file) ||
               e.file_number != previous_file_number) {
      out.Append(indent);
      out.Append(e.line);
      out.Append(' ');
      out.Append(pieces.File(e));
      out.EndLine();
      previous_file = e.file;
      previous_file_rank = e.file_rank;
      previous_file_number = e.file_number;
    } else if (e.line != previous_line) {
      out.Append(indent);
      out.Append(e.line);
      out.EndLine();
    }
    previous_line.assign(e.line);
  });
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

// The sort of DHMAP: an unreadable map.txt is the sort's failure report too.
Result<SortedMap> LoadSorted(const std::string& map_path, ReportObserver& observer) {
  Result<SortedMap> map = SortedMap::Load(map_path);
  if (map.ok()) return map;
  return SortFailure(observer);
}

struct Stage1Output {
  uint64_t hits = 0;
  AtomicFile map_file;  // map.txt, written whole but not yet committed
};

// Stage 1; when BUILDER is given it also receives every record, so that DHMAP need not read
// map.txt back. If memory runs out for it, BUILDER is dropped and map.txt is still written.
Result<Stage1Output> Stage1(const std::string& data_dir,
                            std::unique_ptr<SortedMap::Builder>* builder) {
  DataDir dir(data_dir);
  ScanReportReader reader(dir.File(kScanReportFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kMapFile));
  if (!out.ok()) return out.error();

  // The term and file of the last "Found" and "Report for" lines stay in the record.
  std::string reference_text(mr::kReferenceWidth, ' ');
  std::string_view reference = reference_text;
  // Each term met so far: its padded reference and its id in the builder.
  struct Term {
    std::string padded;
    uint32_t id = 0;
  };
  struct TermHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Term, TermHash, std::equal_to<>> terms;
  std::string file(mr::kFileWidth, ' ');  // the first 80 characters of the name, then spaces
  std::string_view file_trimmed;
  // The number in scan order of the file of the last heading (the n-th heading is file n-1), or
  // rather of the first file of its whole name: a file listed twice stays one file to the sort.
  // Without the whole names every file is unnumbered and the names in the records decide.
  const WholeNames names = WholeNames::Load(data_dir);
  uint64_t file_number = SortedMap::kNoNumber;
  uint64_t headings = 0;
  std::string number = "0000000";
  uint64_t hits = 0;
  // Ids of the current term and file in the builder, looked up once per "Found" and heading line.
  uint32_t reference_id = 0;
  uint32_t file_id = 0;
  // A template, not a std::function: it runs once a hit, and must cost no allocation.
  auto feed = [&](auto&& step) {
    if (builder == nullptr || *builder == nullptr) return;
    try {
      step(**builder);
    } catch (const std::bad_alloc&) {
      builder->reset();
    }
  };
  feed([&](SortedMap::Builder& b) {
    reference_id = b.ReferenceId(reference);
    file_id = b.FileId(file, file_number);
  });
  {
    ChunkedWriter writer(*out);
    ScanReportLine line;
    while (reader.Next(line)) {
      switch (line.kind) {
        case ScanLineKind::kFileHeading:
          file = Fit(HeadingFileName(line.text).substr(0, mr::kFileFilled), mr::kFileWidth);
          file_trimmed = TrimRight(file);
          if (const size_t first =
                  names.FirstNumber(headings++, HeadingFileName(line.text), mr::kFileWidth);
              first != WholeNames::kNone) {
            file_number = first;
          } else {
            file_number = SortedMap::kNoNumber;
          }
          feed([&](SortedMap::Builder& b) { file_id = b.FileId(file, file_number); });
          break;
        case ScanLineKind::kFound: {
          // Every hit has its "Found" line: each term is padded and looked up once.
          const std::string_view term = FoundEntryView(line.text).substr(0, mr::kReferenceFilled);
          auto known = terms.find(term);
          if (known == terms.end()) {
            std::string padded(mr::kReferenceWidth, ' ');
            padded.replace(0, term.size(), term);
            uint32_t id = 0;
            feed([&](SortedMap::Builder& b) { id = b.ReferenceId(padded); });
            known = terms.emplace(std::string(term), Term{std::move(padded), id}).first;
          }
          reference = known->second.padded;
          reference_id = known->second.id;
          break;
        }
        case ScanLineKind::kHit:
          number.resize(1);
          number.append(HitLineDigits(line.text));
          writer.Append(reference);
          writer.Append(number);
          writer.Append(file_trimmed);
          writer.EndLine();
          feed([&](SortedMap::Builder& b) { b.Add(reference_id, file_id, number); });
          ++hits;
          break;
        case ScanLineKind::kSkipped:
        case ScanLineKind::kOther:
          break;
      }
    }
    if (reader.error() != 0) return Error{reader.ErrorText(kScanReportFile) + ". Ending Run."};
    const std::string blank_reference(mr::kReferenceWidth, ' ');
    writer.Append(blank_reference);
    writer.Append(CountField7(hits));
    writer.EndLine();
    feed([&](SortedMap::Builder& b) { b.AddCount(CountField7(hits)); });
  }
  return Stage1Output{hits, std::move(*out)};
}

// DHMAP from the sorted records: sortmap.txt, mapprt.txt and mapprt.csv, put in place as one set
// with MAP_FILE (stage 1's map.txt) and RUN_RECORD (maprun.txt), each when it is given.
Result<XrefTotals> WriteXrefFiles(const DataDir& dir, const SortedMap& map, AtomicFile* map_file,
                                  AtomicFile* run_record) {
  if (Status date = CheckRunDate(); !date.ok()) return date.error();
  const std::string run_date = RunDateYYMMDD();
  Result<AtomicFile> sorted = AtomicFile::Create(dir.File(kSortMapFile));
  if (!sorted.ok()) return Error{std::string(kFileInUse)};
  Result<AtomicFile> print = AtomicFile::Create(dir.File(kMapPrintFile));
  if (!print.ok()) return print.error();
  Result<AtomicFile> csv = AtomicFile::Create(dir.File(kMapCsvFile));
  if (!csv.ok()) return csv.error();

  // The three files are written side by side from the one sorted sequence. A writer that fails
  // (out of memory, say) leaves its file uncommitted, and its exception ends the run once all
  // three have stopped.
  const WholeNames names = WholeNames::Load(dir.root().string());
  const LinePieces pieces(map, names);
  std::exception_ptr failed[3];
  auto guarded = [](std::exception_ptr& failure, const std::function<void()>& write) {
    try {
      write();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  {
    // Joined at the end of the block, also when the second cannot be started.
    std::jthread csv_writer(guarded, std::ref(failed[0]), [&] { WriteMapCsv(map, pieces, *csv); });
    std::jthread print_writer(guarded, std::ref(failed[1]),
                              [&] { WriteMapPrint(map, pieces, run_date, *print); });
    guarded(failed[2], [&] { WriteSortedRecords(map, pieces, *sorted); });
  }
  for (const std::exception_ptr& failure : failed) {
    if (failure) std::rethrow_exception(failure);
  }

  // The window's table and the reports never come from different runs.
  std::vector<AtomicFile*> set;
  if (map_file != nullptr) set.push_back(map_file);
  set.insert(set.end(), {&*sorted, &*print, &*csv});
  if (run_record != nullptr) set.push_back(run_record);
  const Status committed = CommitFiles(dir.root().string(), set);
  if (!committed.ok()) return committed.error();
  return TotalsOf(map);
}

}  // namespace

Result<uint64_t> XrefStage1(const std::string& data_dir) {
  Result<Stage1Output> stage1 = Stage1(data_dir, nullptr);
  if (!stage1.ok()) return stage1.error();
  Status committed = stage1->map_file.Commit();
  if (!committed.ok()) return committed.error();
  return stage1->hits;
}

Result<XrefTotals> SortMapFile(const std::string& map_path, const std::string& out_path) {
  ReportObserver quiet;
  return OrSortFailure(quiet, [&]() -> Result<XrefTotals> {
    Result<SortedMap> map = SortedMap::Load(map_path);
    if (!map.ok()) return map.error();
    Result<AtomicFile> out = AtomicFile::Create(out_path);
    if (!out.ok()) return out.error();
    WriteSortedRecords(*map, LinePieces(*map, WholeNames()), *out);
    Status committed = out->Commit();
    if (!committed.ok()) return committed.error();
    return TotalsOf(*map);
  });
}

Result<XrefTotals> DhMap(const std::string& data_dir, ReportObserver& observer) {
  return OrSortFailure(observer, [&]() -> Result<XrefTotals> {
    DataDir dir(data_dir);
    Result<SortedMap> map = LoadSorted(dir.File(kMapFile), observer);
    if (!map.ok()) return map.error();
    return WriteXrefFiles(dir, *map, nullptr, nullptr);
  });
}

Result<XrefTotals> XrefRun(const std::string& data_dir, ReportObserver& observer) {
  observer.Progress(kXrefStartLine);
  std::unique_ptr<SortedMap::Builder> builder;
  try {
    builder = std::make_unique<SortedMap::Builder>();
  } catch (const std::bad_alloc&) {
    builder.reset();
  }
  Result<Stage1Output> stage1 = Stage1(data_dir, &builder);
  if (!stage1.ok()) return stage1.error();
  // map.txt stays beside its target until the whole set is written: a cancel or a failure from
  // here on leaves the earlier run's four files.
  if (Status finished = stage1->map_file.Finish(); !finished.ok()) return finished.error();
  observer.Progress(kXrefAlsoLine);
  observer.FirstStageEnded(stage1->hits);
  if (observer.Cancelled()) return XrefTotals{};
  // The finished cross reference records which scan it was made from, in the same set.
  const DataDir dir(data_dir);
  Result<AtomicFile> record = PrepareReportRunRecord(dir, kMapRunFile, {});
  if (!record.ok()) return record.error();
  return OrSortFailure(observer, [&]() -> Result<XrefTotals> {
    if (builder == nullptr) {
      // Memory ran out for the records: the sort reads them back from the finished map.txt.
      Result<SortedMap> map = LoadSorted(stage1->map_file.temp_path(), observer);
      if (!map.ok()) return map.error();
      return WriteXrefFiles(dir, *map, &stage1->map_file, &*record);
    }
    const SortedMap map = builder->Finish();
    builder.reset();
    return WriteXrefFiles(dir, map, &stage1->map_file, &*record);
  });
}

}  // namespace datehunt
