/*
 * Polls for the data directory's lock and hands it out as a movable object whose destructor
 * releases it. LockDataDir runs the recovery only once it holds the lock, so two runs that both
 * lock this way never repair the directory at once.
 */
#include "engine/shell/dir_lock.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/shell/commit_set.h"

namespace datehunt {

std::string BusyMessage(const std::filesystem::path& dir) {
  return "The data directory " + dir.string() +
         " is busy: another DATEHUNT run is using it. Try again when it has finished.";
}

Result<DirLock> DirLock::Acquire(const std::filesystem::path& dir, std::chrono::milliseconds wait) {
  const std::string path = (dir / kLockFile).string();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    std::intptr_t handle = -1;
    const int err = platform::TryLockFile(path, handle);
    if (err == 0) return DirLock(handle);
    if (err != EWOULDBLOCK && err != EINTR) {
      return Error{"Cannot lock " + path + ": " + platform::ErrorText(err)};
    }
    // Checked after the attempt, so a zero wait still tries once; the last try can come about 20
    // ms past the deadline.
    if (std::chrono::steady_clock::now() >= deadline) return Error{BusyMessage(dir)};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Clearing held_ in the source keeps its destructor from unlocking the handle that now belongs
// here.
DirLock::DirLock(DirLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), held_(std::exchange(other.held_, false)) {}

DirLock& DirLock::operator=(DirLock&& other) noexcept {
  if (this != &other) {
    if (held_) platform::UnlockFile(handle_);
    handle_ = std::exchange(other.handle_, -1);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

DirLock::~DirLock() {
  if (held_) platform::UnlockFile(handle_);
}

Result<DirLock> LockDataDir(const std::filesystem::path& dir, std::chrono::milliseconds wait) {
  Result<DirLock> lock = DirLock::Acquire(dir, wait);
  if (!lock.ok()) return lock;
  // When recovery fails, the local lock is destroyed on return, which frees the directory for
  // other runs.
  if (Status recovered = RecoverDataDir(dir.string()); !recovered.ok()) return recovered.error();
  return lock;
}

}  // namespace datehunt
