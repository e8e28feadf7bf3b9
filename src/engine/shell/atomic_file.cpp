#include "engine/shell/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {
constexpr size_t kBufferSize = 1 << 20;

Error WriteError(const std::string& path, int err) {
  return Error{"Cannot write " + path + ": " + platform::ErrorText(err)};
}

std::atomic<AtomicFile::FlushWatcher> flush_watcher{nullptr};

void Flushed(const std::string& path) {
  if (AtomicFile::FlushWatcher watcher = flush_watcher.load()) watcher(path);
}

// The directory that holds PATH ("." for a bare name).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the directory entry of a renamed file to disk; 0 or the error. Where the system has no
// such flush (Windows), nothing is flushed and nothing reported.
int FlushDirectory(const std::string& dir) {
  bool flushed = false;
  int err = platform::FlushDirectoryToDisk(dir, flushed);
  if (err == 0 && flushed) Flushed(dir);
  return err;
}
}  // namespace

void AtomicFile::SetFlushWatcher(FlushWatcher watcher) {
  flush_watcher.store(watcher);
}

Result<AtomicFile> AtomicFile::Create(const std::string& path, Durability durability) {
  std::string temp;
  int err = 0;
  std::FILE* file = platform::CreateFileBeside(path, TempFilePrefix(""), temp, err);
  if (file == nullptr) return WriteError(path, err);
  std::setvbuf(file, nullptr, _IOFBF, kBufferSize);
  return AtomicFile(path, std::move(temp), file, durability);
}

Result<AtomicFile> AtomicFile::CreateUserFile(const std::string& name, Durability durability) {
  const platform::OutputTarget where = platform::ResolveOutput(name);
  if (where.error != 0) return WriteError(name, where.error);
  if (!where.as_is) return Create(where.target, durability);
  int err = 0;
  std::FILE* file = platform::OpenAsIs(where.target, err);
  if (file == nullptr) return WriteError(name, err);
  AtomicFile out(name, name, file, durability);
  out.as_is_ = true;
  return out;
}

