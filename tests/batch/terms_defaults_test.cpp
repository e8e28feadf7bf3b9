// dhbatch terms defaults over data directories of earlier releases: an untouched copy of an
// earlier release's criteria.txt or dhhelp.txt gets this release's, a changed one is kept, and
// the command says which list it loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell/list_file.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each test runs the program named by DHBATCH on a temporary directory of its own, then compares
// the exit code, stdout and the files left in the data directory. Expected texts come from the
// source tree, so they follow the shipped lists when those change.
class TermsDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    // GTEST_SKIP returns from SetUp and googletest then leaves out the test body, so Run is not
    // reached with an empty dhbatch_.
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    fs::create_directories(data_);
  }

  // The program and its data directory go in front, so {"terms", "defaults"} runs as dhbatch
  // --data-dir DIR/data terms defaults.
  test::CommandOutput Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {dhbatch_, "--data-dir", data_};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir.path());
  }
  static std::string Shipped(const std::string& name) {
    return ReadFile(test::SourceDir() / "data" / name);
  }
  static std::string Fixture(const std::string& name) {
    return ReadFile(test::SourceDir() / "tests" / "fixtures" / "shipped" / name);
  }
  size_t ShippedTerms() const {
    return ReadListFile((test::SourceDir() / "data" / "criteria.txt").string()).size();
  }

  // Members are initialised in declaration order and data_ is built from dir, so dir has to stay
  // ahead of it.
  TempDir dir;
  std::string data_ = dir / "data";
  std::string dhbatch_;
};

TEST_F(TermsDefaultsTest, ANewDataDirectoryGetsThisReleasesList) {
  test::CommandOutput o = Run({"terms", "defaults"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "user.txt now holds the " + std::to_string(ShippedTerms()) + " terms of " +
                       (dir / "data/criteria.txt") +
                       ": the default list shipped with this version.\n");
  EXPECT_EQ(ReadFile(dir / "data/user.txt"), Shipped("criteria.txt"));
}

TEST_F(TermsDefaultsTest, AnEarlierReleasesCopiesAreReplacedAndSaidSo) {
  WriteFile(dir / "data/criteria.txt", Fixture("criteria-1.txt"));
  WriteFile(dir / "data/dhhelp.txt", Fixture("dhhelp-1.txt"));
  test::CommandOutput o = Run({"terms", "defaults"});
  EXPECT_EQ(o.code, 0) << o.err;
  // The whole output is compared, so this also holds that dhhelp.txt is replaced without a line of
  // its own.
  EXPECT_EQ(o.out, (dir / "data/criteria.txt") +
                       " was the default list of an earlier version; it is now this version's.\n"
                       "user.txt now holds the " +
                       std::to_string(ShippedTerms()) + " terms of " + (dir / "data/criteria.txt") +
                       ": the default list shipped with this version.\n");
  EXPECT_EQ(ReadFile(dir / "data/criteria.txt"), Shipped("criteria.txt"));
  EXPECT_EQ(ReadFile(dir / "data/dhhelp.txt"), Shipped("dhhelp.txt"));
  EXPECT_EQ(ReadFile(dir / "data/user.txt"), Shipped("criteria.txt"));
}

TEST_F(TermsDefaultsTest, AChangedListIsKeptAndLoadedAsItIs) {
  // One added line is enough to make each file differ from the earlier release's text it starts
  // from.
  const std::string mine = Fixture("criteria-2.txt") + "POLICY-YEAR\n";
  const std::string my_help = Fixture("dhhelp-3.txt") + "Ask Jo about dates.\n";
  WriteFile(dir / "data/criteria.txt", mine);
  WriteFile(dir / "data/dhhelp.txt", my_help);
  test::CommandOutput o = Run({"terms", "defaults"});
  EXPECT_EQ(o.code, 0) << o.err;
  // The message names the list beside the program, not the one in the source tree: /opt/dh/dhbatch
  // gives /opt/dh/data/criteria.txt.
  const std::string shipped = (fs::path(dhbatch_).parent_path() / "data" / "criteria.txt").string();
  // The count is that of the kept file with its added term, so ShippedTerms() would be the wrong
  // figure here.
  EXPECT_EQ(o.out, "user.txt now holds the " +
                       std::to_string(ReadListFile(dir / "data/criteria.txt").size()) +
                       " terms of " + (dir / "data/criteria.txt") +
                       ": a list changed in the data directory, which is kept as it is (this "
                       "version ships " +
                       shipped + ").\n");
  EXPECT_EQ(ReadFile(dir / "data/criteria.txt"), mine);
  EXPECT_EQ(ReadFile(dir / "data/dhhelp.txt"), my_help);
  EXPECT_EQ(ReadFile(dir / "data/user.txt"), mine);
}

}  // namespace
}  // namespace datehunt
