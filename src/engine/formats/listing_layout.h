// The printable listings mapprt.txt (cross reference) and sumprt.txt (summary) share one layout.
// Positions are counted from 0.
//   title line    0-10 kRunDatePrefix; 11-16 the run date as YYMMDD; 17-41 spaces; 42- the title
//   heading line  0-77 the first heading, padded; 78- kColumnHeadings
//   detail line   0 space; 1-80 the reference or line text (80); 81 space; 82-88 the line
//                 number (7); 89 space; 90-209 the file name (120)
// mapprt.txt separates the groups of its terms by blank lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace datehunt::listing {

inline constexpr std::string_view kRunDatePrefix = " RUN DATE  ";
inline constexpr size_t kTitleGap = 25;
inline constexpr size_t kColumnHeadingsAt = 78;
inline constexpr std::string_view kColumnHeadings = "LINE NUMBER  FILE NAME";
// Where a detail line's line number starts: the indent of a line that shows only the number.
inline constexpr size_t kDetailLineAt = 82;

// The title line of a listing named TITLE, run on RUN_DATE (YYMMDD).
inline std::string TitleLine(std::string_view title, std::string_view run_date) {
  std::string line(kRunDatePrefix);
  line.append(run_date).append(kTitleGap, ' ').append(title);
  return line;
}

// The column heading line under FIRST_HEADING.
inline std::string HeadingLine(std::string_view first_heading) {
  std::string line(first_heading);
  line.resize(kColumnHeadingsAt, ' ');
  line.append(kColumnHeadings);
  return line;
}

}  // namespace datehunt::listing
