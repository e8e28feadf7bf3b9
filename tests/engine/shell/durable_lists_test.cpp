// The user's lists are flushed to disk when they are saved; the generated outputs are not.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// One system call of an strace log: its name, its quoted strings, its first argument when that
// is a number (a descriptor), and its result.
struct Call {
  std::string name;
  std::vector<std::string> strings;
  long first = -1;
  long result = -1;
};

// The calls of LOG, as strace -f writes them (each line after its process number), in order;
// strace's escapes are kept, as the paths of these tests need none.
std::vector<Call> ParseCalls(const std::string& log) {
  std::vector<Call> calls;
  for (const std::string& line : test::SplitLines(log)) {
    const size_t open = line.find('(');
    const size_t equals = line.rfind(" = ");
    const size_t close = equals == std::string::npos ? equals : line.rfind(')', equals);
    const size_t name_at = line.find_first_not_of(' ', line.find(' '));
    if (open == std::string::npos || close == std::string::npos || close < open ||
        name_at >= open) {
      continue;
    }
    Call c;
    c.name = line.substr(name_at, open - name_at);
    const std::string args = line.substr(open + 1, close - open - 1);
    for (size_t at = args.find('"'); at != std::string::npos;) {
      size_t end = at + 1;
      while (end < args.size() && args[end] != '"') end += args[end] == '\\' ? 2 : 1;
      c.strings.push_back(args.substr(at + 1, end - at - 1));
      at = end + 1 < args.size() ? args.find('"', end + 1) : std::string::npos;
    }
    if (!args.empty() && std::isdigit(static_cast<unsigned char>(args[0]))) {
      c.first = std::stol(args);
    }
    c.result = std::strtol(line.c_str() + equals + 3, nullptr, 10);
    calls.push_back(std::move(c));
  }
  return calls;
}

// Seen in the system calls themselves: a saved list is written to a file beside it that is
// fsync'ed before it is renamed over the list, and the list's directory is opened and fsync'ed
// after the rename, so that the rename is on disk too.
TEST(DurableLists, TheSystemCallsFlushTheFileBeforeTheRenameAndTheDirectoryAfterIt) {
  if (!test::OnPath("strace")) GTEST_SKIP() << "strace (Debian package strace) is not installed";
  test::TempDir dir;
  const std::string list = dir / "user.txt";
  const std::string log = dir / "strace.log";
  const char* asan = std::getenv("ASAN_OPTIONS");
  // LeakSanitizer cannot run under ptrace; a sanitized probe leaves it out.
  const std::string asan_options =
      "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  const test::CommandOutput o =
      test::RunCommand({"strace", "-f", "-qq", "-s", "4096", "-o", log, "-E", asan_options, "-e",
                        "trace=open,openat,close,fsync,fdatasync,rename,renameat,renameat2",
                        DH_SAVE_LIST_PROBE, list, "ONE", "TWO"},
                       dir.path());
  if (o.code != 0 && !std::filesystem::exists(list) &&
      (o.err.find("ptrace") != std::string::npos ||
       o.err.find("Operation not permitted") != std::string::npos)) {
    GTEST_SKIP() << "strace cannot trace here: " << o.err;
  }
  ASSERT_EQ(o.code, 0) << o.err;
  ASSERT_EQ(test::ReadFile(list), "ONE\nTWO\n");

  const std::string folder = dir.path().string();
  std::map<long, std::string> open_files;  // descriptor: path
  std::string temp;                        // the file renamed over the list
  bool temp_flushed = false;
  bool renamed = false;
  bool directory_flushed = false;
  for (const Call& c : ParseCalls(test::ReadFile(log))) {
    if ((c.name == "open" || c.name == "openat") && c.result >= 0 && !c.strings.empty()) {
      open_files[c.result] = c.strings[0];
    } else if (c.name == "close") {
      open_files.erase(c.first);
    } else if ((c.name == "fsync" || c.name == "fdatasync") && c.result == 0) {
      const std::string& path = open_files[c.first];
      if (!renamed && path.rfind(list + ".dhtmp-", 0) == 0) {
        temp_flushed = true;
        temp = path;
      }
      if (renamed && path == folder) directory_flushed = true;
    } else if (c.name.rfind("rename", 0) == 0 && c.result == 0 && c.strings.size() == 2 &&
               c.strings[1] == list) {
      EXPECT_EQ(c.strings[0], temp) << "the file renamed over the list was not the one flushed";
      renamed = true;
    }
  }
  EXPECT_TRUE(temp_flushed) << test::ReadFile(log);
  EXPECT_TRUE(renamed) << test::ReadFile(log);
  EXPECT_TRUE(directory_flushed) << test::ReadFile(log);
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
