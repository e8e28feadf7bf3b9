/*
 * Expands SZDD streams piece by piece and copies files through a temporary one. The LzReader
 * constructor fills the buffer and decides from the header whether Read passes bytes through or
 * decodes them. Decoding takes literals and back references from the input and records each output
 * byte in a ring window that later references read. LzCopy drives Read until it returns 0, then
 * asks status() whether that was the end or an error, and renames the result into place only on
 * success.
 */
#include "setup/lz_expand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace datehunt::setup {

namespace {

constexpr size_t kBufferSize = size_t{64} * 1024;
constexpr unsigned kWindowMask = 4095;
// The first output byte goes to position 4080. References hold absolute window positions, so
// another start would make them fetch the wrong bytes.
constexpr unsigned kWindowStart = 4096 - 16;
constexpr char kModeA = 'A';

// Reads up to SIZE bytes; fewer only at the end of the input or on a read error.
size_t ReadSome(std::istream& in, char* out, size_t size) {
  in.read(out, static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount());
}

}  // namespace

LzReader::LzReader(std::istream& in) : in_(in), buffer_(kBufferSize) {
  buffer_end_ = ReadSome(in_, buffer_.data(), buffer_.size());
  input_ended_ = buffer_end_ < buffer_.size();
  if (in_.bad()) {
    status_ = LzStatus::kReadFailed;
    return;
  }
  std::string_view start(buffer_.data(), buffer_end_);
  // For a plain file buffer_pos_ stays 0, so the bytes read for this test are still delivered as
  // content.
  if (start.substr(0, kSzddMagic.size()) != kSzddMagic) return;
  compressed_ = true;
  if (buffer_end_ < kSzddHeaderSize) {
    status_ = LzStatus::kTruncated;
    return;
  }
  if (start[8] != kModeA) {
    status_ = LzStatus::kBadHeader;
    return;
  }
  stored_char_ = start[9];
  expanded_size_ = 0;
  for (int i = 3; i >= 0; --i) {
    // The size is stored lowest byte first, so the loop runs from byte 13 down to byte 10: 34 12
    // 00 00 (hexadecimal) gives 0x1234, or 4660.
    expanded_size_ = (expanded_size_ << 8) | static_cast<uint8_t>(start[10 + i]);
  }
  buffer_pos_ = kSzddHeaderSize;
  // A reference may point at positions not yet written; those read as blanks.
  window_.fill(' ');
  window_pos_ = kWindowStart;
}

bool LzReader::NextByte(uint8_t& byte) {
  // Refills only once every buffered byte is used. A short refill marks the end of input, but its
  // bytes are still handed out first.
  if (buffer_pos_ == buffer_end_) {
    if (input_ended_) return false;
    buffer_pos_ = 0;
    buffer_end_ = ReadSome(in_, buffer_.data(), buffer_.size());
    if (in_.bad()) {
      status_ = LzStatus::kReadFailed;
      buffer_end_ = 0;
      return false;
    }
    if (buffer_end_ < buffer_.size()) input_ended_ = true;
    if (buffer_end_ == 0) return false;
  }
  byte = static_cast<uint8_t>(buffer_[buffer_pos_++]);
  return true;
}

size_t LzReader::Read(char* out, size_t size) {
  if (status_ != LzStatus::kOk || size == 0) return 0;
  return compressed_ ? ReadCompressed(out, size) : ReadPlain(out, size);
}

size_t LzReader::ReadPlain(char* out, size_t size) {
  size_t done = 0;
  if (buffer_pos_ < buffer_end_) {
    done = std::min(size, buffer_end_ - buffer_pos_);
    std::memcpy(out, buffer_.data() + buffer_pos_, done);
    buffer_pos_ += done;
  }
  if (done < size && !in_.eof()) {
    // Once the buffer is drained, the rest goes straight into OUT without passing through it.
    done += ReadSome(in_, out + done, size - done);
    if (in_.bad()) {
      status_ = LzStatus::kReadFailed;
      return 0;
    }
  }
  return done;
}

