// Read errors through every reader of outside bytes: a failing read is never taken for the end
// of the file. The failure is injected through the line reader's read seam, which fails the
// reads of every file whose path holds "unreadable" once a set number of its bytes is read.
#include "engine/shell/read_fault.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/assess/statistics.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/scan_run.h"
#include "engine/scan/term_noise.h"
#include "engine/scan/term_table.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/signals.h"
#include "engine/source/source_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::atomic<off_t> g_fail_after{0};

// The path of the open file FD.
std::string PathOf(int fd) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Reads of a file whose path holds "unreadable" succeed, a few bytes at a time, up to
// g_fail_after bytes, then fail with EIO.
// The bytes a read of FD returns, up to SIZE.
size_t SystemRead(int fd, void* buffer, size_t size) {
  const ssize_t n = read(fd, buffer, size);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t FailingRead(int fd, void* buffer, size_t size, int& error) {
  const std::string path = PathOf(fd);
  if (path.find("unreadable") == std::string::npos) return SystemRead(fd, buffer, size);
  const off_t at = lseek(fd, 0, SEEK_CUR);
  const off_t limit = g_fail_after.load();
  if (at >= limit) {
    error = EIO;
    return 0;
  }
  return SystemRead(fd, buffer, std::min<size_t>(size, std::min<size_t>(4096, limit - at)));
}

class ReadFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { SetReadFunctionForTesting(FailingRead); }
  void TearDown() override { SetReadFunctionForTesting(nullptr); }
};

TEST_F(ReadFaultTest, TheLineReaderStopsAtAFailedReadAndSaysSo) {
  struct Case {
    off_t fail_after;
    std::string content;
    std::vector<std::string> lines;  // what is handed out before the error
  };
  const Case cases[] = {
      {0, "ONE\nTWO\n", {}},
      {4, "ONE\nTWO\n", {"ONE"}},
      // The part of a line that the error cut off is not a line.
      {6, "ONE\nTWO\n", {"ONE"}},
      {10000,
       std::string(9000, 'A') + "\nB\n" + std::string(3000, 'C'),
       {std::string(9000, 'A'), "B"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "unreadable.txt", c.content);
    g_fail_after = c.fail_after;
    LineReader reader(dir / "unreadable.txt");
    ASSERT_TRUE(reader.ok());
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << c.fail_after;
    EXPECT_EQ(reader.error(), EIO) << c.fail_after;
    EXPECT_FALSE(reader.Next(line));
    EXPECT_EQ(reader.ErrorText("unreadable.txt"), "Cannot read unreadable.txt: Input/output error");
  }
  // A file read whole has no error.
  TempDir dir;
  WriteFile(dir / "good.txt", "ONE\n");
  LineReader good(dir / "good.txt");
  std::string_view line;
  while (good.Next(line)) {
  }
  EXPECT_EQ(good.error(), 0);
}

// COUNT EBCDIC lines of 79 blanks, each ended by NL.
std::string EbcdicLines(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += std::string(79, '\x40') + "\x15";
  return out;
}

// The source reader of a code page or of records stops at a failed read the same way.
TEST_F(ReadFaultTest, TheSourceReaderStopsAtAFailedReadAndSaysSo) {
  struct Case {
    std::string encoding;
    size_t record_length;
    off_t fail_after;
    std::string content;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ibm037", 0, 4, "\xD6\xD5\xC5\x15\xE3\xE6\xD6\x15", {"ONE"}},
      {"ibm037", 0, 6, "\xD6\xD5\xC5\x15\xE3\xE6\xD6\x15", {"ONE"}},
      {"ibm037", 3, 5, "\xD6\xD5\xC5\xE3\xE6\xD6", {"ONE"}},
      {"utf8", 0, 5, "ONE\nTWO\n", {"ONE"}},
      // Auto recognises EBCDIC in the first 64 KiB read, and reads on from there.
      {"auto", 0, 70000, EbcdicLines(1000), std::vector<std::string>(875, std::string(79, ' '))},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "unreadable.txt", c.content);
    g_fail_after = c.fail_after;
    auto reading = SourceReading::Prepare(c.encoding, c.record_length);
    ASSERT_TRUE(reading.ok());
    SourceReader reader(dir / "unreadable.txt", *reading);
    ASSERT_TRUE(reader.ok());
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << c.encoding << " " << c.fail_after;
    EXPECT_EQ(reader.error(), EIO) << c.encoding << " " << c.fail_after;
    EXPECT_FALSE(reader.Next(line));
    EXPECT_EQ(reader.ErrorText("unreadable.txt"), "Cannot read unreadable.txt: Input/output error");
  }
}

