#include "engine/scan/scan_run.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>

#include "engine/formats/run_record.h"
#include "engine/formats/scanfmt_layout.h"
#include "engine/platform/platform.h"
#include "engine/scan/copy_report.h"
#include "engine/scan/copy_statement.h"
#include "engine/scan/copybook.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/matcher.h"
#include "engine/scan/scan_outputs.h"
#include "engine/scan/term_table.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/open_failure.h"
#include "engine/shell/read_fault.h"
#include "engine/shell/run_clock.h"
#include "engine/shell/source_reader.h"

namespace datehunt {

namespace {

// The largest line number that the six digits of a hit line in the report hold.
constexpr uint64_t kMaxReportLineNumber = 999'999;

// Records are written out (or, by a worker, handed to the writers or spilled) in pieces of about
// this size.
constexpr size_t kFlushBytes = 1 << 20;

// The gates and the matcher of a run, shared read-only by every file.
struct RunSettings {
  const TermTable* table = nullptr;
  std::vector<HitEntry> hit_entries;  // per table entry
  FuzzyBoxes boxes;
  size_t comment_column = 0;  // 0: no comment test
  std::array<char, 2> comment_code{' ', ' '};
  bool from_environment_division = false;
  SourceOptions source;
  const SourceReading* reading = nullptr;
  bool reports = true;
  HitStream* stream = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  std::string also_found_line;  // the second heading line of every file
};

// Auto format decides from this many lines at a file's beginning.
constexpr size_t kFormatHeadLines = 200;

RunSettings SettingsOf(const ScanRequest& request, const TermTable& table) {
  RunSettings s;
  s.table = &table;
  for (const std::string& entry : table.entries) s.hit_entries.push_back(MakeHitEntry(entry));
  s.boxes = request.fuzzy;
  s.comment_column = request.comment_column;
  s.comment_code = request.comment_code;
  // A blank code would make every line with a space at the column a comment line.
  if (s.comment_code[0] == ' ' && s.comment_code[1] == ' ') s.comment_column = 0;
  s.from_environment_division = request.from_environment_division;
  s.source = request.source;
  s.reports = request.reports;
  s.stream = request.hit_stream;
  s.cancel = request.cancel;
  return s;
}

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Whether WORD (upper case) occurs in LINE with its letters compared in upper case.
bool ContainsUpper(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i + word.size() <= line.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && AsciiUpper(line[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool IsCommentLine(std::string_view line, const RunSettings& s) {
  auto at = [&](size_t column) { return column <= line.size() ? line[column - 1] : ' '; };
  if (at(s.comment_column) != s.comment_code[0]) return false;
  return s.comment_code[1] == ' ' || at(s.comment_column + 1) == s.comment_code[1];
}

// How a copybook's lines are read: as the lines around the COPY statement that first includes
// it were, in the same format, with the ENVIRONMENT DIVISION gate where it stood there.
struct CopyContext {
  SourceFormat format = SourceFormat::kWhole;
  bool environment_seen = false;
  bool division_seen = false;
};

struct FoundCopy {
  CopyStatement statement;
  CopyContext context;
  std::vector<std::vector<Replacement>> replace;  // the REPLACE sets in force, the first first
};

// The REPLACING of one inclusion and the REPLACE statements in force at it, under which a
// copybook's lines are matched once more: LEVELS applied in order.
struct ReplacingWork {
  size_t inclusion = 0;
  std::vector<std::vector<Replacement>> levels;
};

// TEXT with the LEVELS of a ReplacingWork applied in order, in BUFFERS.
std::string_view ReplacedByLevels(std::string_view text,
                                  const std::vector<std::vector<Replacement>>& levels,
                                  std::vector<std::string>& buffers) {
  buffers.resize(levels.size());
  for (size_t k = 0; k < levels.size(); ++k) text = ApplyReplacing(text, levels[k], buffers[k]);
  return text;
}

// Moves the word ranges of HIT, found in the text that REPLACE made of a line's text, to that
// text: SPANS are those of each set applied, in the order applied.
void ToTextRanges(const std::vector<std::vector<ReplacedSpan>>& spans, Hit& hit) {
  for (uint32_t i = 0; i < hit.word_count; ++i) {
    WordRange& w = hit.words[i];
    size_t begin = w.start;
    size_t end = size_t{w.start} + w.length;
    for (size_t k = spans.size(); k-- > 0;) {
      begin = OffsetBefore(spans[k], begin, false);
      end = std::max(begin, OffsetBefore(spans[k], end, true));
    }
    w.start = static_cast<uint32_t>(begin);
    w.length = static_cast<uint32_t>(end - begin);
  }
}

// What the scan of a file does when copybooks are followed: it finds the file's COPY
// statements and keeps the lines of its hits; a copybook starts in the context of its first
// COPY and has its lines matched under the REPLACING of its inclusions too.
struct CopyWork {
  bool copybook = false;
  CopyContext start;
  std::vector<ReplacingWork> replacing;
  std::vector<std::string> included_by;  // the programs known to include the copybook
  int folder_error = 0;  // a folder a walk could not read, listed in a file's place (WalkedFile)
};

struct FileScan {
  bool opened = false;
  // When not opened: why, as OpenFailureText tells it ("File not found: NAME", "Cannot open
  // NAME: REASON").
  std::string open_failure;
  bool cancelled = false;
  // A walked file that failed the binary-file test when it was read: it is left out of the run
  // as the walk would have left it out, with no records, no events and not counted.
  bool binary = false;
  uint64_t lines = 0;
  uint64_t hits = 0;
  FileStamp stamp;  // the file's size and modification time when it was opened
  SourceFacts facts;
  std::vector<FoundCopy> copies;
  std::vector<CopyHit> hit_lines;
  std::vector<ReplacedHit> replaced;  // hits only under an inclusion's REPLACING
  std::vector<DeletedHit> deleted;    // hits that an inclusion's REPLACING takes away
  // Set when a read failed: "Cannot read NAME: REASON", also when the file changed while it was
  // read. The file's records are then dropped and it counts as not scanned, never as a file that
  // ended where the error struck.
  std::string read_error;
  // The lines cut to kMaxSourceLine characters, and the number of the first of them (0: none).
  uint64_t cut_lines = 0;
  uint64_t first_cut_line = 0;
};

// The read error of file NAME that changed while it was read.
std::string ChangedError(const std::string& name) {
  return "Cannot read " + name + ": " + std::string(kChangedWhileRead);
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modified_ns == b.modified_ns;
}

// What a walk told of a name it handed to the scan.
struct FeedMarks {
  bool test_binary = false;  // the scan tests whether the file is binary (WalkedFile)
  int folder_error = 0;      // the name is a folder the walk could not read (WalkedFile)
};

// The lines of a file split in chunks that one scan reads: LENGTH bytes from OFFSET, after
// LINES_BEFORE lines of the file. The first chunk writes the file's heading; the run writes its
// statistics once every chunk is read.
struct ChunkLines {
  uint64_t offset = 0;
  uint64_t length = 0;
  uint64_t lines_before = 0;
  bool first = false;
  FileStamp stamp;  // of the file when its lines were counted; its reader must find the same
};

// A part of the scan in file order: a whole file, or one of the chunks of a file split into
// line-aligned chunks, which scans the lines that begin in [from, to).
struct Piece {
  size_t file = 0;
  uint32_t chunk = 0;
  uint32_t chunks = 1;
  uint64_t from = 0;
  uint64_t to = 0;
  uint64_t size = 0;  // of the whole file
};

// Where the first line that begins at AT or later begins in FILE of SIZE bytes (SIZE when
// none); 0, or the errno of a failed read.
int LineStartFrom(int file, uint64_t at, uint64_t size, uint64_t& start) {
  start = at;
  if (at == 0 || at >= size) return 0;
  if (int err = platform::SeekDescriptor(file, at - 1); err != 0) return err;
  char buffer[1 << 12];
  uint64_t pos = at - 1;
  while (pos < size) {
    int err = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, size - pos));
    const size_t n = ReadBytes(file, buffer, want, err);
    if (err != 0) return err;
    if (n == 0) break;
    if (const void* end = std::memchr(buffer, '\n', n)) {
      start = pos + static_cast<uint64_t>(static_cast<const char*>(end) - buffer) + 1;
      return 0;
    }
    pos += n;
  }
  start = size;
  return 0;
}

// The lines of the LENGTH bytes of FILE from OFFSET on, as the line reader reads them: one for
// each line end, and one for a last line without one. 0, or the errno of a failed read.
int CountLines(int file, uint64_t offset, uint64_t length, uint64_t& lines) {
  lines = 0;
  if (length == 0) return 0;
  if (int err = platform::SeekDescriptor(file, offset); err != 0) return err;
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  char last = '\n';
  while (length > 0) {
    int err = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(1 << 16, length));
    const size_t n = ReadBytes(file, buffer.get(), want, err);
    if (err != 0) return err;
    if (n == 0) break;
    lines += static_cast<uint64_t>(std::count(buffer.get(), buffer.get() + n, '\n'));
    last = buffer[n - 1];
    length -= n;
  }
  if (last != '\n') ++lines;
  return 0;
}

// The sizes of the regular files among NAMES (0 for any other), found by THREADS threads.
std::vector<uint64_t> SizesOf(const std::vector<std::string>& names, unsigned threads) {
  std::vector<uint64_t> sizes(names.size(), 0);
  std::atomic<size_t> next{0};
  constexpr size_t kBatch = 64;
  auto work = [&] {
    for (size_t at; (at = next.fetch_add(kBatch)) < names.size();) {
      for (size_t i = at; i < std::min(at + kBatch, names.size()); ++i) {
        sizes[i] = platform::RegularFileSize(names[i]);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  return sizes;
}

// The pieces of the scan of NAMES: one for each file, and for a file larger than CHUNK_BYTES
// (SIZES, or none when no file is split) one for each chunk of about that size.
// Appends the pieces of file F of SIZE bytes (0: not split) to PIECES.
void AppendPieces(std::vector<Piece>& pieces, size_t f, uint64_t size, uint64_t chunk_bytes) {
  constexpr uint64_t kMaxChunks = 4096;
  if (size <= chunk_bytes) {
    pieces.push_back({f, 0, 1, 0, size, size});
    return;
  }
  const uint64_t chunks = std::min(kMaxChunks, (size + chunk_bytes - 1) / chunk_bytes);
  for (uint64_t k = 0; k < chunks; ++k) {
    pieces.push_back({f, static_cast<uint32_t>(k), static_cast<uint32_t>(chunks),
                      size / chunks * k + size % chunks * k / chunks,
                      size / chunks * (k + 1) + size % chunks * (k + 1) / chunks, size});
  }
}

std::vector<Piece> PiecesOf(const std::vector<std::string>& names,
                            const std::vector<uint64_t>& sizes, uint64_t chunk_bytes) {
  std::vector<Piece> pieces;
  pieces.reserve(names.size());
  for (size_t f = 0; f < names.size(); ++f) {
    AppendPieces(pieces, f, f < sizes.size() ? sizes[f] : 0, chunk_bytes);
  }
  return pieces;
}

// Scans the file NAME and tells SINK what it finds: how it is read, every line while SINK wants
// them, each hit, its end, or why it cannot be opened. Whenever the records SINK holds grow past
// a size (kFlushBytes at first) after a hit, FLUSH takes what it writes out of them and returns
// the size they may grow to before the next call. WORK, when given, is what the scan does for
// copybooks. CHUNK, when given, is the part of the file to scan. MARKS: what the walk told of the
// name.
template <typename Flush>
FileScan ScanFile(const std::string& name, const RunSettings& s, LineMatcher& matcher,
                  const CopyWork* work, FileSink& sink, Flush&& flush,
                  const ChunkLines* chunk = nullptr, const FeedMarks& marks = {}) {
  FileScan result;
  const bool copybook = work != nullptr && work->copybook;
  const int folder_error = marks.folder_error != 0 ? marks.folder_error
                           : work != nullptr       ? work->folder_error
                                                   : 0;
  std::optional<SourceReader> reader;
  int open_error = folder_error;
  if (folder_error != 0) {
  } else if (name.find('\n') != std::string::npos) {
    // A name with a line end in it would break the line-per-record outputs: such a file is
    // listed as one that cannot be opened.
    open_error = kErrorNameHoldsLineEnd;
  } else {
    reader.emplace(name, *s.reading, marks.test_binary);
    open_error = reader->open_error();
  }
  if (!reader || !reader->ok()) {
    result.open_failure = OpenFailureText(name, open_error, folder_error != 0);
    sink.Unreadable(result.open_failure);
    return result;
  }
  if (reader->binary()) {
    result.binary = true;
    return result;
  }
  result.opened = true;
  result.stamp = StampOf(reader->size_at_open(), reader->modified_at_open());
  if (chunk != nullptr && !reader->LimitTo(chunk->offset, chunk->length)) {
    result.read_error = reader->ErrorText(name);
    return result;
  }
  const uint64_t lines_before = chunk != nullptr ? chunk->lines_before : 0;
  SourceFacts& facts = result.facts;
  facts.format = copybook ? work->start.format : s.source.format;
  if (s.source.format == SourceFormat::kAuto && !copybook) {
    facts.format = DetectSourceFormat(reader->HeadLines(kFormatHeadLines), s.source.tab_width);
    facts.format_detected = true;
  }
  facts.encoding = reader->EncodingText();
  facts.line_ends = reader->LinesText();
  const bool formatted = facts.format != SourceFormat::kWhole;
  sink.Begin(facts);
  bool lines_wanted = sink.WantsLines();
  SourceLines source_lines(facts.format, s.source);
  bool environment_seen = copybook && work->start.environment_seen;
  bool division_seen = copybook && work->start.division_seen;
  std::vector<Hit> hits;
  std::vector<Hit> replaced_hits;
  std::vector<std::string> replaced_text;
  // Where the lines are read as COBOL, the REPLACE statements apply to the lines after them.
  CopyParser copies(formatted);
  ReplaceStack replace;
  std::vector<std::string> replace_buffers;
  std::vector<std::vector<ReplacedSpan>> replace_spans;
  // Feeds TEXT, the program text of line LINE_NUMBER, to COPIES: its COPY statements go to the
  // result, its REPLACE statements into REPLACE. True when the line is part of a statement.
  auto statements = [&](uint64_t line_number, std::string_view text) {
    if (!copies.pending() && !CopyParser::MayHoldStatement(text, formatted)) return false;
    bool statement = copies.pending();
    for (const CopyParser::Piece& piece : copies.Feed(line_number, text)) {
      if (piece.replace != nullptr) {
        replace.Apply(*piece.replace);
        statement = true;
      }
      if (piece.copy == nullptr) continue;
      statement = true;
      if (work == nullptr) continue;
      result.copies.push_back({*piece.copy,
                               {formatted ? source_lines.format() : SourceFormat::kWhole,
                                environment_seen, division_seen},
                               replace.sets()});
    }
    return statement || copies.pending();
  };
  std::string_view line;
  const bool matcher_empty = matcher.empty();
  size_t flush_at = kFlushBytes;
  while (reader->Next(line, kMaxSourceLine)) {
    if (Cancelled(s.cancel)) {
      result.cancelled = true;
      return result;
    }
    uint64_t line_number = lines_before + ++result.lines;
    if (reader->cut()) {
      if (result.cut_lines++ == 0) result.first_cut_line = line_number;
    }
    if (lines_wanted) lines_wanted = sink.Line(line);
    // Lines before the gate are not matched, but a COPY among them is followed.
    bool gated = false;
    if (s.from_environment_division && !(environment_seen && division_seen)) {
      if (!environment_seen) environment_seen = ContainsUpper(line, "ENVIRONMENT");
      if (!division_seen) division_seen = ContainsUpper(line, "DIVISION");
      if (!(environment_seen && division_seen)) {
        if (work == nullptr) {
          // Not matched, but still read in its format: a >>SOURCE directive before the gate
          // sets the format of the lines after it, a REPLACE statement the text after it.
          if (formatted) {
            std::optional<std::string_view> program_text = source_lines.MatchedText(line);
            if (program_text && !(s.comment_column > 0 && IsCommentLine(line, s))) {
              (void)statements(line_number, *program_text);
            }
          }
          continue;
        }
        gated = true;
      }
    }
    if (s.comment_column > 0 && IsCommentLine(line, s)) continue;
    if (matcher_empty && work == nullptr) continue;
    std::string_view text = line;
    if (formatted) {
      std::optional<std::string_view> program_text = source_lines.MatchedText(line);
      if (!program_text) continue;
      text = *program_text;
    }
    // The lines of a statement are matched as written; the others as the REPLACE statements in
    // force make them.
    std::string_view matched = text;
    if (work != nullptr || formatted) {
      const bool statement = statements(line_number, text);
      if (work != nullptr && (gated || matcher_empty)) continue;
      if (!statement && !replace.empty()) {
        matched = replace.Replaced(text, replace_buffers, &replace_spans);
      }
    }
    matcher.Match(matched, hits);
    if (matched.data() != text.data()) {
      for (Hit& hit : hits) ToTextRanges(replace_spans, hit);
    }
    if (work != nullptr) {
      for (const Hit& hit : hits) result.hit_lines.push_back({line_number, hit.entry});
      for (const ReplacingWork& r : work->replacing) {
        std::string_view replaced = ReplacedByLevels(text, r.levels, replaced_text);
        if (replaced.data() == text.data()) continue;
        matcher.Match(replaced, replaced_hits);
        for (const Hit& h : replaced_hits) {
          bool before = false;
          for (const Hit& o : hits) before = before || o.entry == h.entry;
          if (!before) {
            result.replaced.push_back(
                {r.inclusion, line_number, h.entry, std::string(replaced), h});
          }
        }
        for (const Hit& o : hits) {
          bool after = false;
          for (const Hit& h : replaced_hits) after = after || o.entry == h.entry;
          if (!after) result.deleted.push_back({r.inclusion, line_number, o.entry});
        }
      }
    }
    if (hits.empty()) continue;
    const std::string_view raw = reader->utf8() ? reader->raw_line() : std::string_view();
    for (Hit& hit : hits) {
      if (formatted) source_lines.ToLineRanges(line, text, hit);
      sink.AddHit(line_number, hit, line, raw);
    }
    result.hits += hits.size();
    if (sink.held() > flush_at) flush_at = flush();
  }
  if (reader->error() != 0) {
    result.read_error = reader->ErrorText(name);
    return result;
  }
  if (reader->ChangedWhileRead() || (chunk != nullptr && !SameStamp(chunk->stamp, result.stamp))) {
    result.read_error = ChangedError(name);
    return result;
  }
  if (work != nullptr) {
    // A COPY ... REPLACING still open at the end of the file is told.
    for (const CopyParser::Piece& piece : copies.Finish()) {
      if (piece.copy != nullptr) result.copies.push_back({*piece.copy, {}, {}});
    }
  }
  sink.End(result.lines);
  return result;
}

// Bytes of a file's records that did not fit in memory while they could not be written yet, kept
// in an unnamed temporary file.
class Spill {
 public:
  Spill() = default;
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;
  ~Spill() { Reset(); }

  // False when no temporary file can be had; the caller then keeps the bytes, this time and
  // every later time, so that their order stays.
  bool Write(std::string_view bytes) {
    if (unavailable_) return false;
    if (file_ == nullptr) file_ = std::tmpfile();
    if (file_ == nullptr) {
      unavailable_ = true;
      return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    return true;
  }
  bool empty() const { return file_ == nullptr; }
  bool failed() const { return failed_; }
  // Hands the bytes kept, in pieces, to WRITE.
  template <typename Write>
  void CopyTo(Write&& write) {
    if (file_ == nullptr) return;
    std::rewind(file_);
    std::string buffer(1 << 16, '\0');
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0) {
      write(std::string_view(buffer.data(), n));
    }
    if (std::ferror(file_)) failed_ = true;
  }
  void Reset() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    failed_ = false;
    unavailable_ = false;
  }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool unavailable_ = false;
};

// Workers run ahead of the writer by at most this many files, and while the records that wait
// for the writer in memory stay below this many bytes; a file much slower than the others then
// does not leave the other workers idle.
constexpr size_t kWindowFilesPerWorker = 8;
constexpr size_t kWindowBytes = 16 << 20;
// Workers waiting for room are woken once this many slots came free.
constexpr size_t kWakeEvery = 8;
// A worker claims this many pieces at once after files smaller than kSmallFileBytes.
constexpr size_t kSmallBatch = 8;
constexpr uint64_t kSmallFileBytes = 16 << 10;

// One file in flight between a worker and the writer.
struct Slot {
  FileRecords records;
  StreamFileRecords stream;
  Spill report_spill;
  Spill csv_spill;
  Spill stream_spill;
  FileScan scan;
  // Set by the worker once it began to hand the piece's report and comma-delimited records to
  // the writers, once it was the next one to write: where they begin there.
  bool handed = false;
  uint64_t report_mark = 0;
  uint64_t csv_mark = 0;
  bool stream_begun = false;      // bytes of the file were written to the hit stream already
  size_t held = 0;                // bytes of records kept in memory; guarded by ParallelScan::mutex
  std::atomic<bool> done{false};  // set under ParallelScan::mutex
};

// Frees the memory of TEXT when it grew past what an ordinary file needs.
void Trim(std::string& text) {
  if (text.capacity() > kFlushBytes / 4) std::string().swap(text);
}

// The names of a run's files and the pieces of their scan as they become known: all at once
// from a list, or file after file from a walk that runs on its own thread while the first of
// them are scanned.
class ScanFeed {
 public:
  struct Stopped {};  // thrown by Add once the run needs no more names

  ScanFeed(std::vector<std::string> names, std::vector<Piece> pieces)
      : names_(std::move(names)), pieces_(std::move(pieces)), ended_(true) {}
  ScanFeed() = default;

  // Appends NAME, a file of SIZE bytes split into chunks of about CHUNK_BYTES (SIZE 0: whole),
  // with what the walk told of it in MARKS (a binary-file test only for a whole file).
  void Add(std::string name, uint64_t size, uint64_t chunk_bytes, const FeedMarks& marks) {
    std::lock_guard lock(mutex_);
    if (stopped_) throw Stopped{};
    const size_t first = pieces_.size();
    AppendPieces(pieces_, names_.size(), size, chunk_bytes);
    marks_.push_back(marks);
    names_.push_back(std::move(name));
    // Only those waiting for this file or its pieces are woken: the others wait for later ones.
    for (Waiter* w : waiters_) {
      if (w->piece ? w->index >= first && w->index < pieces_.size()
                   : w->index == names_.size() - 1) {
        w->known.notify_one();
      }
    }
  }
  // No more names follow.
  void End() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    for (Waiter* w : waiters_) w->known.notify_one();
  }
  // The run needs no more names: waits end and Add throws.
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (Waiter* w : waiters_) w->known.notify_one();
  }
  // Wait until name F or piece I is known; false when the list ends before it. MARKS: what the
  // walk told of the file.
  bool GetName(size_t f, std::string& name, FeedMarks& marks) {
    std::unique_lock lock(mutex_);
    if (!WaitFor(lock, false, f)) return false;
    name = names_[f];
    marks = MarksOf(f);
    return true;
  }
  bool GetPiece(size_t i, Piece& piece, std::string& name, FeedMarks& marks) {
    std::unique_lock lock(mutex_);
    if (!WaitFor(lock, true, i)) return false;
    piece = pieces_[i];
    name = names_[piece.file];
    marks = MarksOf(piece.file);
    return true;
  }
  // Whether piece I is known already, without waiting.
  bool PieceKnown(size_t i) {
    std::lock_guard lock(mutex_);
    return Known(true, i) || ended_ || stopped_;
  }
  // Waits until piece I is known, or the list ends before it.
  void WaitForPiece(size_t i) {
    std::unique_lock lock(mutex_);
    WaitFor(lock, true, i);
  }
  // The names known so far.
  size_t files() {
    std::lock_guard lock(mutex_);
    return names_.size();
  }
  // The pieces known so far.
  size_t pieces() {
    std::lock_guard lock(mutex_);
    return pieces_.size();
  }
  // All the names, once the list has ended, with the folder error of each (FeedMarks).
  std::vector<std::string> TakeAll(std::vector<int>& folder_errors) {
    std::unique_lock lock(mutex_);
    WaitFor(lock, false, SIZE_MAX);
    folder_errors.clear();
    for (size_t f = 0; f < names_.size(); ++f) folder_errors.push_back(MarksOf(f).folder_error);
    return std::move(names_);
  }

 private:
  struct Waiter {
    bool piece;
    size_t index;
    std::condition_variable known;
  };
  bool Known(bool piece, size_t index) const {
    return index < (piece ? pieces_.size() : names_.size());
  }
  FeedMarks MarksOf(size_t f) const { return f < marks_.size() ? marks_[f] : FeedMarks{}; }
  bool WaitFor(std::unique_lock<std::mutex>& lock, bool piece, size_t index) {
    if (!Known(piece, index) && !ended_ && !stopped_) {
      Waiter waiter{piece, index, {}};
      waiters_.push_back(&waiter);
      waiter.known.wait(lock, [&] { return Known(piece, index) || ended_ || stopped_; });
      waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
    }
    return Known(piece, index);
  }

  std::mutex mutex_;
  std::vector<std::string> names_;  // guarded by mutex_
  std::vector<Piece> pieces_;       // guarded by mutex_
  std::vector<FeedMarks> marks_;    // per added name (none for a list); guarded by mutex_
  std::vector<Waiter*> waiters_;    // guarded by mutex_
  bool ended_ = false;              // guarded by mutex_
  bool stopped_ = false;            // guarded by mutex_
};

// Runs REQUEST's walk into FEED on a thread of its own, from construction until the walk ends,
// each file split into chunks of about CHUNK_BYTES when SPLIT; the destructor stops the walk
// when the run ends first. The binary-file test the walk leaves to the reader is left to the
// scan of each whole file when SCAN_TESTS, else (and for a file split in chunks) made here.
class FeedWalk {
 public:
  FeedWalk(const ScanRequest& request, ScanFeed& feed, bool split, uint64_t chunk_bytes,
           bool scan_tests)
      : feed_(feed) {
    thread_ = std::thread([&request, &feed, split, chunk_bytes, scan_tests] {
      try {
        request.walk([&](WalkedFile file) {
          const uint64_t size = split ? platform::RegularFileSize(file.name) : 0;
          FeedMarks marks{file.binary_untested, file.folder_error};
          if (marks.test_binary && (!scan_tests || size > chunk_bytes)) {
            if (LooksBinary(file.name)) return;
            marks.test_binary = false;
          }
          feed.Add(std::move(file.name), size, chunk_bytes, marks);
        });
      } catch (const ScanFeed::Stopped&) {
      } catch (const std::exception&) {
        // A walk that fails (out of memory) ends the list where it stopped.
      }
      feed.End();
    });
  }
  ~FeedWalk() {
    feed_.Stop();
    thread_.join();
  }
  FeedWalk(const FeedWalk&) = delete;
  FeedWalk& operator=(const FeedWalk&) = delete;

