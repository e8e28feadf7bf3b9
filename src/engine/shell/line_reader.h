// Reads a file line by line through one buffer: lines end at LF or CR LF, a last line without
// a line end is a line, and every byte passes through unchanged.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace datehunt {

class LineReader {
 public:
  // Opens PATH for reading; ok() tells whether it opened as a regular, readable file.
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool ok() const { return file_ != nullptr; }
  // The next line without its line end, valid until the next call; false at the end of the file.
  // A line longer than MAX_LENGTH is cut to it (the rest of the line is skipped).
  bool Next(std::string_view& line, size_t max_length = std::string::npos);
  // Up to BYTES of the file from the next line on, without consuming them; fewer only at the end
  // of the file, and then ends_in_view tells whether the file ends with them.
  std::string_view Peek(size_t bytes, bool& ends_in_view);

 private:
  bool Fill();

  std::FILE* file_ = nullptr;
  // Not a std::string, whose bytes would be cleared before every file is read into them.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  std::string long_line_;
};

}  // namespace datehunt
