// dhbatch fields end to end: the reports of the fixtures of tests/fixtures/fields against whole
// files (UPDATE_GOLDEN=1 rewrites them), the four reports put in place as one set, the JSON Lines
// scored against the labelled set, the SARIF against its schema, a baseline and --fail-on, and
// the errors of its options.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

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

const char* const kReports[] = {"fldprt.txt", "fldprt.csv", "impact.txt", "impact.csv"};

class FieldsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    // The run date of the title lines; the horizon's date is given with --as-of.
    setenv("SOURCE_DATE_EPOCH", "1798848000", 1);  // 2027-01-02
    fs::create_directories(dir_.path() / "src");
    for (const auto& e : fs::directory_iterator(test::SourceDir() / "tests/fixtures/fields")) {
      if (e.is_regular_file()) fs::copy_file(e.path(), dir_.path() / "src" / e.path().filename());
    }
  }

  // dhbatch fields ARGS, run in the test's folder so that the files are named "src/...".
  test::CommandOutput Fields(const std::vector<std::string>& args) {
    std::string script =
        "cd '" + dir_.path().string() + "' && exec '" + dhbatch_ + "' --data-dir data fields";
    for (const std::string& a : args) script += " '" + a + "'";
    return test::RunCommand({"sh", "-c", script}, dir_.path());
  }

  std::string Data(const std::string& name) { return test::ReadFile(dir_.path() / "data" / name); }

  test::CommandOutput Python(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"python3"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir_.path());
  }

  test::TempDir dir_;
  std::string dhbatch_;
};

TEST_F(FieldsCommandTest, ReportsOfTheFixturesAreTheGoldenFiles) {
  const test::CommandOutput o = Fields({"--as-of", "2027-01-04", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  const fs::path expected = test::SourceDir() / "tests/fixtures/fieldout/expected";
  for (const char* name : {"fldprt.txt", "impact.txt", "fldprt.csv", "impact.csv"}) {
    const std::string actual = Data(name);
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
      test::WriteFile(expected / name, actual);
      continue;
    }
    EXPECT_EQ(actual, test::ReadFile(expected / name)) << name;
  }
  // The programs are put in file order whatever the order the workers finish them in.
  std::vector<std::string> one_job;
  for (const char* name : kReports) one_job.push_back(Data(name));
  for (const char* jobs : {"1", "7"}) {
    ASSERT_EQ(Fields({"--jobs", jobs, "--as-of", "2027-01-04", "src"}).code, 0);
    for (size_t i = 0; i < std::size(kReports); ++i) {
      EXPECT_EQ(Data(kReports[i]), one_job[i]) << kReports[i] << " with --jobs " << jobs;
    }
  }
}

// A run whose --output cannot be made leaves every report as it was: the four are one set.
TEST_F(FieldsCommandTest, TheReportsAreReplacedTogetherOrNotAtAll) {
  ASSERT_EQ(Fields({"--as-of", "2027-01-04", "src"}).code, 0);
  for (const char* name : kReports) test::WriteFile(dir_.path() / "data" / name, "old\n");
  const test::CommandOutput bad = Fields({"--as-of", "2027-01-04", "--format", "jsonl", "--output",
                                          "no/such/folder/out.jsonl", "src"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("no/such/folder/out.jsonl"), std::string::npos) << bad.err;
  for (const char* name : kReports) EXPECT_EQ(Data(name), "old\n") << name;
  ASSERT_EQ(Fields({"--as-of", "2027-01-04", "src"}).code, 0);
  for (const char* name : kReports) EXPECT_NE(Data(name), "old\n") << name;
}

TEST_F(FieldsCommandTest, AnUnreadableFileIsNamedAndTheOthersAreReported) {
  const test::CommandOutput o = Fields({"--as-of", "2027-01-04", "src", "src/MISSING.cbl"});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("MISSING.cbl"), std::string::npos) << o.err;
  EXPECT_NE(Data("fldprt.txt").find(" PROGRAM WINDOW  src/WINDOW.cbl"), std::string::npos);

  // Two programs of one PROGRAM-ID are both reported, each naming the other, and stderr says so.
  fs::create_directories(dir_.path() / "copy");
  fs::copy_file(dir_.path() / "src/WINDOW.cbl", dir_.path() / "copy/WINDOW.cbl");
  const test::CommandOutput twice = Fields({"--as-of", "2027-01-04", "src/WINDOW.cbl", "copy"});
  EXPECT_EQ(twice.code, 0) << twice.err;
  EXPECT_NE(twice.err.find("dhbatch: warning: PROGRAM-ID WINDOW is that of src/WINDOW.cbl, "
                           "copy/WINDOW.cbl; a CALL of it is followed into each\n"),
            std::string::npos)
      << twice.err;
  EXPECT_NE(Data("fldprt.txt").find(" PROGRAM-ID ALSO OF copy/WINDOW.cbl:"), std::string::npos);
}

TEST_F(FieldsCommandTest, BadOptionsAreUsageErrorsThatNameTheValue) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--as-of", "2027-02-30", "src"}, "2027-02-30"},
      {{"--horizon", "ten", "src"}, "--horizon takes a number of years from 0 to 1000, not 'ten'"},
      {{"--format", "csv", "src"}, "--format takes jsonl or sarif, not 'csv'"},
      {{"--fail-on", "new", "src"}, "--fail-on new needs --baseline"},
      {{"--seeds", "no-such-seeds.txt", "src"}, "cannot read the seeds file no-such-seeds.txt"},
      {{"--baseline", "src/WINDOW.cbl", "src"}, "not a baseline: src/WINDOW.cbl"},
      {{"--as-of", "2027-01-04"}, "fields needs a PATH"},
  };
  for (const Case& c : cases) {
    const test::CommandOutput o = Fields(c.args);
    EXPECT_EQ(o.code, 2) << c.says;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.says << ": " << o.err;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "data/fldprt.txt"));
}

