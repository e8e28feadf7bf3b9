#include "engine/reports/xref.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/formats/listing_layout.h"
#include "engine/formats/map_layout.h"
#include "engine/formats/run_record.h"
#include "engine/formats/whole_names.h"
#include "engine/platform/platform.h"
#include "engine/reports/chunked_writer.h"
#include "engine/reports/map_sort.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/read_fault.h"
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
  AtomicFile map_file;  // map.txt, written whole but not yet committed
};

// Stage 1; when BUILDER is given it also receives every record, so that DHMAP need not read
// map.txt back. If memory runs out for it, BUILDER is dropped and map.txt is still written.
Result<Stage1Output> Stage1(const std::string& data_dir,
                            std::unique_ptr<SortedMap::Builder>* builder) {
  DataDir dir(data_dir);
  ScanReportReader reader(dir.Input(kScanReportFile));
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
    // One count for map.txt and for the sort that runs on from it.
    const std::string count = CountField7(hits);
    writer.Append(blank_reference);
    writer.Append(count);
    writer.EndLine();
    feed([&](SortedMap::Builder& b) { b.AddCount(count); });
  }
  return Stage1Output{hits, std::move(*out)};
}

// The first stage on several threads. scanprt.txt is read in large blocks of whole lines, each
// block's lines are parsed on a worker thread into hits that name their term and file by the
// block's own numbers, and the blocks are joined in file order: the term and file that a block
// starts with are the ones the block before it ended with. map.txt is not written here but from
// the records the sort keeps in this order, while the sorted files are written.

// What a report line keeps of a line of the file (LineReader's cut): a longer line counts as
// its first kScanLineWidth characters, a CR before the line end dropped.
constexpr size_t kLineKept = kScanLineWidth + 1;
constexpr size_t kBlockBytes = size_t{2} << 20;
// The most worker threads, and blocks read ahead of the oldest one not yet joined.
constexpr size_t kParseThreads = 8;

struct Block {
  std::unique_ptr<char[]> bytes{new char[kBlockBytes]};  // not cleared: always written first
  size_t size = 0;
};

// The file's bytes as blocks of whole lines, the last one ending where the file does. Reads
// through the readers' read seam, up to the size the file had when it was opened.
class BlockReader {
 public:
  explicit BlockReader(const std::string& path) {
    if (!platform::OpenFileForReading(path, file_)) return;
    left_ = file_.size > 0 ? file_.size : UINT64_MAX;
  }
  ~BlockReader() {
    if (file_.fd >= 0) platform::CloseFile(file_.fd);
  }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  bool ok() const { return file_.fd >= 0; }
  int error() const { return error_; }
  // The size of the file when it was opened; 0 when the system gives none.
  uint64_t size() const { return file_.size; }

  // The next block; false at the end of the file and when a read fails (error() tells).
  bool Next(Block& block) {
    if (done_) return false;
    std::memcpy(block.bytes.get(), carry_.data(), carry_.size());
    block.size = carry_.size();
    carry_.clear();
    for (;;) {
      if (!Fill(block)) return false;
      if (eof_) {
        done_ = true;
        return block.size > 0;
      }
      if (const size_t end = EndOfLastLine(block); end > 0) {
        carry_.assign(block.bytes.get() + end, block.size - end);
        block.size = end;
        return true;
      }
      // A full block without a line end: one line longer than a block.
      if (!SkipLongLine(block)) return false;
      if (done_) return block.size > 0;
    }
  }

 private:
  // Reads until BLOCK is full or the file ends; false when a read fails.
  bool Fill(Block& block) {
    while (block.size < kBlockBytes && !eof_) {
      int err = 0;
      const size_t n =
          ReadUpTo(file_.fd, block.bytes.get() + block.size, kBlockBytes - block.size, left_, err);
      if (err != 0) {
        error_ = err;
        done_ = true;
        return false;
      }
      if (n == 0) eof_ = true;
      block.size += n;
    }
    return true;
  }

  // The end of BLOCK's last line end, 0 when it holds none.
  static size_t EndOfLastLine(const Block& block) {
    const char* bytes = block.bytes.get();
    for (size_t i = block.size; i > 0; --i) {
      if (bytes[i - 1] == '\n') return i;
    }
    return 0;
  }

  // BLOCK is one line longer than a block: keeps the kLineKept bytes of it that count and reads
  // past the rest up to its line end, which stays, with what follows it.
  bool SkipLongLine(Block& block) {
    char* bytes = block.bytes.get();
    for (;;) {
      const void* nl = block.size > kLineKept
                           ? std::memchr(bytes + kLineKept, '\n', block.size - kLineKept)
                           : nullptr;
      if (nl != nullptr) {
        const size_t from = static_cast<size_t>(static_cast<const char*>(nl) - bytes);
        std::memmove(bytes + kLineKept, bytes + from, block.size - from);
        block.size = kLineKept + (block.size - from);
        return true;
      }
      block.size = std::min(block.size, kLineKept);
      if (eof_) {
        done_ = true;
        return true;
      }
      if (!Fill(block)) return false;
    }
  }

