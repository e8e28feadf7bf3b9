#include "engine/reports/xref.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/formats/listing_layout.h"
#include "engine/formats/map_layout.h"
#include "engine/formats/run_record.h"
#include "engine/formats/whole_names.h"
#include "engine/reports/chunked_writer.h"
#include "engine/reports/map_sort.h"
#include "engine/reports/scan_report.h"
#include "engine/reports/xref_stage1.h"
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

// The records as map.txt and sortmap.txt hold them, through OUT.
auto RecordWriter(const LinePieces& pieces, ChunkedWriter& out) {
  return [&pieces, &out](const SortedMap::Entry& e) {
    out.Append(e.reference);
    out.Append(e.line);
    out.Append(pieces.File(e));
    out.EndLine();
  };
}

void WriteSortedRecords(const SortedMap& map, const LinePieces& pieces, AtomicFile& file) {
  ChunkedWriter out(file);
  map.ForEach(RecordWriter(pieces, out));
}

// map.txt: the records in the order of the scan report (ADDED, from SortedMap::TakeAddedOrder),
// the count record last.
void WriteAddedRecords(const SortedMap& map, const std::vector<uint64_t>& added,
                       const LinePieces& pieces, AtomicFile& file) {
  ChunkedWriter out(file);
  map.ForEachAdded(added, RecordWriter(pieces, out));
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
  AtomicFile map_file;  // map.txt, not yet committed: written whole, or created and empty
};

// Every record into BUILDER in the order of the report, so that map.txt can be written from
// the builder beside the sorted files.
class KeepInMemory final : public MapRecordSink {
 public:
  explicit KeepInMemory(SortedMap::Builder& builder) : builder_(builder) {
    builder_.KeepAddedOrder();
  }
  uint32_t ReferenceId(std::string_view padded) override { return builder_.ReferenceId(padded); }
  uint32_t FileId(std::string_view padded, uint64_t number) override {
    return builder_.FileId(padded, number);
  }
  void Take(const MapHits& block) override {
    for (const MapHit& h : block.hits) {
      builder_.Add(block.reference_ids[h.reference], block.file_ids[h.file], h.line);
    }
  }
  // Records kept as whole keys (too many names to pack) lose their order.
  bool GaveUp() const override { return builder_.wide(); }

 private:
  SortedMap::Builder& builder_;
};

// map.txt written as the records come. BUILDER, when there is one, receives them too while
// memory lasts; when it runs out the builder is dropped and map.txt is still written whole.
class WriteInTurn final : public MapRecordSink {
 public:
  WriteInTurn(ChunkedWriter& out, std::unique_ptr<SortedMap::Builder>* builder)
      : out_(out), builder_(builder) {}
  uint32_t ReferenceId(std::string_view padded) override {
    uint32_t id = 0;
    Feed([&](SortedMap::Builder& b) { id = b.ReferenceId(padded); });
    return id;
  }
  uint32_t FileId(std::string_view padded, uint64_t number) override {
    uint32_t id = 0;
    Feed([&](SortedMap::Builder& b) { id = b.FileId(padded, number); });
    return id;
  }
  void Take(const MapHits& block) override {
    char number[mr::kLineWidth];
    for (const MapHit& h : block.hits) {
      uint32_t value = h.line;
      for (size_t i = mr::kLineWidth; i > 0; --i) {
        number[i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
      }
      out_.Append(block.references[h.reference]->padded);
      out_.Append(std::string_view(number, mr::kLineWidth));
      out_.Append(block.files[h.file].trimmed());
      out_.EndLine();
      Feed([&](SortedMap::Builder& b) {
        b.Add(block.reference_ids[h.reference], block.file_ids[h.file], h.line);
      });
    }
  }
  // The count record, last in map.txt: one count for map.txt and for the sort that runs on.
  void Count(uint64_t hits) {
    const std::string count = CountField7(hits);
    out_.Append(std::string(mr::kReferenceWidth, ' '));
    out_.Append(count);
    out_.EndLine();
    Feed([&](SortedMap::Builder& b) { b.AddCount(count); });
  }

 private:
  // A template, not a std::function: it runs once a hit, and must cost no allocation.
  template <typename Step>
  void Feed(Step&& step) {
    if (builder_ == nullptr || *builder_ == nullptr) return;
    try {
      step(**builder_);
    } catch (const std::bad_alloc&) {
      builder_->reset();
    }
  }

  ChunkedWriter& out_;
  std::unique_ptr<SortedMap::Builder>* builder_;
};

// Stage 1 on up to THREADS parse threads with every record kept in BUILDER in report order:
// map.txt is created here and written later from BUILDER. Nothing when BUILDER cannot keep the
// order (too many names to pack); BUILDER is then spent.
std::optional<Result<Stage1Output>> Stage1InMemory(const std::string& data_dir, size_t threads,
                                                   SortedMap::Builder& builder,
                                                   const WholeNames& names) {
  DataDir dir(data_dir);
  MapRecordReader reader(dir.Input(kScanReportFile));
  if (!reader.ok()) return Result<Stage1Output>(Error{std::string(kScanReportMissing)});
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kMapFile));
  if (!out.ok()) return Result<Stage1Output>(out.error());
  KeepInMemory sink(builder);
  std::optional<Result<uint64_t>> hits = reader.Read(names, threads, sink);
  if (!hits) return std::nullopt;
  if (!hits->ok()) return Result<Stage1Output>(hits->error());
  builder.AddCount(CountField7(**hits));
  return Result<Stage1Output>(Stage1Output{**hits, std::move(*out)});
}

