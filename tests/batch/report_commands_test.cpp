// dhbatch xref, summary, stats, results, assess and phrases run as a user runs them: exit codes,
// the digest on stdout, messages and progress on stderr, and the files they leave.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assess/statistics.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

using Output = test::CommandOutput;

// Runs dhbatch's reporting commands as child processes on a data folder of their own and compares
// exit status, standard output, standard error and the files left behind. Run puts --data-dir
// ahead of the command, so successive runs in a test share state through that folder: one
// command's output file is the next one's input, and the order of the runs matters. Tests either
// write the input files by hand or let earlier commands produce them. The program's path comes
// from the environment variable DHBATCH, without which the tests are skipped.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ReportCommandsTest : public ::testing::Test {
 protected:
  // SOURCE_DATE_EPOCH pins the date for programs that honour it, so that reports do not vary with
  // the day. It is set in the test process itself and is not put back afterwards.
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  }

  Output Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {dhbatch_, "--data-dir", data_};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir.path());
  }

  std::string Data(std::string_view name) const { return (fs::path(data_) / name).string(); }

  TempDir dir;
  // Only the path is made here, not the folder. A test that writes an input file creates the
  // folder first; the phrases and assess tests leave that to the program. It is built from dir,
  // which must therefore be declared before it.
  std::string data_ = dir / "data";
  std::string dhbatch_;
};

