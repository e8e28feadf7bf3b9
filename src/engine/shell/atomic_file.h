// Output files that replace their previous version only when complete: the bytes go to a
// temporary file beside the target, which Commit puts in its place. A generated output is
// exchanged with the previous file, which is then removed under the temporary name: a rename
// over a file would make ext4 write the whole new file to disk first, which costs seconds on a
// large report. Where no exchange is to be had, and for the user's lists, it is a rename.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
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
  // Opens a new temporary file beside PATH, named by TempFilePrefix; the error names PATH when that
  // is not possible.
  static Result<AtomicFile> Create(const std::string& path,
                                   Durability durability = Durability::kRenamed);
  // The same for a file that the user names or keeps (dhbatch --output FILE, the lists): a
  // symbolic link is followed, and its last target replaced (or created) the same way, the link
  // kept; a FIFO, a device or a descriptor of the process (/dev/stdout) is opened and written as
  // it is, with nothing beside it to rename (platform::ResolveOutput). path() is where the bytes
  // go.
  static Result<AtomicFile> CreateUserFile(const std::string& name,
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
  // Marks the file as failed with ERR (ENOMEM when bytes meant for it were lost on the way), so
  // that Finish reports it instead of putting a cut file in place.
  // The bytes written so far.
  std::uint64_t size() const { return size_; }
  // Drops every byte written after the first LENGTH (no more than size()); a failure marks the
  // file failed, as a failed write does.
  void CutTo(std::uint64_t length);
  void SetFailed(int err) {
    if (error_ == 0) error_ = err;
  }
  // Flushes and closes the temporary file (flushing it to disk too when it was created kFlushed),
  // which stays beside the target, complete, until Commit or Discard. Any earlier write failure is
  // reported here, with the reason of the first one ("No space left on device").
  Status Finish();
  // Finishes the file when that is not done yet and renames it into place (flushing its directory
  // after, when it was created kFlushed). On failure the target is left as it was. A generated
  // output joins the open CommitGroup instead, when there is one, and the object is left empty.
  Status Commit();
  // Drops the temporary file; the target keeps its previous content.
  void Discard();
  // Puts a finished file in place and returns 0, or the errno of the failure; the temporary file
  // is then kept, for a commit record to finish. A generated output is exchanged with the
  // previous file when there is one and the system can; the previous file then stays under the
  // temporary name until DropReplaced. Without the exchange it is renamed over the target.
  int PutInPlace();
  // The exchange of PutInPlace alone: 0 when done, kNoExchange when there is no previous file or
  // the system cannot exchange (the file is then left as it was, for PutInPlace to rename), or
  // the errno of the failure (the temporary file kept, as PutInPlace keeps it).
  static constexpr int kNoExchange = -1;
  int TryExchange();
  // Removes the previous file that PutInPlace left under the temporary name, if any.
  void DropReplaced();
  // The previous file that PutInPlace left under the temporary name, handed to the caller to
  // free: its path, or empty when there is none.
  std::string TakeReplaced();
  // Whether PutInPlace left the previous file under the temporary name.
  bool holds_replaced() const { return holds_replaced_; }

  const std::string& path() const { return path_; }
  // Where the bytes are until Commit; a finished file can be read there. path() for a file written
  // as it is.
  const std::string& temp_path() const { return temp_path_; }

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
  bool finished_ = false;        // closed, the complete bytes at temp_path_
  bool holds_replaced_ = false;  // the previous file at temp_path_, put aside by an exchange
  bool as_is_ = false;           // written straight to path_ (a FIFO, a device): nothing beside
  int error_ = 0;                // errno of the first failed write
  std::uint64_t size_ = 0;       // bytes written
};

// Replaces the file at PATH with BYTES atomically.
Status WriteFileAtomically(const std::string& path, std::string_view bytes,
                           Durability durability = Durability::kRenamed);

// The temporary files of a run are named "TARGET.dhtmp-PID-XXXXXX", so that a later run can tell
// which process a leftover one belonged to. The name part of TARGET here, without its folder.
std::string TempFilePrefix(std::string_view target_name);
// The process that made the temporary file FILE_NAME (a name without its folder), or nothing
// when FILE_NAME is not named like one.
std::optional<long> TempFileOwner(std::string_view file_name);
// Whether FILE_NAME is a temporary file of the target TARGET_NAME (names without their folder).
bool IsTempFileOf(std::string_view file_name, std::string_view target_name);

// Puts the file FROM in the place of TO: exchanges the two when TO exists and the system can,
// else renames FROM over TO. 0, or an errno value. EXCHANGED tells whether the previous file of
// TO is now at FROM (for the caller to remove).
int ExchangeOrRename(const std::string& from, const std::string& to, bool& exchanged);
// Whether ERR, from platform::ExchangeFiles, means only that no exchange is to be had there: no
// previous file, or no such call on this system or file system.
bool NoExchange(int err);

}  // namespace datehunt