 private:
  ScanFeed& feed_;
  std::thread thread_;
};

class ParallelScan {
 public:
  // Scans the pieces of FEED in order with WORKERS workers. OUTPUTS, when given, are where the
  // records go: the worker of the next piece to write hands its records to their writers as they
  // grow. One worker is the thread that waits for the pieces: Wait scans each piece itself, so
  // that one job costs no hand-over between threads per file.
  ParallelScan(ScanFeed& feed, const std::vector<CopyWork>* works, const RunSettings& settings,
               const LineMatcher& matcher, unsigned workers, ScanOutputs* outputs)
      : feed_(feed),
        works_(works),
        settings_(settings),
        outputs_(outputs),
        slots_(kWindowFilesPerWorker * std::max(workers, 1u)) {
    if (workers <= 1) {
      own_matcher_.emplace(matcher);
      return;
    }
    for (unsigned w = 0; w < workers; ++w) {
      try {
        threads_.emplace_back([this, m = matcher]() mutable { Work(m); });
      } catch (const std::system_error&) {
        // Fewer threads than asked for can be had: the ones running do the work.
        if (!threads_.empty()) break;
        throw;
      }
    }
  }
  ~ParallelScan() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    space_.notify_all();
    counted_.notify_all();
    feed_.Stop();  // a worker waiting for the next file of a walk
    for (std::thread& t : threads_) t.join();
  }

