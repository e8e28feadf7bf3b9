// Files with long absolute names, as MULTIFILE SCAN stores them: every report and every reader
// finds each file by its whole name, also two files whose names share the characters that the
// fixed-width records keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assess/statistics.h"
#include "engine/reports/report_tables.h"
#include "engine/reports/scan_report.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/scan/scan_run.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;

class LongNames : public ::testing::Test {
 protected:
  LongNames() {
    // Two programs in one deep folder: their names share their first 120 characters, and each
    // is longer than the 256 characters a row of the comma-delimited files was once cut to.
    const fs::path deep =
        dir.path() / std::string(60, 'd') / std::string(70, 'e') / std::string(130, 'f');
    fs::create_directories(deep);
    one = (deep / "PAYROLL1.cbl").string();
    two = (deep / "PAYROLL2.cbl").string();
    test::WriteFile(one, "       MOVE WS-DATE TO X.\n       ADD 1 TO Y.\n");
    test::WriteFile(two, "       MOVE WS-DATE TO Z.\n");
    test::WriteFile(dir / "user.txt", "DATE\n");
    ScanRequest request;
    request.data_dir = data();
    request.files = std::vector<std::string>{one, two};
    ScanObserver quiet;
    EXPECT_EQ(ScanRun(request, quiet), ScanEnd::kNormal);
  }
  std::string data() const { return dir.path().string(); }
  // The third field of every row of a comma-delimited report after its heading.
  std::vector<std::string> CsvNames(const char* file, size_t field) {
    std::vector<std::string> names;
    std::vector<std::string> rows = SplitLines(ReadFile(dir / file));
    for (size_t i = 1; i < rows.size(); ++i) {
      std::string row = rows[i];
      for (size_t f = 0; f < field; ++f) row = row.substr(row.find("\",\"") + 3);
      names.push_back(row.substr(0, row.find('"')));
    }
    return names;
  }

  test::TempDir dir;
  std::string one;
  std::string two;
};

TEST_F(LongNames, TheScanKeepsTheWholeNamesBesideItsOutputs) {
  EXPECT_EQ(ReadFile(dir / "scannames.txt"), one + "\n" + two + "\n");
  const std::vector<std::string> rows = SplitLines(ReadFile(dir / "scanprt.csv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, one.size() + 2), "\"" + one + "\"");
  EXPECT_EQ(rows[2].substr(0, two.size() + 2), "\"" + two + "\"");
}

TEST_F(LongNames, TheCrossReferenceTellsTheTwoFilesApart) {
  ReportObserver quiet;
  ASSERT_TRUE(XrefRun(data(), quiet).ok());
  EXPECT_EQ(CsvNames("mapprt.csv", 2), (std::vector<std::string>{one, two}));
  // The listing keeps its 80 characters of a name, and starts a file group for the second file.
  const std::vector<std::string> print = SplitLines(ReadFile(dir / "mapprt.txt"));
  const std::string cut = one.substr(0, 80);
  size_t groups = 0;
  for (const std::string& line : print) {
    if (line.size() > 90 && line.substr(90) == cut) ++groups;
  }
  EXPECT_EQ(groups, 2u);
  // The window's rows open the right file each.
  Result<SortMapTable> table = ReadSortMapTable((dir / "sortmap.txt"));
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0].file_name_full, one);
  EXPECT_EQ(table->rows[1].file_name_full, two);
}

TEST_F(LongNames, TheSummaryKeepsALineOfEachFile) {
  ReportObserver quiet;
  ASSERT_TRUE(SummaryRun(data(), quiet).ok());
  // Both hits are on line 1, one in each file: the second is no repeat of the first.
  EXPECT_EQ(CsvNames("sumprt.csv", 2), (std::vector<std::string>{one, two, " "}));
  Result<std::vector<TableRow>> rows = ReadSummaryTable(dir / "summary.txt", 2);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].file_name_full, one);
  EXPECT_EQ((*rows)[1].file_name_full, two);
}

TEST_F(LongNames, TheStatisticsNameEachFileWhole) {
  StatisticsObserver quiet;
  ASSERT_TRUE(CalculateStatistics({data(), {}}, quiet).ok());
  const std::vector<std::string> rows = SplitLines(ReadFile(dir / "statprt.csv"));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, one.size() + 2), "\"" + one + "\"");
  EXPECT_EQ(rows[2].substr(0, two.size() + 2), "\"" + two + "\"");
}

TEST_F(LongNames, HitNavigationOpensTheWholeName) {
  const std::vector<std::string> lines = SplitLines(ReadFile(dir / "scanprt.txt"));
  const WholeNames names = WholeNames::Load(data());
  auto line_at = [&](size_t i) { return std::string_view(lines[i]); };
  std::vector<std::string> picked;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::optional<HitLocation> hit = HitAt(line_at, i, names)) picked.push_back(hit->file_name);
  }
  EXPECT_EQ(picked, (std::vector<std::string>{one, two}));
}

// Two files named as given, relative, whose names begin with '=' and share the 80 characters
// that sortmap.txt and summary.txt keep: the comma-delimited rows guard each name with an
// apostrophe, and the windows' rows still find each file by the name behind it.
TEST(LongNamesTakenForFormulas, TheTablesFindTheWholeNameBehindTheGuard) {
  test::TempDir dir;
  const std::string one = "=" + std::string(90, 'a') + "1.cbl";
  const std::string two = "=" + std::string(90, 'a') + "2.cbl";
  test::WriteFile(dir / one, "       MOVE WS-DATE TO X.\n");
  test::WriteFile(dir / two, "       MOVE WS-DATE TO Z.\n");
  test::WriteFile(dir / "user.txt", "DATE\n");
  const fs::path saved = fs::current_path();
  fs::current_path(dir.path());
  ScanRequest request;
  request.data_dir = dir.path().string();
  request.files = std::vector<std::string>{one, two};
  ScanObserver quiet_scan;
  ASSERT_EQ(ScanRun(request, quiet_scan), ScanEnd::kNormal);
  fs::current_path(saved);
  ReportObserver quiet;
  ASSERT_TRUE(XrefRun(dir.path().string(), quiet).ok());
  ASSERT_TRUE(SummaryRun(dir.path().string(), quiet).ok());
  EXPECT_NE(ReadFile(dir / "mapprt.csv").find("\"'" + one + "\""), std::string::npos);
  Result<SortMapTable> table = ReadSortMapTable(dir / "sortmap.txt");
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0].file_name_full, one);
  EXPECT_EQ(table->rows[1].file_name_full, two);
  Result<std::vector<TableRow>> rows = ReadSummaryTable(dir / "summary.txt", 2);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].file_name_full, one);
  EXPECT_EQ((*rows)[1].file_name_full, two);
}

// A report without the side file (hand-made, or from before it) reads as the records hold it.
TEST_F(LongNames, WithoutTheSideFileTheRecordsNamesStand) {
  fs::remove(dir / "scannames.txt");
  ReportObserver quiet;
  ASSERT_TRUE(XrefRun(data(), quiet).ok());
  EXPECT_EQ(CsvNames("mapprt.csv", 2),
            (std::vector<std::string>{one.substr(0, 80), one.substr(0, 80)}));
  Result<SortMapTable> table = ReadSortMapTable((dir / "sortmap.txt"));
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0].file_name_full, one.substr(0, 80));
}

}  // namespace
}  // namespace datehunt
