// dhbatch under faults, run as a user runs it: files that fail to read, runs at the same time,
// signals and kills in the middle of a run, a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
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

class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
  }

  std::vector<std::string> Argv(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {dhbatch_, "--data-dir", data_};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  Output Run(const std::vector<std::string>& args) {
    return test::RunCommand(Argv(args), dir.path());
  }
  std::string Data(const std::string& name) const { return (fs::path(data_) / name).string(); }

  TempDir dir;
  std::string data_ = dir / "data";
  std::string dhbatch_;
};

// Whether reading FILE fails with EIO, as /proc/self/mem does at its start on Linux.
bool ReadFailsWithEio(const char* file) {
  int fd = open(file, O_RDONLY);
  if (fd < 0) return false;
  char c;
  const bool eio = read(fd, &c, 1) < 0 && errno == EIO;
  close(fd);
  return eio;
}

// /proc/self/mem is a regular file whose first read fails with EIO: a real read error without a
// failing disk. A scan lists it as not read and exits 1; a report whose input fails to read ends
// with the reason.
TEST_F(FaultsTest, AFileThatFailsToReadIsNamedAndTheRunFails) {
  if (!ReadFailsWithEio("/proc/self/mem")) GTEST_SKIP() << "/proc/self/mem does not fail here";
  WriteFile(dir / "a.cbl", "MOVE DATE TO X.\n");
  ASSERT_EQ(Run({"terms", "add", "DATE"}).code, 0);
  Output o = Run({"scan", "--jobs", "1", "/proc/self/mem", dir / "a.cbl"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find(" Cannot read /proc/self/mem: Input/output error\n"), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out.substr(0, 38), "Scanned 1 of 2 files, 1 lines, 1 hits;") << o.out;
  EXPECT_EQ(ReadFile(Data("scanprt.txt")).find("/proc/self/mem"), std::string::npos);

  // assess goes on from the outputs without the file, and still fails.
  o = Run({"assess", "/proc/self/mem", dir / "a.cbl"});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.out.find("Files scanned:  1 of 2"), std::string::npos) << o.out;

  for (const char* command : {"xref", "summary"}) {
    fs::remove(Data("scanprt.txt"));
    fs::create_symlink("/proc/self/mem", Data("scanprt.txt"));
    o = Run({command});
    EXPECT_EQ(o.code, 1) << command;
    EXPECT_EQ(o.err, "Cannot read scanprt.txt: Input/output error. Ending Run.\n") << command;
  }
  fs::remove(Data("scanstat.txt"));
  fs::create_symlink("/proc/self/mem", Data("scanstat.txt"));
  o = Run({"stats"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "Cannot read scanstat.txt: Input/output error. Ending Run.\n");
}

}  // namespace
}  // namespace datehunt