// Stage 1 on up to THREADS parse threads writing map.txt as the records come; BUILDER, when
// given, receives them as WriteInTurn says.
Result<Stage1Output> Stage1InTurn(const std::string& data_dir, size_t threads,
                                  std::unique_ptr<SortedMap::Builder>* builder,
                                  const WholeNames& names) {
  DataDir dir(data_dir);
  MapRecordReader reader(dir.Input(kScanReportFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kMapFile));
  if (!out.ok()) return out.error();
  uint64_t hits = 0;
  {
    ChunkedWriter writer(*out);
    WriteInTurn sink(writer, builder);
    // This sink never gives up.
    const std::optional<Result<uint64_t>> read = reader.Read(names, threads, sink);
    if (!read->ok()) return read->error();
    hits = **read;
    sink.Count(hits);
  }
  return Stage1Output{hits, std::move(*out)};
}

// The progress lines at the end of stage 1; false when the observer cancels the run there.
bool FirstStageEnded(ReportObserver& observer, uint64_t hits) {
  observer.Progress(kXrefAlsoLine);
  observer.FirstStageEnded(hits);
  return !observer.Cancelled();
}

// DHMAP from the sorted records: sortmap.txt, mapprt.txt and mapprt.csv, put in place as one set
// with MAP_FILE (stage 1's map.txt) and RUN_RECORD (maprun.txt), each when it is given. When
// ADDED is given, MAP_FILE is empty yet and is written from it beside the other three.
Result<XrefTotals> WriteXrefFiles(const DataDir& dir, const SortedMap& map, const WholeNames& names,
                                  AtomicFile* map_file, AtomicFile* run_record,
                                  const std::vector<uint64_t>* added = nullptr) {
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
  const LinePieces pieces(map, names);
  std::exception_ptr failed[4];
  auto guarded = [](std::exception_ptr& failure, const std::function<void()>& write) {
    try {
      write();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  {
    // Joined at the end of the block, also when the second cannot be started.
    std::jthread map_writer;
    if (added != nullptr) {
      map_writer = std::jthread(guarded, std::ref(failed[3]),
                                [&] { WriteAddedRecords(map, *added, pieces, *map_file); });
    }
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
  Result<Stage1Output> stage1 = Stage1InTurn(data_dir, 0, nullptr, WholeNames::Load(data_dir));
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
    Result<SortedMap> map = LoadSorted(dir.Input(kMapFile), observer);
    if (!map.ok()) return map.error();
    return WriteXrefFiles(dir, *map, WholeNames::Load(data_dir), nullptr, nullptr);
  });
}

Result<XrefTotals> XrefRun(const std::string& data_dir, ReportObserver& observer) {
  observer.Progress(kXrefStartLine);
  const DataDir dir(data_dir);
  const WholeNames names = WholeNames::Load(data_dir);
  // Every record kept in memory in the order of the report: the sort needs no map.txt to read
  // back, and map.txt is written from the records beside the three sorted files.
  bool memory_short = false;
  {
    std::unique_ptr<SortedMap::Builder> builder;
    std::optional<Result<Stage1Output>> stage1;
    try {
      builder = std::make_unique<SortedMap::Builder>();
      stage1 = Stage1InMemory(data_dir, MapParseThreads(), *builder, names);
    } catch (const std::bad_alloc&) {
      memory_short = true;
    } catch (const std::system_error&) {
      // A worker's lock or wake-up that failed: the stage in turn needs none.
      memory_short = true;
    }
    if (stage1) {
      if (!stage1->ok()) return stage1->error();
      if (!FirstStageEnded(observer, (*stage1)->hits)) return XrefTotals{};
      Result<AtomicFile> record = PrepareReportRunRecord(dir, kMapRunFile, {});
      if (!record.ok()) return record.error();
      return OrSortFailure(observer, [&]() -> Result<XrefTotals> {
        SortedMap map = builder->Finish(&names);
        builder.reset();
        const std::vector<uint64_t> added = map.TakeAddedOrder();
        return WriteXrefFiles(dir, map, names, &(*stage1)->map_file, &*record, &added);
      });
    }
  }
  // Memory ran short for the records and their order, or there are too many names to pack them:
  // map.txt is written as the records come, and the sort keeps them without their order while
  // memory lasts. Where memory ran short, the blocks are parsed on this thread, one at a time.
  std::unique_ptr<SortedMap::Builder> builder;
  try {
    builder = std::make_unique<SortedMap::Builder>();
  } catch (const std::bad_alloc&) {
    builder.reset();
  }
  Result<Stage1Output> stage1 =
      Stage1InTurn(data_dir, memory_short ? 0 : MapParseThreads(), &builder, names);
  if (!stage1.ok()) return stage1.error();
  // map.txt stays beside its target until the whole set is written: a cancel or a failure from
  // here on leaves the earlier run's four files.
  if (Status finished = stage1->map_file.Finish(); !finished.ok()) return finished.error();
  if (!FirstStageEnded(observer, stage1->hits)) return XrefTotals{};
  // The finished cross reference records which scan it was made from, in the same set.
  Result<AtomicFile> record = PrepareReportRunRecord(dir, kMapRunFile, {});
  if (!record.ok()) return record.error();
  return OrSortFailure(observer, [&]() -> Result<XrefTotals> {
    if (builder == nullptr) {
      // Memory ran out for the records: the sort reads them back from the finished map.txt.
      Result<SortedMap> map = LoadSorted(stage1->map_file.temp_path(), observer);
      if (!map.ok()) return map.error();
      return WriteXrefFiles(dir, *map, names, &stage1->map_file, &*record);
    }
    const SortedMap map = builder->Finish(&names);
    builder.reset();
    return WriteXrefFiles(dir, map, names, &stage1->map_file, &*record);
  });
}

}  // namespace datehunt
