#include "engine/scan/scan_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scan/baseline.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/term_table.h"
#include "engine/shell/open_failure.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

// Records every event as one line of text.
class Recorder : public ScanObserver {
 public:
  void FileStarted(std::string_view name) override { events.push_back("start " + S(name)); }
  void Progress(std::string_view line) override { events.push_back(S(line)); }
  void Message(std::string_view text, std::string_view title) override {
    events.push_back("message " + S(title) + ": " + S(text));
  }
  void Counts(uint64_t done, uint64_t total, uint64_t lines) override {
    counts.push_back(std::to_string(done) + "/" + std::to_string(total) + " " +
                     std::to_string(lines));
    if (on_counts) on_counts();
  }
  void Finished(ScanEnd e, const ScanTotals& t) override {
    end = e;
    totals = t;
    ++finished;
  }

  std::vector<std::string> events;
  std::vector<std::string> counts;
  std::function<void()> on_counts;
  ScanEnd end = ScanEnd::kNormal;
  ScanTotals totals;
  int finished = 0;

 private:
  static std::string S(std::string_view s) { return std::string(s); }
};

class ScanRunTest : public ::testing::Test {
 protected:
  ScanRunTest() { request.data_dir = dir.path().string(); }

  std::string Source(const std::string& name, const std::string& content) {
    std::string path = dir / name;
    WriteFile(path, content);
    return path;
  }
  void Terms(const std::string& content) { WriteFile(dir / "user.txt", content); }
  ScanEnd Run(std::vector<std::string> files) {
    request.files = std::move(files);
    return Run();
  }
  ScanEnd Run() {
    rec = Recorder();
    ScanEnd end = ScanRun(request, rec);
    EXPECT_EQ(rec.finished, 1);
    EXPECT_EQ(rec.end, end);
    return end;
  }
  std::string Report() { return ReadFile(dir / "scanprt.txt"); }
  std::string Csv() { return ReadFile(dir / "scanprt.csv"); }
  std::string Stats() { return ReadFile(dir / "scanstat.txt"); }
  // The text lines of the report (those after a found line), without the line number.
  std::vector<std::string> HitTexts() {
    std::vector<std::string> texts;
    std::vector<std::string> lines = SplitLines(Report());
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].rfind("Found --> ", 0) == 0) texts.push_back(lines[i + 1].substr(8));
    }
    return texts;
  }

  TempDir dir;
  ScanRequest request;
  Recorder rec;
};

TEST_F(ScanRunTest, WholeOutputsOfOneFile) {
  Terms("date\nJulian entry\n");
  std::string path = Source("PAY.CBL", "000100 MOVE WS-DATE TO X.\n\n000300 julian date\n");
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  std::string name = path;
  // The second heading line names this scan report where it really is.
  const std::string report_path = (dir.path() / "scanprt.txt").string();
  EXPECT_EQ(Report(), "DATEHUNT: RESULTS OF SEARCH\n\nReport for " + name + "\nAlso found in " +
                          report_path + "\n" + std::string(150, '-') +
                          "\n"
                          "Found --> DATE\n000001  000100 MOVE WS-DATE TO X.\n\n"
                          "Found --> DATE\n000003  000300 JULIAN DATE\n\n"
                          "Found --> JULIAN ENTRY\n000003  000300 JULIAN DATE\n\n");
  std::string f = "\"" + name + "\",";
  EXPECT_EQ(Csv(),
            R"("NAME OF FILE","DATE REFERENCE FOUND","LINE #","YOUR LINE#","RECORD CONTAINS","")"
            "\n" +
                f +
                R"("DATE","000001","000100","000100 MOVE WS-DATE TO X.","")"
                "\n" +
                f +
                R"("DATE","000003","000300","000300 JULIAN DATE","")"
                "\n" +
                f +
                R"("JULIAN ENTRY","000003","000300","000300 JULIAN DATE","")"
                "\n");
  EXPECT_EQ(Stats(), name.substr(0, 50) + std::string(50 - std::min<size_t>(50, name.size()), ' ') +
                         "0000003" + "0000003\n");
  EXPECT_EQ(rec.events,
            (std::vector<std::string>{"Start Processing", "start " + name,
                                      "Completed processing " + name, "End Processing"}));
  EXPECT_EQ(rec.totals.hits, 3u);
  EXPECT_EQ(rec.totals.lines, 3u);
}

TEST_F(ScanRunTest, MissingInputsEndTheRunAndKeepThePreviousOutputs) {
  WriteFile(dir / "scanprt.txt", "old report\n");
  struct Case {
    const char* what;
    bool scan_list;
    const char* scan_list_content;
    bool user_file;
  };
  const Case cases[] = {
      {"no scan.txt", false, "", true},
      {"empty scan.txt", true, "", true},
      {"no user.txt", true, "x\n", false},
  };
  for (const Case& c : cases) {
    unlink((dir / "scan.txt").c_str());
    unlink((dir / "user.txt").c_str());
    if (c.scan_list) WriteFile(dir / "scan.txt", c.scan_list_content);
    if (c.user_file) Terms("DATE\n");
    request.files.reset();
    EXPECT_EQ(Run(), ScanEnd::kError) << c.what;
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"Start Processing", "message DATEHUNT : Error message: " +
                                                                std::string(kInputMissingMessage)}))
        << c.what;
    EXPECT_EQ(Report(), "old report\n") << c.what;
  }
}

