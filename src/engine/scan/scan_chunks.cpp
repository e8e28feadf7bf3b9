#include "engine/scan/scan_chunks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/platform/platform.h"
#include "engine/shell/read_fault.h"

namespace datehunt {

// Where the first line that begins at AT or later begins in FILE of SIZE bytes (SIZE when
// none); 0, or the errno of a failed read.
int LineStartFrom(int file, uint64_t at, uint64_t size, uint64_t& start) {
  start = at;
  if (at == 0 || at >= size) return 0;
  if (int err = platform::SeekDescriptor(file, at - 1); err != 0) return err;
  char buffer[1 << 12];
  uint64_t pos = at - 1;
  while (pos < size) {
    int err = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, size - pos));
    const size_t n = ReadBytes(file, buffer, want, err);
    if (err != 0) return err;
    if (n == 0) break;
    if (const void* end = std::memchr(buffer, '\n', n)) {
      start = pos + static_cast<uint64_t>(static_cast<const char*>(end) - buffer) + 1;
      return 0;
    }
    pos += n;
  }
  start = size;
  return 0;
}

// The lines of the LENGTH bytes of FILE from OFFSET on, as the line reader reads them: one for
// each line end, and one for a last line without one. 0, or the errno of a failed read.
int CountLines(int file, uint64_t offset, uint64_t length, uint64_t& lines) {
  lines = 0;
  if (length == 0) return 0;
  if (int err = platform::SeekDescriptor(file, offset); err != 0) return err;
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  char last = '\n';
  while (length > 0) {
    int err = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(1 << 16, length));
    const size_t n = ReadBytes(file, buffer.get(), want, err);
    if (err != 0) return err;
    if (n == 0) break;
    lines += static_cast<uint64_t>(std::count(buffer.get(), buffer.get() + n, '\n'));
    last = buffer[n - 1];
    length -= n;
  }
  if (last != '\n') ++lines;
  return 0;
}

// The sizes of the regular files among NAMES (0 for any other), found by THREADS threads.
std::vector<uint64_t> SizesOf(const std::vector<std::string>& names, unsigned threads) {
  std::vector<uint64_t> sizes(names.size(), 0);
  std::atomic<size_t> next{0};
  constexpr size_t kBatch = 64;
  auto work = [&] {
    for (size_t at; (at = next.fetch_add(kBatch)) < names.size();) {
      for (size_t i = at; i < std::min(at + kBatch, names.size()); ++i) {
        sizes[i] = platform::RegularFileSize(names[i]);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  return sizes;
}

// The pieces of the scan of NAMES: one for each file, and for a file larger than CHUNK_BYTES
// (SIZES, or none when no file is split) one for each chunk of about that size.
// Appends the pieces of file F of SIZE bytes (0: not split) to PIECES.
void AppendPieces(std::vector<Piece>& pieces, size_t f, uint64_t size, uint64_t chunk_bytes) {
  constexpr uint64_t kMaxChunks = 4096;
  if (size <= chunk_bytes) {
    pieces.push_back({f, 0, 1, 0, size, size});
    return;
  }
  const uint64_t chunks = std::min(kMaxChunks, (size + chunk_bytes - 1) / chunk_bytes);
  for (uint64_t k = 0; k < chunks; ++k) {
    pieces.push_back({f, static_cast<uint32_t>(k), static_cast<uint32_t>(chunks),
                      size / chunks * k + size % chunks * k / chunks,
                      size / chunks * (k + 1) + size % chunks * (k + 1) / chunks, size});
  }
}

std::vector<Piece> PiecesOf(const std::vector<std::string>& names,
                            const std::vector<uint64_t>& sizes, uint64_t chunk_bytes) {
  std::vector<Piece> pieces;
  pieces.reserve(names.size());
  for (size_t f = 0; f < names.size(); ++f) {
    AppendPieces(pieces, f, f < sizes.size() ? sizes[f] : 0, chunk_bytes);
  }
  return pieces;
}

}  // namespace datehunt