class Events : public ScanObserver {
 public:
  void Progress(std::string_view line) override { progress.emplace_back(line); }
  void Finished(ScanEnd, const ScanTotals& t) override { totals = t; }
  std::vector<std::string> progress;
  ScanTotals totals;
};

// A file that cannot be read to its end is left out of the scan's outputs, whatever it had
// already given, and is listed with the reason: the outputs are those of a scan without it.
TEST_F(ReadFaultTest, AScanLeavesOutAFileThatCannotBeReadToItsEnd) {
  struct Case {
    const char* what;
    size_t bad_lines;  // lines "DATE nnn" of the unreadable file
    off_t fail_after;
    size_t width = 0;  // of its lines, padded with X
    uint64_t chunk_bytes = 0;
  };
  const Case cases[] = {
      {"fails at once", 3, 0},
      {"fails after its first hits", 3, 12},
      // More records than are gathered in memory before the error.
      {"fails after a megabyte of records", 100000, 700000},
      // More records than the writers queue: those written already are cut off the outputs.
      {"fails after 20 megabytes of records", 200000, 19000000, 100},
      // Split into chunks scanned at once: the records of the chunks before the failed one
      // are dropped too, and those of the chunks after it.
      {"fails in a chunk of a split file", 100000, 400000, 0, 65536},
  };
  for (const Case& c : cases) {
    for (unsigned jobs : {1u, 3u}) {
      TempDir dir;
      WriteFile(dir / "user.txt", "DATE\n");
      WriteFile(dir / "a.cbl", "MOVE DATE TO X.\nNOTHING\n");
      WriteFile(dir / "c.cbl", "DATE-2\n");
      std::string bad;
      for (size_t i = 0; i < c.bad_lines; ++i) {
        std::string line = "DATE " + std::to_string(i);
        line.resize(std::max(line.size(), c.width), 'X');
        bad += line + "\n";
      }
      WriteFile(dir / "unreadable.cbl", bad);
      g_fail_after = c.fail_after;
      ScanRequest request;
      request.data_dir = dir.path().string();
      request.jobs = jobs;
      request.chunk_bytes = c.chunk_bytes;
      request.files = {dir / "a.cbl", dir / "c.cbl"};
      Events without;
      ASSERT_EQ(ScanRun(request, without), ScanEnd::kNormal);
      const std::string outputs[] = {ReadFile(dir / "scanprt.txt"), ReadFile(dir / "scanprt.csv"),
                                     ReadFile(dir / "scanstat.txt")};

      request.files = {dir / "a.cbl", dir / "unreadable.cbl", dir / "c.cbl"};
      Events with;
      ASSERT_EQ(ScanRun(request, with), ScanEnd::kNormal) << c.what;
      EXPECT_EQ(ReadFile(dir / "scanprt.txt"), outputs[0]) << c.what << " jobs " << jobs;
      EXPECT_EQ(ReadFile(dir / "scanprt.csv"), outputs[1]) << c.what << " jobs " << jobs;
      EXPECT_EQ(ReadFile(dir / "scanstat.txt"), outputs[2]) << c.what << " jobs " << jobs;
      EXPECT_EQ(with.totals.files_unreadable, 1u);
      EXPECT_EQ(with.totals.files_scanned, 2u);
      EXPECT_EQ(with.totals.lines, without.totals.lines);
      EXPECT_EQ(with.totals.hits, without.totals.hits);
      const std::string told = " Cannot read " + (dir / "unreadable.cbl") + ": Input/output error";
      EXPECT_NE(std::find(with.progress.begin(), with.progress.end(), told), with.progress.end())
          << c.what;
    }
  }
}

