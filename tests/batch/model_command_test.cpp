// dhbatch model: its records against docs/model.schema.json, the same output for any number of
// jobs, --dialect, --output, walked folders, and the exit status when a file cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

class ModelCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    fs::create_directories(src_);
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
  EXPECT_NE(text.find(R"("defined":{"file":")" + src_ +
                      R"(/DATES.cpy","line":1,"copybook":"DATES.cpy"})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("occurs":{"min":2,"max":2,"depending_on":"WS-BIN","indexed_by":[]})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("not_understood":"not understood: UNKNOWN-CLAUSE")"), std::string::npos);
  const test::CommandOutput v = Check(dir_.path() / "model.jsonl");
  if (v.code == 77) GTEST_SKIP() << v.out;
  EXPECT_EQ(v.code, 0) << v.out << v.err;
  std::string spoiled = text;
  spoiled.replace(spoiled.find("\"usage\":\"binary\""), 16, "\"usage\":\"bin\"");
  test::WriteFile(dir_.path() / "spoiled.jsonl", spoiled);
  EXPECT_EQ(Check(dir_.path() / "spoiled.jsonl").code, 1);
}

TEST_F(ModelCommandTest, TheDialectSizesBinaryItemsAndTheJobsChangeNothing) {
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
  const test::CommandOutput bad = Model({"--dialect", "mf", src_ + "/P.cbl"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--dialect takes ibm or default, not 'mf'"), std::string::npos) << bad.err;

  // The corpus and the samples, one job and many: the same bytes.
  std::vector<std::string> paths = {(test::SourceDir() / "samples").string(), src_};
  if (!test::CorpusDir().empty()) paths.push_back(test::CorpusDir().string());
  std::vector<std::string> one = {"--jobs", "1"};
  one.insert(one.end(), paths.begin(), paths.end());
  std::vector<std::string> many = {"--jobs", "7"};
  many.insert(many.end(), paths.begin(), paths.end());
  const test::CommandOutput a = Model(one);
  const test::CommandOutput b = Model(many);
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
}

TEST_F(ModelCommandTest, AFileThatCannotBeReadIsNamedAndTheOthersAreStillWritten) {
  test::WriteFile(dir_.path() / "old.jsonl", "old\n");
  const test::CommandOutput o =
      Model({"--output", dir_ / "old.jsonl", dir_ / "missing.cbl", "--include", "*.cbl", src_});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("dhbatch: File not found: " + dir_ / "missing.cbl"), std::string::npos)
      << o.err;
  const std::string text = test::ReadFile(dir_.path() / "old.jsonl");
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
