#include "engine/shell/read_fault.h"

#include <unistd.h>

#include <atomic>

namespace datehunt {

namespace {
std::atomic<ReadFunction> g_read{nullptr};
}

void SetReadFunctionForTesting(ReadFunction fn) {
  g_read.store(fn);
}

ssize_t ReadBytes(int fd, void* buffer, size_t size) {
  ReadFunction fn = g_read.load(std::memory_order_relaxed);
  return fn != nullptr ? fn(fd, buffer, size) : read(fd, buffer, size);
}

}  // namespace datehunt
