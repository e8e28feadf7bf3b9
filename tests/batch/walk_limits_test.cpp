// dhbatch over the trees that a plain walk loses without a word: a folder the user cannot read,
// named with its reason while the rest is scanned and the run fails, and a file that lies deeper
// than the system takes a name whole, which is scanned, cross-referenced, listed and assessed.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Output = test::CommandOutput;

class WalkLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    ASSERT_EQ(Run({"terms", "add", "date"}).code, 0);
  }

  // Runs dhbatch with --data-dir DATA and ARGS, after the words PREFIX.
  Output Run(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {dhbatch_, "--data-dir", data_});
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir.path());
  }

  TempDir dir;
  std::string data_ = dir / "data";
  std::string dhbatch_;
};

TEST_F(WalkLimitsTest, AFolderThatCannotBeReadIsNamedTheOthersScannedAndTheRunFails) {
  const std::string src = dir / "src";
  fs::create_directories(dir.path() / "src" / "sub");
  WriteFile(dir / "src/a.cbl", "       MOVE WS-DATE TO X.\n");
  WriteFile(dir / "src/sub/b.cbl", "       MOVE WS-DATE TO Y.\n");
  const std::string sub = dir / "src/sub";
  const std::optional<std::vector<std::string>> bound = test::BoundByPermissions();
  if (!bound) GTEST_SKIP() << "root without setpriv: permissions cannot be made to bind";
  ASSERT_EQ(chmod(sub.c_str(), 0), 0);
  std::vector<std::string> probe = *bound;
  probe.insert(probe.end(), {"ls", sub});
  const bool binds = test::RunCommand(probe, dir.path()).code != 0;
  Output scan, verbose, sarif, added;
  if (binds) {
    scan = Run({"scan", src}, *bound);
    verbose = Run({"--verbose", "scan", src}, *bound);
    sarif = Run({"scan", "--format", "sarif", src}, *bound);
    added = Run({"files", "add", src}, *bound);
  }
  chmod(sub.c_str(), 0700);
  if (!binds) GTEST_SKIP() << "permissions do not bind this user";

  const std::string told = " Cannot open the folder " + sub + ": Permission denied\n";
  EXPECT_EQ(scan.code, 2);
  EXPECT_EQ(scan.err, told);
  EXPECT_EQ(scan.out.substr(0, 38), "Scanned 1 of 2 files, 1 lines, 1 hits;") << scan.out;
  EXPECT_EQ(verbose.code, 2);
  EXPECT_NE(verbose.err.find("Completed processing " + (dir / "src/a.cbl") + "\n" + told),
            std::string::npos)
      << verbose.err;
  EXPECT_EQ(sarif.code, 2);
  EXPECT_NE(sarif.out.find("\"executionSuccessful\":false"), std::string::npos) << sarif.out;
  EXPECT_NE(sarif.out.find("\"Cannot open the folder " + sub + ": Permission denied\""),
            std::string::npos)
      << sarif.out;
  EXPECT_EQ(added.code, 2);
  EXPECT_EQ(added.err,
            "Cannot open the folder " + sub + ": Permission denied; its files are not added.\n");
  EXPECT_EQ(Run({"files", "list"}).out, fs::weakly_canonical(dir / "src/a.cbl").string() + "\n");
}

// The file lies 5,049 characters below the estate's folder, past PATH_MAX.
TEST_F(WalkLimitsTest, AFileDeeperThanPathMaxIsScannedListedAndAssessed) {
  const std::string estate = dir / "estate";
  fs::create_directory(estate);
  const std::string deep = test::MakeDeepFile(
      estate, std::string(100, 'd'), 49, std::string(96, 'P') + ".cbl",
      "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. DEEP.\n       MOVE WS-DATE TO X.\n");
  ASSERT_EQ(deep.size() - estate.size() - 1, 5049u);
  ASSERT_GT(deep.size(), size_t{PATH_MAX});

  for (const std::string& path : {estate, deep}) {
    Output o = Run({"scan", path});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.substr(0, 38), "Scanned 1 of 1 files, 3 lines, 1 hits;") << o.out;
  }
  Output o = Run({"xref"});
  EXPECT_EQ(o.code, 0) << o.err;
  const std::string map = ReadFile(fs::path(data_) / "mapprt.txt");
  EXPECT_NE(map.find(" DATE" + std::string(77, ' ') + "0000003 " + estate), std::string::npos)
      << map;

  ASSERT_EQ(Run({"files", "add", estate}).code, 0);
  const std::string top = fs::weakly_canonical(estate).string();
  EXPECT_EQ(Run({"files", "list"}).out, top + deep.substr(estate.size()) + "\n");

  // The page shows the lines around the hit, read from the file, not "missing".
  const std::string page = dir / "page.html";
  o = Run({"assess", "--html", page, estate});
  EXPECT_EQ(o.code, 0) << o.err;
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find("PROGRAM-ID. DEEP."), std::string::npos);
}

}  // namespace
}  // namespace datehunt
