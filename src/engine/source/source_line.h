// A source line as it is read for a scan: the longest part of it that is kept, and a byte range
// in it, as the matcher finds words and the readers map them back to the line as read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace datehunt {

// Longest source line kept; the rest of a longer line is not read.
inline constexpr size_t kMaxSourceLine = 9000;

// A found word: a byte range of the source line as read.
struct WordRange {
  uint32_t start = 0;
  uint32_t length = 0;

  bool operator==(const WordRange&) const = default;
};

}  // namespace datehunt
