// The layout of scanstat.txt, one record per scanned file: written by the scan, read by the
// statistics. Positions are counted from 0.
//   0-49   the file name, cut or padded to 50 characters
//   50-56  the file's line count, 7 digits
//   57-63  the file's hit count, 7 digits
// A count past 9,999,999 makes both counts wide from position 50 on (scanstat_counts.h).
#pragma once

#include <cstddef>

namespace datehunt::scanstat {

inline constexpr size_t kNameWidth = 50;
inline constexpr size_t kLinesAt = kNameWidth;  // 50
inline constexpr size_t kCountWidth = 7;
inline constexpr size_t kHitsAt = kLinesAt + kCountWidth;  // 57

}  // namespace datehunt::scanstat
