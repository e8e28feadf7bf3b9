// The LZ-expand layer: reads files in the SZDD compressed format (as written by COMPRESS.EXE and
// mscompress) with transparent expansion, copies them expanded, and reads their stored names.
// Any other file reads and copies unchanged.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt::setup {

enum class LzStatus {
  kOk,
  kOpenFailed,   // the source cannot be opened
  kReadFailed,   // reading the source failed
  kBadHeader,    // SZDD magic followed by an unknown compression mode
  kTruncated,    // the header or the compressed stream ends before the expanded size
  kWriteFailed,  // the target cannot be created, written or renamed into place
};

inline constexpr std::string_view kSzddMagic{"SZDD\x88\xf0\x27\x33", 8};
inline constexpr size_t kSzddHeaderSize = 14;

// Reads a byte stream and yields it expanded when it starts with the SZDD magic, unchanged
// otherwise. Memory use is fixed: the 4096-byte window and one input buffer. Damaged compressed
// data yields at most the expanded size that the header gives, never more.
class LzReader {
 public:
  // Reads the header from IN, which must outlive the reader.
  explicit LzReader(std::istream& in);
  LzReader(const LzReader&) = delete;
  LzReader& operator=(const LzReader&) = delete;

  // kOk, or the error met so far; once not kOk, Read returns 0.
  LzStatus status() const { return status_; }
  bool compressed() const { return compressed_; }
  // The header's replacement for the last character of the name; '\0' when none is stored.
  char stored_char() const { return stored_char_; }
  uint32_t expanded_size() const { return expanded_size_; }

  // Fills OUT with up to SIZE bytes of content; returns how many, 0 at the end or on an error.
  size_t Read(char* out, size_t size);

 private:
  bool NextByte(uint8_t& byte);
  size_t ReadPlain(char* out, size_t size);
  size_t ReadCompressed(char* out, size_t size);

  std::istream& in_;
  LzStatus status_ = LzStatus::kOk;
  bool compressed_ = false;
  char stored_char_ = '\0';
  uint32_t expanded_size_ = 0;

  std::vector<char> buffer_;  // input bytes read ahead, from buffer_pos_ to buffer_end_
  size_t buffer_pos_ = 0;
  size_t buffer_end_ = 0;
  bool input_ended_ = false;

  std::array<uint8_t, 4096> window_{};
  unsigned window_pos_ = 0;
  unsigned control_ = 0;  // flag bits still to use, lowest first
  int control_bits_ = 0;
  unsigned match_pos_ = 0;
  unsigned match_left_ = 0;
  uint64_t produced_ = 0;
};

// The name that the compressed file PATH stores for its content: its own file name with the last
// character replaced by the stored one (INSTALL.EX_ stores INSTALL.EXE). Nothing for a file that
// is not compressed, stores no character, or stores one that cannot stand in a file name.
std::optional<std::string> LzStoredName(const std::filesystem::path& path);

// Copies SOURCE to TARGET, expanding it when it is compressed. The content is written beside
// TARGET, flushed to disk and renamed over it only when complete, and the directory is flushed
// after the rename, so TARGET is either replaced whole or left as it was, a crash included. The
// copy gets MODE, less the process's umask.
LzStatus LzCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                mode_t mode = 0666);

}  // namespace datehunt::setup
