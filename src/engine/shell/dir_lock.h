// The lock of the data directory: every run that reads and changes the directory holds it, so
// that two runs never mix their outputs or lose each other's list entries. It is an advisory
// lock (flock) on a lock file in the directory, released when the holder ends, however it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/shell/result.h"

namespace datehunt {

inline constexpr std::string_view kLockFile = "datehunt.lck";
// How long a run waits for another one to release the directory before it gives up.
inline constexpr std::chrono::milliseconds kLockWait{10000};
// A window that saves waits less: it cannot paint meanwhile.
inline constexpr std::chrono::milliseconds kWindowLockWait{3000};

class DirLock {
 public:
  // Takes the lock of DIR, waiting up to WAIT while another run holds it; the error then says
  // which directory is busy.
  static Result<DirLock> Acquire(const std::filesystem::path& dir,
                                 std::chrono::milliseconds wait = kLockWait);

  DirLock(DirLock&& other) noexcept;
  DirLock& operator=(DirLock&& other) noexcept;
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  ~DirLock();

 private:
  explicit DirLock(std::intptr_t handle) : handle_(handle), held_(true) {}
  std::intptr_t handle_ = -1;
  bool held_ = false;
};

// The lock of DIR, and with it the directory made whole: a commit that a previous run left
// part-way is finished and the temporary files of ended runs are removed.
Result<DirLock> LockDataDir(const std::filesystem::path& dir,
                            std::chrono::milliseconds wait = kLockWait);

// The message of a directory that stayed busy.
std::string BusyMessage(const std::filesystem::path& dir);

}  // namespace datehunt