// In the machine-readable hits, a file that cannot be read to its end is a file not scanned: a
// JSON Lines end record with the error (after one begin record, written already or not), a
// failed SARIF invocation with a notification that names it; its hits are not counted.
TEST_F(ReadFaultTest, TheHitStreamsTellAFileThatCannotBeReadToItsEnd) {
  struct Case {
    const char* what;
    size_t bad_lines;
    off_t fail_after;
    uint64_t chunk_bytes = 0;
  };
  const Case cases[] = {
      {"fails at once", 3, 0},
      {"fails after its first hits", 3, 12},
      {"fails after a megabyte of records", 200000, 1500000},
      // Split into chunks scanned at once: the chunks before the failed one wrote its begin
      // record and hits already; its end record tells the error, and none of its hits count.
      {"fails in a chunk of a split file", 200000, 1500000, 65536},
  };
  for (const Case& c : cases) {
    for (HitFormat format : {HitFormat::kJsonLines, HitFormat::kSarif}) {
      for (unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE(std::string(c.what) + " jobs " + std::to_string(jobs));
        TempDir dir;
        WriteFile(dir / "user.txt", "DATE\n");
        WriteFile(dir / "a.cbl", "MOVE DATE TO X.\n");
        std::string bad;
        for (size_t i = 0; i < c.bad_lines; ++i) bad += "DATE " + std::to_string(i) + "\n";
        WriteFile(dir / "unreadable.cbl", bad);
        g_fail_after = c.fail_after;
        std::string out;
        HitStreamSettings settings;
        settings.format = format;
        settings.elapsed = false;
        HitStream stream(settings, [&out](std::string_view b) {
          out.append(b);
          return true;
        });
        ScanRequest request;
        request.data_dir = dir.path().string();
        request.jobs = jobs;
        request.chunk_bytes = c.chunk_bytes;
        request.reports = false;
        request.hit_stream = &stream;
        request.files = {dir / "unreadable.cbl", dir / "a.cbl"};
        Events events;
        ASSERT_EQ(ScanRun(request, events), ScanEnd::kNormal);
        stream.Finish(events.totals, 0);
        const std::string name = dir / "unreadable.cbl";
        const std::string reason = "Cannot read " + name + ": Input/output error";
        EXPECT_EQ(stream.totals().files_unreadable, 1u);
        EXPECT_EQ(stream.totals().hits, 1u);
        if (format == HitFormat::kSarif) {
          EXPECT_NE(out.find(R"("executionSuccessful":false,"toolExecutionNotifications":[)"
                             R"({"level":"error","message":{"text":")" +
                             reason + "\"}}]"),
                    std::string::npos)
              << out.substr(out.size() - std::min<size_t>(out.size(), 400));
          continue;
        }
        const std::string path = R"({"path":{"text":")" + name + "\"}";
        size_t begins = 0;
        for (size_t at = out.find(R"({"type":"begin","data":)" + path); at != std::string::npos;
             at = out.find(R"({"type":"begin","data":)" + path, at + 1)) {
          ++begins;
        }
        EXPECT_EQ(begins, 1u);
        EXPECT_NE(out.find(R"({"type":"end","data":{"path":{"text":")" + name + R"("},"error":")" +
                           reason + "\"}}\n"),
                  std::string::npos);
        EXPECT_NE(out.find(R"({"type":"summary","data":{"files":2,"files_scanned":1,)"),
                  std::string::npos);
      }
    }
  }
}

std::atomic<off_t> g_watch_at{0};
std::string g_report_dir;
std::atomic<bool> g_report_grew{false};

// The size of the temporary report in DIR, or 0.
uintmax_t TemporaryReportSize(const std::string& dir) {
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, error)) {
    if (e.path().filename().string().rfind("scanprt.txt.dhtmp-", 0) == 0) {
      return e.file_size(error);
    }
  }
  return 0;
}

