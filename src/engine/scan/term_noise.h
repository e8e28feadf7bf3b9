// How noisy each entry of a search list is on a set of sources: its hits, and how many of them
// only stand inside a longer word (CC inside ACCESS, DATE inside UPDATED), which a reader of the
// scan report throws away. The measure reads the sources and writes no file.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/scan_run.h"
#include "engine/scan/term_table.h"

namespace datehunt {

struct NoiseRequest {
  TermTable table;                 // the list in force, as the scan loads it
  std::vector<std::string> files;  // read in this order; one that cannot be opened is counted
  FuzzyBoxes fuzzy;                // the checks of the scan, so the hits are the scan's
  const std::atomic<bool>* cancel = nullptr;  // set from another thread to stop at the next line
};

struct EntryNoise {
  std::string entry;    // the entry as loaded
  uint64_t hits = 0;    // lines it hits, as the scan reports them
  uint64_t inside = 0;  // of them, the hits whose words all stand inside a longer word
};

struct NoiseTable {
  std::vector<EntryNoise> rows;  // one per entry, in list order; marker lines have none
  uint64_t files_read = 0;
  uint64_t files_missing = 0;  // files that could not be opened
  // "Cannot read PATH: REASON" for each file whose read failed part-way; such a file counts
  // neither as read nor in the hits and lines, as a scan leaves it out.
  std::vector<std::string> read_errors;
  uint64_t lines = 0;
  bool cancelled = false;
};

// Whether the LENGTH characters at START of LINE stand inside a longer word: a letter or a digit
// (in either case) right before them and right after them.
bool InsideLongerWord(std::string_view line, size_t start, size_t length);

// The hits of every entry of REQUEST.table on REQUEST.files, and how many stand inside longer
// words. A plain entry's hit is measured at the occurrence the scan tests (the first in the
// line); a phrase's hit is inside when every word that matched the line stands inside a longer
// word there.
NoiseTable MeasureTermNoise(const NoiseRequest& request);

// The share of inside hits of ROW as a percentage with one decimal ("67.8%"), "-" without hits.
std::string InsideShare(const EntryNoise& row);

// The table as printable lines: a heading, one line per entry and a total line.
std::vector<std::string> FormatNoiseTable(const NoiseTable& table);

}  // namespace datehunt