AtomicFile::AtomicFile(std::string path, std::string temp_path, std::FILE* file,
                       Durability durability)
    : path_(std::move(path)),
      temp_path_(std::move(temp_path)),
      file_(file),
      durability_(durability) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_path_(std::move(other.temp_path_)),
      file_(std::exchange(other.file_, nullptr)),
      durability_(other.durability_),
      finished_(std::exchange(other.finished_, false)),
      holds_replaced_(std::exchange(other.holds_replaced_, false)),
      as_is_(other.as_is_),
      error_(other.error_),
      size_(other.size_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    temp_path_ = std::move(other.temp_path_);
    file_ = std::exchange(other.file_, nullptr);
    durability_ = other.durability_;
    finished_ = std::exchange(other.finished_, false);
    holds_replaced_ = std::exchange(other.holds_replaced_, false);
    as_is_ = other.as_is_;
    error_ = other.error_;
    size_ = other.size_;
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Write(std::string_view bytes) {
  if (file_ == nullptr || bytes.empty()) return;
  size_ += bytes.size();
  // A large piece goes to the system as it is, instead of through the stdio buffer.
  if (bytes.size() >= kBufferSize / 4) {
    if (error_ == 0) error_ = platform::WriteThrough(file_, bytes.data(), bytes.size());
    return;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() && error_ == 0) {
    error_ = errno != 0 ? errno : EIO;
  }
}

void AtomicFile::WriteRecord(std::string_view record) {
  Write(TrimRight(record));
  if (file_ == nullptr) return;
  ++size_;
  if (std::fputc('\n', file_) == EOF && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void AtomicFile::CutTo(std::uint64_t length) {
  if (file_ == nullptr || length >= size_) return;
  size_ = length;
  if (int err = platform::TruncateFile(file_, length); err != 0 && error_ == 0) error_ = err;
}

Status AtomicFile::Finish() {
  if (finished_) return {};
  if (file_ == nullptr) return Error{"Cannot write " + path_ + ": the file is closed"};
  int err = error_;
  errno = 0;
  if ((std::fflush(file_) != 0 || std::ferror(file_)) && err == 0) err = errno ? errno : EIO;
  // A FIFO or a device has no disk to flush to.
  if (durability_ == Durability::kFlushed && err == 0 && !as_is_) {
    err = platform::FlushToDisk(file_);
    if (err == 0) Flushed(path_);
  }
  if (std::fclose(std::exchange(file_, nullptr)) != 0 && err == 0) err = errno ? errno : EIO;
  if (err != 0) {
    if (!as_is_) platform::RemoveFile(temp_path_);
    return WriteError(path_, err);
  }
  finished_ = true;
  return {};
}

Status AtomicFile::Commit() {
  if (Status finished = Finish(); !finished.ok()) return finished;
  if (as_is_) {
    finished_ = false;  // its bytes are where they go
    return {};
  }
  if (durability_ == Durability::kRenamed && JoinCommitGroup(*this)) return {};
  if (int err = PutInPlace(); err != 0) {
    platform::RemoveFile(temp_path_);
    return WriteError(path_, err);
  }
  DropReplaced();
  // The new file is in place; a failed flush of its directory can only mean that a crash now
  // could bring back the old one, so it is reported.
  if (durability_ == Durability::kFlushed) {
    if (int dir_err = FlushDirectory(DirectoryOf(path_)); dir_err != 0) {
      return WriteError(path_, dir_err);
    }
  }
  return {};
}

int AtomicFile::TryExchange() {
  if (!finished_) return EBADF;
  if (as_is_) {
    finished_ = false;
    return 0;
  }
  // A list is on disk already (Finish flushed it): a plain rename costs nothing more, and keeps
  // its commit the simple one that its directory flush makes durable.
  if (durability_ == Durability::kFlushed) return kNoExchange;
  const int err = platform::ExchangeFiles(temp_path_, path_);
  if (err != 0 && NoExchange(err)) return kNoExchange;
  finished_ = false;
  holds_replaced_ = err == 0;
  return err;
}

int AtomicFile::PutInPlace() {
  if (const int err = TryExchange(); err != kNoExchange) return err;
  finished_ = false;
  return platform::RenameOver(temp_path_, path_);
}

void AtomicFile::DropReplaced() {
  if (holds_replaced_) {
    holds_replaced_ = false;
    platform::RemoveFile(temp_path_);
  }
}

std::string AtomicFile::TakeReplaced() {
  if (!holds_replaced_) return {};
  holds_replaced_ = false;
  return temp_path_;
}

void AtomicFile::Discard() {
  DropReplaced();
  if (file_ != nullptr) {
    std::fclose(std::exchange(file_, nullptr));
    if (!as_is_) platform::RemoveFile(temp_path_);
  }
  if (finished_) {
    finished_ = false;
    if (!as_is_) platform::RemoveFile(temp_path_);
  }
}

Status WriteFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
  auto file = AtomicFile::Create(path, durability);
  if (!file) return file.error();
  file->Write(bytes);
  return file->Commit();
}

bool NoExchange(int err) {
  // ENOENT: no previous file (or FROM is gone, which the rename then reports); the others: no
  // exchange on this system or file system.
  bool none = err == ENOENT || err == EINVAL || err == ENOSYS || err == ENOTSUP;
#if EOPNOTSUPP != ENOTSUP
  none = none || err == EOPNOTSUPP;
#endif
  return none;
}

int ExchangeOrRename(const std::string& from, const std::string& to, bool& exchanged) {
  const int err = platform::ExchangeFiles(from, to);
  exchanged = err == 0;
  if (err == 0 || !NoExchange(err)) return err;
  return platform::RenameOver(from, to);
}

namespace {
constexpr std::string_view kTempMark = ".dhtmp-";
}

std::string TempFilePrefix(std::string_view target_name) {
  std::string prefix(target_name);
  prefix.append(kTempMark);
  prefix.append(std::to_string(platform::ProcessId()));
  prefix.push_back('-');
  return prefix;
}

std::optional<long> TempFileOwner(std::string_view file_name) {
  const size_t mark = file_name.rfind(kTempMark);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  std::string_view rest = file_name.substr(mark + kTempMark.size());
  const size_t dash = rest.find('-');
  // The process number, a dash and the six characters of mkstemp.
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest.size() != dash + 7) {
    return std::nullopt;
  }
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool IsTempFileOf(std::string_view file_name, std::string_view target_name) {
  return TempFileOwner(file_name).has_value() && file_name.size() > target_name.size() &&
         file_name.substr(0, target_name.size()) == target_name &&
         file_name.substr(target_name.size(), kTempMark.size()) == kTempMark;
}

}  // namespace datehunt
