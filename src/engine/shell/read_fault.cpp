#include "engine/shell/read_fault.h"

#include <atomic>

#include "engine/platform/platform.h"

namespace datehunt {

namespace {

std::atomic<ReadFunction> g_read{nullptr};

}  // namespace

void SetReadFunctionForTesting(ReadFunction fn) {
  g_read.store(fn);
}

size_t ReadBytes(int fd, void* buffer, size_t size, int& error) {
  ReadFunction fn = g_read.load(std::memory_order_relaxed);
  return fn != nullptr ? fn(fd, buffer, size, error)
                       : platform::ReadFromFile(fd, buffer, size, error);
}

}  // namespace datehunt