TEST_F(ScanRunTest, FileListTakesWholeNamesAndListsFilesThatCannotBeOpened) {
  Terms("DATE\n");
  std::string spaced = Source("My Sources PAY.CBL", "DATE\n");
  WriteFile(dir / "scan.txt", spaced + "   \n   \n\n" + (dir / "missing.cbl") + "\n" +
                                  dir.path().string() + "\n" + spaced + "\n");
  ASSERT_EQ(Run(), ScanEnd::kNormal);
  EXPECT_EQ(rec.events,
            (std::vector<std::string>{
                "Start Processing", " Warning: " + spaced + " is listed 2 times", "start " + spaced,
                "Completed processing " + spaced, " File not found: ", " File not found: ",
                " File not found: " + (dir / "missing.cbl"),
                " Cannot open " + dir.path().string() + ": Is a directory", "start " + spaced,
                "Completed processing " + spaced, "End Processing"}));
  EXPECT_EQ(rec.totals.files_listed, 6u);
  EXPECT_EQ(rec.totals.files_scanned, 2u);
  EXPECT_EQ(HitTexts().size(), 2u);

  // The single-file field: the whole text without its trailing spaces.
  request.single_file = spaced + "   ";
  ASSERT_EQ(Run(), ScanEnd::kNormal);
  EXPECT_EQ(rec.totals.files_scanned, 1u);
  EXPECT_EQ(rec.totals.hits, 1u);
}

// A walk feeds the scan as it goes: the first file is scanned (its events told) before the walk
// hands out the next, and the outputs, the events and the totals are those of the same files
// given as a list, for one worker and for several (large files split into chunks), with names
// that cannot be opened among them.
TEST_F(ScanRunTest, AWalkFeedsTheScanAsItGoes) {
  Terms("DATE\n");
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    std::string text;
    for (int k = 0; k <= i; ++k) text += "MOVE DATE TO X" + std::to_string(k) + ".\nNOTHING\n";
    names.push_back(Source("P" + std::to_string(i) + ".CBL", text));
  }
  names.insert(names.begin() + 5, dir / "missing.cbl");
  // With several jobs the larger files are split into chunks as well.
  request.chunk_bytes = 100;
  for (unsigned jobs : {1u, 3u}) {
    request.jobs = jobs;
    ASSERT_EQ(Run(names), ScanEnd::kNormal);
    const std::vector<std::string> listed_events = rec.events;
    const ScanTotals listed_totals = rec.totals;
    const std::string report = Report(), csv = Csv(), stats = Stats();

    request.files.reset();
    std::mutex mutex;
    std::condition_variable told;
    bool first_started = false;
    bool waited_in_vain = false;
    request.walk = [&](const std::function<void(std::string)>& add) {
      add(names[0]);
      std::unique_lock lock(mutex);
      waited_in_vain =
          !told.wait_for(lock, std::chrono::seconds(20), [&] { return first_started; });
      lock.unlock();
      for (size_t i = 1; i < names.size(); ++i) add(names[i]);
    };
    Recorder walked;
    walked.on_counts = [&] {
      std::lock_guard lock(mutex);
      first_started = true;
      told.notify_all();
    };
    ASSERT_EQ(ScanRun(request, walked), ScanEnd::kNormal);
    EXPECT_FALSE(waited_in_vain) << jobs;
    EXPECT_EQ(walked.events, listed_events) << jobs;
    EXPECT_EQ(walked.totals.files_listed, listed_totals.files_listed) << jobs;
    EXPECT_EQ(walked.totals.files_scanned, listed_totals.files_scanned) << jobs;
    EXPECT_EQ(walked.totals.hits, listed_totals.hits) << jobs;
    EXPECT_EQ(Report(), report) << jobs;
    EXPECT_EQ(Csv(), csv) << jobs;
    EXPECT_EQ(Stats(), stats) << jobs;
    request.walk = nullptr;
  }
}

// A run that ends before its walk does (here: no search list) stops the walk, which would
// otherwise never end, and returns.
TEST_F(ScanRunTest, ARunThatEndsEarlyStopsItsWalk) {
  const std::string name = Source("A.CBL", "MOVE DATE TO X.\n");
  for (unsigned jobs : {1u, 3u}) {
    request.jobs = jobs;
    request.walk = [&](const std::function<void(std::string)>& add) {
      for (;;) add(name);
    };
    EXPECT_EQ(Run(), ScanEnd::kError) << jobs;
  }
}

