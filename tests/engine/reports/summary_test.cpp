/*
 * Checks how the hits in a scan report become the summary's records, its printed listing and its
 * comma-delimited rows. Each test writes a scanprt.txt into its own temporary directory and runs
 * the summary on that directory. It then compares the files left there and the returned totals.
 * SummaryStage1 is called alone where only summary.txt matters, and SummaryRun where sumprt.txt
 * and sumprt.csv are read too.
 */
#include "engine/reports/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reports/report_golden.h"
#include "engine/reports/report_tables.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"
#include "support/scan_report_builder.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

class RecordingObserver : public ReportObserver {
 public:
  void Progress(std::string_view line) override { progress.emplace_back(line); }
  std::vector<std::string> progress;
};

// The auto here deduces a plain function pointer, which works only while the helper has a single
// overload.
constexpr auto Heading = test::ScanHeading;
constexpr auto HitLines = test::ScanHitLines;

// A hit is dropped only when its line number and file name both equal those of the record just
// before it. The term plays no part, and nothing is sorted or looked up further back.
TEST(SummaryStage1, KeepsReportOrderAndSkipsOnlyARepeatRightAfterItself) {
  struct Case {
    std::string name;
    std::string report;
    std::vector<std::string> keys;  // line number and file name of each record
  };
  const std::vector<Case> cases = {
      {"same line, three terms",
       Heading("A") + HitLines("X", 5, "T") + HitLines("Y", 5, "T") + HitLines("Z", 5, "T"),
       {"0000005A"}},
      {"same number in two files",
       Heading("A") + HitLines("X", 5, "T") + Heading("B") + HitLines("X", 5, "T"),
       {"0000005A", "0000005B"}},
      {"a repeat that is not adjacent is kept",
       Heading("A") + HitLines("X", 5, "T") + HitLines("X", 6, "U") + HitLines("Y", 5, "T"),
       {"0000005A", "0000006A", "0000005A"}},
      {"report order, not line order",
       Heading("A") + HitLines("X", 9, "T") + HitLines("X", 2, "U"),
       {"0000009A", "0000002A"}},
      {"no hits", Heading("A"), {}},
      {"stray lines are not hits", Heading("A") + "garbage\n00012x  T\n", {}},
      {"hit before any heading",
       "000010  T\n" + Heading("A") + HitLines("X", 10, "T"),
       {"0000010", "0000010A"}},
      {"found line without hit line",
       Heading("A") + "Found --> X\n" + HitLines("Y", 2, "T"),
       {"0000002A"}},
      {"line of 10000 characters",
       Heading(std::string(10000, 'F')) + HitLines("X", 3, std::string(10000, 'x')),
       {"0000003" + std::string(120, 'F')}},
      {"binary bytes and a bare carriage return",
       Heading(std::string("B\0\xff", 3)) + std::string("000004  \x7f\0\r\r\n", 13),
       {"0000004" + std::string("B\0\xff", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "scanprt.txt", "DATEHUNT: RESULTS OF SEARCH\n\n" + c.report);
    Result<SummaryTotals> totals = SummaryStage1(dir.path().string());
    ASSERT_TRUE(totals.ok());
    EXPECT_EQ(totals->records, c.keys.size());
    std::vector<std::string> records = SplitLines(ReadFile(dir / "summary.txt"));
    // The extra line is the closing count. This has to be an ASSERT, because the loop below
    // indexes records by the number of keys.
    ASSERT_EQ(records.size(), c.keys.size() + 1);
    EXPECT_EQ(records.back(), std::string(80, ' ') + Digits(c.keys.size(), 7));
    // The first 80 characters are the line text, so the key starts at offset 80 and the texts are
    // not compared here.
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(records[i].substr(80), c.keys[i]);
  }
}

TEST(SummaryRun, NoHitsGiveTheCountLineWithZeros) {
  // The heading compared below contains the run date, so it must be fixed before the run.
  test::FixRunDate();
  TempDir dir;
  WriteFile(dir / "scanprt.txt", "DATEHUNT: RESULTS OF SEARCH\n\n" + Heading("A.CBL"));
  RecordingObserver observer;
  Result<SummaryTotals> totals = SummaryRun(dir.path().string(), observer);
  ASSERT_TRUE(totals.ok());
  EXPECT_EQ(totals->save_count, "00000");
  const std::vector<std::string> print = SplitLines(ReadFile(dir / "sumprt.txt"));
  ASSERT_EQ(print.size(), 3u);
  EXPECT_EQ(print[0], " RUN DATE  231114" + std::string(25, ' ') + "DATEHUNT SUMMARY REPORT");
  EXPECT_EQ(print[1], Fit(" LINE CONTAINS ", 78) + "LINE NUMBER  FILE NAME");
  // The count sits under the line numbers: a blank, 80 characters of text and another blank make
  // 82.
  EXPECT_EQ(print[2], std::string(82, ' ') + "0000000");
  EXPECT_EQ(ReadFile(dir / "sumprt.csv"),
            "\"LINE CONTAINS\",\"LINE NUMBER\",\"FILE NAME\",\"\"\n\" \",\"0000000\",\" \",\"\"\n");
}

// A line text that ends in CR reaches the scan report with its padding (so that the CR is no line
// end); the summary keeps it in summary.txt, sumprt.txt and sumprt.csv.
TEST(SummaryRun, KeepsTheCrAtTheEndOfALineText) {
  TempDir dir;
  const std::string text = "MOVE X.\r";
  WriteFile(dir / "scanprt.txt",
            Heading("A.CBL") + "Found --> X\n000007  " + text + std::string(240, ' ') + "\n\n");
  RecordingObserver observer;
  ASSERT_TRUE(SummaryRun(dir.path().string(), observer).ok());
  const std::vector<std::string> records = SplitLines(ReadFile(dir / "summary.txt"));
  ASSERT_EQ(records.size(), 2u);
  // The text is padded to 80 characters after its CR, so the CR stays inside the field.
  EXPECT_EQ(records[0], Fit(text, 80) + "0000007A.CBL");
  const std::vector<std::string> print = SplitLines(ReadFile(dir / "sumprt.txt"));
  ASSERT_EQ(print.size(), 4u);
  EXPECT_EQ(print[2], " " + Fit(text, 80) + " 0000007 A.CBL");
  const std::vector<std::string> csv = SplitLines(ReadFile(dir / "sumprt.csv"));
  ASSERT_EQ(csv.size(), 3u);
  // The comma-delimited row drops the padding blanks but stops at the CR.
  EXPECT_EQ(csv[1], "\"" + text + "\",\"0000007\",\"A.CBL\",\"\"");
}

// WS-SAVE-COUNT holds 5 digits: a count that does not fit shows as 99999, so the window still
// fills its 2000 rows instead of taking the low digits (100000 would read as no rows at all).
TEST(SummaryStage1, SaveCountSaturatesAtFiveDigits) {
  TempDir dir;
  std::string report = Heading("A");
  // Each line number differs from the one before, so no hit is dropped as a repeat, and 100000
  // still fits the six digits.
  for (int i = 1; i <= 100'000; ++i) report += Digits(static_cast<uint64_t>(i), 6) + "  T\n";
  WriteFile(dir / "scanprt.txt", report);
  Result<SummaryTotals> totals = SummaryStage1(dir.path().string());
  ASSERT_TRUE(totals.ok());
  EXPECT_EQ(totals->records, 100'000u);
  EXPECT_EQ(totals->save_count, "99999");
  // The saved count is the number of rows asked for; 99999 are requested and the reader stops at
  // 2000.
  Result<std::vector<TableRow>> rows =
      ReadSummaryTable(dir / "summary.txt", LineNumberValue(totals->save_count));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->size(), 2000u);
}

}  // namespace
}  // namespace datehunt
