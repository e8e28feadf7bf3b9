/*
 * Settles whether a file's lines end at CR by looking for single bytes, reading no more than the
 * answer needs. The bytes at hand are tried first; only if they hold no line end and are not the
 * whole file is the descriptor rewound and read in blocks. That moves the caller's read position,
 * so it is put back before an answer from the blocks is returned.
 */
#include "engine/shell/line_ends.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/platform/platform.h"
#include "engine/shell/read_fault.h"

namespace datehunt {

namespace {

bool HoldsByte(std::string_view text, int byte) {
  // memchr takes its byte as an unsigned char, so without the first test -1 would search for 0xFF.
  return byte >= 0 && !text.empty() && std::memchr(text.data(), byte, text.size()) != nullptr;
}

}  // namespace

const LineEndBytes& AsciiLineEnds() {
  static const LineEndBytes kAscii = [] {
    LineEndBytes b;
    b.ends['\n'] = true;
    b.carriage_return = '\r';
    return b;
  }();
  return kAscii;
}

bool HoldsLineEnd(std::string_view text, const LineEndBytes& bytes) {
  for (int b = 0; b < 256; ++b) {
    if (bytes.ends[static_cast<size_t>(b)] && HoldsByte(text, b)) return true;
  }
  return false;
}

int FindCrLineEnds(int fd, std::string_view head, bool whole, uint64_t size, uint64_t resume_at,
                   const LineEndBytes& bytes, bool& cr) {
  cr = false;
  if (bytes.carriage_return < 0 || HoldsLineEnd(head, bytes)) return 0;
  if (whole) {
    cr = HoldsByte(head, bytes.carriage_return);
    return 0;
  }
  // A stream cannot be read twice.
  if (size == 0) return 0;
  // HEAD may come from the middle of the file when the reader is limited to a part, so the search
  // starts at 0.
  if (int err = platform::SeekDescriptor(fd, 0); err != 0) return err;
  constexpr size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> block(new char[kBlock]);
  bool seen_cr = false;
  bool seen_end = false;
  for (uint64_t left = size; left > 0 && !seen_end;) {
    int err = 0;
    const size_t n =
        ReadBytes(fd, block.get(), static_cast<size_t>(std::min<uint64_t>(kBlock, left)), err);
    if (err != 0) return err;
    if (n == 0) break;
    const std::string_view text(block.get(), n);
    seen_end = HoldsLineEnd(text, bytes);
    seen_cr = seen_cr || HoldsByte(text, bytes.carriage_return);
    left -= n;
  }
  if (int err = platform::SeekDescriptor(fd, resume_at); err != 0) return err;
  // A CR in the first block and an LF in the third give false: one line end anywhere outweighs
  // every CR.
  cr = seen_cr && !seen_end;
  return 0;
}

}  // namespace datehunt