  // Waits for file I, in file order, and returns its slot; Release(I) hands it back.
  Slot& Wait(size_t i) {
    Slot& slot = slots_[i % slots_.size()];
    if (own_matcher_) {
      Piece piece;
      std::string name;
      FeedMarks marks;
      if (feed_.GetPiece(i, piece, name, marks)) {
        Scan(i, piece, name, marks, slot, *own_matcher_, [] {});
      }
      return slot;
    }
    if (slot.done.load(std::memory_order_acquire)) return slot;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return slot.done.load(std::memory_order_relaxed); });
    return slot;
  }
  // The records of finished files are gathered and handed to the writers in pieces of about
  // kFlushBytes, on the run's thread, or by the worker of the next piece to write before it
  // hands its own. KEEP takes RECORDS' bytes, in file order.
  void Keep(FileRecords& records) {
    if (pending_.size() + records.size() > kFlushBytes) {
      outputs_->Append(pending_);
      if (records.size() > kFlushBytes / 2) return outputs_->Append(records);
    }
    pending_.report.append(records.report);
    pending_.csv.append(records.csv);
    pending_.stats.append(records.stats);
    pending_.names.append(records.names);
    records.ClearText();
  }
  // Where the records kept next begin in the report and its comma-delimited copy.
  uint64_t ReportMark() const { return outputs_->report().Mark() + pending_.report.size(); }
  uint64_t CsvMark() const { return outputs_->csv().Mark() + pending_.csv.size(); }
  // Drops every record from the marks on, kept or handed.
  void DropFrom(uint64_t report_mark, uint64_t csv_mark) {
    DropFrom(outputs_->report(), pending_.report, report_mark);
    DropFrom(outputs_->csv(), pending_.csv, csv_mark);
  }
  // The report and comma-delimited records that SLOT spilled, after those kept.
  void WriteSpills(Slot& slot) {
    if (slot.report_spill.empty() && slot.csv_spill.empty()) return;
    outputs_->Append(pending_);
    slot.report_spill.CopyTo([&](std::string_view b) { outputs_->report().Write(b); });
    slot.csv_spill.CopyTo([&](std::string_view b) { outputs_->csv().Write(b); });
  }
  // Hands the records kept to the writers.
  void Drain() {
    if (outputs_ != nullptr) outputs_->Append(pending_);
  }

  void Release(size_t i) {
    Slot& slot = slots_[i % slots_.size()];
    slot.records.Clear();
    Trim(slot.records.report);
    Trim(slot.records.csv);
    slot.stream.Clear();
    slot.report_spill.Reset();
    slot.csv_spill.Reset();
    slot.stream_spill.Reset();
    slot.scan = {};
    slot.handed = false;
    slot.stream_begun = false;
    bool wake;
    {
      std::lock_guard lock(mutex_);
      slot.done.store(false, std::memory_order_relaxed);
      held_ -= slot.held;
      slot.held = 0;
      ++released_;
      // A worker waiting for room is woken once there is room for a batch rather than for each
      // file (with small files the wake-ups cost more than the scans), and always once the
      // pieces taken are running out, so that the writer never waits for a piece nobody scans.
      // It wakes the next one when it leaves room for another batch.
      wake = room_waiters_ > 0 && (RoomFor(kSmallBatch) || next_ - released_ < kWakeEvery);
    }
    if (wake) space_.notify_one();
  }

 private:
  void Work(LineMatcher& matcher) {
    // Pieces claimed at once: one, and after a batch of small whole files kSmallBatch, so that
    // such files cost the writer one hand-over a batch instead of one a file.
    size_t batch = 1;
    for (;;) {
      size_t first;
      size_t end;
      bool wake_next;
      {
        std::unique_lock lock(mutex_);
        ++room_waiters_;
        space_.wait(lock, [&] { return stop_ || ended_ || RoomFor(1); });
        --room_waiters_;
        if (stop_ || ended_) return;
        first = next_;
        end = first + std::min(batch, released_ + slots_.size() - next_);
        next_ = end;
        wake_next = room_waiters_ > 0 && RoomFor(1);
      }
      if (wake_next) space_.notify_one();
      // The pieces from FIRST up to PUBLISHED are told done: those scanned so far are told
      // before the worker waits for anything (the walk, its turn to write).
      size_t published = first;
      auto publish = [&](size_t upto) {
        if (upto == published) return;
        {
          std::lock_guard lock(mutex_);
          for (size_t k = published; k < upto; ++k) {
            Slot& slot = slots_[k % slots_.size()];
            slot.held = slot.records.size() + slot.stream.text.size();
            held_ += slot.held;
            slot.done.store(true, std::memory_order_release);
          }
        }
        published = upto;
        done_.notify_one();  // only the writer waits here
      };
      bool small = true;
      for (size_t i = first; i < end; ++i) {
        Piece piece;
        std::string name;
        FeedMarks marks;
        // Before waiting for the walk, the pieces scanned are told, and then the wait is for
        // the rest of the batch at once rather than for each of its pieces.
        if (!feed_.PieceKnown(i)) {
          publish(i);
          feed_.WaitForPiece(end - 1);
        }
        if (!feed_.GetPiece(i, piece, name, marks)) {
          // The list ended before piece I: the workers waiting for room need not wait.
          publish(i);
          {
            std::lock_guard lock(mutex_);
            ended_ = true;
          }
          space_.notify_all();
          return;
        }
        Slot& slot = slots_[i % slots_.size()];
        Scan(i, piece, name, marks, slot, matcher, [&] { publish(i); });
        small = small && piece.chunks == 1 && slot.scan.stamp.size < kSmallFileBytes;
      }
      publish(end);
      batch = small ? kSmallBatch : 1;
    }
  }

  // Scans piece I of file NAME into SLOT; BEFORE_FLUSH is called before its records are first
  // handed on or spilled.
  template <typename BeforeFlush>
  void Scan(size_t i, const Piece& piece, const std::string& name, const FeedMarks& marks,
            Slot& slot, LineMatcher& matcher, BeforeFlush&& before_flush) {
    try {
      std::optional<ChunkLines> chunk;
      if (piece.chunks > 1) chunk = Chunk(i, piece, name, slot);
      if (slot.scan.read_error.empty()) {
        const CopyWork* work = works_ == nullptr ? nullptr : &(*works_)[piece.file];
        // The sinks of the run's outputs.
        FileSinks sinks;
        std::optional<ReportSink> report;
        std::optional<HitStream::FileHits> stream;
        if (settings_.reports) {
          sinks.Add(report.emplace(slot.records, settings_.hit_entries, name,
                                   settings_.also_found_line, !chunk || chunk->first, !chunk));
        }
        if (settings_.stream != nullptr) {
          sinks.Add(stream.emplace(*settings_.stream, name, slot.stream));
          if (work != nullptr && work->copybook) stream->IncludedBy(work->included_by);
        }
        slot.scan = ScanFile(
            name, settings_, matcher, work, sinks,
            [&] {
              before_flush();
              return Flush(i, slot, slot.records, slot.stream);
            },
            chunk ? &*chunk : nullptr, marks);
      }
    } catch (const std::bad_alloc&) {
      // The file's records did not fit: it is left out like a file that cannot be read.
      slot.records.Clear();
      slot.stream.Clear();
      slot.scan = FileScan{};
      slot.scan.opened = true;
      slot.scan.read_error = "Cannot scan " + name + ": " + std::strerror(ENOMEM);
    }
  }

  // The lines that chunk I (in SLOT) of a split file scans, once the chunks before it have been
  // counted; a failed read sets the slot's read error.
  ChunkLines Chunk(size_t i, const Piece& piece, const std::string& name, Slot& slot) {
    ChunkLines chunk;
    chunk.first = piece.chunk == 0;
    uint64_t lines = 0;
    int err = ENOENT;
    if (name.find('\n') == std::string::npos) {
      if (platform::ReadableFile file; platform::OpenFileForReading(name, file)) {
        const uint64_t size = piece.size;
        uint64_t end = 0;
        chunk.stamp = StampOf(file.size, file.modified);
        err = LineStartFrom(file.fd, piece.from, size, chunk.offset);
        if (err == 0) err = LineStartFrom(file.fd, piece.to, size, end);
        if (err == 0) err = CountLines(file.fd, chunk.offset, end - chunk.offset, lines);
        chunk.length = end - chunk.offset;
        // The chunks were cut from the size the file had before any was read.
        if (err == 0 && file.size != size) err = -1;
        platform::CloseFile(file.fd);
      }
    }
    if (err != 0) {
      slot.scan = FileScan{};
      slot.scan.opened = true;
      slot.scan.read_error =
          err < 0 ? ChangedError(name) : "Cannot read " + name + ": " + std::strerror(err);
    }
    // The chunks before it are taken before it, and each is counted before it is scanned.
    std::unique_lock lock(mutex_);
    CountedLines(i) = lines;
    counted_.notify_all();
    for (size_t k = i - piece.chunk; k < i; ++k) {
      counted_.wait(lock, [&] { return stop_ || CountedLines(k) != kNotCounted; });
      if (stop_) break;
      chunk.lines_before += CountedLines(k);
    }
    return chunk;
  }

  // The records of file I, in SLOT, grew large: the next file to write hands them to the writers
  // and the hit stream, another spills them and keeps what cannot be spilled. The size its
  // records may grow to before the next call.
  size_t Flush(size_t i, Slot& slot, FileRecords& r, StreamFileRecords& stream) {
    HitStream* const hit_stream = settings_.stream;
    if (!slot.handed) {
      bool next;
      {
        std::lock_guard lock(mutex_);
        next = released_ == i;
      }
      if (!next) {
        if (slot.stream_spill.Write(stream.text)) stream.text.clear();
        if (outputs_ != nullptr) {
          if (slot.report_spill.Write(r.report)) r.report.clear();
          if (slot.csv_spill.Write(r.csv)) r.csv.clear();
        }
        // Without a temporary file the records stay in memory.
        return r.size() + stream.text.size() + kFlushBytes;
      }
      // Every earlier piece is written, and nothing else is written until this one is done: the
      // run's thread waits for it.
      slot.handed = true;
      if (outputs_ != nullptr) {
        // The run's thread keeps no record while it waits for this piece.
        outputs_->Append(pending_);
        slot.report_mark = outputs_->report().Mark();
        slot.csv_mark = outputs_->csv().Mark();
        slot.report_spill.CopyTo([&](std::string_view b) { outputs_->report().Write(b); });
        slot.csv_spill.CopyTo([&](std::string_view b) { outputs_->csv().Write(b); });
      }
      if (hit_stream != nullptr && !slot.stream_spill.empty()) {
        slot.stream_begun = true;
        slot.stream_spill.CopyTo([&](std::string_view b) { hit_stream->Write(b); });
      }
    }
    if (outputs_ != nullptr) {
      outputs_->report().Hand(r.report);
      outputs_->csv().Hand(r.csv);
    }
    if (hit_stream != nullptr && !stream.text.empty()) {
      hit_stream->Write(stream.text);
      slot.stream_begun = true;
    }
    stream.text.clear();
    return kFlushBytes;
  }

  static constexpr uint64_t kNotCounted = UINT64_MAX;

  // Drops what WRITER and KEPT, the bytes not handed to it yet, hold from MARK on.
  static void DropFrom(OutputWriter& writer, std::string& kept, uint64_t mark) {
    const uint64_t handed = writer.Mark();
    if (mark >= handed) {
      kept.resize(static_cast<size_t>(mark - handed));
    } else {
      writer.DropFrom(mark);
      kept.clear();
    }
  }

  // Whether N more pieces may be taken; under mutex_.
  bool RoomFor(size_t n) const {
    return next_ + n <= released_ + slots_.size() && held_ < kWindowBytes;
  }

  // The line count of piece I once its chunk is counted, else kNotCounted; under mutex_.
  uint64_t& CountedLines(size_t i) {
    if (i >= chunk_lines_.size()) chunk_lines_.resize(i + 1, kNotCounted);
    return chunk_lines_[i];
  }

  ScanFeed& feed_;
  const std::vector<CopyWork>* works_;  // one for each file, or none
  const RunSettings& settings_;
  ScanOutputs* outputs_;
  std::vector<Slot> slots_;
  std::optional<LineMatcher> own_matcher_;
  // The records of finished files not handed to the writers yet: written by the run's thread,
  // and by the worker of the next piece to write while the run's thread waits for it.
  FileRecords pending_;  // with one worker: that of the waiting thread
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable space_;
  std::condition_variable done_;
  std::condition_variable counted_;   // a chunk's lines were counted
  std::deque<uint64_t> chunk_lines_;  // of each piece that is a chunk; guarded by mutex_
  bool ended_ = false;                // a worker found the end of the list; guarded by mutex_
  size_t next_ = 0;                   // guarded by mutex_
  size_t released_ = 0;               // guarded by mutex_
  size_t held_ = 0;                   // bytes of records in finished files; guarded by mutex_
  bool stop_ = false;                 // guarded by mutex_
  size_t room_waiters_ = 0;           // workers waiting for room; guarded by mutex_
};

