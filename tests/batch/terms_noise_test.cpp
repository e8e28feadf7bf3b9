// dhbatch terms noise run as a user runs it: the table on stdout, the exit codes, and no file
// written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

using test::TempDir;
using test::WriteFile;

class TermsNoiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(dir / "src");
    // The words are chosen for the counts in kTable. CC is found in ACCTFILE and ACCESS, inside a
    // longer word, and once alone in MOVE CC TO X: 3 hits, 2 inside. The last line holds DATE in
    // UPDATED and again alone, yet is expected as one hit, inside. JULIAN occurs nowhere.
    WriteFile(dir / "src/a.cbl", "READ ACCTFILE\nMOVE CC TO X\nIF UPDATED OR DATE\n");
    WriteFile(dir / "src/b.cbl", "ACCESS\n");
    WriteFile(dir / "list.txt", "CC\nDATE\nJULIAN\n");
  }

  // args is taken by value because the program, the data directory and the subcommand are inserted
  // in front of it.
  test::CommandOutput Run(std::vector<std::string> args) {
    args.insert(args.begin(), {dhbatch_, "--data-dir", data_, "terms", "noise"});
    return test::RunCommand(args, dir.path());
  }

  // data_ is initialised from dir, so dir must be declared first.
  TempDir dir;
  std::string data_ = dir / "data";
  std::string dhbatch_;
};

// SHARE is INSIDE over HITS: 2 of 3 is 66.7%, and the total is 3 of 4, 75.0%. A term without hits
// shows a dash, as there is nothing to divide by.
constexpr char kTable[] =
    "TERM         HITS     INSIDE   SHARE\n"
    "CC              3          2   66.7%\n"
    "DATE            1          1  100.0%\n"
    "JULIAN          0          0       -\n"
    "TOTAL           4          3   75.0%\n";

TEST_F(TermsNoiseTest, MeasuresTheNamedListOnTheNamedSourcesAndWritesNothing) {
  test::CommandOutput o = Run({"--terms", dir / "list.txt", dir / "src"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, kTable);
  // Three lines of a.cbl and one of b.cbl. The summary goes to stderr, which leaves stdout with
  // the table alone.
  EXPECT_EQ(o.err, "Measured 4 lines of 2 files.\n");
  for (const char* output : {"scanprt.txt", "scanprt.csv", "scanstat.txt", "user.txt"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / ("data/" + std::string(output)))) << output;
  }
  // --terms=FILE and a PATH after -- read the same.
  o = Run({"--terms=" + (dir / "list.txt"), "--", dir / "src/a.cbl", dir / "src/b.cbl"});
  EXPECT_EQ(o.out, kTable);
}

TEST_F(TermsNoiseTest, WithoutOptionsMeasuresUserTxtOnTheFilesOfScanTxt) {
  // The same three terms and the same two files as the named list and directory, so kTable holds
  // here too.
  WriteFile(dir / "data/user.txt", "CC\nDATE\nJULIAN\n");
  WriteFile(dir / "data/scan.txt", (dir / "src/a.cbl") + "\n" + (dir / "src/b.cbl") + "\n");
  test::CommandOutput o = Run({});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, kTable);
}

TEST_F(TermsNoiseTest, FuzzyOptionsAreTheScans) {
  test::CommandOutput o = Run({"--terms", dir / "list.txt", "--fuzzy", "constrained", dir / "src"});
  EXPECT_EQ(o.code, 0) << o.err;
  // With constrained only the CC standing alone is left. Its share is 0.0%, a hit with none
  // inside, while DATE and JULIAN show the dash of no hits.
  EXPECT_EQ(o.out,
            "TERM         HITS     INSIDE   SHARE\n"
            "CC              1          0    0.0%\n"
            "DATE            0          0       -\n"
            "JULIAN          0          0       -\n"
            "TOTAL           1          0    0.0%\n");
}

TEST_F(TermsNoiseTest, ExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;  // a part of stderr
  };
  const std::string list = dir / "list.txt";
  // The cases share one directory in which neither user.txt nor scan.txt is ever written. The
  // "user.txt is missing" and "no files to measure" cases depend on that.
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"--terms"}, 2, "--terms needs a FILE"},
      {{"--terms="}, 2, "--terms needs a FILE"},
      {{"--fuzzy", "90", "--terms", list, "x"}, 2, "--fuzzy takes constrained, 75, 50 or 25"},
      {{"--jobs", "2", "--terms", list, "x"}, 2, "unknown option --jobs"},
      {{"--comment-column", "7"}, 2, "unknown option --comment-column"},
      {{"--terms", dir / "none.txt", dir / "src"}, 2, "none.txt is missing"},
      {{dir / "src"}, 2, "user.txt is missing"},
      {{"--terms", list}, 2, "no files to measure"},
      {{"--terms", list, dir / "src/none.cbl"}, 2, "1 could not be opened"},
      // The others are measured all the same; the missing one makes it an error.
      {{"--terms", list, dir / "src", dir / "src/none.cbl"}, 2, "; 1 could not be opened"},
  };
  for (const Case& c : cases) {
    test::CommandOutput o = Run(c.args);
    // args[0] labels a failure, so every case needs at least one argument.
    EXPECT_EQ(o.code, c.code) << c.args[0] << "\n" << o.err;
    // An empty err is found at position 0 of any text, so the --help case checks the exit code
    // alone.
    EXPECT_NE(o.err.find(c.err), std::string::npos) << c.args[0] << "\n" << o.err;
  }
}

}  // namespace
}  // namespace datehunt
