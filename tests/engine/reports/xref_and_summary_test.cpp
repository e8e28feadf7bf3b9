// What the two report runs over scanprt.txt, the cross reference and the summary, do alike: their
// files byte for byte, a cancel after the first stage, a missing scan report and a data directory
// that cannot be written. Each table has a row per run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/reports/many_hits_report.h"
#include "engine/reports/report_golden.h"
#include "engine/reports/scan_report.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/shell/fixed_text.h"
#include "support/scan_report_builder.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class RecordingObserver : public ReportObserver {
 public:
  void Progress(std::string_view line) override { progress.emplace_back(line); }
  std::vector<std::string> progress;
};

// What a run's totals say: its hit records (the cross reference) or summary records, and the
// summary's save count (empty for the cross reference).
struct RunTotals {
  uint64_t count = 0;
  std::string save_count;
};
using ReportRun = std::function<Result<RunTotals>(const std::string&, ReportObserver&)>;

Result<RunTotals> RunXref(const std::string& dir, ReportObserver& observer) {
  Result<XrefTotals> totals = XrefRun(dir, observer);
  if (!totals.ok()) return totals.error();
  return RunTotals{totals->hits, ""};
}

Result<RunTotals> RunSummary(const std::string& dir, ReportObserver& observer) {
  Result<SummaryTotals> totals = SummaryRun(dir, observer);
  if (!totals.ok()) return totals.error();
  return RunTotals{totals->records, totals->save_count};
}

const std::vector<std::string> kXrefFiles = {"map.txt", "sortmap.txt", "mapprt.txt", "mapprt.csv"};
const std::vector<std::string> kSummaryFiles = {"summary.txt", "sumprt.txt", "sumprt.csv"};

TEST(XrefAndSummaryRuns, WriteEveryFileOfTheFixturesByteForByte) {
  test::FixRunDate();
  const test::ManyHitsScan many = test::MakeManyHitsScan();
  ASSERT_GT(many.hits, 2000u);
  ASSERT_GT(many.lines, 2000u);
  const std::string two_files = ReadFile(test::ReportFixture("two-files/scanprt.txt"));
  struct Case {
    std::string name;
    ReportRun run;
    std::string fixture;
    std::string scanprt;
    uint64_t count;
    std::optional<std::string> save_count;
    std::vector<std::string> files;  // the comma-delimited one last
    // The progress lines, where the row checks them.
    std::optional<std::vector<std::string>> progress;
  };
  const Case cases[] = {
      {"cross reference, two files", RunXref, "two-files", two_files, 12, std::nullopt, kXrefFiles,
       std::vector<std::string>{std::string(kXrefStartLine), std::string(kXrefAlsoLine)}},
      // Line 40 hit by three terms and line 150 reported twice give one record each.
      {"summary, two files", RunSummary, "two-files", two_files, 9, "00009", kSummaryFiles,
       std::vector<std::string>{std::string(kSummaryStartLine), std::string(kSummaryAlsoLine)}},
      {"cross reference, more than 2000 hits", RunXref, "many-hits", many.scanprt, many.hits,
       std::nullopt, kXrefFiles, std::nullopt},
      {"summary, more than 2000 hits", RunSummary, "many-hits", many.scanprt, many.lines,
       Digits(many.lines, 5), kSummaryFiles, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "scanprt.txt", c.scanprt);
    RecordingObserver observer;
    Result<RunTotals> totals = c.run(dir.path().string(), observer);
    ASSERT_TRUE(totals.ok()) << totals.error().message;
    EXPECT_EQ(totals->count, c.count);
    if (c.save_count) {
      EXPECT_EQ(totals->save_count, *c.save_count);
    }
    if (c.progress) {
      EXPECT_EQ(observer.progress, *c.progress);
    }
    for (const std::string& name : c.files) {
      SCOPED_TRACE(name);
      test::ExpectGolden(test::ReportFixture(c.fixture) / name, ReadFile(dir / name));
    }
    test::ExpectStrictCsv(ReadFile(dir / c.files.back()), 4);
  }
}

