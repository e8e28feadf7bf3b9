/*
 * Checks how a line of the Results list leads back to a source file and line number, and how a
 * scan report gets into that list. The PickHit tests work on lists held in memory, where a row is
 * simply an index. The AppendScanReport tests go through a report file in a temporary folder and a
 * LineListModel, and compare the complete list afterwards. The two belong together: the heading
 * and hit lines that one appends are what the other searches.
 */
#include "gui/reports/results.h"

#include <gtest/gtest.h>

#include "engine/shell/fixed_text.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// The name is padded to 120 characters, as in a report heading. The pick must return it without
// the padding.
const std::string kPay = "Report for " + Fit("C:\\SRC\\PAY.CBL", 120);
const std::string kLongName = "C:\\SOURCES\\" + std::string(45, 'X') + "\\LONG.CBL";  // 60
// The cases below address these lines by index, so a line put in or taken out shifts their rows.
// Two headings are needed to show that row 12 takes the one at row 8 and not the one at row 2.
const std::vector<std::string> kList = {
    "DATEHUNT: RESULTS OF SEARCH",              // 0
    "",                                         // 1
    kPay,                                       // 2
    "Also found in c:\\datehunt\\scanprt.txt",  // 3
    std::string(150, '-'),                      // 4
    "Found --> DATE",                           // 5
    "000123  MOVE WS-DATE TO X",                // 6
    "",                                         // 7
    "Report for " + kLongName,                  // 8
    "Also found in c:\\datehunt\\scanprt.txt",  // 9
    std::string(150, '-'),                      // 10
    "Found --> JULIAN",                         // 11
    "012345  COMPUTE WS-JULIAN = 1",            // 12
    "Completed processing C:\\SRC\\PAY.CBL",    // 13
    "End Processing",                           // 14
};

TEST(PickHitTest, TakesTheNearestHeadingAboveAHitLine) {
  struct Case {
    size_t row;
    std::optional<std::string> file;
    std::string lineno;
  };
  // The report's six-digit line number comes back with seven digits: 000123 becomes 0000123. Row
  // 99 lies beyond the 15 lines and must give no hit.
  const std::vector<Case> cases = {
      {6, "C:\\SRC\\PAY.CBL", "0000123"},
      {12, kLongName, "0012345"},  // the whole name, not its first 53 characters
      {5, std::nullopt, ""},       // the "Found --> " line
      {4, std::nullopt, ""},       // the dashed line
      {7, std::nullopt, ""},       // a blank line
      {2, std::nullopt, ""},       // the heading itself
      {14, std::nullopt, ""},      // a progress line
      {99, std::nullopt, ""},      // past the end
  };
  for (const Case& c : cases) {
    const std::optional<HitLocation> pick = PickHit(kList, c.row);
    ASSERT_EQ(pick.has_value(), c.file.has_value()) << c.row;
    if (!pick) continue;
    EXPECT_EQ(pick->file_name, *c.file) << c.row;
    EXPECT_EQ(pick->line_number, c.lineno) << c.row;
  }
}

TEST(PickHitTest, NothingWithoutAHeadingAbove) {
  // Row 1 has the form of a hit line, but no "Report for" line stands above it to name a file.
  const std::vector<std::string> list = {"Start Processing", "000010  MOVE DATE TO X"};
  EXPECT_FALSE(PickHit(list, 1).has_value());
}

TEST(AppendScanReportTest, AppendsEveryLineBelowWhatTheListHolds) {
  test::TempDir dir;
  const std::string report = dir / "scanprt.txt";
  const std::string long_line = "000007  " + std::string(300, 'A');
  // Mixes CR LF and LF ends, spaces after the heading and a last line without a line end. The list
  // must hold four clean lines, with the trailing spaces cut.
  test::WriteFile(report, "DATEHUNT: RESULTS OF SEARCH\r\n\r\n" + kPay + "   \n" + long_line);
  LineListModel list;
  list.Append("Start Processing");
  ASSERT_TRUE(AppendScanReport(report, list).ok());
  // The second call adds the report again below the first: 1 line already there plus 2 times 4
  // gives 9.
  ASSERT_TRUE(AppendScanReport(report, list).ok());
  const std::vector<std::string> expected = {
      "Start Processing", "DATEHUNT: RESULTS OF SEARCH", "", std::string(TrimRight(kPay)),
      long_line,          "DATEHUNT: RESULTS OF SEARCH", "", std::string(TrimRight(kPay)),
      long_line};
  EXPECT_EQ(list.lines(), expected);
}

TEST(AppendScanReportTest, MissingReportLeavesTheListAndSaysSo) {
  test::TempDir dir;
  LineListModel list;
  list.Append("End Processing");
  // The error names the file without its folder, and the line that was already in the list
  // survives the failed read.
  const Status read = AppendScanReport(dir / "scanprt.txt", list);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "scanprt.txt input file is missing. Ending Run.");
  EXPECT_EQ(list.lines(), std::vector<std::string>{"End Processing"});
}

}  // namespace
}  // namespace datehunt
