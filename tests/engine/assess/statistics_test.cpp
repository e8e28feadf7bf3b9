/*
 * Tests the estimate drawn from a scan's counts, from the arithmetic up to the files it leaves
 * behind. Estimate turns a hit count and three factors into figures, the line functions print
 * those figures, and CalculateStatistics does the whole run: it reads scanstat.txt in a data
 * directory, writes statprt.txt and statprt.csv beside it and hands its progress lines to an
 * observer. The tests give the run a temporary directory and put scanstat.txt there first, except
 * the one that checks what happens without it. Fixtures compare whole reports, while the smaller
 * tests pin single figures, columns and failures.
 */
#include "engine/assess/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reports/many_hits_report.h"
#include "engine/reports/report_golden.h"
#include "engine/shell/fixed_text.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

// Keeps the lines in the order they arrive and copies each one, since a string_view need not
// outlive the call. Nothing clears them, so an observer passed to two runs holds the lines of
// both.
class List2 : public StatisticsObserver {
 public:
  void ListLine(std::string_view line) override { lines.emplace_back(line); }
  std::string Text() const {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }
  std::vector<std::string> lines;
};

TEST(Estimate, RoundsTheCostHalfUpTheHoursToTwoDecimalsAndTruncatesTheManYears) {
  struct Case {
    std::string name;
    uint64_t hits;
    // In order: cents per line, dollars per hour, hours per year. An empty {} stands for the
    // defaults 110, 33 and 2000.
    CostFactors factors;
    uint64_t cost;
    uint64_t hours_hundredths;
    uint64_t man_years_e4;
  };
  // With 1995 hits at 100 cents and a rate of 1000 the hours are 1.995 and round to 2.00, and the
  // whole part is taken after that: 2 / 2000 gives 10, where 1 / 2000 would give 5. A zero divisor
  // gives a zero figure. In the last row 10^16 hits times 9999 cents is about 10^20, above the
  // 64-bit limit of about 1.8 * 10^19, though the cost in dollars fits.
  const std::vector<Case> cases = {
      {"worked example", 56, {}, 62, 188, 5},
      {"3.30 rounds down", 3, {}, 3, 9, 0},
      {"5.50 rounds up", 5, {}, 6, 18, 0},
      {"hours 1.995 round to 2.00", 1995, {100, 1000, 2000}, 1995, 200, 10},
      {"hours taken to 3 decimals first", 1, {100, 3, 2000}, 1, 33, 0},
      {"zero rate gives no hours", 56, {110, 0, 2000}, 62, 0, 0},
      {"zero hours per year gives no man-years", 100000, {110, 33, 0}, 110000, 333333, 0},
      {"no hits", 0, {}, 0, 0, 0},
      {"hits beyond 7 digits count whole",
       12'345'678,
       {100, 1, 1},
       12'345'678,
       1'234'567'800,
       123'456'780'000},
      {"hours beyond 6 digits are kept",
       2'000'000,
       {100, 1, 2000},
       2'000'000,
       200'000'000,
       10'000'000},
      {"figures whose products would not fit in 64 bits",
       10'000'000'000'000'000,
       {9999, 999, 99999},
       999'900'000'000'000'000,
       100'090'090'090'090'090,
       100'091'091'001'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatisticsFigures f = Estimate(0, c.hits, c.factors);
    EXPECT_EQ(f.date_refs, c.hits);
    EXPECT_EQ(f.total_cost, c.cost);
    EXPECT_EQ(f.job_hours_hundredths, c.hours_hundredths);
    EXPECT_EQ(f.job_hours_whole, c.hours_hundredths / 100);
    EXPECT_EQ(f.man_years_e4, c.man_years_e4);
  }
}

TEST(EstimateLines, WorkedExampleFieldByField) {
  const CostFactors defaults;
  const StatisticsFigures f = Estimate(6244, 56, defaults);
  // The columns are fixed: the amount field is 11 wide, so 56 has nine blanks before it and $62
  // has eight. The sizes checked below catch a shift that a change to one field would cause in the
  // rest of the line.
  EXPECT_EQ(CostLine(f, defaults), "     " + std::string(9, ' ') +
                                       "56 lines of code x  $01.10 totals a " +
                                       std::string(8, ' ') + "$62 project.");
  EXPECT_EQ(HoursLine(f, defaults), "      " + std::string(8, ' ') + "$62 divided by  $33 is an " +
                                        std::string(10, ' ') + "1 hour job. ");
  EXPECT_EQ(ManYearsLine(f, defaults), "      " + std::string(10, ' ') +
                                           "1 divided by  2000 is an " + std::string(9, ' ') +
                                           ".0005 man year job.");
  EXPECT_EQ(CostLine(f, defaults).size(), 70u);
  EXPECT_EQ(HoursLine(f, defaults).size(), 62u);
  EXPECT_EQ(ManYearsLine(f, defaults).size(), 69u);
  // The name is padded to 50 columns, which with 40 before it and two blanks after it makes the 92
  // checked next.
  EXPECT_EQ(ListLine(1234, 12, "SRC/PAYROLL.CBL"),
            "# lines   1,234      # matches      12  " + Fit("SRC/PAYROLL.CBL", 50) + "  ");
  EXPECT_EQ(ListLine(1234, 12, "X").size(), 92u);
  // A long name stands whole: the list is where a user reads which file it was.
  const std::string long_name = "/estate/" + std::string(70, 'a') + "/COTRTUPC.cbl";
  EXPECT_EQ(ListLine(1, 2, long_name),
            "# lines       1      # matches       2  " + long_name + "  ");
}

// The reports of one CALCULATE over a fixture, compared whole with the checked-in files.
TEST(CalculateStatistics, WritesTheFixtureReportsByteForByte) {
  struct Case {
    std::string fixture;
    CostFactors factors;
    std::string scanstat;  // empty: the fixture's scanstat.txt
  };
  const std::vector<Case> cases = {
      {"stats-worked", {}, ""},
      {"stats-wide", {9999, 1000, 2000}, ""},
      {"many-hits", {}, test::MakeManyHitsScan().scanstat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The run date is pinned before the run, so that the reports can match checked-in files on
    // whatever day the test runs.
    test::FixRunDate();
    TempDir dir;
    if (c.scanstat.empty()) {
      fs::copy_file(test::ReportFixture(c.fixture) / "scanstat.txt", dir / "scanstat.txt");
    } else {
      WriteFile(dir / "scanstat.txt", c.scanstat);
    }
    List2 list;
    Result<StatisticsFigures> figures = CalculateStatistics({dir.path().string(), c.factors}, list);
    ASSERT_TRUE(figures.ok()) << figures.error().message;
    test::ExpectGolden(test::ReportFixture(c.fixture) / "statprt.txt",
                       ReadFile(dir / "statprt.txt"));
    test::ExpectGolden(test::ReportFixture(c.fixture) / "statprt.csv",
                       ReadFile(dir / "statprt.csv"));
    test::ExpectGolden(test::ReportFixture(c.fixture) / "list2.txt", list.Text());
    // C2 to C5 have a label and one figure; the others three fields; all end with an empty one.
    const std::vector<std::string> rows = SplitLines(ReadFile(dir / "statprt.csv"));
    // The last four rows have three fields and the rows before them four, the closing empty one
    // included. With ten rows, 0 to 5 have four and 6 to 9 have three.
    for (size_t i = 0; i < rows.size(); ++i) {
      auto fields = test::ParseStrictCsvRow(rows[i]);
      ASSERT_TRUE(fields.has_value()) << rows[i];
      EXPECT_EQ(fields->size(), i + 4 < rows.size() ? 4u : 3u) << rows[i];
      EXPECT_EQ(fields->back(), "");
    }
  }
}

TEST(CalculateStatistics, WorkedExampleFigures) {
  TempDir dir;
  fs::copy_file(test::ReportFixture("stats-worked") / "scanstat.txt", dir / "scanstat.txt");
  List2 list;
  Result<StatisticsFigures> f = CalculateStatistics({dir.path().string(), {}}, list);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->files, 4u);
  EXPECT_EQ(f->total_lines, 6244u);
  EXPECT_EQ(f->total_hits, 56u);
  EXPECT_EQ(f->total_cost, 62u);
  EXPECT_EQ(f->job_hours_whole, 1u);
  EXPECT_EQ(f->man_years_e4, 5u);
}

// A figure of zero is left blank in the sentences, while the factors $01.10, $33 and 2000 still
// print. The blanks keep their width: 16 before "lines of code" are the usual 5 and an empty field
// of 11.
TEST(CalculateStatistics, NoCountedRecordGivesBlankFiguresButTheCostPerLine) {
  test::FixRunDate();
  TempDir dir;
  // A record is 64 characters: 50 of name, 7 digits of lines and 7 of matches. This one is all
  // zeros and does not count as a file, so no file line stands at lines[3] below.
  WriteFile(dir / "scanstat.txt", std::string(64, '0') + "\n");
  List2 list;
  ASSERT_TRUE(CalculateStatistics({dir.path().string(), {}}, list).ok());
  const std::vector<std::string> lines = SplitLines(ReadFile(dir / "statprt.txt"));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], Fit("Totals", 61) + "      0");
  EXPECT_EQ(lines[5], "Total matches");
  EXPECT_EQ(lines[6], std::string(16, ' ') + " lines of code x  $01.10 totals a " +
                          std::string(11, ' ') + " project.");
  EXPECT_EQ(lines[7],
            std::string(17, ' ') + " divided by  $33 is an " + std::string(11, ' ') + " hour job.");
  EXPECT_EQ(lines[8], std::string(17, ' ') + " divided by  2000 is an " + std::string(14, ' ') +
                          " man year job.");
}

