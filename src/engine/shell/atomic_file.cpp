#include "engine/shell/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {
constexpr size_t kBufferSize = 1 << 20;

// The process's file-creation mask, read once before any thread starts (umask can only be read
// by setting it).
const mode_t kUmask = [] {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}();

// A replaced file keeps its permissions; a new one gets what an ordinary create would give it,
// not the owner-only mode of a temporary file.
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  return static_cast<mode_t>(0666 & ~kUmask);
}

Error WriteError(const std::string& path, int err) {
  return Error{"Cannot write " + path + ": " + std::strerror(err)};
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

// Flushes the directory entry of a renamed file to disk; 0 or the error.
int FlushDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err == 0) Flushed(dir);
  return err;
}
}  // namespace

void AtomicFile::SetFlushWatcher(FlushWatcher watcher) {
  flush_watcher.store(watcher);
}

Result<AtomicFile> AtomicFile::Create(const std::string& path, Durability durability) {
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return WriteError(path, errno);
  fchmod(fd, ModeFor(path));
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    int err = errno;
    close(fd);
    unlink(temp.c_str());
    return WriteError(path, err);
  }
  std::setvbuf(file, nullptr, _IOFBF, kBufferSize);
  return AtomicFile(path, std::move(temp), file, durability);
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
      failed_(other.failed_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    temp_path_ = std::move(other.temp_path_);
    file_ = std::exchange(other.file_, nullptr);
    durability_ = other.durability_;
    failed_ = other.failed_;
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Write(std::string_view bytes) {
  if (file_ == nullptr || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

void AtomicFile::WriteRecord(std::string_view record) {
  Write(TrimRight(record));
  if (file_ != nullptr && std::fputc('\n', file_) == EOF) failed_ = true;
}

Status AtomicFile::Commit() {
  if (file_ == nullptr) return Error{"Cannot write " + path_ + ": the file is closed"};
  int err = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) err = errno ? errno : EIO;
  if (failed_ && err == 0) err = EIO;
  const bool flush = durability_ == Durability::kFlushed;
  if (flush && err == 0) {
    if (::fsync(fileno(file_)) != 0) {
      err = errno;
    } else {
      Flushed(path_);
    }
  }
  if (std::fclose(std::exchange(file_, nullptr)) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temp_path_.c_str(), path_.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp_path_.c_str());
    return WriteError(path_, err);
  }
  // The new file is in place; a failed flush of its directory can only mean that a crash now
  // could bring back the old one, so it is reported.
  if (flush) {
    if (int dir_err = FlushDirectory(DirectoryOf(path_)); dir_err != 0) {
      return WriteError(path_, dir_err);
    }
  }
  return {};
}

void AtomicFile::Discard() {
  if (file_ == nullptr) return;
  std::fclose(std::exchange(file_, nullptr));
  unlink(temp_path_.c_str());
}

Status WriteFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
  auto file = AtomicFile::Create(path, durability);
  if (!file) return file.error();
  file->Write(bytes);
  return file->Commit();
}

}  // namespace datehunt
