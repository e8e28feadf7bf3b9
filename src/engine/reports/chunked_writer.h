// Gathers the lines of a report in a large buffer and hands them to an AtomicFile in big pieces,
// so that writing ten million records costs a few thousand writes instead of twenty million.
#pragma once

#include <string>
#include <string_view>

#include "engine/shell/atomic_file.h"

namespace datehunt {

class ChunkedWriter {
 public:
  explicit ChunkedWriter(AtomicFile& file) : file_(file) { buffer_.reserve(kChunk + 1024); }
  ChunkedWriter(const ChunkedWriter&) = delete;
  ChunkedWriter& operator=(const ChunkedWriter&) = delete;
  ~ChunkedWriter() { Flush(); }

  // Appends TEXT to the current line.
  void Append(std::string_view text) { buffer_.append(text); }
  void Append(char c) { buffer_.push_back(c); }
  // Ends the current line: its trailing spaces are dropped and a line end follows.
  void EndLine() {
    size_t n = buffer_.size();
    while (n > line_start_ && buffer_[n - 1] == ' ') --n;
    buffer_.resize(n);
    buffer_.push_back('\n');
    line_start_ = buffer_.size();
    if (buffer_.size() >= kChunk) Flush();
  }
  void Line(std::string_view text) {
    Append(text);
    EndLine();
  }
  // Hands every ended line to the file.
  void Flush() {
    file_.Write(std::string_view(buffer_).substr(0, line_start_));
    buffer_.erase(0, line_start_);
    line_start_ = 0;
  }

 private:
  static constexpr size_t kChunk = 1 << 20;
  AtomicFile& file_;
  std::string buffer_;
  size_t line_start_ = 0;
};

}  // namespace datehunt
