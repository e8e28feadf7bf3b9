#include "engine/reports/xref_stage1.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/formats/map_layout.h"
#include "engine/platform/platform.h"
#include "engine/reports/map_sort.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/read_fault.h"

namespace datehunt {

namespace {

namespace mr = map_record;

// scanprt.txt is read in large blocks of whole lines, each block's lines are parsed (on a worker
// thread, or on the caller's) into hits that name their term and file by the block's own
// numbers, and the blocks are joined in file order: the term and file that a block starts with
// are the ones the block before it ended with.

// What a report line keeps of a line of the file (LineReader's cut): a longer line counts as
// its first kScanLineWidth characters, a CR before the line end dropped.
constexpr size_t kLineKept = kScanLineWidth + 1;
constexpr size_t kBlockBytes = size_t{2} << 20;
// The block of the stage without workers, which runs where memory is short: far longer than a
// line that counts, and far shorter than the sort's memory.
constexpr size_t kTurnBlockBytes = size_t{64} << 10;
// The most worker threads; each has two blocks, one parsed while the other waits to be joined.
constexpr size_t kParseThreads = 8;

struct Block {
  explicit Block(size_t block_bytes) : capacity(block_bytes), bytes(new char[block_bytes]) {}
  size_t capacity;
  std::unique_ptr<char[]> bytes;  // not cleared: always written first
  size_t size = 0;
};

struct ParsedBlock {
  std::vector<std::string> terms;     // the first 50 characters of each "Found" line's entry
  std::vector<std::string> headings;  // each heading's file name field, in order
  std::vector<MapHit> hits;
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

// Worker threads that parse the blocks handed to them, each into its own ParsedBlock. Without
// workers each block is parsed on the thread that submits it, and no lock is taken.
class ParsePool {
 public:
  struct Slot {
    explicit Slot(size_t block_bytes) : block(block_bytes) {}
    Block block;
    ParsedBlock parsed;
    bool done = false;  // guarded by the pool's mutex
  };

  // SLOTS blocks of BLOCK_BYTES each.
  ParsePool(size_t slots, size_t block_bytes) {
    slots_.reserve(slots);
    for (size_t i = 0; i < slots; ++i) slots_.emplace_back(block_bytes);
  }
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
    if (threads_.empty()) {
      Parse(slot(n));
      return;
    }
    {
      std::lock_guard lock(mutex_);
      slot(n).done = false;
      queue_.push_back(n);
    }
    work_.notify_one();
  }
  // Waits until block N has been parsed.
  Slot& Wait(size_t n) {
    if (threads_.empty()) return slot(n);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return slot(n).done; });
    return slot(n);
  }