// A walk that leaves the binary-file test to the scan: a file with a NUL byte in its first
// 8 KiB is left out as if the walk had never found it (no events, records or count), whether the
// scan's own read tests it (one job or several, plain or decoded reading) or the walk does (with
// copybooks, whose list is taken whole first, and for a file split into chunks). A NUL further
// in keeps a file, and a name given as it is is never tested.
TEST_F(ScanRunTest, AWalksBinaryFilesAreLeftOutAsTheWalkWouldLeaveThemOut) {
  Terms("DATE\n");
  const std::string text = Source("A.CBL", "MOVE DATE TO X.\n");
  const std::string binary = Source("B.DAT", std::string("DATE\n\0\1", 7) + "DATE\n");
  const std::string large_binary =
      Source("C.DAT", std::string("\0", 1) + "\n" + std::string(400, 'x') + "\nDATE\n");
  std::string late_text = "DATE\n";
  while (late_text.size() < 9000) late_text += "ADD 1 TO X.\n";
  const std::string late = Source("D.CBL", late_text + std::string("\0", 1) + "DATE\n");
  const std::string named = Source("E.DAT", std::string("\0DATE\n", 6));
  const std::vector<std::string> kept = {text, late, named};
  struct Mode {
    const char* name;
    std::function<void(ScanRequest&)> set;
  };
  const std::vector<Mode> modes = {
      {"plain", [](ScanRequest&) {}},
      {"auto encoding", [](ScanRequest& r) { r.source.encoding = "auto"; }},
      {"copybooks", [&](ScanRequest& r) { r.copybooks.folders = {dir.path().string()}; }},
      {"chunks", [](ScanRequest& r) { r.chunk_bytes = 100; }},
  };
  for (const Mode& mode : modes) {
    for (unsigned jobs : {1u, 3u}) {
      request = ScanRequest();
      request.data_dir = dir.path().string();
      request.jobs = jobs;
      mode.set(request);
      ASSERT_EQ(Run(kept), ScanEnd::kNormal) << mode.name;
      const std::vector<std::string> events = rec.events, counts = rec.counts;
      const ScanTotals totals = rec.totals;
      const std::string report = Report(), csv = Csv(), stats = Stats();

      request.files.reset();
      request.walk = [&](const std::function<void(WalkedFile)>& add) {
        add(WalkedFile(text, true));
        add(WalkedFile(binary, true));
        add(WalkedFile(large_binary, true));
        add(WalkedFile(late, true));
        add(WalkedFile(named, false));
      };
      ASSERT_EQ(Run(), ScanEnd::kNormal) << mode.name;
      EXPECT_EQ(rec.events, events) << mode.name << " " << jobs;
      EXPECT_EQ(rec.counts.back(), counts.back()) << mode.name << " " << jobs;
      EXPECT_EQ(rec.totals.files_listed, totals.files_listed) << mode.name << " " << jobs;
      EXPECT_EQ(rec.totals.files_scanned, 3u) << mode.name << " " << jobs;
      EXPECT_EQ(rec.totals.hits, totals.hits) << mode.name << " " << jobs;
      EXPECT_EQ(Report(), report) << mode.name << " " << jobs;
      EXPECT_EQ(Csv(), csv) << mode.name << " " << jobs;
      EXPECT_EQ(Stats(), stats) << mode.name << " " << jobs;
      request.walk = nullptr;
    }
  }
}

// Names that are not regular files, or that no record could hold, are listed with the reason
// and the run goes on at once: a FIFO is not waited on.
TEST_F(ScanRunTest, FilesThatCannotBeScannedAreListedWithTheReason) {
  Terms("DATE\n");
  std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string broken = Source("A.CBL\nFound --> X", "DATE\n");
  std::string good = Source("G.CBL", "DATE\n");
  for (unsigned jobs : {1u, 3u}) {
    request.jobs = jobs;
    ASSERT_EQ(Run({fifo, dir.path().string(), broken, good}), ScanEnd::kNormal);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{
                  "Start Processing",
                  " Cannot open " + fifo + ": not a regular file but a FIFO (a named pipe)",
                  " Cannot open " + dir.path().string() + ": Is a directory",
                  " Cannot open " + ShownName(broken) +
                      ": its name holds a line end, which the one-line records of the reports "
                      "cannot keep",
                  "start " + good, "Completed processing " + good, "End Processing"}));
    EXPECT_EQ(SplitLines(Report()).size(), 2u + 3u + 3u);
    EXPECT_EQ(SplitLines(Stats()).size(), 1u);
  }
}

// Every name that cannot be opened is listed with why: " File not found: " only when nothing has
// the name, the system's reason otherwise, and the run goes on with the next file.
TEST_F(ScanRunTest, EveryFileThatCannotBeOpenedIsListedWithTheSystemsReason) {
  Terms("DATE\n");
  const std::string good = Source("GOOD.CBL", "DATE\n");
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = dir / "loop";
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  const std::string dangling = dir / "dangling";
  ASSERT_EQ(symlink("gone.cbl", dangling.c_str()), 0);
  const std::string locked = Source("LOCKED.CBL", "DATE\n");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const std::string line_end = dir / "A\nB.CBL";
  struct Case {
    std::string name;
    std::string line;
  };
  std::vector<Case> cases = {
      {dir / "missing.cbl", " File not found: " + (dir / "missing.cbl")},
      {fifo, " Cannot open " + fifo + ": not a regular file but a FIFO (a named pipe)"},
      {"/dev/zero", " Cannot open /dev/zero: not a regular file but a device"},
      {loop, " Cannot open " + loop + ": Too many levels of symbolic links"},
      {dangling, " Cannot open " + dangling + ": it is a link to gone.cbl, which does not exist"},
      {locked, " Cannot open " + locked + ": Permission denied"},
      {dir / std::string(300, 'N'),
       " Cannot open " + (dir / std::string(300, 'N')) + ": File name too long"},
      {line_end, " Cannot open " + (dir / "A\\nB.CBL") +
                     ": its name holds a line end, which the one-line records of the reports "
                     "cannot keep"},
      {dir.path().string(), " Cannot open " + dir.path().string() + ": Is a directory"},
      {good + "/X.CBL", " Cannot open " + good + "/X.CBL: Not a directory"},
  };
  // "-" names a file of the current folder, which has none of that name.
  if (!std::filesystem::exists("-")) {
    cases.push_back(
        {"-",
         " Cannot open -: no file has this name; standard input is not read as a source file"});
  }
  test::PermissionsBind bind;
  if (!bind.ok()) GTEST_SKIP() << "permissions do not bind this user";
  std::vector<std::string> names;
  std::vector<std::string> expected = {"Start Processing"};
  for (const Case& c : cases) {
    names.push_back(c.name);
    expected.push_back(c.line);
  }
  names.push_back(good);
  expected.insert(expected.end(),
                  {"start " + good, "Completed processing " + good, "End Processing"});
  for (unsigned jobs : {1u, 3u}) {
    request.jobs = jobs;
    ASSERT_EQ(Run(names), ScanEnd::kNormal);
    EXPECT_EQ(rec.events, expected) << jobs;
    EXPECT_EQ(rec.totals.files_listed, names.size());
    EXPECT_EQ(rec.totals.files_scanned, 1u);
  }
}

