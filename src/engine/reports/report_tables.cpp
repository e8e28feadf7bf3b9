/*
 * Turns the leading records of two report files into table rows of trimmed text. Both readers open
 * their file, settle how many rows are wanted, then pass one record at a time through a shared row
 * builder until that number or the file runs out. One reader takes the number from the file's
 * first record, the other from its caller. A file that cannot be opened gives an Error, while one
 * that ends early just gives fewer rows.
 */
#include "engine/reports/report_tables.h"

#include <algorithm>

#include "engine/formats/map_layout.h"
#include "engine/formats/summary_layout.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

namespace {

constexpr size_t kCellWidth = 56;

// One reader serves both files: their line number and file name stand in the same places.
namespace mr = map_record;
static_assert(mr::kLineAt == summary_record::kLineAt && mr::kFileAt == summary_record::kFileAt &&
              mr::kLineWidth == summary_record::kLineWidth &&
              mr::kFileWidth == summary_record::kFileWidth);

TableRow RowOf(std::string_view text) {
  // Padding to the full record width first keeps every substr below in range when the line was cut
  // short.
  std::string record = Fit(text, kRecordWidth);
  std::string_view r = record;
  TableRow row;
  row.text = std::string(TrimRight(r.substr(0, kCellWidth)));
  row.line_number = std::string(r.substr(mr::kLineAt, mr::kLineWidth));
  row.file_name = std::string(TrimRight(r.substr(mr::kFileAt, kCellWidth)));
  row.file_name_full = std::string(TrimRight(r.substr(mr::kFileAt, mr::kFileWidth)));
  return row;
}

}  // namespace

uint64_t LineNumberValue(std::string_view field) {
  if (!IsAllDigits(field)) return 0;
  uint64_t value = 0;
  for (char c : field) value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

Result<SortMapTable> ReadSortMapTable(const std::string& path, size_t max_rows) {
  LineReader reader(path);
  if (!reader.ok()) return Error{std::string(kSortMapMissing)};
  SortMapTable table;
  std::string_view text;
  if (!reader.Next(text, kRecordWidth)) return table;
  table.hit_records = LineNumberValue(Fit(text, kRecordWidth).substr(mr::kLineAt, mr::kLineWidth));
  // The minimum is taken in 64 bits before the cast, so a huge count cannot wrap: 5000 hits with
  // max_rows 2000 give 2000 rows, while hit_records stays 5000.
  table.row_count = static_cast<size_t>(std::min<uint64_t>(table.hit_records, max_rows));
  while (table.rows.size() < table.row_count && reader.Next(text, kRecordWidth)) {
    table.rows.push_back(RowOf(text));
  }
  return table;
}

Result<std::vector<TableRow>> ReadSummaryTable(const std::string& path, uint64_t save_count,
                                               size_t max_rows) {
  LineReader reader(path);
  if (!reader.ok()) return Error{std::string(kSummaryMissing)};
  const auto wanted = static_cast<size_t>(std::min<uint64_t>(save_count, max_rows));
  std::vector<TableRow> rows;
  std::string_view text;
  while (rows.size() < wanted && reader.Next(text, kRecordWidth)) rows.push_back(RowOf(text));
  return rows;
}

}  // namespace datehunt
