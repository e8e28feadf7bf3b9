// Returns the memory the allocator holds free to the system on a thread of its own, so that the
// walk over the free blocks never holds up the thread that asks for it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/platform/platform.h"

namespace datehunt {

class MemoryReturn {
 public:
  MemoryReturn() = default;
  MemoryReturn(const MemoryReturn&) = delete;
  MemoryReturn& operator=(const MemoryReturn&) = delete;
  ~MemoryReturn() {
    if (!thread_) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_->join();
  }

  // Asks for the free memory to be returned; does not wait. Asks made while it is returned
  // already make one more return after it. Without a thread the return is made here.
  void Ask() {
    if (!thread_ && !failed_) {
      try {
        thread_.emplace([this] { Run(); });
      } catch (const std::system_error&) {
        failed_ = true;
      }
    }
    if (failed_) return platform::ReturnFreeMemory();
    {
      std::lock_guard lock(mutex_);
      asked_ = true;
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return asked_ || stop_; });
      if (stop_) return;
      asked_ = false;
      lock.unlock();
      platform::ReturnFreeMemory();
      lock.lock();
    }
  }

  std::optional<std::thread> thread_;
  bool failed_ = false;  // no thread could be had
  std::mutex mutex_;
  std::condition_variable wake_;
  bool asked_ = false;  // guarded by mutex_
  bool stop_ = false;   // guarded by mutex_
};

}  // namespace datehunt
