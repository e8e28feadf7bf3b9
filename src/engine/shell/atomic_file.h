// Output files that replace their previous version only when complete: the bytes go to a
// temporary file beside the target, which Commit renames over it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/shell/result.h"

namespace datehunt {

class AtomicFile {
 public:
  // Opens a new temporary file beside PATH; the error names PATH when that is not possible.
  static Result<AtomicFile> Create(const std::string& path);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // An uncommitted file is discarded: the target keeps its previous content.
  ~AtomicFile();

  void Write(std::string_view bytes);
  // Writes RECORD without its trailing spaces, then a line end.
  void WriteRecord(std::string_view record);
  // Flushes, closes and renames the file into place. Any earlier write failure is reported here
  // and leaves the target as it was.
  Status Commit();
  // Drops the temporary file; the target keeps its previous content.
  void Discard();

  const std::string& path() const { return path_; }

 private:
  AtomicFile(std::string path, std::string temp_path, std::FILE* file);

  std::string path_;
  std::string temp_path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Replaces the file at PATH with BYTES atomically.
Status WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace datehunt
