// The worker pool of a scan: workers claim the pieces of the scan in file order (a batch at once
// after small files), scan each into a slot, and the run's thread takes the slots in file order
// and writes their records; the worker of the next piece to write hands its records on as they
// grow, the others spill what does not fit. One worker is the run's own thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/scan_chunks.h"
#include "engine/scan/scan_feed.h"
#include "engine/scan/scan_file.h"
#include "engine/scan/scan_outputs.h"
#include "engine/scan/scan_spill.h"
#include "engine/scan/stream_turns.h"

namespace datehunt {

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
  size_t held = 0;                // bytes of records kept in memory; guarded by ScanPool::mutex
  std::atomic<bool> done{false};  // set under ScanPool::mutex
};

// Records of a finished file up to this size are copied to those kept for the writers; larger
// ones are handed on as they are.
constexpr size_t kKeptCopyBytes = 64 << 10;

// Frees the memory of TEXT when it grew past what an ordinary file needs.
inline void Trim(std::string& text) {
  if (text.capacity() > kFlushBytes / 4) std::string().swap(text);
}

class ScanPool {
 public:
  // Scans the pieces of FEED in order with WORKERS workers. OUTPUTS, when given, are where the
  // records go: the worker of the next piece to write hands its records to their writers as they
  // grow. One worker is the thread that waits for the pieces: Wait scans each piece itself, so
  // that one job costs no hand-over between threads per file.
  ScanPool(ScanFeed& feed, const std::vector<CopyWork>* works, const RunSettings& settings,
           const LineMatcher& matcher, unsigned workers, ScanOutputs* outputs)
      : feed_(feed),
        works_(works),
        settings_(settings),
        outputs_(outputs),
        slots_(workers <= 1 ? 1 : kWindowFilesPerWorker * workers) {
    if (workers <= 1) {
      own_matcher_.emplace(matcher);
      in_place_ = outputs != nullptr;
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
  ~ScanPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    space_.notify_all();
    counted_.notify_all();
    turns_.Stop();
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
        if (in_place_) {
          // The piece's records are built where those kept end: they begin at the marks.
          slot.handed = true;
          slot.report_mark = ReportMark();
          slot.csv_mark = CsvMark();
          names_mark_ = pending_.names.size();
          pending_.hits = 0;
        }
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
  // Records of a size worth a hand-over of their own are handed without a copy.
  void Keep(FileRecords& records) {
    if (records.size() >= kKeptCopyBytes) {
      outputs_->Append(pending_);
      return outputs_->Append(records);
    }
    if (pending_.size() + records.size() > kFlushBytes) outputs_->Append(pending_);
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
    if (in_place_) pending_.names.resize(names_mark_);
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
    // The one slot of a single worker keeps its room from file to file.
    if (slots_.size() > 1) {
      Trim(slot.records.report);
      Trim(slot.records.csv);
    }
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
    // The hit stream's records of a file split in chunks are made chunk after chunk, in file
    // order (StreamTurns); this chunk takes its turn once, whatever becomes of its scan.
    const bool chained = settings_.stream != nullptr && piece.chunks > 1;
    bool passed = !chained;
    auto pass_turn = [&](HitStream::FileHits* hits) {
      if (passed) return;
      passed = true;
      turns_.Take(i - piece.chunk, piece.chunk, piece.chunks, hits);
    };
    try {
      std::optional<ChunkLines> chunk;
      if (piece.chunks > 1) chunk = Chunk(i, piece, name, slot);
      // After the chunk's lines are counted, which the chunks after it wait for.
      if (chained && piece.chunk == 0) turns_.Decided(i, EveryLineFixed(name, *settings_.reading));
      if (slot.scan.read_error.empty()) {
        const CopyWork* work = works_ == nullptr ? nullptr : &(*works_)[piece.file];
        FileRecords& records = in_place_ ? pending_ : slot.records;
        // The sinks of the run's outputs.
        FileSinks sinks;
        std::optional<ReportSink> report;
        std::optional<HitStream::FileHits> stream;
        if (settings_.reports) {
          sinks.Add(report.emplace(records, settings_.hit_entries, name, settings_.also_found_line,
                                   !chunk || chunk->first, !chunk));
        }
        const std::function<size_t()> flush = [&] {
          before_flush();
          return Flush(i, slot, records, slot.stream);
        };
        if (settings_.stream != nullptr) {
          sinks.Add(stream.emplace(*settings_.stream, name, slot.stream));
          if (work != nullptr && work->copybook) stream->IncludedBy(work->included_by);
          stream->FlushWith(flush);
          if (chunk)
            stream->InChunk(chunk->first, piece.chunk + 1 == piece.chunks, chunk->lines_before);
        }
        slot.scan = ScanFile(name, settings_, matcher, work, sinks.Target(), flush,
                             chunk ? &*chunk : nullptr, marks);
        const bool read = slot.scan.opened && slot.scan.read_error.empty() && !slot.scan.cancelled;
        pass_turn(stream && read ? &*stream : nullptr);
      }
      pass_turn(nullptr);
    } catch (const std::bad_alloc&) {
      // A chunk whose turn was not passed passes it now, with nothing to write.
      try {
        if (chained && piece.chunk == 0) turns_.Decided(i, false);
        pass_turn(nullptr);
      } catch (const std::bad_alloc&) {
      }
      // The file's records did not fit: it is left out like a file that cannot be read (the
      // run's thread drops those built in place from the marks on).
      if (!in_place_) slot.records.Clear();
      slot.stream.Clear();
      slot.scan = FileScan{};
      slot.scan.opened = true;
      slot.scan.read_error = "Cannot scan " + name + ": " + platform::ErrorText(ENOMEM);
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
          err < 0 ? ChangedError(name) : "Cannot read " + name + ": " + platform::ErrorText(err);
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
  FileRecords pending_;
  // With one worker and the outputs open, each piece's records are built in pending_ itself, the
  // whole names from names_mark_ on.
  bool in_place_ = false;
  size_t names_mark_ = 0;  // with one worker: that of the waiting thread
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable space_;
  std::condition_variable done_;
  std::condition_variable counted_;   // a chunk's lines were counted
  std::deque<uint64_t> chunk_lines_;  // of each piece that is a chunk; guarded by mutex_
  StreamTurns turns_;                 // of the chunks of split files at the hit stream
  bool ended_ = false;                // a worker found the end of the list; guarded by mutex_
  size_t next_ = 0;                   // guarded by mutex_
  size_t released_ = 0;               // guarded by mutex_
  size_t held_ = 0;                   // bytes of records in finished files; guarded by mutex_
  bool stop_ = false;                 // guarded by mutex_
  size_t room_waiters_ = 0;           // workers waiting for room; guarded by mutex_
};

}  // namespace datehunt
