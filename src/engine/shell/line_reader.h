// Reads a file line by line through one buffer: lines end at LF or CR LF (at CR in a file that
// holds no LF and at least one CR: line_ends.h), a last line without a line end is a line, and
// every byte passes through unchanged. A read that fails is not taken for the end of the file:
// the reader stops and error() tells why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace datehunt {

class LineReader {
 public:
  static constexpr size_t kDefaultBufferSize = 1 << 18;

  // Opens PATH for reading; ok() tells whether it opened as a regular, readable file. The buffer
  // starts at BUFFER_SIZE bytes (at least 1), or the file's size when that is less, and grows to
  // hold a line that does not fit. A file that fits is read in one call to the system.
  explicit LineReader(const std::string& path, size_t buffer_size = kDefaultBufferSize);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Why the file did not open (ok() false): an errno value or a platform reason
  // (platform::ReadableFile::error), for OpenFailureText.
  int open_error() const { return open_error_; }
  // The size and modification time the file had when it was opened (for an open reader).
  uint64_t size_at_open() const { return size_at_open_; }
  std::filesystem::file_time_type modified_at_open() const { return modified_at_open_; }
  // The next line without its line end, valid until the next call; false at the end of the file
  // and after a failed read. A line longer than MAX_LENGTH is cut to it (the rest of the line is
  // skipped). A file with a size is read up to the size it had when it was opened, so a file that
  // grows while it is read cannot keep the reader going; one of size 0 (a /proc file) is read to
  // the end of its stream.
  bool Next(std::string_view& line, size_t max_length = std::string::npos);
  // Whether the last line Next handed out was cut to its MAX_LENGTH.
  bool cut() const { return cut_; }
  // The byte that ends the file's lines, LF or CR, decided by the first call of this or Next
  // (after LimitTo).
  char LineEnd() {
    if (!decided_) DecideLineEnd();
    return line_end_;
  }
  // Reads only LENGTH bytes of the file, from OFFSET on; called before the first Next. Its line
  // ends are those of the whole file all the same. False, with error() set, when the file cannot
  // be read there.
  bool LimitTo(uint64_t offset, uint64_t length);
  // Up to BYTES of the file from the next line on, without consuming them; fewer only at the end
  // of the file, and then ends_in_view tells whether the file ends with them.
  std::string_view Peek(size_t bytes, bool& ends_in_view);

  // The errno of the read that failed, 0 while every read has succeeded. Once it is set, Next
  // returns false: the lines already handed out are all the reader could read.
  int error() const { return error_; }
  // "Cannot read PATH: REASON", for a reader whose error() is set.
  std::string ErrorText(std::string_view path) const;
  // For a reader whose Next returned false without an error: whether the file changed while it
  // was read (ChangedWhileRead of read_fault.h).
  bool ChangedWhileRead() const;

 private:
  bool Fill();
  // Reads the file's first bytes and decides its line end.
  void DecideLineEnd();

  int fd_ = -1;
  int open_error_ = 0;
  uint64_t size_at_open_ = 0;
  std::filesystem::file_time_type modified_at_open_{};
  uint64_t left_ = UINT64_MAX;  // bytes still to read of a file with a size
  uint64_t offset_ = 0;         // where reading began (LimitTo)
  uint64_t read_ = 0;           // bytes read from there
  bool whole_ = true;           // the whole file is read, not a part of it
  bool decided_ = false;        // the line end is known
  char line_end_ = '\n';
  bool cut_ = false;
  int error_ = 0;
  // Not a std::string, whose bytes would be cleared before every file is read into them.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  std::string long_line_;
};

}  // namespace datehunt
