// The names a scan reads: which source names them, their order, names given twice, and what a
// walk tells of a name (the binary-file test left to the reader, a folder it could not read)
// handed on to the scan or taken into a list.
#include "engine/source/scan_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/shell/messages.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  test::WriteFile(path, bytes);
}

// A name as handed on, below ROOT, with the walk's marks.
using Handed = std::tuple<std::string, bool, int>;

std::vector<Handed> HandedBy(const ScanNames& names, const fs::path& root,
                             const std::string& scan_list, Status* status = nullptr) {
  std::vector<Handed> handed;
  Status s = names.Each(scan_list, [&](WalkedFile file) {
    std::string name = file.name;
    if (!root.empty() && fs::path(name).is_absolute()) {
      name = fs::path(name).lexically_relative(root).string();
    }
    handed.emplace_back(name, file.binary_untested, file.folder_error);
  });
  if (status != nullptr) *status = s;
  return handed;
}

// Named paths keep the order they are given in, a folder's files in their place in walk order,
// a name given twice is scanned twice, and a name that does not exist is handed on as given.
TEST(ScanNames, PathsKeepTheirOrderAndTheirRepeats) {
  TempDir tree;
  WriteFile(tree / "b.cbl", "B\n");
  WriteFile(tree / "dir/z.cbl", "Z\n");
  WriteFile(tree / "dir/a.cbl", "A\n");
  WriteFile(tree / "dir/sub/m.cbl", "M\n");
  ScanNames names;
  Status given = NameArguments({tree / "b.cbl", tree / "dir", tree / "gone.cbl", tree / "b.cbl"},
                               {}, false, {.binary = true}, names);
  ASSERT_TRUE(given.ok());
  EXPECT_TRUE(names.Walks());
  EXPECT_EQ(HandedBy(names, tree.path(), {}), (std::vector<Handed>{{"b.cbl", false, 0},
                                                                   {"dir/a.cbl", false, 0},
                                                                   {"dir/sub/m.cbl", false, 0},
                                                                   {"dir/z.cbl", false, 0},
                                                                   {"gone.cbl", false, 0},
                                                                   {"b.cbl", false, 0}}));
}

// Without --binary the walk leaves the binary-file test to the reader: the scan gets the mark
// and tests the file itself; a list leaves the file out, as the walk would have.
TEST(ScanNames, TheBinaryTestLeftToTheReaderIsHandedOn) {
  TempDir tree;
  WriteFile(tree / "dir/a.cbl", "A\n");
  WriteFile(tree / "dir/b.bin", std::string("B\0B\n", 4));
  ScanNames names;
  ASSERT_TRUE(NameArguments({tree / "dir"}, {}, false, {}, names).ok());
  EXPECT_EQ(HandedBy(names, tree.path(), {}),
            (std::vector<Handed>{{"dir/a.cbl", true, 0}, {"dir/b.bin", true, 0}}));
  Result<std::vector<std::string>> list = names.List({});
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(*list, (std::vector<std::string>{tree / "dir/a.cbl"}));
  std::vector<std::string> failed;
  EXPECT_EQ(ExpandPaths({tree / "dir"}, {}, [&](const WalkedFile& f) { failed.push_back(f.name); }),
            (std::vector<std::string>{tree / "dir/a.cbl"}));
  EXPECT_TRUE(failed.empty());
}

// A folder the walk cannot read stands in the place of its files with its reason: the scan
// tells it as a file it could not open, a list of names for scan.txt leaves it out and says so.
TEST(ScanNames, AFolderThatCannotBeReadIsHandedOnWithItsReason) {
  TempDir tree;
  WriteFile(tree / "dir/a.cbl", "A\n");
  WriteFile(tree / "dir/locked/b.cbl", "B\n");
  WriteFile(tree / "dir/z.cbl", "Z\n");
  test::PermissionsBind bind;
  chmod((tree / "dir/locked").c_str(), 0);
  const bool binds = bind.ok();
  ScanNames names;
  ASSERT_TRUE(NameArguments({tree / "dir"}, {}, false, {.binary = true}, names).ok());
  const std::vector<Handed> handed = HandedBy(names, tree.path(), {});
  std::vector<std::string> failed;
  const std::vector<std::string> listed = ExpandPaths(
      {tree / "dir"}, {.binary = true}, [&](const WalkedFile& f) { failed.push_back(f.name); });
  chmod((tree / "dir/locked").c_str(), 0700);
  if (!binds) GTEST_SKIP() << "permissions do not bind this user";
  EXPECT_EQ(handed,
            (std::vector<Handed>{
                {"dir/a.cbl", false, 0}, {"dir/locked", false, EACCES}, {"dir/z.cbl", false, 0}}));
  EXPECT_EQ(listed, (std::vector<std::string>{tree / "dir/a.cbl", tree / "dir/z.cbl"}));
  EXPECT_EQ(failed, (std::vector<std::string>{tree / "dir/locked"}));
}

