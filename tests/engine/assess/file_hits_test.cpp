// The hits of one file as the viewer takes them from the last scan: the file found by its whole
// name among files whose names share the characters a report heading keeps, each hit line once
// with the entries found on it, and the words of each line as the scan's matcher finds them.
#include "engine/assess/file_hits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/formats/run_record.h"
#include "engine/scan/scan_run.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

class FileHits : public ::testing::Test {
 protected:
  FileHits() {
    // Two programs whose names share their first 120 characters, and one listed twice.
    const fs::path deep = dir.path() / std::string(70, 'd') / std::string(70, 'e');
    fs::create_directories(deep);
    one = (deep / "PAYROLL1.cbl").string();
    two = (deep / "PAYROLL2.cbl").string();
    test::WriteFile(one, "       MOVE WS-DATE TO YEAR-OUT.\n       ADD 1 TO Y.\n       DATE.\n");
    test::WriteFile(two, "       ADD 1 TO Y.\n       MOVE WS-DATE TO Z.\n");
    test::WriteFile(dir / "user.txt", "DATE\nYEAR\nWS-DATE\n");
  }
  void Scan(std::vector<std::string> files) {
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.files = std::move(files);
    ScanObserver quiet;
    ASSERT_EQ(ScanRun(request, quiet), ScanEnd::kNormal);
  }
  static std::vector<uint64_t> Numbers(const std::vector<FileHitLine>& hits) {
    std::vector<uint64_t> numbers;
    for (const FileHitLine& h : hits) numbers.push_back(h.number);
    return numbers;
  }

  test::TempDir dir;
  std::string one;
  std::string two;
};

TEST_F(FileHits, EachFileHasItsOwnHitLinesOnce) {
  Scan({one, two, one});
  const DataDir data(dir.path());
  struct Case {
    std::string file;
    std::vector<uint64_t> lines;
  };
  for (const Case& c : {Case{one, {1, 3}}, Case{two, {2}}, Case{one + "X", {}}}) {
    EXPECT_EQ(Numbers(ReportedHitLines(data, c.file)), c.lines) << c.file.substr(150);
  }
  const std::vector<FileHitLine> hits = ReportedHitLines(data, one);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].entries, (std::vector<std::string>{"DATE", "YEAR", "WS-DATE"}));
  EXPECT_EQ(hits[1].entries, std::vector<std::string>{"DATE"});
}

TEST_F(FileHits, TheWordsAreTheScansAndOnlyThoseOfTheReportedEntries) {
  Scan({one, two});
  const DataDir data(dir.path());
  const std::vector<FileHitLine> hits = ReportedHitLines(data, one);
  ASSERT_EQ(hits.size(), 2u);
  struct Case {
    const char* what;
    FileHitLine hit;
    std::vector<WordRange> words;
  };
  const std::string line = "       MOVE WS-DATE TO YEAR-OUT.";
  const std::vector<Case> cases = {
      // WS-DATE holds DATE: the two ranges overlap and are shown as one.
      {"all three entries", hits[0], {{12, 7}, {23, 4}}},
      {"YEAR only", {1, {"YEAR"}}, {{23, 4}}},
      {"an entry the table does not hold", {1, {"MONTH"}}, {}},
  };
  for (const bool with_record : {true, false}) {
    if (!with_record) fs::remove(dir.path() / std::string(kScanRunFile));
    WordMarker marker(data, hits);
    for (const Case& c : cases) {
      // Without the run record the table is the report's entries, so YEAR still marks.
      EXPECT_EQ(marker.Marks(line, c.hit), c.words) << c.what << (with_record ? "" : ", no record");
    }
  }
}

}  // namespace
}  // namespace datehunt
