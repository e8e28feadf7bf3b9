/*
 * Runs the summary on scan reports and compares its files with golden copies or with lines built
 * in place. The first stage turns scanprt.txt into summary.txt, one record for each run of hits on
 * the same line and file, with a count record at the end. The full run also makes sumprt.txt and
 * sumprt.csv, and puts the three in place as a set, so a cancelled or failed run must leave the
 * earlier ones alone. Tests that compare the run date fix it before they start the run.
 */
#include "engine/reports/summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/reports/many_hits_report.h"
#include "engine/reports/report_golden.h"
#include "engine/reports/report_tables.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"
#include "support/scan_report_builder.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

// Copies the progress lines in the order they come, since the views passed in need not outlive the
// call.
class RecordingObserver : public ReportObserver {
 public:
  void Progress(std::string_view line) override { progress.emplace_back(line); }
  std::vector<std::string> progress;
};

constexpr auto Heading = test::ScanHeading;
constexpr auto HitLines = test::ScanHitLines;

TEST(SummaryRun, WritesEveryFileOfTheFixtureByteForByte) {
  test::FixRunDate();
  TempDir dir;
  // The run works on a copy in a temporary directory, so its outputs never land among the fixtures
  // they are compared with.
  fs::copy_file(test::ReportFixture("two-files/scanprt.txt"), dir / "scanprt.txt");
  RecordingObserver observer;
  Result<SummaryTotals> totals = SummaryRun(dir.path().string(), observer);
  ASSERT_TRUE(totals.ok()) << totals.error().message;
  // Line 40 hit by three terms and line 150 reported twice give one record each.
  EXPECT_EQ(totals->records, 9u);
  EXPECT_EQ(totals->save_count, "00009");
  EXPECT_EQ(observer.progress, (std::vector<std::string>{std::string(kSummaryStartLine),
                                                         std::string(kSummaryAlsoLine)}));
  for (const char* name : {"summary.txt", "sumprt.txt", "sumprt.csv"}) {
    SCOPED_TRACE(name);
    test::ExpectGolden(test::ReportFixture("two-files") / name, ReadFile(dir / name));
  }
  // Four fields, not three: each row of the file ends in an empty one.
  test::ExpectStrictCsv(ReadFile(dir / "sumprt.csv"), 4);
}

TEST(SummaryRun, MoreThan2000HitsGiveTheFixtureFilesByteForByte) {
  test::FixRunDate();
  const test::ManyHitsScan scan = test::MakeManyHitsScan();
  // Three files of 700 lines give 2100 distinct pairs, since the line number grows by at least 1
  // each time. The check keeps the test's premise true if the generator changes.
  ASSERT_GT(scan.lines, 2000u);
  TempDir dir;
  WriteFile(dir / "scanprt.txt", scan.scanprt);
  RecordingObserver observer;
  Result<SummaryTotals> totals = SummaryRun(dir.path().string(), observer);
  ASSERT_TRUE(totals.ok()) << totals.error().message;
  // The generator writes some lines twice in a row, under a second term or the same one. Those
  // merge, so the records equal the distinct lines and not the larger number of hits.
  EXPECT_EQ(totals->records, scan.lines);
  EXPECT_EQ(totals->save_count, Digits(scan.lines, 5));
  for (const char* name : {"summary.txt", "sumprt.txt", "sumprt.csv"}) {
    SCOPED_TRACE(name);
    test::ExpectGolden(test::ReportFixture("many-hits") / name, ReadFile(dir / name));
  }
  test::ExpectStrictCsv(ReadFile(dir / "sumprt.csv"), 4);
}

// Only the record just before is compared, by line number and file name: 5, 5, 5 gives one record,
// but 5, 6, 5 gives three. The term and the text play no part.
TEST(SummaryStage1, KeepsReportOrderAndSkipsOnlyARepeatRightAfterItself) {
  struct Case {
    std::string name;
    std::string report;
    std::vector<std::string> keys;  // line number and file name of each record
  };
  // A hit before any heading has a blank file name, so its key is the number alone. Names are cut
  // to 120 characters. The binary strings carry explicit lengths because a plain literal would end
  // at its NUL.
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
    // The extra record is the count, written even when there are no hits. It has blanks in place
    // of a text and the total in the line number's columns.
    ASSERT_EQ(records.size(), c.keys.size() + 1);
    EXPECT_EQ(records.back(), std::string(80, ' ') + Digits(c.keys.size(), 7));
    // Column 80 is where the text ends, so the rest is the line number and the file name.
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(records[i].substr(80), c.keys[i]);
  }
}

TEST(SummaryRun, NoHitsGiveTheCountLineWithZeros) {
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
  // 82 blanks are the leading one, the 80 of the text and the one after it, which puts the count
  // under the line numbers.
  EXPECT_EQ(print[2], std::string(82, ' ') + "0000000");
  EXPECT_EQ(ReadFile(dir / "sumprt.csv"),
            "\"LINE CONTAINS\",\"LINE NUMBER\",\"FILE NAME\",\"\"\n\" \",\"0000000\",\" \",\"\"\n");
}