TEST_F(ReportCommandsTest, CostFactorsOutsideTheWindowsFieldsAreUsageErrors) {
  fs::create_directories(data_);
  // One statistics record, written by hand so that stats has input without a scan: the file name
  // fitted to 50 columns, then its digits.
  WriteFile(Data("scanstat.txt"), Fit("A.CBL", 50) + "00001000000056\n");
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  // The accepted values sit on the edges of each field: 99.99, 999 and 99999 pass, while 100, 1000
  // and 100000 are one step too wide. A bare fraction such as .5 is a number, but a lone point, a
  // sign, a third decimal, a thousands comma or a missing value is refused.
  const std::vector<Case> cases = {
      {{"--cost-per-line", "0.00"}, 0},   {{"--cost-per-line", "99.99"}, 0},
      {{"--cost-per-line=1.1"}, 0},       {{"--cost-per-line", ".5"}, 0},
      {{"--hourly-rate", "0"}, 0},        {{"--hourly-rate", "999"}, 0},
      {{"--hours-per-year", "0"}, 0},     {{"--hours-per-year", "99999"}, 0},
      {{"--cost-per-line", "100"}, 2},    {{"--cost-per-line", "1.234"}, 2},
      {{"--cost-per-line", "-1"}, 2},     {{"--cost-per-line", "."}, 2},
      {{"--cost-per-line"}, 2},           {{"--hourly-rate", "1000"}, 2},
      {{"--hourly-rate", "3x"}, 2},       {{"--hours-per-year", "100000"}, 2},
      {{"--hours-per-year", "2,000"}, 2}, {{"--bogus"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"stats"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Output o = Run(args);
    // Each case has at least one argument, but the option without a value and --bogus have no
    // second one, hence the size test.
    EXPECT_EQ(o.code, c.code) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    if (c.code == 2) {
      EXPECT_TRUE(Has(o.err, "usage:")) << o.err;
    }
  }
  Output o = Run({"stats", "--cost-per-line", "2", "--hourly-rate", "40", "--hours-per-year", "1"});
  ASSERT_EQ(o.code, 0);
  // The factor is printed with two digits ahead of the point, so 2 comes out as $02.00.
  EXPECT_TRUE(Has(o.out, " lines of code x  $02.00 totals a ")) << o.out;
  EXPECT_TRUE(Has(o.out, " divided by  $40 is an ")) << o.out;
}

TEST_F(ReportCommandsTest, MissingInputsGiveTheRunsMessageAndExitTwo) {
  fs::create_directories(data_);
  struct Case {
    std::string command;
    std::string_view message;
  };
  // The data folder exists but is empty, so it is the missing input and not a missing folder that
  // is reported. The expected texts are the engine's own constants, and standard error must hold
  // that one line and nothing else.
  for (const Case& c : std::vector<Case>{{"xref", kScanReportMissing},
                                         {"summary", kScanReportMissing},
                                         {"results", kResultsInputMissing},
                                         {"stats", kStatsInputMissing}}) {
    Output o = Run({c.command});
    EXPECT_EQ(o.code, 2) << c.command;
    EXPECT_EQ(o.err, std::string(c.message) + "\n") << c.command;
    EXPECT_EQ(o.out.find("Report"), std::string::npos) << c.command;
  }
  // A refused run must not leave an empty or partial output file, which a later command could take
  // for real input.
  for (const char* name : {"map.txt", "summary.txt", "statprt.txt"}) {
    EXPECT_FALSE(fs::exists(Data(name))) << name;
  }
}

TEST_F(ReportCommandsTest, ReportCommandsKeepStdoutForTheDigest) {
  fs::create_directories(data_);
  // A scan report with a single hit, written by hand; xref, summary and results all read it, which
  // fixes the counts of 1 below.
  WriteFile(Data("scanprt.txt"),
            "DATEHUNT: RESULTS OF SEARCH\n\nReport for A.CBL\nFound --> DATE\n000004  X\n\n");
  Output o = Run({"--verbose", "xref"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "Cross reference of 1 hits; report in " + Data("mapprt.txt") + " and " +
                       Data("mapprt.csv") + "\n");
  // The progress lines appear because of --verbose; the summary run below goes without it and must
  // leave standard error empty.
  EXPECT_EQ(o.err,
            "Start XREF processing\nXREF report can also be found in mapprt.txt\n"
            "End XREF Processing\n");
  o = Run({"summary"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "Summary of 1 lines; report in " + Data("sumprt.txt") + " and " +
                       Data("sumprt.csv") + "\n");
  EXPECT_EQ(o.err, "");
  o = Run({"results"});
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(o.out,
            "DATEHUNT: RESULTS OF SEARCH\n\nReport for A.CBL\nFound --> DATE\n000004  X\n\n");
  // With sortmap.txt gone, --sort-only has to build it again from the map.txt that the first xref
  // left. Once map.txt is removed too, the same command has nothing to sort and must name the
  // file.
  fs::remove(Data("sortmap.txt"));
  o = Run({"xref", "--sort-only"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(SplitLines(ReadFile(Data("sortmap.txt"))).size(), 2u);
  fs::remove(Data("map.txt"));
  o = Run({"xref", "--sort-only"});
  EXPECT_EQ(o.code, 2);
  EXPECT_TRUE(Has(o.err, Data("map.txt"))) << o.err;
  EXPECT_EQ(Run({"xref", "--bogus"}).code, 2);
  EXPECT_EQ(Run({"summary", "extra"}).code, 2);
}

// A reader of standard output that goes before the end (`dhbatch results | head -1`) ends the run
// at once: exit status 2 and not a word, where SIGPIPE used to end it (status 141). Each output is
// far larger than a pipe holds, so the write after head has gone fails whatever the timing.
TEST_F(ReportCommandsTest, AReaderThatGoesEndsTheRunAtOnceWithStatusTwoAndNoMessage) {
  fs::create_directories(data_);
  std::string source;
  for (int i = 0; i < 6000; ++i) source += "       MOVE WS-DATE TO X-" + std::to_string(i) + ".\n";
  WriteFile(dir / "A.CBL", source);
  std::string terms, files;
  for (int i = 0; i < 20000; ++i) {
    terms += "TERM" + std::to_string(i) + "\n";
    files += (dir / "A.CBL") + "\n";
  }
  WriteFile(Data("user.txt"), "DATE\n");
  // This scan must run while user.txt holds the single term DATE, since it makes the large report
  // that results prints. Only then are user.txt and scan.txt overwritten with the long lists for
  // terms list and files list. The 20,000 terms come to 188,890 bytes, against the 64 KiB a Linux
  // pipe holds by default.
  ASSERT_EQ(Run({"scan", dir / "A.CBL"}).code, 0);
  WriteFile(Data("user.txt"), terms);
  WriteFile(Data("scan.txt"), files);
  const std::vector<std::vector<std::string>> commands = {
      {"results"},
      {"terms", "list"},
      {"files", "list"},
      {"scan", "--terms", dir / "date.txt", "--format", "jsonl", dir / "A.CBL"},
      {"expand", dir / "A.CBL"},
  };
  WriteFile(dir / "date.txt", "DATE\n");
  for (const std::vector<std::string>& command : commands) {
    // The first status of the pipe, as bash keeps it.
    std::vector<std::string> argv = {
        "bash",       "-c", "\"$@\" | head -1 >/dev/null; exit ${PIPESTATUS[0]}", "bash", dhbatch_,
        "--data-dir", data_};
    argv.insert(argv.end(), command.begin(), command.end());
    const Output o = test::RunCommand(argv, dir.path());
    EXPECT_EQ(o.code, 2) << command[0];
    EXPECT_EQ(o.err, "") << command[0];
  }
  // Standard output that cannot be written for another reason is still told.
  const Output full = test::RunCommand(
      {"sh", "-c", "\"$@\" >/dev/full", "sh", dhbatch_, "--data-dir", data_, "results"},
      dir.path());
  EXPECT_EQ(full.code, 2);
  EXPECT_EQ(full.err, "dhbatch: cannot write to standard output\n");
}

TEST_F(ReportCommandsTest, PhrasesAddPutsTheMarkerFirstOncePerRun) {
  Output o = Run({"phrases", "add", "date and year", "yy or mm"});
  ASSERT_EQ(o.code, 0) << o.err;
  o = Run({"phrases", "add", "cc not dd"});
  ASSERT_EQ(o.code, 0) << o.err;
  // Each run adds its own marker followed by its phrases in capitals, so two runs give two
  // markers, and the first run's two phrases share one.
  EXPECT_EQ(SplitLines(ReadFile(Data("user.txt"))),
            (std::vector<std::string>{"BOOLEAN SEARCH", "DATE AND YEAR", "YY OR MM",
                                      "BOOLEAN SEARCH", "CC NOT DD"}));
  const std::string before = ReadFile(Data("user.txt"));
  // An unknown operator, a line break inside the phrase and one at its end. The file keeps one
  // phrase to a line, so an accepted break would split an entry; a refusal must leave the file
  // byte for byte as it was.
  for (const char* refused : {"date xor year", "julian\ndate", "date or year\r\n"}) {
    o = Run({"phrases", "add", refused});
    EXPECT_EQ(o.code, 2) << refused;
    EXPECT_TRUE(Has(o.err, "Re-enter.")) << o.err;
    EXPECT_EQ(ReadFile(Data("user.txt")), before) << refused;
  }
  EXPECT_EQ(Run({"phrases"}).code, 2);
  EXPECT_EQ(Run({"phrases", "add"}).code, 2);
}

TEST_F(ReportCommandsTest, AssessRunsEveryReportAndPrintsTheDigest) {
  fs::create_directories(dir / "src");
  WriteFile(dir / "src/PAY.CBL",
            "000100 01  WS-DATE PIC 9(6).\n000200 MOVE WS-YEAR TO WS-DATE.\n000300 STOP RUN.\n");
  WriteFile(dir / "src/GL.CBL", "000100 MOVE WS-YEAR TO X.\n");
  // The terms are stored in the data folder by this run and picked up from there by assess.
  ASSERT_EQ(Run({"terms", "add", "date", "year"}).code, 0);
  Output o = Run({"assess", "--jobs", "1", "--hourly-rate", "1", dir / "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  const std::vector<std::string> lines = SplitLines(o.out);
  // Stops the test before the fixed indexes below could run past a short digest.
  ASSERT_GE(lines.size(), 12u) << o.out;
  EXPECT_EQ(lines[1], "Files scanned:  2 of 2");
  EXPECT_EQ(lines[2], "Lines read:     4");
  // WS-DATE on the first line of PAY.CBL, WS-YEAR and WS-DATE on its second, and WS-YEAR in
  // GL.CBL: 4 hits on 3 lines, two for each term.
  EXPECT_EQ(lines[3], "Hits:           4 on 3 lines");
  EXPECT_EQ(lines[4], "Most frequent terms:");
  EXPECT_EQ(lines[5], "  DATE 2");
  EXPECT_EQ(lines[6], "  YEAR 2");
  // Four lines at $1.10 are $4.40, shown as $4. The man-years follow from the whole 4 hours: 4 /
  // 2000 is 0.0020, where 4.40 / 2000 would give 0.0022.
  EXPECT_EQ(lines[7], "Total cost:     $4 (4 lines at $1.10)");
  EXPECT_EQ(lines[8], "Hours:          4 (at $1 an hour)");
  EXPECT_EQ(lines[9], "Man-years:      0.0020 (at 2000 hours a year)");
  for (const char* name : {"scanprt.txt", "scanprt.csv", "mapprt.txt", "mapprt.csv", "sumprt.txt",
                           "sumprt.csv", "statprt.txt", "statprt.csv"}) {
    EXPECT_TRUE(Has(o.out, "  " + Data(name) + "\n")) << name;
    EXPECT_TRUE(fs::exists(Data(name))) << name;
  }
  // The limit on the hourly rate holds for assess as it does for stats.
  EXPECT_EQ(Run({"assess", "--hourly-rate", "1000", dir / "src"}).code, 2);
  EXPECT_EQ(Run({"assess", "--fuzzy", "60", dir / "src"}).code, 2);
}

}  // namespace
}  // namespace datehunt