// What the run has told and counted so far; ends the run in EndRun.
class Run {
 public:
  explicit Run(ScanObserver& observer) : observer_(observer) {}

  ScanEnd EndRun(ScanEnd end) {
    if (end == ScanEnd::kNormal) observer_.Progress("End Processing");
    observer_.Finished(end, totals_);
    return end;
  }
  ScanEnd ErrorEnd(std::string_view message) {
    observer_.Message(message, kErrorTitle);
    return EndRun(ScanEnd::kError);
  }
  // The events of one file, told when its records are written.
  void FileDone(const std::string& name, const FileScan& scan, uint64_t hits) {
    SourceRecord& source = record_.sources.emplace_back();
    source.name = name;
    source.opened = scan.opened;
    if (!scan.opened) {
      observer_.Progress(
          " " + (scan.open_failure.empty() ? OpenFailureText(name, ENOENT) : scan.open_failure));
    } else if (!scan.read_error.empty()) {
      observer_.FileStarted(name);
      ++totals_.files_unreadable;
      observer_.Progress(" " + scan.read_error);
    } else {
      source.size = scan.stamp.size;
      source.modified_ns = scan.stamp.modified_ns;
      source.lines = scan.lines;
      source.hits = hits;
      const size_t record_at = formats_.size();
      formats_.append(ScanFormatRecord(name, scan.facts));
      EndRecord(formats_, record_at, scanfmt::kNameAt + name.size() + 1);
      observer_.FileRead(name, scan.facts);
      observer_.FileStarted(name);
      ++totals_.files_scanned;
      totals_.lines += scan.lines;
      totals_.hits += hits;
      if (scan.cut_lines > 0) {
        observer_.Progress(" Warning: " + name + " has " + std::to_string(scan.cut_lines) +
                           (scan.cut_lines == 1 ? " line" : " lines") + " longer than " +
                           std::to_string(kMaxSourceLine) + " characters, the first at line " +
                           std::to_string(scan.first_cut_line) + "; the scan reads the first " +
                           std::to_string(kMaxSourceLine) + " characters of each");
      }
      if (scan.lines > kMaxReportLineNumber) {
        observer_.Progress(" Warning: " + name + " has " + std::to_string(scan.lines) +
                           " lines; the scan report keeps six digits of a line number, so the "
                           "cross reference, the summary and the viewer may name another line "
                           "for a hit past line 999999");
      }
      observer_.Progress("Completed processing " + name);
    }
    ++files_done_;
    observer_.Counts(files_done_, totals_.files_listed, totals_.lines);
  }

