// Output files that replace their previous version only when complete: the bytes go to a
// temporary file beside the target, which Commit renames over it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/shell/result.h"

namespace datehunt {

// What a commit does beyond the rename.
enum class Durability {
  // Renamed into place; the system writes the bytes to disk when it will. For the generated
  // outputs, which a run can make again and whose flush would cost seconds.
  kRenamed,
  // Flushed to disk before the rename, and the directory after it, so that a crash keeps either
  // the old file or the new one whole. For the user's own lists, which nothing can make again.
  kFlushed,
};

class AtomicFile {
 public:
  // Opens a new temporary file beside PATH; the error names PATH when that is not possible.
  static Result<AtomicFile> Create(const std::string& path,
                                   Durability durability = Durability::kRenamed);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // An uncommitted file is discarded: the target keeps its previous content.
  ~AtomicFile();

  void Write(std::string_view bytes);
  // Writes RECORD without its trailing spaces, then a line end.
  void WriteRecord(std::string_view record);
  // Flushes, closes and renames the file into place (flushing it to disk first, and its directory
  // after, when it was created kFlushed). Any earlier write failure is reported here and leaves
  // the target as it was.
  Status Commit();
  // Drops the temporary file; the target keeps its previous content.
  void Discard();

  const std::string& path() const { return path_; }

  // Called with the path of every file and directory that a commit flushes to disk, in that
  // order; null for none. Lets the tests see which files are made durable; set it only while no
  // file is being committed.
  using FlushWatcher = void (*)(const std::string& flushed_path);
  static void SetFlushWatcher(FlushWatcher watcher);

 private:
  AtomicFile(std::string path, std::string temp_path, std::FILE* file, Durability durability);

  std::string path_;
  std::string temp_path_;
  std::FILE* file_ = nullptr;
  Durability durability_ = Durability::kRenamed;
  bool failed_ = false;
};

// Replaces the file at PATH with BYTES atomically.
Status WriteFileAtomically(const std::string& path, std::string_view bytes,
                           Durability durability = Durability::kRenamed);

}  // namespace datehunt