// A folder that a walk could not read takes its files' place: it is listed with the reason, as
// a file that cannot be opened is, in every way of scanning, and counts as a file not scanned.
TEST_F(ScanRunTest, AFolderAWalkCouldNotReadIsListedWithTheReason) {
  Terms("DATE\n");
  const std::string a = Source("A.CBL", "MOVE DATE TO X.\n");
  const std::string c = Source("C.CBL", "MOVE DATE TO Y.\n");
  const std::string folder = dir / "sub";
  struct Mode {
    const char* name;
    std::function<void(ScanRequest&)> set;
  };
  const std::vector<Mode> modes = {
      {"plain", [](ScanRequest&) {}},
      {"auto encoding", [](ScanRequest& r) { r.source.encoding = "auto"; }},
      {"copybooks", [&](ScanRequest& r) { r.copybooks.folders = {dir.path().string()}; }},
      {"chunks", [](ScanRequest& r) { r.chunk_bytes = 4; }},
  };
  for (const Mode& mode : modes) {
    for (unsigned jobs : {1u, 3u}) {
      request = ScanRequest();
      request.data_dir = dir.path().string();
      request.jobs = jobs;
      mode.set(request);
      request.walk = [&](const std::function<void(WalkedFile)>& add) {
        add(WalkedFile(a, true));
        WalkedFile unreadable(folder);
        unreadable.folder_error = EACCES;
        add(unreadable);
        add(WalkedFile(c, true));
      };
      ASSERT_EQ(Run(), ScanEnd::kNormal) << mode.name;
      EXPECT_EQ(rec.events, (std::vector<std::string>{
                                "Start Processing", "start " + a, "Completed processing " + a,
                                " Cannot open the folder " + folder + ": Permission denied",
                                "start " + c, "Completed processing " + c, "End Processing"}))
          << mode.name << " " << jobs;
      EXPECT_EQ(rec.totals.files_listed, 3u) << mode.name << " " << jobs;
      EXPECT_EQ(rec.totals.files_scanned, 2u) << mode.name << " " << jobs;
      EXPECT_EQ(HitTexts().size(), 2u) << mode.name << " " << jobs;
    }
  }
}

// The fixed-width records cut a long name; the comma-delimited row and the whole names keep it.
TEST_F(ScanRunTest, LongFileNamesAreScannedAndCutInTheRecords) {
  Terms("DATE\n");
  std::string path = Source(std::string(140, 'n') + ".cbl", "DATE \"X\"\n");
  ASSERT_GT(path.size(), 120u);
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  std::vector<std::string> report = SplitLines(Report());
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[2], "Report for " + path.substr(0, 120));
  EXPECT_EQ(SplitLines(Csv()).at(1), "\"" + path + R"(","DATE","000001","","DATE 'X'","")");
  EXPECT_EQ(ReadFile(dir / "scannames.txt"), path + "\n");
  EXPECT_EQ(Stats(), path.substr(0, 50) + "0000001" + "0000001\n");
  EXPECT_EQ(rec.events.at(1), "start " + path);
}

TEST_F(ScanRunTest, NoFileOpensLeavesHeadingsOnly) {
  Terms("DATE\n");
  ASSERT_EQ(Run({dir / "none"}), ScanEnd::kNormal);
  EXPECT_EQ(Report(), "DATEHUNT: RESULTS OF SEARCH\n\n");
  EXPECT_EQ(SplitLines(Csv()).size(), 1u);
  EXPECT_EQ(Stats(), "");
}