// Reads of a file whose path holds "large" wait, once they reach g_watch_at bytes, until the
// temporary report in g_report_dir holds more than 4 MB (for a minute at most), and say whether
// it did in g_report_grew.
size_t WatchingRead(int fd, void* buffer, size_t size, int& error) {
  const ssize_t got = read(fd, buffer, size);
  if (got < 0) error = errno;
  const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
  if (PathOf(fd).find("large") == std::string::npos || lseek(fd, 0, SEEK_CUR) < g_watch_at.load() ||
      g_watch_at.exchange(std::numeric_limits<off_t>::max()) == std::numeric_limits<off_t>::max()) {
    return n;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (TemporaryReportSize(g_report_dir) <= (4u << 20) &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  g_report_grew = TemporaryReportSize(g_report_dir) > (4u << 20);
  return n;
}

// A large file's records are written out while the file is still being read, whatever the
// number of jobs; they are not held back until its end.
TEST(StreamedRecords, ALargeFilesRecordsReachTheReportWhileItIsRead) {
  TempDir dir;
  WriteFile(dir / "user.txt", "DATE\n");
  WriteFile(dir / "a.cbl", "MOVE DATE TO X.\n");
  std::string large;
  for (int i = 0; i < 150000; ++i) large += "MOVE DATE TO X " + std::to_string(i) + ".\n";
  WriteFile(dir / "large.cbl", large);
  WriteFile(dir / "c.cbl", "DATE-2\n");
  SetReadFunctionForTesting(WatchingRead);
  for (unsigned jobs : {1u, 3u}) {
    g_report_dir = dir.path().string();
    g_report_grew = false;
    g_watch_at = static_cast<off_t>(large.size() * 9 / 10);
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.jobs = jobs;
    request.files = {dir / "a.cbl", dir / "large.cbl", dir / "c.cbl"};
    Events events;
    EXPECT_EQ(ScanRun(request, events), ScanEnd::kNormal);
    EXPECT_TRUE(g_report_grew) << "jobs " << jobs;
    EXPECT_EQ(events.totals.hits, 150002u);
  }
  SetReadFunctionForTesting(nullptr);
}

// The noise measure, like the scan, leaves out a file whose read fails part-way and names it.
TEST_F(ReadFaultTest, TheNoiseMeasureLeavesOutAFileThatCannotBeReadToItsEnd) {
  TempDir dir;
  WriteFile(dir / "a.cbl", "MOVE DATE TO X.\nUPDATED\n");
  WriteFile(dir / "unreadable.cbl", "DATE 1\nDATE 2\nUPDATES\nDATE 3\n");
  g_fail_after = 12;  // after its first line
  NoiseRequest request;
  request.table.entries = {"DATE"};
  request.files = {dir / "a.cbl", dir / "unreadable.cbl"};
  const NoiseTable noise = MeasureTermNoise(request);
  ASSERT_EQ(noise.rows.size(), 1u);
  EXPECT_EQ(noise.rows[0].hits, 2u);
  EXPECT_EQ(noise.rows[0].inside, 1u);
  EXPECT_EQ(noise.files_read, 1u);
  EXPECT_EQ(noise.lines, 2u);
  EXPECT_EQ(noise.read_errors, (std::vector<std::string>{"Cannot read " + (dir / "unreadable.cbl") +
                                                         ": Input/output error"}));
}

// A report input that cannot be read ends the run with the reason, and the run's outputs keep
// their earlier content.
TEST_F(ReadFaultTest, AReportRunEndsWhenItsInputCannotBeRead) {
  struct Case {
    const char* input;
    std::string content;
    std::vector<std::string> outputs;
    std::function<Status(const std::string&)> run;
  };
  ReportObserver quiet;
  StatisticsObserver list;
  const std::string report =
      "DATEHUNT: RESULTS OF SEARCH\n\nReport for A.CBL\n" + std::string(150, '-') +
      "\nFound --> DATE\n000001  MOVE DATE\n\nFound --> DATE\n000002  DATE AGAIN\n\n";
  auto status = [](auto result) -> Status {
    if (result.ok()) return {};
    return result.error();
  };
  const Case cases[] = {
      {"scanprt.txt",
       report,
       {"map.txt", "sortmap.txt", "mapprt.txt", "mapprt.csv"},
       [&](const std::string& d) { return status(XrefRun(d, quiet)); }},
      {"scanprt.txt",
       report,
       {"summary.txt", "sumprt.txt", "sumprt.csv"},
       [&](const std::string& d) { return status(SummaryRun(d, quiet)); }},
      {"summary.txt",
       std::string(80, 'X') + "0000001A.CBL\n" + std::string(80, ' ') + "0000001\n",
       {"sumprt.txt", "sumprt.csv"},
       [&](const std::string& d) { return DhSum(d); }},
      {"scanstat.txt",
       std::string(50, 'A') + "00000100000001\n" + std::string(50, 'B') + "00000100000001\n",
       {"statprt.txt", "statprt.csv"},
       [&](const std::string& d) {
         return status(CalculateStatistics({d, {}}, list));
       }},
      {"map.txt",
       "DATE" + std::string(76, ' ') + "0000001A.CBL\nDATE" + std::string(76, ' ') +
           "0000002A.CBL\n",
       {"sortmap.txt"},
       [&](const std::string& d) {
         return status(SortMapFile((fs::path(d) / "map.txt").string(),
                                   (fs::path(d) / "sortmap.txt").string()));
       }},
  };
  for (const Case& c : cases) {
    TempDir top;
    const fs::path dir = top.path() / "unreadable";
    fs::create_directory(dir);
    WriteFile(dir / c.input, c.content);
    for (const std::string& out : c.outputs) WriteFile(dir / out, "earlier run\n");
    g_fail_after = 40;
    Status s = c.run(dir.string());
    ASSERT_FALSE(s.ok()) << c.input;
    EXPECT_NE(s.error().message.find("Input/output error"), std::string::npos) << s.error().message;
    EXPECT_NE(s.error().message.find(c.input), std::string::npos) << s.error().message;
    for (const std::string& out : c.outputs) {
      EXPECT_EQ(ReadFile(dir / out), "earlier run\n") << c.input << " " << out;
    }
  }
}

// The lists of the scan: a search list or file list that cannot be read ends the run.
TEST_F(ReadFaultTest, AScanEndsWhenItsListsCannotBeRead) {
  for (const char* list : {"user.txt", "scan.txt"}) {
    TempDir top;
    const fs::path dir = top.path() / "unreadable";
    fs::create_directory(dir);
    WriteFile(dir / "user.txt", "DATE\nYEAR\nMONTH\nCENTURY\nJULIAN\n");
    WriteFile(dir / "scan.txt",
              (top.path() / "a.cbl").string() + "\n" + (top.path() / "b.cbl").string() + "\n");
    WriteFile(top.path() / "a.cbl", "DATE\n");
    WriteFile(dir / "scanprt.txt", "earlier run\n");
    // Only the list of this case fails.
    for (const char* other : {"user.txt", "scan.txt"}) {
      if (std::string(other) != list) {
        fs::rename(dir / other, top.path() / other);
        fs::create_symlink(top.path() / other, dir / other);
      }
    }
    g_fail_after = 8;
    ScanRequest request;
    request.data_dir = dir.string();
    Events events;
    EXPECT_EQ(ScanRun(request, events), ScanEnd::kError) << list;
    EXPECT_EQ(ReadFile(dir / "scanprt.txt"), "earlier run\n") << list;
  }
}

std::atomic<int> g_growth_left{0};

// A file that grows while it is read, as a busy log does: before every read of a file whose path
// holds "growing", another line is added at its end (up to g_growth_left times, so that a reader
// that follows the growth ends all the same).
size_t GrowingRead(int fd, void* buffer, size_t size, int&) {
  const std::string path = PathOf(fd);
  if (path.find("growing") != std::string::npos && g_growth_left.fetch_sub(1) > 0) {
    const int out = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const char more[] = "MOVE DATE TO MORE.\n";
    if (out >= 0 && write(out, more, sizeof more - 1) < 0) ADD_FAILURE() << "cannot grow " << path;
    if (out >= 0) close(out);
    size = std::min<size_t>(size, 7);
  }
  return SystemRead(fd, buffer, size);
}

// A regular file is read to the size it had when it was opened, so that one that keeps growing
// cannot keep a scan going for ever; a file of size 0 (a /proc file) is read to the end of its
// stream.
TEST_F(ReadFaultTest, AFileThatGrowsIsReadToItsSizeAtOpen) {
  SetReadFunctionForTesting(GrowingRead);
  g_growth_left = 100;
  TempDir dir;
  const std::string start = "MOVE DATE TO A.\nMOVE DATE TO B.\nNOTHING\n";
  WriteFile(dir / "growing.cbl", start);
  {
    LineReader reader(dir / "growing.cbl");
    ASSERT_TRUE(reader.ok());
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"MOVE DATE TO A.", "MOVE DATE TO B.", "NOTHING"}));
    EXPECT_EQ(reader.error(), 0);
  }
  EXPECT_GT(ReadFile(dir / "growing.cbl").size(), start.size());

  // The scan counts nothing of it: the file changed while it was read.
  g_growth_left = 100;
  WriteFile(dir / "growing.cbl", start);
  WriteFile(dir / "user.txt", "DATE\n");
  ScanRequest request;
  request.data_dir = dir.path().string();
  request.files = {dir / "growing.cbl"};
  Events events;
  ASSERT_EQ(ScanRun(request, events), ScanEnd::kNormal);
  EXPECT_EQ(events.totals.lines, 0u);
  EXPECT_EQ(events.totals.files_unreadable, 1u);

  // /proc/self/status has size 0 and many lines; it is scanned, not taken for a file that
  // changed because it gave more bytes than its size.
  struct stat st {};
  ASSERT_EQ(stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  LineReader proc("/proc/self/status");
  ASSERT_TRUE(proc.ok());
  int lines = 0;
  std::string_view line;
  while (proc.Next(line)) ++lines;
  EXPECT_GT(lines, 5);
  request.files = {"/proc/self/status"};
  ASSERT_EQ(ScanRun(request, events), ScanEnd::kNormal);
  EXPECT_EQ(events.totals.files_scanned, 1u);
  EXPECT_GT(events.totals.lines, 5u);
}

