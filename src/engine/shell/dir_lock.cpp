#include "engine/shell/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/shell/commit_set.h"

namespace datehunt {

std::string BusyMessage(const std::filesystem::path& dir) {
  return "The data directory " + dir.string() +
         " is busy: another DATEHUNT run is using it. Try again when it has finished.";
}

Result<DirLock> DirLock::Acquire(const std::filesystem::path& dir, std::chrono::milliseconds wait) {
  const std::string path = (dir / kLockFile).string();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{"Cannot open " + path + ": " + std::strerror(errno)};
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return DirLock(fd);
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      close(fd);
      return Error{"Cannot lock " + path + ": " + std::strerror(err)};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      return Error{BusyMessage(dir)};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

DirLock::DirLock(DirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirLock& DirLock::operator=(DirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DirLock::~DirLock() {
  if (fd_ >= 0) close(fd_);
}

Result<DirLock> LockDataDir(const std::filesystem::path& dir, std::chrono::milliseconds wait) {
  Result<DirLock> lock = DirLock::Acquire(dir, wait);
  if (!lock.ok()) return lock;
  if (Status recovered = RecoverDataDir(dir.string()); !recovered.ok()) return recovered.error();
  return lock;
}

}  // namespace datehunt
