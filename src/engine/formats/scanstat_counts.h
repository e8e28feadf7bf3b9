// The two counts of a scanstat.txt record, after its 50-character file name: the file's lines
// and hits, seven digits each. A count past 9,999,999 does not fit seven digits; then both are
// written wide, each with all its digits (at least seven) and a space between them, so that no
// figure is ever cut. The reader takes either form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace datehunt {

// Appends the counts field of LINES and HITS to RECORD.
void AppendStatsCounts(std::string& record, uint64_t lines, uint64_t hits);

struct StatsCounts {
  uint64_t lines = 0;
  uint64_t hits = 0;
};

// The counts in FIELD, the record from position 51 on. In the seven-digit form a byte that is not
// a digit counts as 0, as a hand-edited record always read.
StatsCounts ReadStatsCounts(std::string_view field);

}  // namespace datehunt
