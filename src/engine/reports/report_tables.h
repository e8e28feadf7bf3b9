// The rows of the cross-reference and summary windows, read from sortmap.txt and summary.txt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/result.h"

namespace datehunt {

inline constexpr size_t kMaxTableRows = 2000;
inline constexpr std::string_view kSortMapMissing = "sortmap.txt is empty or missing. Ending Run.";
inline constexpr std::string_view kSummaryMissing = "summary.txt is empty or missing. Ending Run.";
// The file status of an input file that cannot be opened; the cross-reference window writes
// "error is " and it to standard output.
inline constexpr std::string_view kStatusNotFound = "35";

// One table row; text fields without their trailing spaces.
struct TableRow {
  std::string text;            // column 1: record positions 1-56 (the term, or the line text)
  std::string line_number;     // column 2: positions 81-87, the 7-digit line number as written
  std::string file_name;       // column 3: positions 88-143, the first 56 characters of the name
  std::string file_name_full;  // positions 88-207 without trailing spaces: all the record holds
};

// The number that a 7-digit line number field shows as a table cell (0000123 -> 123); fields
// that are not digits count as 0.
uint64_t LineNumberValue(std::string_view field);

struct SortMapTable {
  uint64_t hit_records = 0;  // N of the count record, the first record
  size_t row_count = 0;      // rows of the table: min(N, MAX_ROWS)
  // The hit records that follow, up to row_count; fewer when the file ends early.
  std::vector<TableRow> rows;
};

// The cross-reference window's rows: the count record gives the number of rows, at most
// MAX_ROWS; an empty file gives no rows. The error is kSortMapMissing when the file cannot be
// opened.
Result<SortMapTable> ReadSortMapTable(const std::string& path, size_t max_rows = kMaxTableRows);

// The summary window's rows: the first min(SAVE_COUNT, MAX_ROWS) records of summary.txt, where
// SAVE_COUNT is the shared record count of the last summary. The error is kSummaryMissing when
// the file cannot be opened.
Result<std::vector<TableRow>> ReadSummaryTable(const std::string& path, uint64_t save_count,
                                               size_t max_rows = kMaxTableRows);

}  // namespace datehunt