TEST_F(ScanRunTest, CommentGate) {
  Terms("DATE\n");
  std::string path = Source("C.CBL",
                            "000100*DATE ONE\n"
                            "000200 *DATE TWO\n"
                            "000300*>DATE THREE\n"
                            "000400* DATE FOUR\n"
                            "000500 DATE FIVE\n"
                            "000600aDATE SIX\n"
                            "DATE\n"
                            // The code in the line's last column, and past its end.
                            "DATE  *\n"
                            "DATE  *>\n");
  struct Case {
    size_t column;
    std::array<char, 2> code;
    std::vector<std::string> tested;  // the numbers of the lines reported
  };
  const Case cases[] = {
      {0, {' ', ' '}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {7, {'*', ' '}, {"2", "5", "6", "7"}},
      {7, {'*', '>'}, {"1", "2", "4", "5", "6", "7", "8"}},
      {8, {'*', 'D'}, {"1", "3", "4", "5", "6", "7", "8", "9"}},
      {8, {'>', ' '}, {"1", "2", "4", "5", "6", "7", "8"}},
      {7, {' ', '*'}, {"1", "3", "4", "5", "6", "7", "8", "9"}},  // a code that begins with a space
      {7, {'A', ' '}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},  // case-sensitive
      {7, {'a', ' '}, {"1", "2", "3", "4", "5", "7", "8", "9"}},
      // A blank code bypasses nothing, though most lines have a space in column 7.
      {7, {' ', ' '}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {999, {'*', ' '}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {0, {'*', ' '}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},  // no column, no comment test
  };
  for (const Case& c : cases) {
    request.comment_column = c.column;
    request.comment_code = c.code;
    ASSERT_EQ(Run({path}), ScanEnd::kNormal);
    std::vector<std::string> numbers;
    for (const std::string& line : SplitLines(Report())) {
      if (line.size() > 6 && line.substr(0, 5) == "00000") numbers.push_back(line.substr(5, 1));
    }
    EXPECT_EQ(numbers, c.tested) << c.column << " [" << c.code[0] << c.code[1] << "]";
  }
}

TEST_F(ScanRunTest, EnvironmentDivisionGateAppliesToEachFile) {
  Terms("DATE\n");
  std::string a = Source("A.CBL",
                         "DATE-WRITTEN\n"
                         "DIVISION DATE\n"
                         "ENVIRONMENT DATE\n"
                         "DATE AFTER\n");
  std::string b = Source("B.CBL",
                         "DATE BEFORE\n"
                         "ENVIRONMENT DIVISION. DATE\n"
                         "DATE AFTER\n");
  std::string c = Source("C.CBL", "DATE ONLY\nDIVISION DATE\n");
  // ENVIRONMENT alone does not open the gate: it opens at the later line with DIVISION.
  std::string d = Source("D.CBL",
                         "ENVIRONMENT DATE\n"
                         "DATE BETWEEN\n"
                         "DIVISION DATE\n"
                         "DATE LAST\n");
  request.from_environment_division = true;
  ASSERT_EQ(Run({a, b, c, d}), ScanEnd::kNormal);
  EXPECT_EQ(HitTexts(), (std::vector<std::string>{"ENVIRONMENT DATE", "DATE AFTER",
                                                  "ENVIRONMENT DIVISION. DATE", "DATE AFTER",
                                                  "DIVISION DATE", "DATE LAST"}));
  request.from_environment_division = false;
  ASSERT_EQ(Run({c}), ScanEnd::kNormal);
  EXPECT_EQ(HitTexts().size(), 2u);
}

TEST_F(ScanRunTest, BooleanModeIsDecidedByEachRunsList) {
  std::string path = Source("B.CBL", "CENTURY\nJULIAN\n");
  Terms("BOOLEAN SEARCH\nJULIAN OR CENTURY\n");
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  EXPECT_EQ(HitTexts(), (std::vector<std::string>{"CENTURY", "JULIAN"}));
  EXPECT_NE(Report().find("Found --> JULIAN OR CENTURY\n"), std::string::npos);
  Terms("JULIAN OR CENTURY\n");
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  EXPECT_EQ(HitTexts(), (std::vector<std::string>{"JULIAN"}));
}

TEST_F(ScanRunTest, TermLimitIsToldAndTheRunGoesOn) {
  std::string terms;
  for (int i = 0; i < 501; ++i) terms += "X" + std::to_string(i) + "Y\n";
  Terms(terms);
  ASSERT_EQ(Run({Source("T.CBL", "X500Y X499Y\n")}), ScanEnd::kNormal);
  EXPECT_EQ(rec.events[1], "message DATEHUNT : Error message: " + std::string(kTermLimitMessage));
  EXPECT_EQ(rec.totals.hits, 1u);
}

TEST_F(ScanRunTest, AwkwardBytesAndLinesAreScanned) {
  Terms("DATE\n");
  struct Case {
    const char* what;
    std::string content;
    uint64_t lines;
    std::vector<std::string> texts;
  };
  const std::string nul_line("A\0DATE\0B", 8);
  const Case cases[] = {
      {"empty file", "", 0, {}},
      {"last line without LF", "X\nDATE", 2, {"DATE"}},
      {"CR LF", "DATE\r\nX\r\n", 2, {"DATE"}},
      {"lone CR", "DATE\rDATE\n", 1, {"DATE\rDATE"}},
      {"NUL bytes", nul_line + "\n", 1, {nul_line}},
      {"tab and high bytes", "\tdate \xC3\xA9\xFF\n", 1, {"\tDATE \xC3\xA9\xFF"}},
      {"empty lines", "\n\n\nDATE\n", 4, {"DATE"}},
      {"line of 100000",
       std::string(8990, 'x') + "DATE" + std::string(91006, 'y') + "\nDATE\n",
       2,
       {std::string(100, 'X'), "DATE"}},
      {"past column 9000", std::string(8997, 'x') + "DATE\n", 1, {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run({Source("F.CBL", c.content)}), ScanEnd::kNormal) << c.what;
    EXPECT_EQ(rec.totals.lines, c.lines) << c.what;
    EXPECT_EQ(HitTexts(), c.texts) << c.what;
  }
}

// COUNT lines "LINE n" ended by END, DATE on line AT, line STRAY (when not 0) holding a CR.
std::string Numbered(size_t count, size_t at, const std::string& end, size_t stray = 0) {
  std::string text;
  for (size_t n = 1; n <= count; ++n) {
    text += n == at ? "MOVE DATE TO X" : n == stray ? "LINE\rCR" : "LINE " + std::to_string(n);
    text += end;
  }
  return text;
}

// A file without LF and with CRs is read at its CRs whatever reads it (one job or several, a
// file split into chunks, a format or an encoding that reads it through its own reader), and
// scanfmt.txt says so; a CR LF file and an LF file with a stray CR read as ever.
TEST_F(ScanRunTest, AFileWithoutLfIsReadAtItsCrs) {
  Terms("DATE\n");
  const std::vector<std::string> files = {Source("CR.CBL", Numbered(500, 400, "\r")),
                                          Source("CRLF.CBL", Numbered(500, 400, "\r\n")),
                                          Source("STRAY.CBL", Numbered(500, 400, "\n", 10))};
  struct Case {
    unsigned jobs;
    uint64_t chunk_bytes;
    SourceFormat format;
    std::string encoding;
  };
  const Case cases[] = {
      {1, 0, SourceFormat::kWhole, ""},       {3, 0, SourceFormat::kWhole, ""},
      {3, 512, SourceFormat::kWhole, ""},     {1, 0, SourceFormat::kAuto, ""},
      {1, 0, SourceFormat::kWhole, "utf8"},   {3, 0, SourceFormat::kWhole, "auto"},
      {1, 0, SourceFormat::kWhole, "cp1252"},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.jobs) + " jobs, chunks of " +
                             std::to_string(c.chunk_bytes) + ", encoding " + c.encoding;
    request.jobs = c.jobs;
    request.chunk_bytes = c.chunk_bytes;
    request.source.format = c.format;
    request.source.encoding = c.encoding;
    ASSERT_EQ(Run(files), ScanEnd::kNormal) << what;
    EXPECT_EQ(rec.totals.lines, 1500u) << what;
    EXPECT_EQ(HitTexts(), std::vector<std::string>(3, "MOVE DATE TO X")) << what;
    std::vector<std::string> numbers;
    for (const std::string& line : SplitLines(Report())) {
      if (line.size() > 8 && line.substr(6, 2) == "  ") numbers.push_back(line.substr(0, 6));
    }
    EXPECT_EQ(numbers, std::vector<std::string>(3, "000400")) << what;
    const std::vector<std::string> stats = SplitLines(Stats());
    ASSERT_EQ(stats.size(), 3u) << what;
    for (const std::string& record : stats) EXPECT_EQ(record.substr(50), "00005000000001") << what;
    std::vector<std::string> ends;
    for (const std::string& record : SplitLines(ReadFile(dir / "scanfmt.txt"))) {
      ends.push_back(record.substr(34, 2));
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"cr", "lf", "lf"})) << what;
  }
}

// A line cut at 9000 characters is told once for its file, with the file and the first such
// line, whatever reads it; a file without such lines is not.
TEST_F(ScanRunTest, ALineCutAtTheLimitIsToldOncePerFile) {
  Terms("DATE\n");
  std::string cut;
  for (int n = 1; n <= 20000; ++n) {
    cut += n == 15000 || n == 18000 ? std::string(9500, 'X') : "LINE " + std::to_string(n);
    cut += "\n";
  }
  const std::vector<std::string> files = {Source("A.CBL", "DATE\n" + std::string(9000, 'Y') + "\n"),
                                          Source("CUT.CBL", cut),
                                          Source("CR.CBL", "A\r" + std::string(9001, 'Z') + "\r")};
  struct Case {
    unsigned jobs;
    uint64_t chunk_bytes;
    std::string encoding;
  };
  for (const Case& c : {Case{1, 0, ""}, Case{3, 0, ""}, Case{3, 65536, ""}, Case{1, 0, "utf8"},
                        Case{3, 0, "cp1252"}}) {
    const std::string what = std::to_string(c.jobs) + " jobs, chunks of " +
                             std::to_string(c.chunk_bytes) + ", encoding " + c.encoding;
    request.jobs = c.jobs;
    request.chunk_bytes = c.chunk_bytes;
    request.source.encoding = c.encoding;
    ASSERT_EQ(Run(files), ScanEnd::kNormal) << what;
    std::vector<std::string> warnings;
    for (const std::string& e : rec.events) {
      if (e.rfind(" Warning: ", 0) == 0) warnings.push_back(e);
    }
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  " Warning: " + files[1] +
                      " has 2 lines longer than 9000 characters, the first at line 15000; the "
                      "scan reads the first 9000 characters of each",
                  " Warning: " + files[2] +
                      " has 1 line longer than 9000 characters, the first at line 2; the scan "
                      "reads the first 9000 characters of each"}))
        << what;
  }
}