  platform::ReadableFile file_;
  uint64_t left_ = 0;
  int error_ = 0;
  bool eof_ = false;
  bool done_ = false;
  std::string carry_;  // the start of a line that the last block did not end
};

// One block's hits. Terms and files are numbered from 1 in the block; 0 stands for the term or
// file that the block starts with, the last one of the blocks before it.
struct ParsedBlock {
  struct Hit {
    uint32_t term;
    uint32_t file;
    uint32_t line;
  };
  std::vector<std::string> terms;     // the first 50 characters of each "Found" line's entry
  std::vector<std::string> headings;  // each heading's file name field, in order
  std::vector<Hit> hits;
  uint32_t last_term = 0;
  uint32_t last_file = 0;
  std::exception_ptr failed;

  void Parse(const Block& block) {
    terms.clear();
    headings.clear();
    hits.clear();
    last_term = last_file = 0;
    struct ViewHash {
      using is_transparent = void;
      size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, uint32_t, ViewHash, std::equal_to<>> known;
    const char* p = block.bytes.get();
    const char* const end = p + block.size;
    while (p < end) {
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      std::string_view text(p, static_cast<size_t>((nl != nullptr ? nl : end) - p));
      p = nl != nullptr ? nl + 1 : end;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (text.size() > kScanLineWidth) text = text.substr(0, kScanLineWidth);
      switch (ClassifyScanLine(text)) {
        case ScanLineKind::kFileHeading:
          headings.push_back(HeadingFileName(text));
          last_file = static_cast<uint32_t>(headings.size());
          break;
        case ScanLineKind::kFound: {
          const std::string_view term = FoundEntryView(text).substr(0, mr::kReferenceFilled);
          if (last_term != 0 && terms[last_term - 1] == term) break;
          auto it = known.find(term);
          if (it == known.end()) {
            terms.emplace_back(term);
            it = known.emplace(std::string(term), static_cast<uint32_t>(terms.size())).first;
          }
          last_term = it->second;
          break;
        }
        case ScanLineKind::kHit: {
          uint32_t value = 0;
          for (char c : HitLineDigits(text)) value = value * 10 + static_cast<uint32_t>(c - '0');
          hits.push_back({last_term, last_file, value});
          break;
        }
        case ScanLineKind::kSkipped:
        case ScanLineKind::kOther:
          break;
      }
    }
  }
};

// Worker threads that parse the blocks handed to them, each into its own ParsedBlock.
class ParsePool {
 public:
  struct Slot {
    Block block;
    ParsedBlock parsed;
    bool done = false;  // guarded by the pool's mutex
  };

  explicit ParsePool(size_t slots) : slots_(slots) {}
  ~ParsePool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  ParsePool(const ParsePool&) = delete;
  ParsePool& operator=(const ParsePool&) = delete;

  // Starts up to COUNT workers; the number started (0 when none could be).
  size_t Start(size_t count) {
    threads_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return threads_.size();
  }

  Slot& slot(size_t n) { return slots_[n % slots_.size()]; }
  size_t slots() const { return slots_.size(); }

  void Submit(size_t n) {
    {
      std::lock_guard lock(mutex_);
      slot(n).done = false;
      queue_.push_back(n);
    }
    work_.notify_one();
  }
  // Waits until block N has been parsed.
  Slot& Wait(size_t n) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return slot(n).done; });
    return slot(n);
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const size_t n = queue_.front();
      queue_.pop_front();
      lock.unlock();
      Slot& s = slot(n);
      try {
        s.parsed.Parse(s.block);
      } catch (...) {
        s.parsed.failed = std::current_exception();
      }
      lock.lock();
      s.done = true;
      done_.notify_all();
    }
  }

  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<size_t> queue_;  // guarded by mutex_
  bool stop_ = false;         // guarded by mutex_
  std::vector<std::thread> threads_;
};

struct FastStage1Output {
  uint64_t hits = 0;
  AtomicFile map_file;  // map.txt, created, nothing written yet
};