  ScanObserver& observer_;
  ScanTotals totals_;
  ScanRunRecord record_;
  uint64_t files_done_ = 0;
  std::string formats_;  // the records of scanfmt.txt
};

// The rounds of a scan that follows COPY statements: first the listed files that no listed file
// COPYs, then the copybooks they include, then the copybooks those include, and so on; each
// copybook is scanned once, in the order first included, in the context of its first COPY.
class CopyRounds {
 public:
  CopyRounds(const CopybookOptions& options, const RunSettings& settings, ScanObserver& observer)
      : finder_(options), settings_(settings), observer_(observer) {}

  // Scans LISTED and the copybooks through SCAN_FILES (the scan of one round's files) into A;
  // FILES_LISTED is set to the files of the run: each listed file once, however often it is
  // listed, and the copybooks found that are not listed. Every one of them is scanned once (or
  // told as not found). FOLDER_ERRORS: of each listed name, the error of a folder a walk could
  // not read (none for a list). Nullopt, or the early end of the run.
  template <typename ScanFiles>
  std::optional<ScanEnd> Run(const std::vector<std::string>& listed_names,
                             const std::vector<int>& folder_errors, CopyAttribution& a,
                             ScanFiles& scan_files, uint64_t& files_listed) {
    // A file listed twice is one file, scanned once.
    std::vector<std::string> listed;
    std::vector<int> listed_errors;
    std::map<std::string, size_t> listed_at;
    for (size_t n = 0; n < listed_names.size(); ++n) {
      if (listed_at.emplace(Identity(listed_names[n]), listed.size()).second) {
        listed.push_back(listed_names[n]);
        listed_errors.push_back(n < folder_errors.size() ? folder_errors[n] : 0);
      }
    }
    files_listed = listed.size();
    // A listed file that a listed file COPYs is read as a copybook, after its first COPY.
    std::vector<bool> is_copybook(listed.size(), false);
    for (size_t i = 0; i < listed.size(); ++i) {
      if (Cancelled(settings_.cancel)) return ScanEnd::kCancelled;
      for (const CopyStatement& c : FindCopies(listed[i])) {
        std::optional<std::string> path = finder_.Find(c, listed[i]);
        if (!path) continue;
        auto it = listed_at.find(Identity(*path));
        if (it != listed_at.end() && it->second != i) is_copybook[it->second] = true;
      }
    }
    for (const auto& [id, i] : listed_at) listed_name_[id] = listed[i];
    std::vector<std::string> names;
    std::vector<CopyWork> works;
    for (size_t i = 0; i < listed.size(); ++i) {
      if (is_copybook[i]) continue;
      names.push_back(listed[i]);
      works.emplace_back().folder_error = listed_errors[i];
    }
    // The programs first; then the listed copybooks that no scanned file turned out to include
    // (their includer could not be read, a cycle, too deep a nesting), as programs of their own.
    for (;;) {
      if (auto ended = Rounds(names, std::move(works), a, scan_files, files_listed)) return ended;
      works.clear();
      for (size_t i = 0; i < listed.size(); ++i) {
        if (is_copybook[i] && files_of_.count(Identity(listed[i])) == 0) {
          is_copybook[i] = false;  // handed to a scan once, whatever comes of it
          names.push_back(listed[i]);
          works.emplace_back();
        }
      }
      if (names.empty()) return std::nullopt;
    }
  }

