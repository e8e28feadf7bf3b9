/*
 * Supplies the low-level steps of reading a file in pieces: a replaceable read, a growing buffer,
 * a count of the bytes still expected and a check for changes. The count that ReadUpTo lowers is
 * what ChangedWhileRead later judges.
 */
#include "engine/shell/read_fault.h"

#include <atomic>
#include <cstring>

#include "engine/platform/platform.h"

namespace datehunt {

namespace {

std::atomic<ReadFunction> g_read{nullptr};

}  // namespace

void SetReadFunctionForTesting(ReadFunction fn) {
  g_read.store(fn);
}

size_t ReadBytes(int fd, void* buffer, size_t size, int& error) {
  // Loaded once, so that the pointer tested is the pointer called.
  ReadFunction fn = g_read.load(std::memory_order_relaxed);
  return fn != nullptr ? fn(fd, buffer, size, error)
                       : platform::ReadFromFile(fd, buffer, size, error);
}

void DoubleBuffer(std::unique_ptr<char[]>& buffer, size_t& capacity, size_t used) {
  std::unique_ptr<char[]> bigger(new char[capacity * 2]);
  std::memcpy(bigger.get(), buffer.get(), used);
  buffer = std::move(bigger);
  capacity *= 2;
}

size_t ReadUpTo(int fd, char* at, size_t room, uint64_t& left, int& error) {
  size_t want = room;
  if (left < want) want = static_cast<size_t>(left);
  const size_t n = want > 0 ? ReadBytes(fd, at, want, error) : 0;
  // With 10 bytes left and room for 4, a full read leaves 6; an unknown size stays at UINT64_MAX
  // as its marker.
  if (error == 0 && left != UINT64_MAX) left -= static_cast<uint64_t>(n);
  return n;
}

bool ChangedWhileRead(int fd, uint64_t left, std::filesystem::file_time_type modified_at_open) {
  if (left != 0 && left != UINT64_MAX) return true;
  std::filesystem::file_time_type now;
  return platform::ModifiedTime(fd, now) && now != modified_at_open;
}

}  // namespace datehunt