// The cancellation contract of the report runs: a cancel seen after the first stage leaves the
// earlier run's files as they were, the first stage's file too (the outputs are one set); the
// observer is told of the first stage's end with the number of records.
TEST(XrefAndSummaryRuns, ACancelAfterTheFirstStageLeavesTheReportsAsTheyWere) {
  class Cancelling : public RecordingObserver {
   public:
    void FirstStageEnded(uint64_t n) override { records.push_back(n); }
    bool Cancelled() const override { return true; }
    std::vector<uint64_t> records;
  };
  struct Case {
    std::string name;
    ReportRun run;
    std::string scanprt;
    std::vector<std::string> earlier;  // the files that the earlier run left
    std::vector<std::string> absent;   // the run's other files
    std::optional<uint64_t> count;     // of the totals, where the row checks it
  };
  const Case cases[] = {
      {"cross reference",
       RunXref,
       test::ScanReport({{"A.CBL", {{"DATE", 1, "X"}, {"YY", 1, "X"}}}}),
       {"map.txt", "mapprt.txt"},
       {"sortmap.txt", "mapprt.csv"},
       std::nullopt},
      {"summary",
       RunSummary,
       test::ScanHeading("A") + test::ScanHitLines("X", 1, "T") + test::ScanHitLines("Y", 1, "T") +
           test::ScanHitLines("X", 2, "U"),
       {"summary.txt", "sumprt.txt"},
       {"sumprt.csv"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "scanprt.txt", c.scanprt);
    for (const std::string& name : c.earlier) WriteFile(dir / name, "earlier\n");
    Cancelling observer;
    Result<RunTotals> totals = c.run(dir.path().string(), observer);
    ASSERT_TRUE(totals.ok()) << totals.error().message;
    if (c.count) {
      EXPECT_EQ(totals->count, *c.count);
    }
    EXPECT_EQ(observer.records, std::vector<uint64_t>{2});
    for (const std::string& name : c.earlier) EXPECT_EQ(ReadFile(dir / name), "earlier\n") << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
  }
}

TEST(XrefAndSummaryRuns, AMissingScanReportEndsTheRunAndChangesNothing) {
  struct Case {
    std::string name;
    ReportRun run;
    std::vector<std::string> files;
    std::string earlier;  // what each file holds before the run
    bool counts_entries;  // whether the row checks that no other file came
  };
  const Case cases[] = {
      {"cross reference", RunXref, kXrefFiles, "earlier run\n", true},
      {"summary", RunSummary, kSummaryFiles, "x\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& name : c.files) WriteFile(dir / name, c.earlier);
    RecordingObserver observer;
    Result<RunTotals> totals = c.run(dir.path().string(), observer);
    ASSERT_FALSE(totals.ok());
    EXPECT_EQ(totals.error().message, kScanReportMissing);
    for (const std::string& name : c.files) EXPECT_EQ(ReadFile(dir / name), c.earlier) << name;
    if (c.counts_entries) {
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                static_cast<std::ptrdiff_t>(c.files.size()));
    }
  }
}

TEST(XrefAndSummaryRuns, AnUnwritableDataDirectoryFailsAndKeepsTheEarlierReports) {
  struct Case {
    std::string name;
    ReportRun run;
    std::string first;   // the scan report of the run that succeeds
    std::string second;  // and of the one that cannot write
    std::string named;   // the file that the error names
    std::string kept;    // the printable report, which keeps the first run's content
  };
  const Case cases[] = {
      {"cross reference", RunXref, test::ScanReport({{"A.CBL", {{"DATE", 1, "X"}}}}),
       test::ScanReport({{"B.CBL", {{"YEAR", 2, "Y"}}}}), "map.txt", "mapprt.txt"},
      {"summary", RunSummary, test::ScanHeading("A") + test::ScanHitLines("X", 1, "T"),
       test::ScanHeading("B") + test::ScanHitLines("X", 2, "U"), "summary.txt", "sumprt.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "scanprt.txt", c.first);
    RecordingObserver observer;
    ASSERT_TRUE(c.run(dir.path().string(), observer).ok());
    const std::string earlier = ReadFile(dir / c.kept);
    WriteFile(dir / "scanprt.txt", c.second);
    Result<RunTotals> totals = Error{};
    {
      test::UnwritableDir locked(dir.path());
      if (!locked.ok()) GTEST_SKIP() << "cannot make a directory unwritable here";
      totals = c.run(dir.path().string(), observer);
    }
    ASSERT_FALSE(totals.ok());
    EXPECT_NE(totals.error().message.find(c.named), std::string::npos) << totals.error().message;
    EXPECT_EQ(ReadFile(dir / c.kept), earlier);
  }
}

}  // namespace
}  // namespace datehunt