 private:
  static void Parse(Slot& s) {
    try {
      s.parsed.Parse(s.block);
    } catch (...) {
      s.parsed.failed = std::current_exception();
    }
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const size_t n = queue_.front();
      queue_.pop_front();
      lock.unlock();
      Slot& s = slot(n);
      Parse(s);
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

// Turns each parsed block's terms and headings into the references and files of its records,
// with the sink's ids, and hands the block's hits to the sink. The last reference and file of a
// block are the first of the next.
class BlockJoin {
 public:
  BlockJoin(const WholeNames& names, MapRecordSink& sink) : names_(names), sink_(sink) {
    blank_reference_.padded.assign(mr::kReferenceWidth, ' ');
    blank_reference_.id = sink.ReferenceId(blank_reference_.padded);
    references_.push_back(&blank_reference_);
    MapFile& blank_file = files_.emplace_back();
    blank_file.padded.assign(mr::kFileWidth, ' ');
    blank_file.number = SortedMap::kNoNumber;
    blank_file.id = sink.FileId(blank_file.padded, blank_file.number);
  }
  BlockJoin(const BlockJoin&) = delete;
  BlockJoin& operator=(const BlockJoin&) = delete;

  uint64_t hits() const { return hits_; }

  void Join(const ParsedBlock& parsed) {
    if (parsed.failed) std::rethrow_exception(parsed.failed);
    references_.resize(1);
    reference_ids_.assign(1, references_[0]->id);
    for (const std::string& term : parsed.terms) {
      auto it = known_.find(term);
      if (it == known_.end()) {
        MapReference reference{Fit(term, mr::kReferenceWidth)};
        reference.id = sink_.ReferenceId(reference.padded);
        it = known_.emplace(term, std::move(reference)).first;
      }
      references_.push_back(&it->second);
      reference_ids_.push_back(it->second.id);
    }
    files_.resize(1);
    for (const std::string& heading : parsed.headings) {
      MapFile& file = files_.emplace_back();
      file.padded = Fit(std::string_view(heading).substr(0, mr::kFileFilled), mr::kFileWidth);
      file.trimmed_size = TrimRight(file.padded).size();
      // The n-th heading is file n-1 in scan order; its number is that of the first file of
      // its whole name, so that a file listed twice stays one file to the sort. Without the
      // whole names every file is unnumbered and the names in the records decide.
      const size_t first = names_.FirstNumber(headings_++, heading, mr::kFileWidth);
      file.number = first != WholeNames::kNone ? first : SortedMap::kNoNumber;
      file.id = sink_.FileId(file.padded, file.number);
    }
    file_ids_.clear();
    for (const MapFile& file : files_) file_ids_.push_back(file.id);
    sink_.Take(MapHits{parsed.hits, references_, reference_ids_, files_, file_ids_});
    hits_ += parsed.hits.size();
    references_[0] = references_[parsed.last_term];
    if (parsed.last_file != 0) files_[0] = std::move(files_[parsed.last_file]);
  }

 private:
  const WholeNames& names_;
  MapRecordSink& sink_;
  MapReference blank_reference_;
  std::unordered_map<std::string, MapReference> known_;  // by the term's first 50 characters
  uint64_t headings_ = 0;  // the number in scan order of the next heading's file
  uint64_t hits_ = 0;
  std::vector<const MapReference*> references_;
  std::vector<uint32_t> reference_ids_;
  std::vector<MapFile> files_;
  std::vector<uint32_t> file_ids_;
};

}  // namespace

// The file's bytes as blocks of whole lines, the last one ending where the file does. Reads
// through the readers' read seam, up to the size the file had when it was opened.
class MapRecordReader::BlockReader {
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
    while (block.size < block.capacity && !eof_) {
      int err = 0;
      const size_t n = ReadUpTo(file_.fd, block.bytes.get() + block.size,
                                block.capacity - block.size, left_, err);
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

MapRecordReader::MapRecordReader(const std::string& report_path)
    : blocks_(std::make_unique<BlockReader>(report_path)) {}

MapRecordReader::~MapRecordReader() = default;

bool MapRecordReader::ok() const {
  return blocks_->ok();
}

std::optional<Result<uint64_t>> MapRecordReader::Read(const WholeNames& names, size_t threads,
                                                      MapRecordSink& sink) {
  BlockReader& reader = *blocks_;
  BlockJoin join(names, sink);
  // No more workers than blocks: a small report is parsed by one.
  const uint64_t blocks = reader.size() == 0 ? threads : reader.size() / kBlockBytes + 1;
  const size_t workers = static_cast<size_t>(std::min<uint64_t>(threads, blocks));
  ParsePool pool(workers == 0 ? 1 : 2 * workers, workers == 0 ? kTurnBlockBytes : kBlockBytes);
  pool.Start(workers);
  size_t read = 0;
  size_t joined = 0;
  bool more = true;
  for (;;) {
    while (more && read - joined < pool.slots()) {
      more = reader.Next(pool.slot(read).block);
      if (more) pool.Submit(read++);
    }
    if (joined == read) break;
    join.Join(pool.Wait(joined++).parsed);
    if (sink.GaveUp()) return std::nullopt;
  }
  if (reader.error() != 0) {
    return Result<uint64_t>(Error{"Cannot read " + std::string(kScanReportFile) + ": " +
                                  platform::ErrorText(reader.error()) + ". Ending Run."});
  }
  return Result<uint64_t>(join.hits());
}

size_t MapParseThreads() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kParseThreads);
}

}  // namespace datehunt