// The first source that is set names the files: the list, the walk, the USER field, scan.txt.
TEST(ScanNames, TheFirstSourceSetNamesTheFiles) {
  TempDir dir;
  const std::string scan_list = dir / "scan.txt";
  WriteFile(scan_list, "one.cbl  \n\ntwo.cbl\r\n");
  const auto walk = [](const NameSink& add) { add({"walked.cbl", true}); };
  struct Case {
    const char* what;
    ScanNames names;
    std::vector<Handed> handed;
  };
  const std::vector<Case> cases = {
      {"list",
       {std::vector<std::string>{"x", "x"}, walk, "user.cbl"},
       {{"x", false, 0}, {"x", false, 0}}},
      {"walk", {std::nullopt, walk, "user.cbl"}, {{"walked.cbl", true, 0}}},
      {"user", {std::nullopt, nullptr, "user.cbl   "}, {{"user.cbl", false, 0}}},
      {"scan.txt",
       {std::nullopt, nullptr, "   "},
       {{"one.cbl", false, 0}, {"", false, 0}, {"two.cbl", false, 0}}},
  };
  for (const Case& c : cases) {
    Status status;
    EXPECT_EQ(HandedBy(c.names, {}, scan_list, &status), c.handed) << c.what;
    EXPECT_TRUE(status.ok()) << c.what;
    EXPECT_EQ(c.names.FromScanList(), c.handed.size() == 3) << c.what;
    EXPECT_EQ(c.names.Walks(), std::string(c.what) == "walk") << c.what;
  }
}

// A missing or empty scan.txt ends the run with its message.
TEST(ScanNames, AMissingOrEmptyScanListEndsTheRun) {
  TempDir dir;
  WriteFile(dir / "empty.txt", "");
  for (const std::string& list : {dir / "missing.txt", dir / "empty.txt"}) {
    Result<std::vector<std::string>> names = ScanNames{}.List(list);
    ASSERT_FALSE(names.ok()) << list;
    EXPECT_EQ(names.error().message, kInputMissingMessage) << list;
  }
}

// --files-from lists: one name a line or NUL-separated, read before the scan; their names
// follow the PATHs; a list that cannot be read is named; with nothing given scan.txt is kept.
TEST(ScanNames, ListsOfFilesFollowThePaths) {
  TempDir dir;
  WriteFile(dir / "lines.txt", "l1.cbl\r\n\nl2.cbl");
  WriteFile(dir / "nul.txt", std::string("n1 .cbl\0\0n2.cbl\0", 16));
  ScanNames names;
  ASSERT_TRUE(NameArguments({dir / "gone.cbl"}, {dir / "lines.txt"}, false, {}, names).ok());
  EXPECT_EQ(
      HandedBy(names, dir.path(), {}),
      (std::vector<Handed>{{"gone.cbl", false, 0}, {"l1.cbl", false, 0}, {"l2.cbl", false, 0}}));
  ScanNames nul;
  ASSERT_TRUE(NameArguments({}, {dir / "nul.txt"}, true, {}, nul).ok());
  EXPECT_EQ(HandedBy(nul, {}, {}),
            (std::vector<Handed>{{"n1 .cbl", false, 0}, {"n2.cbl", false, 0}}));

  ScanNames unread;
  Status failed = NameArguments({}, {dir / "lines.txt", dir / "no-list.txt"}, false, {}, unread);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "cannot read the list of files " + (dir / "no-list.txt"));
  EXPECT_TRUE(unread.FromScanList());
  ScanNames none;
  ASSERT_TRUE(NameArguments({}, {}, false, {}, none).ok());
  EXPECT_TRUE(none.FromScanList());
}

}  // namespace
}  // namespace datehunt