// How a file whose path holds "changing" changes once a read of it reaches g_change_at bytes:
// cut to that size, or given a new modification time with the same bytes.
enum class Change { kShrink, kTouch };
std::atomic<off_t> g_change_at{0};
std::atomic<bool> g_changed{false};
Change g_change = Change::kShrink;

// Reads a file whose path holds "changing" 4096 bytes at a time and changes it, once, before the
// read at g_change_at or past it.
size_t ChangingRead(int fd, void* buffer, size_t size, int&) {
  const std::string path = PathOf(fd);
  if (path.find("changing") == std::string::npos) return SystemRead(fd, buffer, size);
  if (lseek(fd, 0, SEEK_CUR) >= g_change_at.load() && !g_changed.exchange(true)) {
    if (g_change == Change::kShrink) {
      if (truncate(path.c_str(), g_change_at.load()) != 0) ADD_FAILURE() << "cannot cut " << path;
    } else {
      struct stat st {};
      timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
      if (stat(path.c_str(), &st) == 0) times[1].tv_sec = st.st_mtime + 1000;
      if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        ADD_FAILURE() << "cannot touch " << path;
    }
  }
  return SystemRead(fd, buffer, std::min<size_t>(size, 4096));
}

// A file that changes while the scan reads it, as one cut or rewritten during the scan, gives
// no figures: it is named with the reason and left out of the outputs as a file whose read
// fails is, and the run counts it as not scanned (dhbatch exits 2). Split into chunks, the file
// is left out whichever chunk was being read when it changed.
TEST(ChangedFiles, AFileThatChangesWhileItIsScannedIsLeftOutAndNamed) {
  SetReadFunctionForTesting(ChangingRead);
  struct Case {
    const char* what;
    Change change;
    off_t at;
    unsigned jobs;
    uint64_t chunk_bytes = 0;
    std::string encoding = "";
  };
  const Case cases[] = {
      {"cut at its start", Change::kShrink, 0, 1},
      {"cut half-way", Change::kShrink, 150000, 1},
      {"cut half-way, three jobs", Change::kShrink, 150000, 3},
      {"rewritten in place", Change::kTouch, 150000, 1},
      {"rewritten in place, three jobs", Change::kTouch, 150000, 3},
      {"cut in a chunk", Change::kShrink, 150000, 3, 65536},
      {"rewritten in its last chunk", Change::kTouch, 280000, 3, 65536},
      {"rewritten in its first chunk", Change::kTouch, 4096, 3, 65536},
      // Read through the reader of an encoding.
      {"cut half-way, utf8", Change::kShrink, 150000, 1, 0, "utf8"},
      {"rewritten in place, utf8", Change::kTouch, 150000, 1, 0, "utf8"},
  };
  std::string changing;
  while (changing.size() < 300000)
    changing += "MOVE DATE TO X " + std::to_string(changing.size()) + ".\n";
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "user.txt", "DATE\n");
    WriteFile(dir / "a.cbl", "MOVE DATE TO X.\nNOTHING\n");
    WriteFile(dir / "c.cbl", "DATE-2\n");
    WriteFile(dir / "changing.cbl", changing);
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.jobs = c.jobs;
    request.chunk_bytes = c.chunk_bytes;
    request.source.encoding = c.encoding;
    request.files = {dir / "a.cbl", dir / "c.cbl"};
    Events without;
    ASSERT_EQ(ScanRun(request, without), ScanEnd::kNormal);
    const std::string outputs[] = {ReadFile(dir / "scanprt.txt"), ReadFile(dir / "scanprt.csv"),
                                   ReadFile(dir / "scanstat.txt"), ReadFile(dir / "scanfmt.txt")};

    g_change = c.change;
    g_change_at = c.at;
    g_changed = false;
    request.files = {dir / "a.cbl", dir / "changing.cbl", dir / "c.cbl"};
    Events with;
    ASSERT_EQ(ScanRun(request, with), ScanEnd::kNormal) << c.what;
    EXPECT_TRUE(g_changed) << c.what;
    EXPECT_EQ(ReadFile(dir / "scanprt.txt"), outputs[0]) << c.what;
    EXPECT_EQ(ReadFile(dir / "scanprt.csv"), outputs[1]) << c.what;
    EXPECT_EQ(ReadFile(dir / "scanstat.txt"), outputs[2]) << c.what;
    EXPECT_EQ(ReadFile(dir / "scanfmt.txt"), outputs[3]) << c.what;
    EXPECT_EQ(with.totals.files_listed, 3u) << c.what;
    EXPECT_EQ(with.totals.files_scanned, 2u) << c.what;
    EXPECT_EQ(with.totals.files_unreadable, 1u) << c.what;
    EXPECT_EQ(with.totals.lines, without.totals.lines) << c.what;
    const std::string told =
        " Cannot read " + (dir / "changing.cbl") + ": changed while it was read";
    EXPECT_NE(std::find(with.progress.begin(), with.progress.end(), told), with.progress.end())
        << c.what;
  }
  SetReadFunctionForTesting(nullptr);
}

