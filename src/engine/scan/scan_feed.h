// The names of a run's files and the pieces of their scan as they become known, from a list or
// a walk read on a thread of its own while the first files are scanned.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/scan/scan_chunks.h"
#include "engine/scan/scan_file.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/file_walk.h"

namespace datehunt {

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

// Runs NAMES, a walk or a list, into FEED on a thread of its own, from construction until they
// end, each file split into chunks of about CHUNK_BYTES when SPLIT; the destructor stops it when
// the run ends first. The binary-file test a walk leaves to the reader is left to the scan of
// each whole file when SCAN_TESTS, else (and for a file split in chunks) made here.
class FeedNames {
 public:
  FeedNames(const ScanNames& names, ScanFeed& feed, bool split, uint64_t chunk_bytes,
            bool scan_tests)
      : feed_(feed) {
    thread_ = std::thread([&names, &feed, split, chunk_bytes, scan_tests] {
      try {
        // Names listed or walked: never the lines of scan.txt, which are read as a list first.
        (void)names.Each({}, [&](WalkedFile file) {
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
  ~FeedNames() {
    feed_.Stop();
    thread_.join();
  }
  FeedNames(const FeedNames&) = delete;
  FeedNames& operator=(const FeedNames&) = delete;

 private:
  ScanFeed& feed_;
  std::thread thread_;
};

}  // namespace datehunt
