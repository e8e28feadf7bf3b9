// dhbatch model: its records against docs/model.schema.json, the same output for any number of
// jobs, --dialect, --output, walked folders, and the exit status when a file cannot be read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

// Runs the dhbatch program's model command as a child process and checks the JSON lines it writes,
// its messages and its exit status. The fixture lays out a small COBOL program and its copybook in
// a temporary folder before a test body starts. The tests then go through Model, or spawn the
// program directly where it must be signalled while it runs, and Check hands a finished output
// file to a Python script that holds it against the schema. The program's path comes from the
// environment variable DHBATCH, without which the tests are skipped.
class ModelCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    fs::create_directories(src_);
    // One item for each clause the tests look for. WS-DATE comes in through COPY, so the program
    // has eight items: WS-DATE, WS-BIN, WS-REC, WS-A, its condition name WS-A-NONE, WS-B, WS-C and
    // the RENAMES item WS-R. Adding or removing one changes the "items":8 expected below.
    test::WriteFile(dir_.path() / "src/P.cbl",
                    "       IDENTIFICATION DIVISION.\n"
                    "       PROGRAM-ID. P.\n"
                    "       DATA DIVISION.\n"
                    "       WORKING-STORAGE SECTION.\n"
                    "       COPY DATES.\n"
                    "       01  WS-BIN PIC S9(2) COMP.\n"
                    "       01  WS-REC.\n"
                    "           05  WS-A PIC X(3) OCCURS 2 DEPENDING ON WS-BIN.\n"
                    "           88  WS-A-NONE VALUE SPACES.\n"
                    "           05  WS-B REDEFINES WS-A PIC 9(6).\n"
                    "           05  WS-C PIC X(2) UNKNOWN-CLAUSE.\n"
                    "       66  WS-R RENAMES WS-A THRU WS-C.\n"
                    "       PROCEDURE DIVISION.\n"
                    "           STOP RUN.\n");
    test::WriteFile(dir_.path() / "src/DATES.cpy", "       01  WS-DATE PIC 9(8).\n");
  }

  test::CommandOutput Model(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {dhbatch_, "model"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir_.path());
  }

  // check_hits.py's exit code for FILE against the schema; 77 when jsonschema is missing.
  test::CommandOutput Check(const fs::path& file) {
    return test::RunCommand(
        {"python3", (test::SourceDir() / "tests/support/check_hits.py").string(), "jsonl",
         (test::SourceDir() / "docs/model.schema.json").string(), file.string()},
        dir_.path());
  }

  // Must stay ahead of src_, whose initializer uses it: members are initialized in the order they
  // are declared.
  test::TempDir dir_;
  std::string src_ = dir_ / "src";
  std::string dhbatch_;
};

TEST_F(ModelCommandTest, RecordsFollowTheSchemaAndASpoiledOneDoesNot) {
  const test::CommandOutput o =
      Model({"--output", dir_ / "model.jsonl", src_, (test::SourceDir() / "samples").string()});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "");
  const std::string text = test::ReadFile(dir_.path() / "model.jsonl");
  EXPECT_NE(text.find(R"("record":"program","program":"P","file":")" + src_ +
                      R"(/P.cbl","line":1,"items":8,)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("name":"WS-DATE","qualifiers":[],"section":"working-storage",)"),
            std::string::npos);
  // An item that came through COPY is placed by the copybook's own path and line, not by the line
  // of the COPY statement.
  EXPECT_NE(text.find(R"("defined":{"file":")" + src_ +
                      R"(/DATES.cpy","line":1,"copybook":"DATES.cpy"})"),
            std::string::npos)
      << text;
  // OCCURS 2 DEPENDING ON has no TO, so the single number stands for both min and max.
  EXPECT_NE(text.find(R"("occurs":{"min":2,"max":2,"depending_on":"WS-BIN","indexed_by":[]})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("not_understood":"not understood: UNKNOWN-CLAUSE")"), std::string::npos);
  const test::CommandOutput v = Check(dir_.path() / "model.jsonl");
  // The checks on the text above have already run by now; a missing jsonschema skips just the
  // schema part.
  if (v.code == 77) GTEST_SKIP() << v.out;
  EXPECT_EQ(v.code, 0) << v.out << v.err;
  std::string spoiled = text;
  // The 16 is the length of "usage":"binary" with its quotes and colon. WS-BIN's COMP puts that
  // text in the output; without it find would give npos and replace would throw. One value the
  // schema does not know must be enough to fail the check, which shows that the pass above means
  // something.
  spoiled.replace(spoiled.find("\"usage\":\"binary\""), 16, "\"usage\":\"bin\"");
  test::WriteFile(dir_.path() / "spoiled.jsonl", spoiled);
  EXPECT_EQ(Check(dir_.path() / "spoiled.jsonl").code, 1);
}

