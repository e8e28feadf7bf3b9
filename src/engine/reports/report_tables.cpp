#include "engine/reports/report_tables.h"

#include <algorithm>
#include <filesystem>

#include "engine/formats/map_layout.h"
#include "engine/formats/summary_layout.h"
#include "engine/formats/whole_names.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/data_dir.h"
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

// The file name field of a row of mapprt.csv or sumprt.csv: the third of its fields. Neither of
// the two fields before it holds a double quote (the writer turns them into apostrophes), so the
// name starts after the second '","' and ends before the closing '",""'. Empty for a row of
// another shape.
std::string_view CsvFileField(std::string_view row) {
  constexpr std::string_view kBetween = "\",\"";
  constexpr std::string_view kEnd = "\",\"\"";
  size_t at = row.find(kBetween);
  if (at == std::string_view::npos) return {};
  at = row.find(kBetween, at + kBetween.size());
  if (at == std::string_view::npos) return {};
  at += kBetween.size();
  if (row.size() < at + kEnd.size() || row.substr(row.size() - kEnd.size()) != kEnd) return {};
  return row.substr(at, row.size() - kEnd.size() - at);
}

// Gives each of ROWS its whole name: the name field (WIDTH characters) of the record, confirmed
// by the row of CSV_PATH in the same place (after its heading row), else found by the
// field alone among the names of the last scan.
void ResolveWholeNames(std::vector<TableRow>& rows, const std::filesystem::path& csv_path,
                       size_t width) {
  const WholeNames names = WholeNames::Load(csv_path.parent_path().string());
  if (names.size() == 0) return;
  LineReader csv(csv_path.string());
  std::string_view row;
  const bool heading = csv.ok() && csv.Next(row);
  for (TableRow& r : rows) {
    std::string_view candidate;
    if (heading && csv.Next(row)) candidate = UnguardedCsvText(CsvFileField(row));
    r.file_name_full = std::string(names.Find(r.file_name_full, width, candidate));
  }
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
  table.row_count = static_cast<size_t>(std::min<uint64_t>(table.hit_records, max_rows));
  while (table.rows.size() < table.row_count && reader.Next(text, kRecordWidth)) {
    table.rows.push_back(RowOf(text));
  }
  ResolveWholeNames(table.rows, std::filesystem::path(path).replace_filename(kMapCsvFile),
                    mr::kFileFilled);
  return table;
}

uint64_t SummaryRecordCount(const std::string& path, uint64_t save_count) {
  constexpr uint64_t kLargestSaveCount = 99999;
  if (save_count < kLargestSaveCount) return save_count;
  LineReader reader(path);
  if (!reader.ok()) return save_count;
  std::string last;
  std::string_view text;
  while (reader.Next(text, kRecordWidth)) last.assign(text);
  const TableRow count = RowOf(last);
  if (!count.text.empty() || !IsAllDigits(count.line_number)) return save_count;
  return std::max(save_count, LineNumberValue(count.line_number));
}

Result<std::vector<TableRow>> ReadSummaryTable(const std::string& path, uint64_t save_count,
                                               size_t max_rows) {
  LineReader reader(path);
  if (!reader.ok()) return Error{std::string(kSummaryMissing)};
  const auto wanted = static_cast<size_t>(std::min<uint64_t>(save_count, max_rows));
  std::vector<TableRow> rows;
  std::string_view text;
  while (rows.size() < wanted && reader.Next(text, kRecordWidth)) rows.push_back(RowOf(text));
  ResolveWholeNames(rows, std::filesystem::path(path).replace_filename(kSummaryCsvFile),
                    summary_record::kFileWidth);
  return rows;
}

}  // namespace datehunt