size_t LzReader::ReadCompressed(char* out, size_t size) {
  size_t done = 0;
  while (done < size && produced_ < expanded_size_) {
    uint8_t byte = 0;
    // A reference is played back one byte per round. Its position and remaining length are
    // members, so it can continue in the next call when OUT fills up midway.
    if (match_left_ > 0) {
      byte = window_[match_pos_];
      match_pos_ = (match_pos_ + 1) & kWindowMask;
      --match_left_;
    } else {
      // One control byte governs the next eight items, lowest bit first: 1 is a literal byte, 0 a
      // two-byte reference.
      if (control_bits_ == 0) {
        uint8_t control = 0;
        if (!NextByte(control)) break;
        control_ = control;
        control_bits_ = 8;
      }
      bool literal = (control_ & 1u) != 0;
      control_ >>= 1;
      --control_bits_;
      if (literal) {
        if (!NextByte(byte)) break;
      } else {
        uint8_t low = 0;
        uint8_t high = 0;
        if (!NextByte(low) || !NextByte(high)) break;
        // The high nibble of the second byte supplies bits 8 to 11 of the position, the low nibble
        // the length less 3. Bytes F0 F3 give position 0xFF0 (4080) and length 6.
        match_pos_ = low | ((high & 0xF0u) << 4);
        match_left_ = (high & 0x0Fu) + 3;
        continue;
      }
    }
    // Bytes of a reference are recorded too, so one that overlaps its own output repeats what it
    // has just written.
    window_[window_pos_] = byte;
    window_pos_ = (window_pos_ + 1) & kWindowMask;
    out[done++] = static_cast<char>(byte);
    ++produced_;
  }
  // Input ran out before the promised size. The bytes decoded so far are still returned, and the
  // next Read gives 0.
  if (done < size && produced_ < expanded_size_ && status_ == LzStatus::kOk) {
    status_ = LzStatus::kTruncated;
  }
  return done;
}

std::optional<std::string> LzStoredName(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  LzReader reader(in);
  if (!reader.compressed() || reader.status() != LzStatus::kOk) return std::nullopt;
  unsigned char stored = static_cast<unsigned char>(reader.stored_char());
  // The first test also rejects '\0', which stands for no stored character.
  if (stored < ' ' || stored == 127 || stored == '/' || stored == '\\' || stored == ':') {
    return std::nullopt;
  }
  std::string name = path.filename().string();
  if (name.empty()) return std::nullopt;
  // A name written in lower case gets its replacement in lower case, as the file system keeps it.
  bool has_upper = false;
  bool has_lower = false;
  for (unsigned char c : name) {
    has_upper = has_upper || std::isupper(c);
    has_lower = has_lower || std::islower(c);
  }
  // With a stored 'E', install.ex_ becomes install.exe, while Install.ex_ becomes Install.exE.
  if (has_lower && !has_upper) stored = static_cast<unsigned char>(std::tolower(stored));
  name.back() = static_cast<char>(stored);
  return name;
}

namespace {

// Creates a new file beside TARGET for writing, with MODE less the umask; -1 when none can be.
int CreateBeside(const std::filesystem::path& target, mode_t mode, std::string& name) {
  std::random_device seed;
  std::mt19937 generator(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target.string() + ".part" + std::to_string(generator() % 1000000);
    // O_EXCL refuses a name already in use, so no existing file is overwritten. Only that refusal
    // leads to another try; other errors end the search.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A write may take fewer bytes than asked, so the loop goes on with the remainder.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

LzStatus LzCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                mode_t mode) {
  std::error_code error;
  // Opening a directory as a stream can succeed on some systems, so it is ruled out beforehand.
  if (std::filesystem::is_directory(source, error)) return LzStatus::kOpenFailed;
  std::ifstream in(source, std::ios::binary);
  if (!in) return LzStatus::kOpenFailed;
  LzReader reader(in);
  // A bad header ends the copy before a temporary file is created.
  if (reader.status() != LzStatus::kOk) return reader.status();

  std::string temp;
  int fd = CreateBeside(target, mode, temp);
  if (fd < 0) return LzStatus::kWriteFailed;
  LzStatus status = LzStatus::kOk;
  std::vector<char> chunk(kBufferSize);
  for (;;) {
    size_t n = reader.Read(chunk.data(), chunk.size());
    if (n == 0) break;
    if (!WriteAll(fd, chunk.data(), n)) {
      status = LzStatus::kWriteFailed;
      break;
    }
  }
  if (status == LzStatus::kOk) status = reader.status();
  // The content must reach the disk before the rename, or a crash could leave TARGET naming
  // incomplete data.
  if (status == LzStatus::kOk && ::fsync(fd) != 0) status = LzStatus::kWriteFailed;
  // The descriptor is closed on failure too, but an earlier error keeps its status.
  if (::close(fd) != 0 && status == LzStatus::kOk) status = LzStatus::kWriteFailed;
  if (status == LzStatus::kOk && ::rename(temp.c_str(), target.c_str()) != 0) {
    status = LzStatus::kWriteFailed;
  }
  if (status != LzStatus::kOk) {
    ::unlink(temp.c_str());
    return status;
  }
  // The rename is on disk only once the directory that holds it is.
  std::filesystem::path dir = target.parent_path();
  // A bare file name has no parent path; its directory is the current one.
  if (dir.empty()) dir = ".";
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // From here on TARGET already has its new content, even when kWriteFailed is returned.
  if (dir_fd < 0) return LzStatus::kWriteFailed;
  if (::fsync(dir_fd) != 0) status = LzStatus::kWriteFailed;
  ::close(dir_fd);
  return status;
}

}  // namespace datehunt::setup
