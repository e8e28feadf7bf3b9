// Gathers the lines of a report in a large buffer and hands them to an AtomicFile in big pieces
// on a thread of its own, so that building the next lines and writing the last ones overlap,
// and ten million records cost a few thousand writes instead of twenty million.
#pragma once

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "engine/shell/atomic_file.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

class ChunkedWriter {
 public:
  // Every write to FILE, a file of records of RECORD_WIDTH, goes through this writer until it is
  // destroyed. The buffer is had before the thread starts: memory that runs out here leaves no
  // thread behind to end the program.
  explicit ChunkedWriter(AtomicFile& file, size_t record_width = kRecordWidth)
      : file_(file), record_width_(record_width) {
    buffer_.reserve(kChunk + 1024);
    outgoing_.reserve(kChunk + 1024);
    thread_ = std::thread([this] { WriteLoop(); });
  }
  ChunkedWriter(const ChunkedWriter&) = delete;
  ChunkedWriter& operator=(const ChunkedWriter&) = delete;
  // Writes what is left and waits until all of it is in the file.
  ~ChunkedWriter() {
    try {
      Flush();
    } catch (const std::bad_alloc&) {
      // The lines not handed over are lost: the file must not be taken for complete.
      file_.SetFailed(ENOMEM);
    }
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !pending_; });
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Appends TEXT to the current line.
  void Append(std::string_view text) { buffer_.append(text); }
  void Append(char c) { buffer_.push_back(c); }
  // Appends TEXT to the current line as a comma-delimited field, trimmed.
  void AppendCsvField(std::string_view text) { datehunt::AppendCsvField(buffer_, text); }
  void AppendCsvEnd() { datehunt::AppendCsvEnd(buffer_); }
  // Ends the current line as EndRecord does: trailing spaces dropped (unless the text ends in CR)
  // and a line end.
  void EndLine() {
    // Most lines end in neither a space nor a CR, and have nothing to drop or pad.
    const size_t n = buffer_.size();
    if (n > line_start_ && buffer_[n - 1] != ' ' && buffer_[n - 1] != '\r') {
      buffer_.push_back('\n');
    } else {
      EndRecord(buffer_, line_start_, record_width_);
    }
    line_start_ = buffer_.size();
    if (buffer_.size() >= kChunk) Flush();
  }
  void Line(std::string_view text) {
    Append(text);
    EndLine();
  }

 private:
  static constexpr size_t kChunk = 1 << 20;

  // Hands every ended line to the writing thread, once it has finished the previous piece: the
  // two buffers change places, and only a line not ended yet is copied.
  void Flush() {
    if (line_start_ == 0) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    outgoing_.swap(buffer_);
    buffer_.assign(outgoing_, line_start_);
    outgoing_.resize(line_start_);
    pending_ = true;
    lock.unlock();
    changed_.notify_all();
    line_start_ = 0;
  }

  void WriteLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return pending_ || done_; });
      if (!pending_) return;
      lock.unlock();
      file_.Write(outgoing_);
      lock.lock();
      pending_ = false;
      changed_.notify_all();
    }
  }

  AtomicFile& file_;
  const size_t record_width_;
  std::string buffer_;
  size_t line_start_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string outgoing_;  // guarded by mutex_ while pending_ is false
  bool pending_ = false;  // guarded by mutex_
  bool done_ = false;     // guarded by mutex_
  std::thread thread_;    // started once everything above is built
};

}  // namespace datehunt