TEST_F(ScanRunTest, LineNumbersPastTheSixDigits) {
  Terms("DATE\n");
  std::string content;
  content.reserve(2100000);
  for (int i = 0; i < 1000000; ++i) content += "X\n";
  content += "DATE\n";
  ASSERT_EQ(Run({Source("BIG.CBL", content)}), ScanEnd::kNormal);
  std::vector<std::string> lines = SplitLines(Report());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "000001  DATE");
  EXPECT_EQ(Stats().substr(50), "10000010000001\n");
}

// Many files, one of them with more records than are kept in memory, and files that do not
// open: the outputs and the events must not depend on the number of jobs.
TEST_F(ScanRunTest, OutputsAndEventsAreTheSameForEveryJobCount) {
  Terms("DATE\nYEAR\nBOOLEAN\n");
  std::vector<std::string> files;
  for (int i = 0; i < 70; ++i) {
    std::string content;
    // Large files one after the other: the second (the largest) spills its records while the
    // first is written and is still being read when it is its turn; the third spills and ends
    // before its turn. Small files are claimed in batches, the last large one among them.
    int lines = i == 5 || i == 7 || i == 52 ? 60000 : i == 6 ? 200000 : 10 + i * 7;
    for (int k = 0; k < lines; ++k) {
      content += (k % 3 == 0 ? "MOVE DATE TO YEAR " : "ADD 1 TO X ") + std::to_string(i) + "\n";
    }
    files.push_back(Source("F" + std::to_string(i) + ".CBL", content));
    if (i % 7 == 3) files.push_back(dir / ("missing" + std::to_string(i)));
  }
  request.jobs = 1;
  ASSERT_EQ(Run(files), ScanEnd::kNormal);
  const std::string report = Report(), csv = Csv(), stats = Stats();
  const std::vector<std::string> events = rec.events, counts = rec.counts;
  ASSERT_GT(report.size(), 1u << 20);
  for (unsigned jobs : {2u, 3u, 8u}) {
    request.jobs = jobs;
    ASSERT_EQ(Run(files), ScanEnd::kNormal);
    EXPECT_TRUE(Report() == report) << jobs;
    EXPECT_TRUE(Csv() == csv) << jobs;
    EXPECT_EQ(Stats(), stats) << jobs;
    EXPECT_EQ(rec.events, events) << jobs;
    EXPECT_EQ(rec.counts, counts) << jobs;
  }
}