// Stage 1 on several threads into BUILDER, which keeps the records' order for map.txt. Nothing
// when it cannot go this way (no thread to be had, memory short, too many names to pack): the
// caller then runs Stage1 instead. BUILDER is then spent.
std::optional<Result<FastStage1Output>> FastStage1(const std::string& data_dir,
                                                   SortedMap::Builder& builder) {
  DataDir dir(data_dir);
  BlockReader reader(dir.Input(kScanReportFile));
  if (!reader.ok()) return Result<FastStage1Output>(Error{std::string(kScanReportMissing)});
  Result<AtomicFile> out = AtomicFile::Create(dir.File(kMapFile));
  if (!out.ok()) return Result<FastStage1Output>(out.error());
  try {
    const WholeNames names = WholeNames::Load(data_dir);
    builder.KeepAddedOrder();
    // No more workers than blocks: a small report is parsed by one.
    const uint64_t blocks = reader.size() == 0 ? kParseThreads : reader.size() / kBlockBytes + 1;
    const size_t workers = std::clamp<size_t>(
        std::min<uint64_t>(std::thread::hardware_concurrency(), blocks), 1, kParseThreads);
    ParsePool pool(2 * workers);
    if (pool.Start(workers) == 0) return std::nullopt;

    // The term and file of the last "Found" and heading lines, as ids of the builder.
    uint32_t reference_id = builder.ReferenceId(std::string(mr::kReferenceWidth, ' '));
    uint32_t file_id = builder.FileId(std::string(mr::kFileWidth, ' '), SortedMap::kNoNumber);
    std::unordered_map<std::string, uint32_t> reference_ids;
    uint64_t headings = 0;
    uint64_t hits = 0;
    std::vector<uint32_t> term_ids;
    std::vector<uint32_t> file_ids;
    auto join = [&](const ParsedBlock& parsed) {
      if (parsed.failed) std::rethrow_exception(parsed.failed);
      term_ids.assign(1, reference_id);
      for (const std::string& term : parsed.terms) {
        auto it = reference_ids.find(term);
        if (it == reference_ids.end()) {
          it = reference_ids.emplace(term, builder.ReferenceId(Fit(term, mr::kReferenceWidth)))
                   .first;
        }
        term_ids.push_back(it->second);
      }
      file_ids.assign(1, file_id);
      for (const std::string& heading : parsed.headings) {
        const size_t first = names.FirstNumber(headings++, heading, mr::kFileWidth);
        file_ids.push_back(builder.FileId(
            Fit(std::string_view(heading).substr(0, mr::kFileFilled), mr::kFileWidth),
            first != WholeNames::kNone ? first : SortedMap::kNoNumber));
      }
      for (const ParsedBlock::Hit& h : parsed.hits) {
        builder.Add(term_ids[h.term], file_ids[h.file], h.line);
      }
      hits += parsed.hits.size();
      reference_id = term_ids[parsed.last_term];
      file_id = file_ids[parsed.last_file];
    };
    size_t read = 0;
    size_t joined = 0;
    bool more = true;
    for (;;) {
      while (more && read - joined < pool.slots()) {
        more = reader.Next(pool.slot(read).block);
        if (more) pool.Submit(read++);
      }
      if (joined == read) break;
      join(pool.Wait(joined++).parsed);
      if (builder.wide()) return std::nullopt;
    }
    if (reader.error() != 0) {
      return Result<FastStage1Output>(Error{"Cannot read " + std::string(kScanReportFile) + ": " +
                                            platform::ErrorText(reader.error()) + ". Ending Run."});
    }
    builder.AddCount(CountField7(hits));
    return Result<FastStage1Output>(FastStage1Output{hits, std::move(*out)});
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::system_error&) {
    return std::nullopt;  // a worker's lock or wake-up that failed: the stage in turn needs none
  }
}

// DHMAP from the sorted records: sortmap.txt, mapprt.txt and mapprt.csv, put in place as one set
// with MAP_FILE (stage 1's map.txt) and RUN_RECORD (maprun.txt), each when it is given. When
// ADDED is given, MAP_FILE is empty yet and is written from it beside the other three.
Result<XrefTotals> WriteXrefFiles(const DataDir& dir, const SortedMap& map, AtomicFile* map_file,
                                  AtomicFile* run_record,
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
  const WholeNames names = WholeNames::Load(dir.root().string());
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
    Result<SortedMap> map = LoadSorted(dir.Input(kMapFile), observer);
    if (!map.ok()) return map.error();
    return WriteXrefFiles(dir, *map, nullptr, nullptr);
  });
}

Result<XrefTotals> XrefRun(const std::string& data_dir, ReportObserver& observer) {
  observer.Progress(kXrefStartLine);
  {
    std::optional<Result<FastStage1Output>> fast;
    std::unique_ptr<SortedMap::Builder> builder;
    try {
      builder = std::make_unique<SortedMap::Builder>();
      fast = FastStage1(data_dir, *builder);
    } catch (const std::bad_alloc&) {
      fast.reset();
    }
    if (fast) {
      if (!fast->ok()) return fast->error();
      FastStage1Output& stage1 = **fast;
      observer.Progress(kXrefAlsoLine);
      observer.FirstStageEnded(stage1.hits);
      if (observer.Cancelled()) return XrefTotals{};
      const DataDir dir(data_dir);
      Result<AtomicFile> record = PrepareReportRunRecord(dir, kMapRunFile, {});
      if (!record.ok()) return record.error();
      return OrSortFailure(observer, [&]() -> Result<XrefTotals> {
        SortedMap map = builder->Finish();
        builder.reset();
        const std::vector<uint64_t> added = map.TakeAddedOrder();
        return WriteXrefFiles(dir, map, &stage1.map_file, &*record, &added);
      });
    }
  }
  // The first stage in turn, writing map.txt as it goes.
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