  // Matches the copybooks of the inclusions with REPLACING that were found only after their
  // copybook had been scanned, reading each such copybook once more, for all of them at once.
  void ReplacedLate(CopyAttribution& a, LineMatcher& matcher) {
    // The copybook's hits are told already: this reading tells them to no sink.
    const RunSettings& quiet = settings_;
    std::map<size_t, CopyWork> works;  // by copybook, in the order of the scan
    for (ReplacingWork& late : late_) {
      const size_t book = a.inclusions[late.inclusion].copybook;
      auto [it, added] = works.try_emplace(book);
      if (added) it->second = CopyWork{true, contexts_[book], {}, {}};
      it->second.replacing.push_back(std::move(late));
    }
    late_.clear();
    const size_t first_late = a.replaced.size();
    for (auto& [book, work] : works) {
      FileSinks none;
      FileScan scan =
          ScanFile(a.files[book].name, quiet, matcher, &work, none, [] { return kFlushBytes; });
      a.replaced.insert(a.replaced.end(), scan.replaced.begin(), scan.replaced.end());
      a.deleted.insert(a.deleted.end(), scan.deleted.begin(), scan.deleted.end());
    }
    // In the order of the inclusions, each one's hits in line order.
    std::stable_sort(
        a.replaced.begin() + static_cast<std::ptrdiff_t>(first_late), a.replaced.end(),
        [](const ReplacedHit& x, const ReplacedHit& y) { return x.inclusion < y.inclusion; });
  }

 private:
  // The rounds from NAMES, new programs with their WORKS, on: each round scans the copybooks that
  // the files of the round before include and no earlier round scanned. NAMES ends empty.
  template <typename ScanFiles>
  std::optional<ScanEnd> Rounds(std::vector<std::string>& names, std::vector<CopyWork> works,
                                CopyAttribution& a, ScanFiles& scan_files, uint64_t& files_listed) {
    std::vector<size_t> index;  // for each name after the first round: its file in A
    for (size_t round = 1; !names.empty(); ++round) {
      std::vector<std::pair<size_t, std::vector<FoundCopy>>> found;
      auto ended = scan_files(
          names, &works, [&](size_t i, const std::string&, FileScan& scan, uint64_t hits) {
            size_t f;
            if (!scan.opened || !scan.read_error.empty()) return;
            if (round == 1) {
              f = a.files.size();
              a.files.push_back({names[i], false, hits, std::move(scan.hit_lines)});
              contexts_.push_back({scan.facts.format, false, false});
              files_of_.emplace(Identity(names[i]), f);
            } else {
              f = index[i];
              a.files[f].hits = hits;
              a.files[f].hit_lines = std::move(scan.hit_lines);
            }
            a.replaced.insert(a.replaced.end(), scan.replaced.begin(), scan.replaced.end());
            a.deleted.insert(a.deleted.end(), scan.deleted.begin(), scan.deleted.end());
            found.emplace_back(f, std::move(scan.copies));
          });
      if (ended) return ended;
      names.clear();
      works.clear();
      index.clear();
      std::map<size_t, size_t> next_at;  // files of the next round: their place in it
      for (auto& [f, copies] : found) {
        for (FoundCopy& c : copies) Follow(f, c, round, a, names, works, index, next_at);
      }
      for (size_t k = 0; k < index.size(); ++k) works[k].included_by = ProgramsOf(index[k], a);
      files_listed += unlisted_books_;
      unlisted_books_ = 0;
    }
    return std::nullopt;
  }

  // FileIdentity of PATH, looked up once.
  const std::string& Identity(const std::string& path) {
    auto it = identities_.find(path);
    if (it == identities_.end()) it = identities_.emplace(path, FileIdentity(path)).first;
    return it->second;
  }

  void Warn(const CopyWarning& w) {
    observer_.Progress(std::string(kCopyWarningPrefix) + w.Text());
  }