// A file larger than the chunk size is split into line-aligned chunks scanned at once where
// every line is matched on its own. In every mode the outputs and events are those of one job:
// where the reading of a line depends on the lines before it, the file is read whole.
TEST_F(ScanRunTest, LargeFilesGiveTheOutputsOfOneJobInEveryMode) {
  Terms("DATE\nYEAR\nCOPY\n");
  WriteFile(dir / "BOOK.CPY", "       01 BOOK-DATE PIC X.\n");
  // Fixed-format lines with sequence numbers, comments, continuations, >>SOURCE directives, a
  // COPY and the ENVIRONMENT DIVISION some way in; lines of every length, up to past the longest
  // that is matched whole.
  auto program = [](const std::string& line_end, bool last_line_end) {
    std::string text;
    for (int k = 0; k < 6000; ++k) {
      std::string n = std::to_string(100000 + k).substr(0, 6);
      std::string line;
      switch (k % 11) {
        case 0:
          line = n + "* DATE IN A COMMENT";
          break;
        case 1:
          line = n + "     MOVE \"DATE";
          break;
        case 2:
          line = n + "-    \"YEAR TEXT\" TO X.";
          break;
        case 3:
          line = k % 5 == 0 ? "      >>SOURCE FREE" : n + "     ADD 1 TO YEAR.";
          break;
        case 4:
          line = k % 7 == 0 ? ">>SOURCE FIXED" : "*> date in free form";
          break;
        case 5:
          line = k == 1500 ? n + " ENVIRONMENT DIVISION." : n + " MOVE date TO y.";
          break;
        case 6:
          line = n + "     COPY BOOK.";
          break;
        case 7:
          line = std::string(static_cast<size_t>(k % 97) * 3, ' ') + "date";
          break;
        case 8:
          line = k % 1000 == 8 ? std::string(9500, 'y') + " DATE" : "";
          break;
        default:
          line = n + " YEAR DATE YEAR" + std::string(static_cast<size_t>(k % 13), ' ');
      }
      text += line + line_end;
    }
    if (!last_line_end) text += "000000 LAST DATE";
    return text;
  };
  const std::vector<std::string> files = {
      Source("A.CBL", program("\n", true)), Source("SMALL.CBL", "MOVE DATE TO YEAR.\n"),
      Source("B.CBL", program("\r\n", false)), dir / "missing.cbl",
      Source("C.CBL", program("\n", false))};
  struct Case {
    const char* what;
    std::function<void(ScanRequest&)> set;
  };
  const std::vector<Case> cases = {
      {"whole lines", [](ScanRequest&) {}},
      {"a comment column",
       [](ScanRequest& r) {
         r.comment_column = 7;
         r.comment_code = {'*', ' '};
       }},
      {"the ENVIRONMENT DIVISION gate", [](ScanRequest& r) { r.from_environment_division = true; }},
      {"fixed format", [](ScanRequest& r) { r.source.format = SourceFormat::kFixed; }},
      {"free format", [](ScanRequest& r) { r.source.format = SourceFormat::kFree; }},
      {"auto format", [](ScanRequest& r) { r.source.format = SourceFormat::kAuto; }},
      {"copybooks", [&](ScanRequest& r) { r.copybooks.folders = {dir.path().string()}; }},
      {"records of 80", [](ScanRequest& r) { r.source.record_length = 80; }},
      {"EBCDIC line ends", [](ScanRequest& r) { r.source.encoding = "ibm037"; }},
      {"auto encoding", [](ScanRequest& r) { r.source.encoding = "auto"; }},
      {"UTF-8", [](ScanRequest& r) { r.source.encoding = "utf8"; }},
  };
  for (const Case& c : cases) {
    request = ScanRequest();
    request.data_dir = dir.path().string();
    c.set(request);
    request.jobs = 1;
    ASSERT_EQ(Run(files), ScanEnd::kNormal) << c.what;
    const std::string report = Report(), csv = Csv(), stats = Stats();
    const std::string formats = ReadFile(dir / "scanfmt.txt");
    const std::string names = ReadFile(dir / "scannames.txt");
    const std::vector<std::string> events = rec.events, counts = rec.counts;
    for (uint64_t chunk : {uint64_t{4096}, uint64_t{50000}}) {
      request.jobs = 4;
      request.chunk_bytes = chunk;
      ASSERT_EQ(Run(files), ScanEnd::kNormal) << c.what;
      EXPECT_TRUE(Report() == report) << c.what << ", chunks of " << chunk;
      EXPECT_TRUE(Csv() == csv) << c.what << ", chunks of " << chunk;
      EXPECT_EQ(Stats(), stats) << c.what << ", chunks of " << chunk;
      EXPECT_EQ(ReadFile(dir / "scanfmt.txt"), formats) << c.what;
      EXPECT_EQ(ReadFile(dir / "scannames.txt"), names) << c.what;
      EXPECT_EQ(rec.events, events) << c.what << ", chunks of " << chunk;
      EXPECT_EQ(rec.counts, counts) << c.what << ", chunks of " << chunk;
    }
  }
}

// A single large file is split too, and its chunks' line counts give the line numbers.
TEST_F(ScanRunTest, ASingleLargeFileIsScannedInChunks) {
  Terms("DATE\n");
  std::string text;
  for (int k = 0; k < 20000; ++k) text += (k % 3 ? "x\n" : "MOVE DATE " + std::to_string(k) + "\n");
  const std::string path = Source("ONE.CBL", text);
  request.jobs = 1;
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  const std::string report = Report(), csv = Csv(), stats = Stats();
  ASSERT_NE(report.find("\n019999  MOVE DATE 19998\n"), std::string::npos);
  request.jobs = 3;
  request.chunk_bytes = 1000;
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  EXPECT_TRUE(Report() == report);
  EXPECT_TRUE(Csv() == csv);
  EXPECT_EQ(Stats(), stats);
}