// Ctrl-C, SIGTERM and SIGHUP stop the run and keep the previous reports, or come too late and
// the run ends as it would have.
TEST_F(FieldsCommandTest, ASignalCancelsTheRunAndKeepsThePreviousReports) {
  const fs::path corpus = dir_.path() / "corpus";
  fs::create_directories(corpus);
  std::string program =
      "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. BIG.\n"
      "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n       01  R.\n";
  for (int i = 0; i < 3000; ++i) program += "           05  F" + std::to_string(i) + " PIC X.\n";
  for (int f = 0; f < 100; ++f) {
    test::WriteFile(corpus / ("P" + std::to_string(f) + ".cbl"), program);
  }
  const fs::path data = dir_.path() / "data";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    fs::remove_all(data);
    fs::create_directories(data);
    for (const char* name : kReports) test::WriteFile(data / name, "old\n");
    const std::string err = (dir_.path() / "fields.err").string();
    std::vector<std::string> argv = {dhbatch_,  "--data-dir", data.string(),
                                     "fields",  "--jobs",     "1",
                                     "--as-of", "2027-01-04", corpus.string()};
    const pid_t pid = test::SpawnQuietly(argv, err);
    ASSERT_NE(pid, -1);
    // The run has begun once it holds the data directory's lock and has its shipped files.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(data / "datewrds.txt") && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << sig << ": ended by a signal";
    const int code = WEXITSTATUS(status);
    if (code == 2) {
      EXPECT_NE(test::ReadFile(err).find("Fields cancelled; the previous outputs are kept."),
                std::string::npos)
          << test::ReadFile(err);
      for (const char* name : kReports) EXPECT_EQ(test::ReadFile(data / name), "old\n") << name;
    } else {
      EXPECT_EQ(code, 0) << sig;
      EXPECT_NE(test::ReadFile(data / "fldprt.txt").find(" PROGRAM BIG "), std::string::npos);
    }
  }
}

// The user's seeds make date items of items that nothing else does, each with the reason "user";
// a list of 10,000 names is taken like a short one.
TEST_F(FieldsCommandTest, SeedsFromTheCommandLineAndAFileMakeDateItems) {
  ASSERT_EQ(Fields({"--as-of", "2027-01-04", "src/CENTURY.cbl"}).code, 0);
  EXPECT_EQ(Data("fldprt.csv").find("\"WS-LINE\""), std::string::npos);
  std::string names;
  for (int i = 0; i < 10000; ++i) names += "NO-SUCH-ITEM-" + std::to_string(i) + "\n";
  names += "ws-line\n";
  test::WriteFile(dir_.path() / "seeds.txt", names);
  for (const std::vector<std::string>& seeds :
       {std::vector<std::string>{"--seed", "ws-line"}, {"--seeds", "seeds.txt"}}) {
    std::vector<std::string> args = {"--as-of", "2027-01-04", "src/CENTURY.cbl"};
    args.insert(args.begin(), seeds.begin(), seeds.end());
    const test::CommandOutput o = Fields(args);
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string csv = Data("fldprt.csv");
    const size_t row = csv.find(",\"WS-LINE\",");
    ASSERT_NE(row, std::string::npos) << seeds[0] << "\n" << csv;
    EXPECT_NE(csv.find(",\"user WS-LINE", row), std::string::npos) << csv.substr(row, 200);
  }
}