  // The COPY statement C of file F: a copybook to scan in the next round, an inclusion, or a
  // warning.
  void Follow(size_t f, const FoundCopy& c, size_t round, CopyAttribution& a,
              std::vector<std::string>& names, std::vector<CopyWork>& works,
              std::vector<size_t>& index, std::map<size_t, size_t>& next_at) {
    CopyWarning w{CopyWarning::Kind::kNotFound, a.files[f].name, c.statement.line, c.statement.name,
                  c.statement.library};
    if (c.statement.unreadable) {
      w.kind = CopyWarning::Kind::kUnreadable;
      return Warn(w);
    }
    bool library_ignored = false;
    std::optional<std::string> path =
        finder_.Find(c.statement, a.files[f].name, &w.kind, &library_ignored);
    if (!path) return Warn(w);
    if (library_ignored) {
      Warn({CopyWarning::Kind::kLibraryIgnored, w.file, w.line, w.name, w.library});
    }
    const std::string id = Identity(*path);
    size_t book;
    if (auto it = files_of_.find(id); it != files_of_.end()) {
      book = it->second;
    } else {
      if (round > kMaxCopyDepth) {
        w.kind = CopyWarning::Kind::kTooDeep;
        return Warn(w);
      }
      auto listed = listed_name_.find(id);
      const std::string name = listed != listed_name_.end() ? listed->second : *path;
      if (listed == listed_name_.end()) ++unlisted_books_;
      book = a.files.size();
      a.files.push_back({name, true, 0, {}});
      contexts_.push_back(c.context);
      files_of_.emplace(id, book);
      next_at[book] = names.size();
      names.push_back(name);
      works.push_back({true, c.context, {}, {}});
      index.push_back(book);
    }
    if (book == f || Reaches(book, f)) {
      w.kind = CopyWarning::Kind::kCycle;
      return Warn(w);
    }
    a.files[book].copybook = true;
    const size_t inclusion = a.inclusions.size();
    a.inclusions.push_back({f, book, c.statement.line});
    if (includes_.size() <= f) includes_.resize(f + 1);
    if (std::find(includes_[f].begin(), includes_[f].end(), book) == includes_[f].end()) {
      includes_[f].push_back(book);
    }
    // The copybook's lines under the statement's REPLACING, then under the REPLACE statements
    // in force, the last first.
    ReplacingWork replacing{inclusion, {}};
    if (!c.statement.replacing.empty()) replacing.levels.push_back(c.statement.replacing);
    replacing.levels.insert(replacing.levels.end(), c.replace.rbegin(), c.replace.rend());
    if (replacing.levels.empty()) return;
    if (auto at = next_at.find(book); at != next_at.end()) {
      works[at->second].replacing.push_back(std::move(replacing));
    } else {
      late_.push_back(std::move(replacing));
    }
  }

  // The programs that include copybook BOOK through the inclusions known so far, in the order
  // of the scan.
  std::vector<std::string> ProgramsOf(size_t book, const CopyAttribution& a) const {
    std::vector<bool> seen(a.files.size(), false);
    std::vector<size_t> stack = {book};
    seen[book] = true;
    std::vector<size_t> programs;
    while (!stack.empty()) {
      const size_t f = stack.back();
      stack.pop_back();
      for (const Inclusion& inc : a.inclusions) {
        if (inc.copybook != f || seen[inc.includer]) continue;
        seen[inc.includer] = true;
        if (a.files[inc.includer].copybook) {
          stack.push_back(inc.includer);
        } else {
          programs.push_back(inc.includer);
        }
      }
    }
    std::sort(programs.begin(), programs.end());
    std::vector<std::string> names;
    for (size_t p : programs) names.push_back(a.files[p].name);
    return names;
  }

  // Whether file TO is FROM or is included by it, directly or not.
  bool Reaches(size_t from, size_t to) const {
    std::vector<size_t> stack = {from};
    std::vector<size_t> seen;
    while (!stack.empty()) {
      size_t f = stack.back();
      stack.pop_back();
      if (f == to) return true;
      if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
      seen.push_back(f);
      if (f < includes_.size()) stack.insert(stack.end(), includes_[f].begin(), includes_[f].end());
    }
    return false;
  }

  // The COPY statements of file NAME, read as its own scan reads it.
  std::vector<CopyStatement> FindCopies(const std::string& name) const {
    std::vector<CopyStatement> found;
    if (name.find('\n') != std::string::npos) return found;
    const bool auto_format = settings_.source.format == SourceFormat::kAuto;
    SourceReader reader(name, *settings_.reading);
    if (!reader.ok()) return found;
    SourceFormat format = settings_.source.format;
    if (auto_format) {
      format = DetectSourceFormat(reader.HeadLines(kFormatHeadLines), settings_.source.tab_width);
    }
    const bool formatted = format != SourceFormat::kWhole;
    SourceLines lines(format, settings_.source);
    CopyParser parser;
    std::string_view line;
    uint64_t n = 0;
    while (reader.Next(line, kMaxSourceLine)) {
      ++n;
      if (settings_.comment_column > 0 && IsCommentLine(line, settings_)) continue;
      std::string_view text = line;
      if (formatted) {
        std::optional<std::string_view> program_text = lines.MatchedText(line);
        if (!program_text) continue;
        text = *program_text;
      }
      for (const CopyParser::Piece& piece : parser.Feed(n, text)) {
        if (piece.copy != nullptr && !piece.copy->unreadable) found.push_back(*piece.copy);
      }
    }
    return found;
  }

  CopybookFinder finder_;
  const RunSettings& settings_;
  ScanObserver& observer_;
  std::map<std::string, std::string> identities_;   // of the paths seen
  std::map<std::string, std::string> listed_name_;  // listed files by identity
  std::map<std::string, size_t> files_of_;          // scanned files by identity
  std::vector<CopyContext> contexts_;               // of each file of the attribution
  std::vector<ReplacingWork> late_;
  std::vector<std::vector<size_t>> includes_;  // the copybooks each file includes
  uint64_t unlisted_books_ = 0;  // copybooks of the next round that are not listed files
};

// The run record's options and entries; the files are added as they are written.
void StartRecord(ScanRunRecord& r, const ScanRequest& request, const RunSettings& s,
                 const TermTable& table) {
  r.run_time = static_cast<int64_t>(RunTime());
  std::error_code error;
  r.folder = std::filesystem::current_path(error).string();
  r.constrained = request.fuzzy.constrained;
  r.pct75 = request.fuzzy.pct75;
  r.pct50 = request.fuzzy.pct50;
  r.pct25 = request.fuzzy.pct25;
  r.comment_column = s.comment_column;
  r.comment_code.assign(s.comment_code.begin(), s.comment_code.end());
  r.from_environment_division = s.from_environment_division;
  r.boolean_mode = table.boolean_mode;
  r.entries = table.entries;
}

// The hits only under REPLACING, by the file and line of their COPY statement, and the figures
// of every program, handed to STREAM.
void StreamCopybookResults(const CopyAttribution& a, HitStream& stream) {
  const CopyReach reach = ReachOf(a);
  std::vector<const ReplacedHit*> order;
  for (const ReplacedHit& h : a.replaced) order.push_back(&h);
  std::stable_sort(order.begin(), order.end(), [&](const ReplacedHit* x, const ReplacedHit* y) {
    const Inclusion& i = a.inclusions[x->inclusion];
    const Inclusion& j = a.inclusions[y->inclusion];
    return std::tie(i.includer, i.line, x->inclusion, x->line) <
           std::tie(j.includer, j.line, y->inclusion, y->line);
  });
  std::vector<ReplacedStreamHit> replaced;
  for (const ReplacedHit* h : order) {
    const Inclusion& inc = a.inclusions[h->inclusion];
    ReplacedStreamHit& r = replaced.emplace_back();
    r.path = a.files[inc.includer].name;
    r.line_number = inc.line;
    r.copybook = a.files[inc.copybook].name;
    r.copybook_line = h->line;
    if (a.files[inc.includer].copybook) {
      for (size_t p : reach.programs_of[inc.includer]) r.included_by.push_back(a.files[p].name);
    }
    r.text = h->text;
    r.hit = h->hit;
  }
  std::vector<ProgramStreamFigures> programs;
  for (const ProgramCopyFigures& f : ProgramFigures(a, reach)) {
    programs.push_back({a.files[f.file].name, f});
  }
  stream.CopybookResults(replaced, std::move(programs));
}

}  // namespace

Result<std::vector<std::string>> LoadFileList(const ScanRequest& request) {
  if (request.files) return *request.files;
  if (request.walk) {
    std::vector<std::string> files;
    request.walk([&files](WalkedFile file) {
      if (FailsBinaryTest(file)) return;
      files.push_back(std::move(file.name));
    });
    return files;
  }
  if (!IsBlank(request.single_file)) {
    return std::vector<std::string>{std::string(TrimRight(request.single_file))};
  }
  const std::string path = DataDir(request.data_dir).File(kScanListFile);
  LineReader reader(path);
  std::vector<std::string> files;
  std::string_view line;
  while (reader.Next(line)) files.emplace_back(TrimRight(line));
  if (reader.error() != 0) return Error{reader.ErrorText(path) + ". Ending Run."};
  if (files.empty()) return Error{std::string(kInputMissingMessage)};
  return files;
}

unsigned DefaultScanJobs() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kScanJobsCap);
}