// The name of a D line of statprt.txt never ends in part of a UTF-8 character, also when the
// record of an older scan was cut in one: the whole name of scannames.txt is cut before the
// character. statprt.csv and LIST2 still name the file whole, and a Latin-1 name keeps its bytes.
TEST(CalculateStatistics, ANameIsCutBeforeAUtf8CharacterThatStandsAcrossColumnFifty) {
  test::FixRunDate();
  // With 49 bytes before it, the first accented character starts on byte 50, the last of the name
  // field, so a plain cut at 50 keeps only its first byte.
  const std::string dir = "/estate/" + std::string(41, 'd');  // 49 bytes
  struct Case {
    std::string whole;
    std::string record;  // the name field of scanstat.txt
    std::string printed;
  };
  // In the Latin-1 row \xe9 is followed by "t", which cannot continue a UTF-8 character, so the
  // byte is a whole character and stays. A hex escape takes in every hex digit after it, so the
  // letter that follows one in these literals must not be 0-9 or a-f.
  const std::vector<Case> cases = {
      {dir + "\xc3\xa9t\xc3\xa9.cbl", dir + " ", dir + " "},     // as the scan writes it now
      {dir + "\xc3\xa9t\xc3\xa9.cbl", dir + "\xc3", dir + " "},  // an older scan's cut
      {dir + "\xe2\x82\xac.cbl", dir + "\xe2", dir + " "},       // a 3-byte character
      {dir + "\xe9t\xe9.cbl", dir + "\xe9", dir + "\xe9"},       // Latin-1, as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whole);
    TempDir data;
    WriteFile(data / "scanstat.txt", c.record + "00000070000001\n");
    WriteFile(data / "scannames.txt", c.whole + "\n");
    List2 list;
    ASSERT_TRUE(CalculateStatistics({data.path().string(), {}}, list).ok());
    const std::vector<std::string> lines = SplitLines(ReadFile(data / "statprt.txt"));
    ASSERT_GE(lines.size(), 4u);
    // The cut character leaves a blank, so the name still fills 50 columns and the counts keep
    // their place: two blanks, 7 in a field of nine, 1 in a field of seven.
    EXPECT_EQ(lines[3], c.printed + "  " + std::string(8, ' ') + "7      1");
    const std::vector<std::string> rows = SplitLines(ReadFile(data / "statprt.csv"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], "\"" + c.whole + "\",\"0000007\",\"0000001\",\"\"");
    ASSERT_GE(list.lines.size(), 4u);
    // Three opening lines come first, so the first file is at index 3.
    EXPECT_EQ(list.lines[3], ListLine(7, 1, c.whole));
  }
}