TEST_F(ModelCommandTest, TheDialectSizesBinaryItemsAndTheJobsChangeNothing) {
  // No --dialect here, so this also pins what a run without the option does: PIC S9(2) COMP takes
  // 2 bytes, against 1 under --dialect=default below.
  const test::CommandOutput ibm = Model({"--jobs", "1", src_ + "/P.cbl"});
  ASSERT_EQ(ibm.code, 0) << ibm.err;
  EXPECT_NE(ibm.out.find(R"("name":"WS-BIN",)"), std::string::npos);
  EXPECT_NE(
      ibm.out.find(R"("usage":"binary","usage_text":"COMP","group":false,"offset":0,"size":2,)"),
      std::string::npos)
      << ibm.out;
  const test::CommandOutput gnu = Model({"--dialect=default", src_ + "/P.cbl"});
  ASSERT_EQ(gnu.code, 0) << gnu.err;
  EXPECT_NE(
      gnu.out.find(R"("usage":"binary","usage_text":"COMP","group":false,"offset":0,"size":1,)"),
      std::string::npos)
      << gnu.out;
  // The value is given as a separate word here and after an equals sign above, so both spellings
  // of the option are exercised.
  const test::CommandOutput bad = Model({"--dialect", "mf", src_ + "/P.cbl"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--dialect takes ibm or default, not 'mf'"), std::string::npos) << bad.err;

  // The corpus and the samples, one job and many: the same bytes.
  std::vector<std::string> paths = {(test::SourceDir() / "samples").string(), src_};
  // The corpus is optional; without one the comparison still runs on the samples and the fixture's
  // own sources.
  if (!test::CorpusDir().empty()) paths.push_back(test::CorpusDir().string());
  std::vector<std::string> one = {"--jobs", "1"};
  one.insert(one.end(), paths.begin(), paths.end());
  std::vector<std::string> many = {"--jobs", "7"};
  many.insert(many.end(), paths.begin(), paths.end());
  const test::CommandOutput a = Model(one);
  const test::CommandOutput b = Model(many);
  EXPECT_EQ(a.code, 0);
  // Records and messages must both keep their order when seven jobs finish in whatever order they
  // do. The exit status is checked on the first run alone.
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
}

// An EBCDIC program may hold X'00' bytes, which the walk's binary-file test would leave out.
TEST_F(ModelCommandTest, EbcdicSourcesInAWalkedFolderAreModelled) {
  std::string text =
      "       IDENTIFICATION DIVISION.\n"
      "       PROGRAM-ID. E.\n"
      "       DATA DIVISION.\n"
      "       WORKING-STORAGE SECTION.\n"
      "       01  E-NUL PIC X VALUE '?'.\n";
  std::string ebcdic;
  for (char c : text) {
    // The few characters of TEXT in code page 037.
    static const std::string latin = " .-'?0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
    static const unsigned char code[] = {
        0x40, 0x4b, 0x60, 0x7d, 0x00, 0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
        0xf9, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xd1, 0xd2, 0xd3, 0xd4,
        0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0x25};
    // Code and latin are parallel: a character's position in one gives its byte in the other. The
    // '?' is at position 4, where code has 0x00, and so the VALUE literal gets its X'00' byte. A
    // character added to text must be added to both, or find returns npos and the index runs past
    // the array.
    ebcdic += static_cast<char>(code[latin.find(c)]);
  }
  fs::create_directories(dir_.path() / "ebcdic");
  test::WriteFile(dir_.path() / "ebcdic/E.cbl", ebcdic);
  const test::CommandOutput o = Model({"--encoding", "ibm037", dir_ / "ebcdic"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find(R"("name":"E-NUL")"), std::string::npos) << o.out;
}

// Ctrl-C, SIGTERM and SIGHUP while the records go to --output FILE: the run ends as cancelled
// with FILE as it was and nothing left beside it, or, when the signal comes too late, finished.
TEST_F(ModelCommandTest, ASignalCancelsTheRunAndKeepsThePreviousOutput) {
  const fs::path corpus = dir_.path() / "corpus";
  fs::create_directories(corpus);
  std::string program =
      "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. BIG.\n"
      "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n       01  R.\n";
  // With the program record and the 01 level, 3000 fields make 3002 records a file, or 300,200
  // lines over the 100 files. The volume and the single job keep the run going long enough for a
  // signal to land in the middle.
  for (int i = 0; i < 3000; ++i) program += "           05  F" + std::to_string(i) + " PIC X.\n";
  for (int f = 0; f < 100; ++f)
    test::WriteFile(corpus / ("P" + std::to_string(f) + ".cbl"), program);
  const fs::path out = dir_.path() / "out";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // Each signal starts from a folder that holds old.jsonl alone, because the entry counts below
    // depend on it. The messages go to model.err outside this folder for the same reason.
    fs::remove_all(out);
    fs::create_directories(out);
    test::WriteFile(out / "old.jsonl", "old\n");
    const std::string err = dir_ / "model.err";
    std::vector<std::string> argv = {
        dhbatch_,       "model", "--jobs", "1", "--output", (out / "old.jsonl").string(),
        corpus.string()};
    const pid_t pid = test::SpawnQuietly(argv, err);
    ASSERT_NE(pid, -1);
    // The run has begun once its file stands beside the output.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Two entries mean old.jsonl and the file being written. When the deadline passes first, the
    // signal is sent all the same and the checks below accept either ending.
    while (std::distance(fs::directory_iterator(out), fs::directory_iterator()) < 2 &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The child has not been waited for yet, so its pid cannot have been reused, even if it has
    // already finished.
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The program must catch the signal and exit by itself; the default action would make
    // WIFEXITED false.
    ASSERT_TRUE(WIFEXITED(status)) << sig << ": ended by a signal";
    const int code = WEXITSTATUS(status);
    const std::string text = test::ReadFile(out / "old.jsonl");
    if (code == 2) {
      EXPECT_NE(test::ReadFile(err).find("Model cancelled; the previous output is kept."),
                std::string::npos)
          << test::ReadFile(err);
      EXPECT_EQ(text, "old\n");
    } else {
      EXPECT_EQ(code, 0) << sig;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100 * 3002) << sig;
    }
    // Holds for both endings: a cancelled run removes its unfinished file, and a finished one
    // leaves it under the output's name.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << sig;
  }
}

TEST_F(ModelCommandTest, AFileThatCannotBeReadIsNamedAndTheOthersAreStillWritten) {
  test::WriteFile(dir_.path() / "old.jsonl", "old\n");
  const test::CommandOutput o =
      Model({"--output", dir_ / "old.jsonl", dir_ / "missing.cbl", "--include", "*.cbl", src_});
  // The status reports the missing file, yet the output is still replaced with the records of what
  // could be read.
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("dhbatch: File not found: " + dir_ / "missing.cbl"), std::string::npos)
      << o.err;
  const std::string text = test::ReadFile(dir_.path() / "old.jsonl");
  // Calling rfind with position 0 tests for a prefix, so nothing of the old content may remain
  // ahead of the first record.
  EXPECT_EQ(text.rfind(R"({"record":"program","program":"P",)", 0), 0u) << text;
  // The copybook was left out of the walk by --include, and is still read where P COPYs it.
  EXPECT_NE(text.find("DATES.cpy"), std::string::npos);

  // A copybook named by itself gives no records; an unknown option is refused.
  const test::CommandOutput copybook = Model({src_ + "/DATES.cpy"});
  EXPECT_EQ(copybook.code, 0);
  EXPECT_EQ(copybook.out, "");
  EXPECT_EQ(Model({"--format", "jsonl", src_}).code, 2);
  EXPECT_EQ(Model({}).code, 2);
}

}  // namespace
}  // namespace datehunt