std::atomic<uint64_t> g_bytes_read{0};

// Counts the bytes read of the files whose path holds "counted".
size_t CountingRead(int fd, void* buffer, size_t size, int&) {
  const size_t n = SystemRead(fd, buffer, size);
  if (PathOf(fd).find("counted") != std::string::npos) g_bytes_read += n;
  return n;
}

// A walked file that fails the binary-file test is left out after its first bytes, in every way
// of reading: a large file without LF (zeros) is not read to its end to find its line ends.
TEST(BinaryTest, AWalkedBinaryFileIsLeftOutAfterItsFirstBytes) {
  SetReadFunctionForTesting(CountingRead);
  TempDir dir;
  WriteFile(dir / "user.txt", "DATE\n");
  WriteFile(dir / "counted.bin", std::string(4 << 20, '\0'));
  for (const char* encoding : {"", "utf8", "auto"}) {
    g_bytes_read = 0;
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.source.encoding = encoding;
    request.walk = [&](const std::function<void(WalkedFile)>& add) {
      add(WalkedFile(dir / "counted.bin", true));
    };
    Events events;
    ASSERT_EQ(ScanRun(request, events), ScanEnd::kNormal);
    EXPECT_EQ(events.totals.files_listed, 0u) << encoding;
    EXPECT_LE(g_bytes_read.load(), 1u << 18) << encoding;
  }
  SetReadFunctionForTesting(nullptr);
}

