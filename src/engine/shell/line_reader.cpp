#include "engine/shell/line_reader.h"

#include <cerrno>
#include <cstring>

#include "engine/platform/platform.h"
#include "engine/shell/line_ends.h"
#include "engine/shell/read_fault.h"

namespace datehunt {

LineReader::LineReader(const std::string& path, size_t buffer_size) {
  // A FIFO or a device named as a file is refused at once instead of waiting for a writer.
  platform::ReadableFile file;
  if (!platform::OpenFileForReading(path, file)) {
    open_error_ = file.error;
    return;
  }
  fd_ = file.fd;
  size_at_open_ = file.size;
  modified_at_open_ = file.modified;
  capacity_ = buffer_size > 0 ? buffer_size : 1;
  if (file.size > 0) {
    left_ = file.size;
    if (file.size < capacity_) capacity_ = static_cast<size_t>(file.size);
  }
  buffer_.reset(new char[capacity_]);
}

bool LineReader::LimitTo(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return false;
  if (int err = platform::SeekDescriptor(fd_, offset); err != 0) {
    error_ = err;
    eof_ = true;
    return false;
  }
  left_ = length;
  offset_ = offset;
  whole_ = offset == 0 && length >= size_at_open_;
  return true;
}

void LineReader::DecideLineEnd() {
  decided_ = true;
  // Most files show their first LF in their first read.
  size_t searched = 0;
  for (;;) {
    if (std::memchr(buffer_.get() + searched, '\n', end_ - searched) != nullptr) return;
    searched = end_;
    if (end_ == capacity_ || !Fill()) break;
  }
  if (error_ != 0 || end_ == 0) return;
  bool cr = false;
  const int err =
      FindCrLineEnds(fd_, std::string_view(buffer_.get(), end_), whole_ && (eof_ || left_ == 0),
                     size_at_open_, offset_ + read_, AsciiLineEnds(), cr);
  if (err != 0) {
    error_ = err;
    begin_ = end_ = 0;
    eof_ = true;
    return;
  }
  if (cr) line_end_ = '\r';
}

bool LineReader::ChangedWhileRead() const {
  return fd_ >= 0 && datehunt::ChangedWhileRead(fd_, left_, modified_at_open_);
}

LineReader::~LineReader() {
  platform::CloseFile(fd_);
}

std::string LineReader::ErrorText(std::string_view path) const {
  std::string text = "Cannot read ";
  text.append(path);
  text.append(": ");
  text.append(platform::ErrorText(error_ != 0 ? error_ : EIO));
  return text;
}

bool LineReader::Fill() {
  if (eof_) return false;
  // All of a file with a size is read: its end needs no call to the system to be seen.
  if (left_ == 0) {
    eof_ = true;
    return false;
  }
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    DoubleBuffer(buffer_, capacity_, end_);
  }
  int err = 0;
  const size_t n = ReadUpTo(fd_, buffer_.get() + end_, capacity_ - end_, left_, err);
  if (err != 0) {
    error_ = err;
    // What was read of a line that the error cut off is not a line of the file.
    begin_ = end_ = 0;
    eof_ = true;
    return false;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  read_ += n;
  return true;
}

std::string_view LineReader::Peek(size_t bytes, bool& ends_in_view) {
  ends_in_view = false;
  if (fd_ < 0) return {};
  while (end_ - begin_ < bytes && Fill()) {
  }
  const size_t avail = end_ - begin_;
  ends_in_view = eof_ && avail <= bytes;
  return std::string_view(buffer_.get() + begin_, avail < bytes ? avail : bytes);
}

bool LineReader::Next(std::string_view& line, size_t max_length) {
  if (fd_ < 0 || error_ != 0) return false;
  if (!decided_) {
    DecideLineEnd();
    if (error_ != 0) return false;
  }
  cut_ = false;
  size_t scanned = 0;
  long_line_.clear();
  bool cut = false;
  for (;;) {
    const char* start = buffer_.get() + begin_;
    size_t avail = end_ - begin_;
    const void* nl =
        avail > scanned ? std::memchr(start + scanned, line_end_, avail - scanned) : nullptr;
    if (nl != nullptr) {
      size_t len = static_cast<const char*>(nl) - start;
      std::string_view text(start, len);
      begin_ += len + 1;
      if (cut) {
        // The part already kept is the line; what follows up to its end is dropped.
        line = long_line_;
        cut_ = true;
        return true;
      }
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (text.size() > max_length) {
        text = text.substr(0, max_length);
        cut_ = true;
      }
      line = text;
      return true;
    }
    // No line end in the buffer yet. Keep a line over the limit without growing the buffer.
    if (max_length != std::string::npos && avail > max_length + 1) {
      if (!cut) {
        long_line_.assign(start, max_length);
        cut = true;
      }
      begin_ = end_;
      scanned = 0;
    } else {
      scanned = avail;
    }
    if (!Fill()) {
      if (error_ != 0) return false;
      size_t rest = end_ - begin_;
      if (rest == 0 && !cut) return false;
      if (cut) {
        line = long_line_;
        cut_ = true;
      } else {
        std::string_view text(buffer_.get() + begin_, rest);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.size() > max_length) {
          text = text.substr(0, max_length);
          cut_ = true;
        }
        line = text;
      }
      begin_ = end_;
      return true;
    }
  }
}

}  // namespace datehunt
