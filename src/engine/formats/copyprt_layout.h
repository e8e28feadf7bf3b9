// The layout of copyprt.txt and copyprt.csv, the copybook report written with the scan's other
// outputs (without copybook folders it lists the programs only).
//
// copyprt.txt: the title line and a blank line, then a group of lines for each copybook in the
// order the scan read them, then one for each program (a scanned file that no COPY includes)
// in the order of the scan:
//   "Copybook NAME"
//   "Hits: NNNNNNN" (7 digits) and "Programs: NNNNNNN"
//   "Included by NAME" for every program that includes it, directly or through other copybooks
//   "LLLLLL  ENTRY" for each of its hits: its line (6 digits), two spaces, the entry
//   a line of hyphens
//   "Program NAME"
//   "Own hits: NNNNNNN", "Copybook hits: NNNNNNN", "Replaced hits: NNNNNNN"
//   "From NAME: NNNNNNN" for every copybook it includes, directly or not, with its hits
//   "Replaced LLLLLL NAME:MMMMMM ENTRY" for each hit that exists only under the REPLACING of a
//     COPY: the line of the COPY statement, the copybook and its line, the entry
//   a line of hyphens
//
// copyprt.csv: a heading row, then, program by program, one row for each copybook hit the
// program gets and for each hit that exists only under REPLACING (its own hits are the rows of
// scanprt.csv):
//   "PROGRAM","COPYBOOK","LINE #","COPYBOOK LINE #","DATE REFERENCE FOUND","KIND",""
// KIND is "COPYBOOK" (LINE # empty) or "REPLACED" (LINE # is the line of the COPY statement).
#pragma once

#include <cstddef>
#include <string_view>

namespace datehunt::copyprt {

inline constexpr std::string_view kTitle = "DATEHUNT: COPYBOOKS AND THE PROGRAMS THAT INCLUDE THEM";
inline constexpr std::string_view kCsvHeading =
    "\"PROGRAM\",\"COPYBOOK\",\"LINE #\",\"COPYBOOK LINE #\",\"DATE REFERENCE "
    "FOUND\",\"KIND\",\"\"";
inline constexpr size_t kCountDigits = 7;
inline constexpr size_t kLineDigits = 6;
inline constexpr size_t kSeparatorWidth = 150;

}  // namespace datehunt::copyprt
