// The flushes to disk of the durable lists: what each call does with its file or directory, and
// the error it gives back when it cannot.
#include <gtest/gtest.h>

#include <cerrno>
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

}  // namespace
}  // namespace datehunt