TEST(CalculateStatistics, MissingScanstatEndsTheRunAndTouchesNothing) {
  TempDir dir;
  WriteFile(dir / "statprt.txt", "earlier\n");
  List2 list;
  Result<StatisticsFigures> f = CalculateStatistics({dir.path().string(), {}}, list);
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error().message, kStatsInputMissing);
  // The opening lines reach the observer before the input is found missing, so the list is not
  // empty after a failed run.
  EXPECT_EQ(list.lines,
            (std::vector<std::string>{"Start Processing", "Output also in statprt.txt", ""}));
  EXPECT_EQ(ReadFile(dir / "statprt.txt"), "earlier\n");
  EXPECT_FALSE(fs::exists(dir / "statprt.csv"));
}

TEST(CalculateStatistics, UnwritableDataDirectoryFailsAndKeepsTheEarlierReports) {
  TempDir dir;
  WriteFile(dir / "scanstat.txt", Fit("A.CBL", 50) + "00000100000001\n");
  List2 list;
  ASSERT_TRUE(CalculateStatistics({dir.path().string(), {}}, list).ok());
  const std::string earlier = ReadFile(dir / "statprt.txt");
  WriteFile(dir / "scanstat.txt", Fit("B.CBL", 50) + "00000200000002\n");
  // Declared outside the block so that the result outlives the lock. It starts as an error, which
  // makes the check of the message the one that shows that the run itself failed. The new
  // scanstat.txt has to be written before the directory is locked.
  Result<StatisticsFigures> f = Error{};
  {
    test::UnwritableDir locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "cannot make a directory unwritable here";
    f = CalculateStatistics({dir.path().string(), {}}, list);
  }
  ASSERT_FALSE(f.ok());
  EXPECT_NE(f.error().message.find("statprt.txt"), std::string::npos);
  // The second scan has other counts, 20 lines and 2 matches after 10 and 1, so a report that had
  // been rewritten would differ.
  EXPECT_EQ(ReadFile(dir / "statprt.txt"), earlier);
}

}  // namespace
}  // namespace datehunt
