// The user's lists are flushed to disk when they are saved; the generated outputs are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assess/statistics.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/list_file.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

std::vector<std::string> flushed;

void RecordFlush(const std::string& path) {
  flushed.push_back(path);
}

// Records what every commit flushes while it lives.
class FlushRecorder {
 public:
  FlushRecorder() {
    flushed.clear();
    AtomicFile::SetFlushWatcher(&RecordFlush);
  }
  ~FlushRecorder() { AtomicFile::SetFlushWatcher(nullptr); }
  FlushRecorder(const FlushRecorder&) = delete;
  FlushRecorder& operator=(const FlushRecorder&) = delete;
};

TEST(DurableLists, EveryListIsFlushedAndThenItsDirectory) {
  test::TempDir dir;
  FlushRecorder recorder;
  for (std::string_view list : {kUserFile, kScanListFile, kEditorFile, kExportFile}) {
    flushed.clear();
    const std::string path = dir / list;
    ASSERT_TRUE(WriteListFile(path, {"ONE", "TWO"}).ok()) << list;
    EXPECT_EQ(flushed, (std::vector<std::string>{path, dir.path().string()})) << list;
    EXPECT_EQ(test::ReadFile(path), "ONE\nTWO\n") << list;
  }
}

// A list linked to a shared one is saved through the link: the shared list is flushed, then the
// folder that holds it, where its rename took place.
TEST(DurableLists, AListBehindALinkIsFlushedWithItsOwnFolder) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  std::filesystem::create_directories(dir.path() / "shared");
  test::WriteFile(dir.path() / "shared" / "terms.txt", "OLD\n");
  std::filesystem::create_symlink("../shared/terms.txt", dir.path() / "data" / "user.txt");
  FlushRecorder recorder;
  ASSERT_TRUE(WriteListFile((dir.path() / "data" / "user.txt").string(), {"ONE"}).ok());
  const std::filesystem::path shared = dir.path() / "shared";
  ASSERT_EQ(flushed.size(), 2u);
  EXPECT_TRUE(std::filesystem::equivalent(flushed[0], shared / "terms.txt")) << flushed[0];
  EXPECT_TRUE(std::filesystem::equivalent(flushed[1], shared)) << flushed[1];
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "data" / "user.txt"));
  EXPECT_EQ(test::ReadFile(dir.path() / "shared" / "terms.txt"), "ONE\n");
}

// The shipped files copied into a new data directory become lists the user edits: each copy is
// flushed, then the directory, as a saved list is.
TEST(DurableLists, TheShippedCopiesAreFlushedAsListsAre) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "shipped");
  for (std::string_view name : kShippedFiles) test::WriteFile(dir.path() / "shipped" / name, "X\n");
  const std::filesystem::path home = dir.path() / "home";
  FlushRecorder recorder;
  ASSERT_TRUE(PrepareDataDir(home, dir.path() / "shipped").ok());
  std::vector<std::string> expected;
  for (std::string_view name : kShippedFiles) {
    expected.push_back((home / name).string());
    expected.push_back(home.string());
  }
  EXPECT_EQ(flushed, expected);
}

TEST(DurableLists, AFileOfTheDefaultKindIsNotFlushed) {
  test::TempDir dir;
  FlushRecorder recorder;
  ASSERT_TRUE(WriteFileAtomically(dir / "out.txt", "bytes\n").ok());
  EXPECT_EQ(test::ReadFile(dir / "out.txt"), "bytes\n");
  EXPECT_TRUE(flushed.empty());
}

// A whole assessment through the engine (scan, cross reference, summary, statistics) writes
// every generated output and flushes none of them.
TEST(DurableLists, TheGeneratedOutputsAreNotFlushed) {
  test::TempDir dir;
  test::WriteFile(dir / "PAYDATE.cbl",
                  "       IDENTIFICATION DIVISION.\n       01 WS-DATE PIC 9(6).\n");
  test::WriteFile(dir / "user.txt", "DATE\n");
  test::WriteFile(dir / "scan.txt", dir / "PAYDATE.cbl" + "\n");
  FlushRecorder recorder;

  struct : ScanObserver {
  } scan_observer;
  ScanRequest request;
  request.data_dir = dir.path().string();
  ASSERT_EQ(ScanRun(request, scan_observer), ScanEnd::kNormal);
  struct : ReportObserver {
  } report_observer;
  ASSERT_TRUE(XrefRun(dir.path().string(), report_observer).ok());
  ASSERT_TRUE(SummaryRun(dir.path().string(), report_observer).ok());
  struct : StatisticsObserver {
  } statistics_observer;
  ASSERT_TRUE(CalculateStatistics({dir.path().string(), {}}, statistics_observer).ok());

  for (const char* output :
       {"scanprt.txt", "scanprt.csv", "scanstat.txt", "map.txt", "sortmap.txt", "mapprt.txt",
        "mapprt.csv", "summary.txt", "sumprt.txt", "sumprt.csv", "statprt.txt", "statprt.csv"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / output)) << output;
  }
  EXPECT_NE(test::ReadFile(dir / "scanprt.txt").find("WS-DATE"), std::string::npos);
  EXPECT_TRUE(flushed.empty()) << flushed.front();
}

}  // namespace
}  // namespace datehunt
