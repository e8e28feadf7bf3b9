// The flushes to disk of the durable lists and the exchange of the generated outputs: what each
// call does with its files or directory, and the error it gives back when it cannot.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/platform/platform.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// The bytes still in the stdio buffer are written out before the flush to disk, so a file flushed
// and then read through another handle holds them all.
TEST(DiskFlush, AFileIsFlushedWithWhatItsBufferHeld) {
  test::TempDir dir;
  const std::string path = dir / "user.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  static char buffer[4096];
  std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
  std::fputs("DATE\nYEAR\n", file);
  EXPECT_EQ(platform::FlushToDisk(file), 0);
  EXPECT_EQ(test::ReadFile(path), "DATE\nYEAR\n");
  std::fclose(file);
}

TEST(DiskFlush, ADirectoryIsFlushedOrItsErrorIsGiven) {
  test::TempDir dir;
  test::WriteFile(dir / "plain.txt", "x\n");
  struct Case {
    std::string dir;
    int error;
    bool flushed;
  };
  for (const Case& c : {Case{dir.path().string(), 0, true}, Case{dir / "missing", ENOENT, false},
                        Case{dir / "plain.txt", ENOTDIR, false}}) {
    bool flushed = !c.flushed;
    EXPECT_EQ(platform::FlushDirectoryToDisk(c.dir, flushed), c.error) << c.dir;
    EXPECT_EQ(flushed, c.flushed) << c.dir;
  }
}

// Two names swap their files, identities and all; a missing name is ENOENT and changes nothing.
TEST(FileExchange, TwoNamesSwapTheirFiles) {
  test::TempDir dir;
  const std::string a = dir / "a.txt";
  const std::string b = dir / "b.txt";
  test::WriteFile(a, "new\n");
  test::WriteFile(b, "previous\n");
  const std::uint64_t id_a = platform::FileIdentity(a);
  const std::uint64_t id_b = platform::FileIdentity(b);
  ASSERT_NE(id_a, 0u);
  ASSERT_NE(id_a, id_b);
  EXPECT_EQ(platform::FileIdentity(dir / "missing"), 0u);
  const int err = platform::ExchangeFiles(a, b);
  if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
    GTEST_SKIP() << "the file system of the temporary directory cannot exchange two files";
  }
  ASSERT_EQ(err, 0);
  EXPECT_EQ(test::ReadFile(a), "previous\n");
  EXPECT_EQ(test::ReadFile(b), "new\n");
  EXPECT_EQ(platform::FileIdentity(b), id_a);
  EXPECT_EQ(platform::FileIdentity(a), id_b);
  EXPECT_EQ(platform::ExchangeFiles(a, dir / "missing"), ENOENT);
  EXPECT_EQ(test::ReadFile(a), "previous\n");
}

}  // namespace
}  // namespace datehunt