// The records scored against the labelled fixtures: the figures are printed for the log; the
// test holds only that the scorer reads every record and that the run found something.
TEST_F(FieldsCommandTest, JsonLinesAreScoredAgainstTheLabelledFixtures) {
  const test::CommandOutput o =
      Fields({"--as-of", "2027-01-04", "--format", "jsonl", "--output", "fields.jsonl", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  const test::CommandOutput score =
      Python({(test::SourceDir() / "tools/field_score.py").string(), "fields", "--labels",
              (test::SourceDir() / "tests/labels/fixtures").string(), "--output",
              (dir_.path() / "fields.jsonl").string(), "--root", "src"});
  ASSERT_EQ(score.code, 0) << score.err;
  std::printf("%s", score.out.c_str());
  EXPECT_NE(score.out.find("recall"), std::string::npos) << score.out;

  // Every record, with its baseline states too, follows docs/fields.schema.json; a spoiled copy
  // does not, or the check would prove nothing.
  ASSERT_EQ(Fields({"--as-of", "2027-01-04", "--format", "jsonl", "--output", "again.jsonl",
                    "--baseline", "fields.jsonl", "src"})
                .code,
            0);
  const auto check = [&](const std::string& file) {
    return Python({(test::SourceDir() / "tests/support/check_hits.py").string(), "jsonl",
                   (test::SourceDir() / "docs/fields.schema.json").string(),
                   (dir_.path() / file).string()});
  };
  for (const char* file : {"fields.jsonl", "again.jsonl"}) {
    const test::CommandOutput checked = check(file);
    if (checked.code == 77) GTEST_SKIP() << "python3-jsonschema is not installed";
    EXPECT_EQ(checked.code, 0) << file << ": " << checked.out;
  }
  std::string spoiled = test::ReadFile(dir_.path() / "fields.jsonl");
  const size_t at = spoiled.find("\"year_digits\":");
  ASSERT_NE(at, std::string::npos);
  spoiled.replace(at, 14, "\"year_digits\":3,\"x\":");
  test::WriteFile(dir_.path() / "spoiled.jsonl", spoiled);
  EXPECT_EQ(check("spoiled.jsonl").code, 1);
}

TEST_F(FieldsCommandTest, SarifFollowsTheSchemaAndABaselineMarksTheNewRisks) {
  const test::CommandOutput o =
      Fields({"--as-of", "2027-01-04", "--format", "sarif", "--output", "fields.sarif", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  const test::CommandOutput check =
      Python({(test::SourceDir() / "tests/support/check_hits.py").string(), "sarif",
              (test::SourceDir() / "tests/support/schemas/sarif-2.1.0.json").string(),
              (dir_.path() / "fields.sarif").string()});
  if (check.code == 77) GTEST_SKIP() << "python3-jsonschema is not installed";
  EXPECT_EQ(check.code, 0) << check.out;

  // Against its own output nothing is new; with a program more, its risks are.
  const test::CommandOutput same =
      Fields({"--as-of", "2027-01-04", "--baseline", "fields.sarif", "--fail-on", "new", "src"});
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_NE(("\n" + same.err).find("\n0 new, "), std::string::npos) << same.err;
  const test::CommandOutput fewer = Fields(
      {"--as-of", "2027-01-04", "--format", "jsonl", "--output", "old.jsonl", "src/WINDOW.cbl"});
  ASSERT_EQ(fewer.code, 0) << fewer.err;
  const test::CommandOutput more =
      Fields({"--as-of", "2027-01-04", "--baseline", "old.jsonl", "--fail-on", "new", "src"});
  const test::CommandOutput any = Fields({"--as-of", "2027-01-04", "--fail-on", "any", "src"});
  const bool risks =
      test::ReadFile(dir_.path() / "fields.sarif").find("\"ruleId\"") != std::string::npos;
  EXPECT_EQ(any.code, risks ? 1 : 0) << any.err;
  EXPECT_EQ(more.code, risks ? 1 : 0) << more.err;
}

}  // namespace
}  // namespace datehunt
