/*
 * Builds sortmap.txt and summary.txt by hand and checks the rows the two table readers give back.
 * The record count stands first in a sort map and last in a summary, and the summary's row count
 * comes from the caller instead. Both readers stop at 2000 rows and answer a missing file with an
 * error.
 */
#include "engine/reports/report_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/fixed_text.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::TempDir;
using test::WriteFile;

// One record: text in columns 0-79, line number in 80-86, file name from 87. Trailing blanks are
// trimmed, so a record with an empty text and name ends at its digits, which is the form of a
// count record.
std::string Record(std::string_view text, uint64_t line, std::string_view file) {
  return std::string(TrimRight(Fit(text, 80) + Digits(line, 7) + Fit(file, 120)));
}

std::string SortMap(size_t hits) {
  std::string out = Record("", hits, "") + "\n";
  for (size_t i = 1; i <= hits; ++i) out += Record("DATE", i, "A.CBL") + "\n";
  return out;
}

TEST(ReadSortMapTable, TakesItsRowCountFromTheCountRecordUpTo2000) {
  struct Case {
    size_t hits;
    size_t rows;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {3, 3}, {2000, 2000}, {2001, 2000}}) {
    TempDir dir;
    WriteFile(dir / "sortmap.txt", SortMap(c.hits));
    Result<SortMapTable> table = ReadSortMapTable(dir / "sortmap.txt");
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table->hit_records, c.hits);
    EXPECT_EQ(table->row_count, c.rows);
    ASSERT_EQ(table->rows.size(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(table->rows.back().line_number, Digits(c.rows, 7));
    }
  }
}

TEST(ReadSortMapTable, RowsShowTheirColumnsCutTo56) {
  TempDir dir;
  const std::string term(50, 'T');
  // 63 characters: file_name loses the last seven, XYZ among them, and file_name_full keeps them.
  // The 50-character term fits in 56 and stays whole.
  const std::string file = std::string(60, 'F') + "XYZ";
  WriteFile(dir / "sortmap.txt", Record("", 1, "") + "\n" + Record(term, 123, file) + "\n");
  Result<SortMapTable> table = ReadSortMapTable(dir / "sortmap.txt");
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(table->rows.size(), 1u);
  const TableRow& row = table->rows[0];
  EXPECT_EQ(row.text, term);
  EXPECT_EQ(row.line_number, "0000123");
  EXPECT_EQ(LineNumberValue(row.line_number), 123u);
  EXPECT_EQ(row.file_name, std::string(56, 'F'));
  EXPECT_EQ(row.file_name_full, file);
}

// An empty file is a table of no rows, not an error.
TEST(ReadSortMapTable, EmptyAndMissingFiles) {
  TempDir dir;
  WriteFile(dir / "sortmap.txt", "");
  Result<SortMapTable> empty = ReadSortMapTable(dir / "sortmap.txt");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->row_count, 0u);
  Result<SortMapTable> missing = ReadSortMapTable(dir / "none.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, kSortMapMissing);
}

TEST(ReadSummaryTable, TakesItsRowCountFromTheSaveCount) {
  TempDir dir;
  std::string summary;
  for (uint64_t i = 1; i <= 2500; ++i)
    summary += Record("LINE " + std::to_string(i), i, "A") + "\n";
  summary += Record("", 2500, "") + "\n";
  WriteFile(dir / "summary.txt", summary);
  struct Case {
    uint64_t save_count;
    size_t rows;
  };
  // The file holds 2500 records whatever is asked: a save count of 3 takes the first three, and
  // 2500 stops at 2000.
  for (const Case& c : std::vector<Case>{{0, 0}, {3, 3}, {2500, 2000}}) {
    Result<std::vector<TableRow>> rows = ReadSummaryTable(dir / "summary.txt", c.save_count);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(rows->back().text, "LINE " + std::to_string(c.rows));
    }
  }
  Result<std::vector<TableRow>> missing = ReadSummaryTable(dir / "none.txt", 3);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, kSummaryMissing);
}

TEST(LineNumberValue, ReadsSevenDigitsAndNothingElse) {
  EXPECT_EQ(LineNumberValue("0000123"), 123u);
  EXPECT_EQ(LineNumberValue("9999999"), 9'999'999u);
  EXPECT_EQ(LineNumberValue("       "), 0u);
  EXPECT_EQ(LineNumberValue("00x0001"), 0u);
}

}  // namespace
}  // namespace datehunt