int g_stuck_fd = -1;

// A read that never returns, as one of /proc/kmsg does with nothing to read: a read of a file
// whose path holds "blocking" writes a byte to g_stuck_fd and then waits for ever, signal or no
// signal (an interrupted read is restarted).
size_t BlockingRead(int fd, void* buffer, size_t size, int&) {
  if (PathOf(fd).find("blocking") == std::string::npos) return SystemRead(fd, buffer, size);
  const char c = 'x';
  if (write(g_stuck_fd, &c, 1) != 1) _exit(6);
  for (;;) pause();
}

// The first Ctrl-C cannot stop a scan stuck in a read, which never looks at the flag again; the
// second ends the program. The temporary files it leaves are removed by the next run.
TEST(CancelSignals, ASecondCtrlCEndsAScanStuckInARead) {
  TempDir dir;
  WriteFile(dir / "user.txt", "DATE\n");
  WriteFile(dir / "a.cbl", "MOVE DATE TO X.\n");
  WriteFile(dir / "blocking.cbl", "MOVE DATE TO Y.\n");
  WriteFile(dir / "scanprt.txt", "earlier run\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    g_stuck_fd = ready[1];
    CancelSignals signals;
    SetReadFunctionForTesting(BlockingRead);
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.files = {dir / "a.cbl", dir / "blocking.cbl"};
    request.cancel = CancelSignals::flag();
    ScanObserver quiet;
    ScanRun(request, quiet);
    _exit(5);  // not reached: the scan never ends by itself
  }
  close(ready[1]);
  pollfd stuck{ready[0], POLLIN, 0};
  ASSERT_EQ(poll(&stuck, 1, 20000), 1) << "the scan never reached its read";
  close(ready[0]);

  // Ends the child when the test fails before it has ended.
  struct Reaper {
    pid_t pid;
    int status = 0;
    bool ended = false;
    // Whether the child ended within MS milliseconds.
    bool WaitFor(int ms) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (!ended && std::chrono::steady_clock::now() < give_up) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) usleep(10000);
      }
      return ended;
    }
    ~Reaper() {
      if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
  } child{pid};
  kill(pid, SIGINT);
  EXPECT_FALSE(child.WaitFor(300)) << "the first Ctrl-C ended the program";
  kill(pid, SIGINT);
  ASSERT_TRUE(child.WaitFor(10000)) << "the second Ctrl-C did not end the program";
  EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGINT) << child.status;

  auto temporary_files = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      n += e.path().filename().string().find(".dhtmp-") != std::string::npos;
    }
    return n;
  };
  EXPECT_GT(temporary_files(), 0) << "nothing was left to test the clean-up with";
  ASSERT_TRUE(LockDataDir(dir.path(), std::chrono::milliseconds(0)).ok());
  EXPECT_EQ(temporary_files(), 0);
  EXPECT_EQ(ReadFile(dir / "scanprt.txt"), "earlier run\n");
}

}  // namespace
}  // namespace datehunt
