// The records of a file that cannot be written yet and do not fit in memory, kept in an unnamed
// temporary file until the file's turn comes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace datehunt {

// Bytes of a file's records that did not fit in memory while they could not be written yet, kept
// in an unnamed temporary file.
class Spill {
 public:
  Spill() = default;
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;
  ~Spill() { Reset(); }

  // False when no temporary file can be had; the caller then keeps the bytes, this time and
  // every later time, so that their order stays.
  bool Write(std::string_view bytes) {
    if (unavailable_) return false;
    if (file_ == nullptr) file_ = std::tmpfile();
    if (file_ == nullptr) {
      unavailable_ = true;
      return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    return true;
  }
  bool empty() const { return file_ == nullptr; }
  bool failed() const { return failed_; }
  // Hands the bytes kept, in pieces, to WRITE.
  template <typename Write>
  void CopyTo(Write&& write) {
    if (file_ == nullptr) return;
    std::rewind(file_);
    std::string buffer(1 << 16, '\0');
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0) {
      write(std::string_view(buffer.data(), n));
    }
    if (std::ferror(file_)) failed_ = true;
  }
  void Reset() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    failed_ = false;
    unavailable_ = false;
  }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool unavailable_ = false;
};

}  // namespace datehunt
