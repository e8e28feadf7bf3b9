// The layout of scanfmt.txt, one record per file the scan opened, in the order of the scan:
// written by the scan with its other outputs, read by the viewer to show a file as the scan read
// it and by the assessment page to fingerprint its hits as the scan did. Positions are counted
// from 0.
//   0-11   the format: whole, fixed or free, "(auto)" added when auto detection chose it
//   13-32  the encoding: latin1, utf8 or the iconv name given, "(auto)" added when recognised
//   34-49  the line ends: "lf", "nl/lf" (EBCDIC), "cr" (a file without them) or "records of N"
//   51-    the whole file name
// A field too long for its width is cut; the fields are separated by one space.
#pragma once

#include <cstddef>

namespace datehunt::scanfmt {

inline constexpr size_t kFormatAt = 0;
inline constexpr size_t kFormatWidth = 12;
inline constexpr size_t kEncodingAt = kFormatAt + kFormatWidth + 1;  // 13
inline constexpr size_t kEncodingWidth = 20;
inline constexpr size_t kLineEndsAt = kEncodingAt + kEncodingWidth + 1;  // 34
inline constexpr size_t kLineEndsWidth = 16;
inline constexpr size_t kNameAt = kLineEndsAt + kLineEndsWidth + 1;  // 51

}  // namespace datehunt::scanfmt