ScanEnd ScanRun(const ScanRequest& request, ScanObserver& observer) {
  Run run(observer);
  observer.Progress("Start Processing");
  DataDir dir(request.data_dir);
  run.totals_.report_path = dir.File(kScanReportFile);

  // A walk feeds the workers as it goes; any other list is read whole first.
  const bool walking = request.walk && !request.files;
  std::optional<std::vector<std::string>> files;
  if (!walking) {
    auto loaded = LoadFileList(request);
    if (!loaded) return run.ErrorEnd(loaded.error().message);
    run.totals_.files_listed = loaded->size();
    files = std::move(*loaded);
  }
  auto table =
      LoadSearchTerms(request.terms_file.empty() ? dir.File(kUserFile) : request.terms_file);
  if (!table) return run.ErrorEnd(table.error().message);
  if (table->limit_reached) observer.Message(kTermLimitMessage, kErrorTitle);
  auto reading = SourceReading::Prepare(request.source.encoding, request.source.record_length);
  if (!reading) return run.ErrorEnd(reading.error().message);
  std::optional<ScanOutputs> outputs;
  if (request.reports) {
    auto opened = ScanOutputs::OpenScanOutputs(dir);
    if (!opened) return run.ErrorEnd(opened.error().message);
    outputs.emplace(std::move(*opened));
  }
  HitStream* stream = request.hit_stream;
  if (stream != nullptr) stream->Begin(*table);

  RunSettings settings = SettingsOf(request, *table);
  settings.reading = &*reading;
  if (outputs) settings.also_found_line = outputs->also_found_line();
  StartRecord(run.record_, request, settings, *table);
  LineMatcher matcher(*table, settings.boxes);
  const unsigned jobs = std::max(request.jobs, 1u);
  const uint64_t chunk_bytes = request.chunk_bytes > 0 ? request.chunk_bytes : kDefaultChunkBytes;
  // Whether the scan of files with WORKS may split a large file into chunks.
  auto can_split = [&](const std::vector<CopyWork>* works) {
    return jobs > 1 && works == nullptr && stream == nullptr &&
           settings.source.format == SourceFormat::kWhole && !settings.from_environment_division &&
           reading->plain();
  };
  std::optional<ScanFeed> listed;
  std::optional<FeedWalk> walk;
  if (walking) {
    walk.emplace(request, listed.emplace(), !request.copybooks.enabled() && can_split(nullptr),
                 chunk_bytes, !request.copybooks.enabled());
  } else {
    std::vector<Piece> pieces;
    if (!request.copybooks.enabled()) {
      const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(files->size(), 1, jobs));
      pieces =
          PiecesOf(*files, can_split(nullptr) ? SizesOf(*files, threads) : std::vector<uint64_t>(),
                   chunk_bytes);
    }
    listed.emplace(std::move(*files), std::move(pieces));
  }
  if (outputs) outputs->StartWriters();
  // Walked files left out by the binary-file test of their scan.
  size_t binary_files = 0;
  // Scans the files of FEED in order, with WORKS (one for each name) when given, and writes
  // their records; DONE gets each file's name, scan and hits once they are written. Nullopt, or
  // the early end. One job is the same pool with one worker.
  using Done = std::function<void(size_t, const std::string&, FileScan&, uint64_t)>;
  auto scan_feed = [&](ScanFeed& feed, const std::vector<CopyWork>* works,
                       const Done& done) -> std::optional<ScanEnd> {
    // A walk's names are counted as they come.
    const bool fed_by_walk = walk.has_value() && &feed == &*listed;
    const unsigned workers =
        fed_by_walk ? jobs : static_cast<unsigned>(std::clamp<size_t>(feed.pieces(), 1, jobs));
    std::string name;
    FeedMarks marks;
    ParallelScan scan(feed, works, settings, matcher, workers, outputs ? &*outputs : nullptr);
    // The file of the pieces seen so far: its scan, its hits and its line of the whole names;
    // its records begin at the marks.
    FileScan whole;
    uint64_t hits = 0;
    uint64_t report_mark = 0;
    uint64_t csv_mark = 0;
    std::string name_line;
    Piece piece;
    for (size_t p = 0; feed.GetPiece(p, piece, name, marks); ++p) {
      if (fed_by_walk) run.totals_.files_listed = feed.files() - binary_files;
      Slot& slot = scan.Wait(p);
      if (slot.scan.cancelled || Cancelled(request.cancel)) return ScanEnd::kCancelled;
      if (slot.scan.binary) {
        ++binary_files;
        scan.Release(p);
        continue;
      }
      if (piece.chunk == 0) {
        hits = 0;
        if (outputs) {
          report_mark = slot.handed ? slot.report_mark : scan.ReportMark();
          csv_mark = slot.handed ? slot.csv_mark : scan.CsvMark();
        }
      }
      if (piece.chunks == 1) {
        whole = std::move(slot.scan);
      } else if (piece.chunk == 0) {
        whole = std::move(slot.scan);
        name_line = std::move(slot.records.names);
        slot.records.names.clear();
      } else {
        FileScan& part = slot.scan;
        if (whole.read_error.empty() && whole.opened) {
          if (!part.opened) part.read_error = "Cannot read " + name + ": " + std::strerror(ENOENT);
          // A file that changed between the reads of two of its chunks.
          if (part.read_error.empty() && !SameStamp(part.stamp, whole.stamp)) {
            part.read_error = ChangedError(name);
          }
          whole.read_error = std::move(part.read_error);
        }
        whole.lines += part.lines;
        if (whole.cut_lines == 0) whole.first_cut_line = part.first_cut_line;
        whole.cut_lines += part.cut_lines;
      }
      hits += slot.scan.hits;
      if (whole.read_error.empty()) {
        // The worker of a piece that became the next one to write copied its spills itself.
        if (outputs && !slot.handed) scan.WriteSpills(slot);
        if (stream != nullptr && !slot.handed) {
          slot.stream_spill.CopyTo([&](std::string_view b) { stream->Write(b); });
        }
        if (slot.report_spill.failed() || slot.csv_spill.failed() || slot.stream_spill.failed()) {
          return run.ErrorEnd("Cannot keep the results of " + name +
                              " in a temporary file. Ending Run.");
        }
        if (outputs) scan.Keep(slot.records);
        if (stream != nullptr) {
          stream->Write(slot.stream.text);
          stream->FileDone(slot.stream);
        }
      } else if (outputs) {
        // Every record of the file is dropped, those of its earlier chunks too.
        scan.DropFrom(report_mark, csv_mark);
      }
      if (piece.chunk + 1 == piece.chunks) {
        if (piece.chunks > 1 && outputs && whole.opened && whole.read_error.empty()) {
          FileRecords end;
          end.hits = hits;
          WriteFileStatistics(end, name, whole.lines);
          end.names = std::move(name_line);
          scan.Keep(end);
        }
        if (stream != nullptr && whole.opened && !whole.read_error.empty()) {
          stream->FileFailed(name, whole.read_error, slot.stream_begun);
        }
        run.FileDone(name, whole, hits);
        done(piece.file, name, whole, hits);
      }
      scan.Release(p);
    }
    scan.Drain();
    return std::nullopt;
  };

  // Scans NAMES as scan_feed does.
  auto scan_files = [&](const std::vector<std::string>& names, const std::vector<CopyWork>* works,
                        const Done& done) -> std::optional<ScanEnd> {
    // Large files are split where every line is matched on its own and read as it is.
    const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(names.size(), 1, jobs));
    std::vector<Piece> pieces = PiecesOf(
        names, can_split(works) ? SizesOf(names, threads) : std::vector<uint64_t>(), chunk_bytes);
    ScanFeed feed(names, std::move(pieces));
    return scan_feed(feed, works, done);
  };

  CopyAttribution attribution;
  if (!request.copybooks.enabled()) {
    auto ended = scan_feed(*listed, nullptr,
                           [&](size_t, const std::string& name, FileScan& scan, uint64_t hits) {
                             if (scan.opened && scan.read_error.empty())
                               attribution.files.push_back({name, false, hits, {}});
                           });
    if (ended) return *ended == ScanEnd::kCancelled ? run.EndRun(*ended) : *ended;
    run.totals_.files_listed = listed->files() - binary_files;
  } else {
    // The copybooks are found from the whole list: a walk's names are all taken first.
    std::vector<int> folder_errors;
    const std::vector<std::string> names = listed->TakeAll(folder_errors);
    run.totals_.files_listed = names.size();
    CopyRounds rounds(request.copybooks, settings, run.observer_);
    auto ended =
        rounds.Run(names, folder_errors, attribution, scan_files, run.totals_.files_listed);
    if (ended) return *ended == ScanEnd::kCancelled ? run.EndRun(*ended) : *ended;
    rounds.ReplacedLate(attribution, matcher);
  }
  if (Cancelled(request.cancel)) return run.EndRun(ScanEnd::kCancelled);
  run.totals_.replaced_hits = attribution.replaced.size();
  if (stream != nullptr && request.copybooks.enabled()) StreamCopybookResults(attribution, *stream);
  if (outputs) {
    run.record_.lines = run.totals_.lines;
    run.record_.hits = run.totals_.hits;
    outputs->formats().Write(run.formats_);
    const CopyReport copy_report = MakeCopyReport(attribution, table->entries);
    outputs->copy_report().Write(copy_report.text);
    outputs->copy_csv().Write(copy_report.csv);
    outputs->record().Write(FormatScanRunRecord(run.record_));
    Status closed = outputs->CloseScanOutputs();
    if (!closed) return run.ErrorEnd(closed.error().message);
  }
  return run.EndRun(ScanEnd::kNormal);
}

}  // namespace datehunt
