#include "engine/shell/read_fault.h"

#include <atomic>
#include <cerrno>

namespace datehunt {

namespace {

std::atomic<ReadFunction> g_read{nullptr};

size_t Fread(std::FILE* file, void* buffer, size_t size, int& error) {
  errno = 0;
  const size_t n = std::fread(buffer, 1, size, file);
  if (n < size && std::ferror(file)) error = errno != 0 ? errno : EIO;
  return n;
}

}  // namespace

void SetReadFunctionForTesting(ReadFunction fn) {
  g_read.store(fn);
}

size_t ReadBytes(std::FILE* file, void* buffer, size_t size, int& error) {
  ReadFunction fn = g_read.load(std::memory_order_relaxed);
  return fn != nullptr ? fn(file, buffer, size, error) : Fread(file, buffer, size, error);
}

}  // namespace datehunt
