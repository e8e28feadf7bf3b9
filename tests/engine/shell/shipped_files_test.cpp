#include "engine/shell/shipped_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/shell/data_dir.h"
#include "engine/shell/sha256.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first padded block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "op"
       "qrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Bytes above 127 and a zero byte, as `printf '\x00\xff\x80' | sha256sum` gives.
      {std::string("\x00\xff\x80", 3),
       "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.bytes), c.digest) << c.bytes.size();
}

fs::path ShippedFixture(const std::string& name) {
  return test::SourceDir() / "tests" / "fixtures" / "shipped" / name;
}

// The list files as this release ships them are known versions: a release that changes one
// and forgets its checksum would leave every data directory with the old file.
TEST(ShippedFilesTest, TheFilesOfThisReleaseAreKnownVersions) {
  for (const char* name : {"criteria.txt", "dhhelp.txt", "datewrds.txt", "dateshrt.txt"}) {
    EXPECT_TRUE(IsShippedVersion(name, ReadFile(test::SourceDir() / "data" / name))) << name;
  }
}

TEST(ShippedFilesTest, ClassifiesACopyAgainstTheShippedFile) {
  const std::string current = ReadFile(test::SourceDir() / "data" / "criteria.txt");
  const std::string earlier = ReadFile(ShippedFixture("criteria-2.txt"));
  const std::string mine = earlier + "MYTERM\n";
  const std::string crlf = "DATE\r\n";
  struct Case {
    const std::string* copy;
    const std::string* shipped;
    ShippedCopy expected;
  };
  const Case cases[] = {
      {nullptr, &current, ShippedCopy::kMissing},  {&current, &current, ShippedCopy::kCurrent},
      {&earlier, &current, ShippedCopy::kEarlier}, {&mine, &current, ShippedCopy::kChanged},
      {&crlf, &current, ShippedCopy::kChanged},    {&current, nullptr, ShippedCopy::kCurrent},
      {&earlier, nullptr, ShippedCopy::kEarlier},  {&mine, nullptr, ShippedCopy::kChanged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyShippedCopy("criteria.txt", c.copy, c.shipped), c.expected);
  }
  // A version of one file is no version of another.
  EXPECT_FALSE(IsShippedVersion("dhhelp.txt", earlier));
}

class DataDirUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(shipped);
    for (const char* name : {"criteria.txt", "dhhelp.txt"}) {
      fs::copy_file(test::SourceDir() / "data" / name, shipped / name);
    }
    fs::create_directories(home);
  }

  TempDir dir;
  fs::path shipped = dir.path() / "shipped";
  fs::path home = dir.path() / "home";
};

TEST_F(DataDirUpgradeTest, AnEarlierReleasesCopyGetsThisReleasesFile) {
  struct Case {
    const char* name;
    const char* fixture;
  };
  const Case cases[] = {{"criteria.txt", "criteria-1.txt"}, {"criteria.txt", "criteria-2.txt"},
                        {"criteria.txt", "criteria-3.txt"}, {"dhhelp.txt", "dhhelp-1.txt"},
                        {"dhhelp.txt", "dhhelp-2.txt"},     {"dhhelp.txt", "dhhelp-3.txt"}};
  for (const Case& c : cases) {
    const std::string current = ReadFile(shipped / c.name);
    if (ReadFile(ShippedFixture(c.fixture)) == current) continue;  // the fixture is this release
    fs::copy_file(ShippedFixture(c.fixture), home / c.name, fs::copy_options::overwrite_existing);
    auto data = PrepareDataDir(home, shipped);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(ReadFile(home / c.name), current) << c.fixture;
    EXPECT_EQ(data->refreshed(), std::vector<std::string>{c.name}) << c.fixture;
    // The next start finds this release's file and leaves it.
    data = PrepareDataDir(home, shipped);
    EXPECT_TRUE(data->refreshed().empty());
  }
}

TEST_F(DataDirUpgradeTest, AChangedCopyIsNeverTouched) {
  const std::string earlier = ReadFile(ShippedFixture("criteria-2.txt"));
  const std::string current = ReadFile(shipped / "criteria.txt");
  const std::string changed[] = {
      earlier + "MYTERM\n",                   // a term added
      earlier.substr(0, earlier.size() - 1),  // the last line end taken away
      "DATE\r\nYEAR\r\n",                     // another line end
      "",                                     // emptied
      // The last terms of this release's list deleted: whole lines, the first bytes of the
      // shipped file, and still the user's list, not a copy cut short.
      current.substr(0, current.find('\n', current.size() / 2) + 1),
      current.substr(0, current.find('\n') + 1),
  };
  for (const std::string& bytes : changed) {
    WriteFile(home / "criteria.txt", bytes);
    auto data = PrepareDataDir(home, shipped);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(ReadFile(home / "criteria.txt"), bytes);
    EXPECT_TRUE(data->refreshed().empty());
  }
}

TEST_F(DataDirUpgradeTest, WithoutTheShippedFilesNothingIsReplaced) {
  fs::copy_file(ShippedFixture("criteria-1.txt"), home / "criteria.txt");
  auto data = PrepareDataDir(home, {});
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(ReadFile(home / "criteria.txt"), ReadFile(ShippedFixture("criteria-1.txt")));
  // A shipped folder without the file leaves the copy too.
  fs::remove(shipped / "criteria.txt");
  data = PrepareDataDir(home, shipped);
  EXPECT_EQ(ReadFile(home / "criteria.txt"), ReadFile(ShippedFixture("criteria-1.txt")));
}

}  // namespace
}  // namespace datehunt