// The machine formats of files larger than the chunk size, split into chunks scanned at once,
// are byte for byte those of one job, which reads each file whole: the fingerprints count the
// occurrences of the chunks before, every line of the whole file decides whether its
// fingerprints are made of columns 7 to 72 (a file whose last line is not fixed-format too),
// JSON Lines has one begin and one end record per file with the whole file's counts; with the
// reports written or not, and against a baseline.
TEST_F(ScanRunTest, MachineFormatsOfFilesSplitInChunksAreThoseOfOneJob) {
  Terms("DATE\nYEAR\n");
  auto program = [](bool fixed, const std::string& line_end) {
    std::string text;
    for (int k = 0; k < 5000; ++k) {
      // Texts that repeat, so that hits of one text fall in several chunks.
      text += std::to_string(100000 + k) + " MOVE DATE TO YEAR-" + std::to_string(k % 41) +
              std::string(static_cast<size_t>(k % 23), ' ') + line_end;
    }
    if (!fixed) text += "LAST DATE" + line_end;
    return text;
  };
  const std::vector<std::string> files = {
      Source("A.CBL", program(true, "\n")), Source("SMALL.CBL", "MOVE DATE TO YEAR.\n"),
      Source("B.CBL", program(false, "\r\n")), dir / "missing.cbl",
      Source("C.CBL", program(true, "\n") + "000000 LAST DATE")};
  const std::string baseline_path = dir / "baseline.jsonl";
  // The output of FORMAT for a run with JOBS jobs and chunks of CHUNK bytes.
  auto output = [&](HitFormat format, unsigned jobs, uint64_t chunk, const Baseline* baseline) {
    std::string out;
    HitStreamSettings settings;
    settings.format = format;
    settings.elapsed = false;
    settings.baseline = baseline;
    HitStream stream(settings, [&out](std::string_view b) {
      out.append(b);
      return true;
    });
    request.hit_stream = &stream;
    request.jobs = jobs;
    request.chunk_bytes = chunk;
    EXPECT_EQ(Run(files), ScanEnd::kNormal);
    stream.Finish(rec.totals, 0);
    request.hit_stream = nullptr;
    return out;
  };
  WriteFile(baseline_path, output(HitFormat::kJsonLines, 1, 0, nullptr));
  Baseline baseline;
  ASSERT_TRUE(static_cast<bool>(baseline.Load(baseline_path)));
  for (bool reports : {false, true}) {
    request.reports = reports;
    for (const Baseline* against :
         {static_cast<const Baseline*>(nullptr), static_cast<const Baseline*>(&baseline)}) {
      for (HitFormat format : {HitFormat::kJsonLines, HitFormat::kSarif, HitFormat::kCsv}) {
        SCOPED_TRACE("format " + std::to_string(static_cast<int>(format)) +
                     (reports ? ", reports" : "") + (against ? ", baseline" : ""));
        const std::string whole = output(format, 1, 0, against);
        ASSERT_GT(whole.size(), 200000u);
        for (uint64_t chunk : {uint64_t{4096}, uint64_t{50000}}) {
          EXPECT_TRUE(output(format, 4, chunk, against) == whole) << "chunks of " << chunk;
        }
      }
    }
  }
}

TEST_F(ScanRunTest, CancelledRunKeepsThePreviousOutputs) {
  Terms("DATE\n");
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) files.push_back(Source("F" + std::to_string(i), "DATE\nDATE\n"));
  for (unsigned jobs : {1u, 4u}) {
    WriteFile(dir / "scanprt.txt", "old report\n");
    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    request.jobs = jobs;
    request.files = files;
    rec = Recorder();
    rec.on_counts = [&] { cancel = true; };
    EXPECT_EQ(ScanRun(request, rec), ScanEnd::kCancelled) << jobs;
    EXPECT_EQ(rec.end, ScanEnd::kCancelled);
    EXPECT_EQ(Report(), "old report\n") << jobs;
    request.cancel = nullptr;
  }
}

TEST_F(ScanRunTest, UnwritableDataDirectoryEndsTheRunAndKeepsTheOutputs) {
  Terms("DATE\n");
  std::string path = Source("F.CBL", "DATE\n");
  WriteFile(dir / "scanprt.txt", "old report\n");
  ScanEnd end;
  {
    test::UnwritableDir locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "cannot make a directory unwritable here";
    end = Run({path});
  }
  EXPECT_EQ(end, ScanEnd::kError);
  ASSERT_EQ(rec.events.size(), 2u);
  EXPECT_NE(rec.events[1].find("scanprt.txt"), std::string::npos) << rec.events[1];
  EXPECT_EQ(Report(), "old report\n");
}

TEST_F(ScanRunTest, OutputThatCannotBePutInPlaceEndsTheRunAndKeepsTheOthers) {
  Terms("DATE\n");
  std::string path = Source("F.CBL", "DATE\n");
  WriteFile(dir / "scanprt.csv", "old csv\n");
  std::filesystem::create_directory(dir / "scanprt.txt");
  EXPECT_EQ(Run({path}), ScanEnd::kError);
  ASSERT_EQ(rec.events.size(), 4u);
  EXPECT_NE(rec.events[3].find("scanprt.txt"), std::string::npos) << rec.events[3];
  EXPECT_EQ(Csv(), "old csv\n");
}

}  // namespace
}  // namespace datehunt