// A line text that ends in CR reaches the scan report with its padding (so that the CR is no line
// end); the summary keeps it in summary.txt, sumprt.txt and sumprt.csv.
TEST(SummaryRun, KeepsTheCrAtTheEndOfALineText) {
  TempDir dir;
  const std::string text = "MOVE X.\r";
  // With the 8 characters of number and gap, the 8 of the text and 240 blanks, the hit line is 256
  // long.
  WriteFile(dir / "scanprt.txt",
            Heading("A.CBL") + "Found --> X\n000007  " + text + std::string(240, ' ') + "\n\n");
  RecordingObserver observer;
  ASSERT_TRUE(SummaryRun(dir.path().string(), observer).ok());
  const std::vector<std::string> records = SplitLines(ReadFile(dir / "summary.txt"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], Fit(text, 80) + "0000007A.CBL");
  const std::vector<std::string> print = SplitLines(ReadFile(dir / "sumprt.txt"));
  // Two heading lines, the hit and the count. The comma-delimited file has a single heading row,
  // hence three there.
  ASSERT_EQ(print.size(), 4u);
  EXPECT_EQ(print[2], " " + Fit(text, 80) + " 0000007 A.CBL");
  const std::vector<std::string> csv = SplitLines(ReadFile(dir / "sumprt.csv"));
  ASSERT_EQ(csv.size(), 3u);
  // The padding is gone from the quoted field but the CR stays, so trimming must take blanks only.
  EXPECT_EQ(csv[1], "\"" + text + "\",\"0000007\",\"A.CBL\",\"\"");
}

// The cancellation contract of the report runs: a cancel seen after the first stage leaves the
// earlier run's three files as they were, summary.txt too (the outputs are one set), and the
// observer told of the first stage's end.
TEST(SummaryRun, ACancelAfterTheFirstStageLeavesTheReportsAsTheyWere) {
  // Asks for the cancel from the start, yet the first stage still runs to its end and reports its
  // count, so the request takes effect between the stages.
  class Cancelling : public RecordingObserver {
   public:
    void FirstStageEnded(uint64_t n) override { records.push_back(n); }
    bool Cancelled() const override { return true; }
    std::vector<uint64_t> records;
  };
  TempDir dir;
  WriteFile(dir / "scanprt.txt",
            Heading("A") + HitLines("X", 1, "T") + HitLines("Y", 1, "T") + HitLines("X", 2, "U"));
  WriteFile(dir / "summary.txt", "earlier\n");
  WriteFile(dir / "sumprt.txt", "earlier\n");
  Cancelling observer;
  Result<SummaryTotals> totals = SummaryRun(dir.path().string(), observer);
  ASSERT_TRUE(totals.ok()) << totals.error().message;
  EXPECT_EQ(totals->records, 2u);
  EXPECT_EQ(observer.records, std::vector<uint64_t>{2});
  EXPECT_EQ(ReadFile(dir / "summary.txt"), "earlier\n");
  EXPECT_EQ(ReadFile(dir / "sumprt.txt"), "earlier\n");
  EXPECT_FALSE(fs::exists(dir / "sumprt.csv"));
  // The scan report and the two earlier files are all that is left, so no working file of the
  // first stage stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(SummaryRun, MissingScanReportEndsTheRunAndChangesNothing) {
  TempDir dir;
  // All three outputs exist beforehand, so a run that emptied or removed one before it looked for
  // the scan report would show here.
  for (const char* name : {"summary.txt", "sumprt.txt", "sumprt.csv"}) WriteFile(dir / name, "x\n");
  RecordingObserver observer;
  Result<SummaryTotals> totals = SummaryRun(dir.path().string(), observer);
  ASSERT_FALSE(totals.ok());
  EXPECT_EQ(totals.error().message, kScanReportMissing);
  for (const char* name : {"summary.txt", "sumprt.txt", "sumprt.csv"}) {
    EXPECT_EQ(ReadFile(dir / name), "x\n") << name;
  }
}

TEST(SummaryRun, UnwritableDataDirectoryFailsAndKeepsTheEarlierReports) {
  TempDir dir;
  WriteFile(dir / "scanprt.txt", Heading("A") + HitLines("X", 1, "T"));
  RecordingObserver observer;
  ASSERT_TRUE(SummaryRun(dir.path().string(), observer).ok());
  const std::string earlier = ReadFile(dir / "sumprt.txt");
  // A different file and line, so a rewritten sumprt.txt could not pass for the earlier one.
  WriteFile(dir / "scanprt.txt", Heading("B") + HitLines("X", 2, "U"));
  // Declared outside the block because the checks follow it, while the directory is held
  // unwritable only for the life of locked. It starts as an error and the run replaces it.
  Result<SummaryTotals> totals = Error{};
  {
    test::UnwritableDir locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "cannot make a directory unwritable here";
    totals = SummaryRun(dir.path().string(), observer);
  }
  ASSERT_FALSE(totals.ok());
  // The message must name the output that failed, here the one of the first stage.
  EXPECT_NE(totals.error().message.find("summary.txt"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "sumprt.txt"), earlier);
}

// WS-SAVE-COUNT holds 5 digits: a count that does not fit shows as 99999, so the window still
// fills its 2000 rows instead of taking the low digits (100000 would read as no rows at all).
TEST(SummaryStage1, SaveCountSaturatesAtFiveDigits) {
  TempDir dir;
  std::string report = Heading("A");
  // Each line has its own number, so nothing merges and the count reaches 100000, the first value
  // with six digits.
  for (int i = 1; i <= 100'000; ++i) report += Digits(static_cast<uint64_t>(i), 6) + "  T\n";
  WriteFile(dir / "scanprt.txt", report);
  Result<SummaryTotals> totals = SummaryStage1(dir.path().string());
  ASSERT_TRUE(totals.ok());
  // The true count stays in records; only the five-digit text is capped.
  EXPECT_EQ(totals->records, 100'000u);
  EXPECT_EQ(totals->save_count, "99999");
  // The text goes back through LineNumberValue to become the row count asked for; 99999 lies above
  // the limit of 2000, so the table comes out full.
  Result<std::vector<TableRow>> rows =
      ReadSummaryTable(dir / "summary.txt", LineNumberValue(totals->save_count));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->size(), 2000u);
}

}  // namespace
}  // namespace datehunt
