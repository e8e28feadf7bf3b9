// The hit stream's records of a file split in chunks, made chunk after chunk in file order: each
// chunk formats its hits once those before it have, with the fingerprint occurrences and the hit
// count they hand on, and after the first chunk has read the whole file to decide the
// fixed-format question every chunk's fingerprints follow.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scan/fingerprint.h"
#include "engine/scan/hit_stream.h"
#include "engine/source/source_line.h"
#include "engine/source/source_reader.h"

namespace datehunt {

// Whether every line of file NAME, read whole as READING reads it, keeps it fixed-format
// (FixedFormatLine), as the stream's records of a file read whole decide it line by line; false
// when it cannot be read.
inline bool EveryLineFixed(const std::string& name, const SourceReading& reading) {
  SourceReader reader(name, reading);
  if (!reader.ok()) return false;
  std::string_view line;
  while (reader.Next(line, kMaxSourceLine)) {
    if (!FixedFormatLine(line)) return false;
  }
  return true;
}

// The turns of the chunks of the run's split files, each file known by the piece of its first
// chunk. Every chunk takes its turn exactly once, whatever becomes of its scan.
class StreamTurns {
 public:
  // The decision of the file whose first chunk is piece FIRST (the first call counts).
  void Decided(size_t first, bool fixed) {
    {
      std::lock_guard lock(mutex_);
      Turns& turns = turns_[first];
      if (turns.decided) return;
      turns.decided = true;
      turns.fixed = fixed;
    }
    turned_.notify_all();
  }

  // Waits for the turn of chunk CHUNK of the CHUNKS of that file, has HITS (when given) format
  // the chunk's records, and passes the turn on; records that do not fit end in bad_alloc, after
  // the turn has passed on.
  void Take(size_t first, uint32_t chunk, uint32_t chunks, HitStream::FileHits* hits) {
    std::unique_lock lock(mutex_);
    Turns& turns = turns_[first];
    turned_.wait(lock, [&] { return stop_ || (turns.decided && turns.finished == chunk); });
    if (stop_) return;
    HitStream::FileHits::Carry carry = std::move(turns.carry);
    const bool fixed = turns.fixed;
    lock.unlock();
    bool fitted = true;
    if (hits != nullptr) {
      try {
        hits->FinishChunk(fixed, carry);
      } catch (const std::bad_alloc&) {
        fitted = false;
      }
    }
    lock.lock();
    turns.carry = std::move(carry);
    if (++turns.finished == chunks) turns_.erase(first);
    lock.unlock();
    turned_.notify_all();
    if (!fitted) throw std::bad_alloc();
  }

  // The run ends: no chunk waits any more.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    turned_.notify_all();
  }

 private:
  struct Turns {
    bool decided = false;
    bool fixed = false;
    uint32_t finished = 0;  // the chunks that had their turn
    HitStream::FileHits::Carry carry;
  };

  std::mutex mutex_;
  std::condition_variable turned_;
  std::map<size_t, Turns> turns_;  // guarded by mutex_
  bool stop_ = false;              // guarded by mutex_
};

}  // namespace datehunt
