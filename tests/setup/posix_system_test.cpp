// The POSIX operating-system layer of the starter: environment, files, copies and the start.
#include "setup/posix_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/test_support.h"

namespace datehunt::setup {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Runs the starter's system layer against the real file system, environment and process start.
// Files live in a temporary directory of each test, while the process environment is shared, so
// the test that changes it saves and restores the variables. The environment lookup is also tested
// alone on a hand-made block. The last test starts a real script and learns its arguments from a
// file the script writes, since the two processes share nothing else.
int argc = 1;
char arg0[] = "posix_system_test";
char* argv[] = {arg0, nullptr};

// Qt keeps a reference to argc and uses argv as long as the application lives, so both are
// globals. The object is built on first use.
QCoreApplication& App() {
  static QCoreApplication app(argc, argv);
  return app;
}

TEST(LookUpEnvironment, ComparesNamesWithoutCase) {
  // The block ends with a null pointer, as environ does. An entry without = is no variable, "TMP="
  // is present but empty, and "X==y" splits at its first =, which leaves "=y".
  const char* block[] = {"PATH=/bin", "temp=/var/scratch", "TEMP=/second", "TMP=", "ODD", "X==y",
                         nullptr};
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"TEMP", "/var/scratch"},  // the first entry of either case wins
      {"Temp", "/var/scratch"}, {"TMP", ""},
      {"ODD", std::nullopt},    {"X", "=y"},
      {"TEM", std::nullopt},    {"TEMPX", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LookUpEnvironment(block, c.name), c.expected);
  }
  EXPECT_EQ(LookUpEnvironment(nullptr, "TEMP"), std::nullopt);
}

TEST(PosixSystem, FindsFilesAndDirectoriesByTheirFullForm) {
  TempDir dir;
  PosixSystem system("/unused/setup", nullptr);
  WriteFile(dir / "INSTALL.EXE", "x");
  fs::create_directory(dir / "DISK");
  EXPECT_EQ(system.FindFile(dir / "INSTALL.EXE"), dir / "INSTALL.EXE");
  EXPECT_EQ(system.FindFile(dir / "install.exe"), std::nullopt) << "names compare exactly";
  EXPECT_EQ(system.FindFile(dir / "DISK"), std::nullopt) << "a directory is not a file";
  EXPECT_EQ(system.FindDirectory(dir / "DISK"), dir / "DISK");
  // A trailing slash is dropped from the full form, except for the root, which consists of nothing
  // else.
  EXPECT_EQ(system.FindDirectory(dir / "DISK/"), dir / "DISK");
  EXPECT_EQ(system.FindDirectory("/"), "/");
  EXPECT_EQ(system.FindDirectory(dir / "INSTALL.EXE"), std::nullopt);
  EXPECT_EQ(system.FindDirectory(dir / "NONE"), std::nullopt);

  std::string relative = fs::relative(dir.path() / "DISK", fs::current_path()).string();
  EXPECT_EQ(system.FindDirectory(relative), dir / "DISK");

  EXPECT_TRUE(system.CreateDirectory(dir / "NEW"));
  EXPECT_TRUE(fs::is_directory(dir / "NEW"));
  // Creating a directory that exists counts as failure, so a caller has to look for it first.
  EXPECT_FALSE(system.CreateDirectory(dir / "NEW"));
  EXPECT_FALSE(system.CreateDirectory(dir / "A/B/C")) << "one level at a time";
}

TEST(PosixSystem, TemporaryDirectoryFallsBackToTmp) {
  PosixSystem system("/unused/setup", nullptr);
  // Kept so that the end of the test can put them back; a variable that was not set stays unset.
  std::optional<std::string> temp = system.Environment("TEMP");
  std::optional<std::string> tmp = system.Environment("TMP");
  ::unsetenv("TEMP");
  ::unsetenv("TMP");
  EXPECT_EQ(TemporaryDirectory(system), "/tmp/");
  TempDir dir;
  ::setenv("tmp", (dir / "lower").c_str(), 1);
  // The variable is set in lower case and names a directory that does not exist yet: the lookup
  // ignores case, and the directory is created on the way.
  EXPECT_EQ(TemporaryDirectory(system), dir / "lower" + "/");
  EXPECT_TRUE(fs::is_directory(dir / "lower"));
  ::unsetenv("tmp");
  if (temp) ::setenv("TEMP", temp->c_str(), 1);
  if (tmp) ::setenv("TMP", tmp->c_str(), 1);
}

TEST(PosixSystem, CopiesExpandAndOnlyTheInstallerRuns) {
  TempDir dir;
  PosixSystem system("/unused/setup", nullptr);
  std::string compressed =
      (test::SourceDir() / "tests" / "fixtures" / "setup" / "five_literals.tx_").string();
  WriteFile(dir / "plain", "plain");
  ::chmod((dir / "plain").c_str(), 0755);
  // The last argument decides whether the copy may run, not the mode of the source: "plain" has
  // mode 0755, yet its copy cannot be executed.
  EXPECT_TRUE(system.Copy(compressed, dir / "INSTALL.EXE", true));
  EXPECT_TRUE(system.Copy(dir / "plain", dir / "DORNEVAL.INF", false));
  EXPECT_FALSE(system.Copy(dir / "missing", dir / "DORNEVAL.DLL", false));
  EXPECT_EQ(ReadFile(dir / "INSTALL.EXE"), "hello");
  EXPECT_EQ(ReadFile(dir / "DORNEVAL.INF"), "plain");
  EXPECT_EQ(::access((dir / "INSTALL.EXE").c_str(), X_OK), 0);
  EXPECT_NE(::access((dir / "DORNEVAL.INF").c_str(), X_OK), 0);
  EXPECT_FALSE(fs::exists(dir / "DORNEVAL.DLL"));
}

// Waits for the started program to write FILE; the program runs detached from this process.
std::string WaitForFile(const std::string& file) {
  // Polls for at most 500 * 20 ms, ten seconds. The .done file is made after the record is
  // complete, so the record is not read half written.
  for (int i = 0; i < 500 && !fs::exists(file + ".done"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ReadFile(file);
}

TEST(PosixSystem, StartsTheProgramWithItsArgumentsWithoutAShell) {
  App();
  TempDir dir;
  PosixSystem system("/unused/setup", nullptr);
  std::string record = dir / "record";
  std::string program = dir / "installer";
  // The script writes each argument on a line of its own; "$@" keeps an argument with blanks in
  // one piece.
  WriteFile(program,
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\ntouch '" + record + ".done'\n");
  ::chmod(program.c_str(), 0755);
  // A shell would split this at the blank and the semicolon and run touch, creating "injected".
  // Passed as a plain argument it arrives unchanged.
  const std::string tricky = dir / "a b;$(touch " + (dir / "injected") + ")";
  ASSERT_TRUE(system.Start(program, {tricky, "/media/disk"}));
  EXPECT_EQ(WaitForFile(record), tricky + "\n/media/disk\n");
  EXPECT_FALSE(fs::exists(dir / "injected"));

  // A program that is missing or lacks the execute permission is reported by Start itself, not
  // later.
  EXPECT_FALSE(system.Start(dir / "no-such-program", {"a", "b"}));
  WriteFile(dir / "not-executable", "#!/bin/sh\n");
  EXPECT_FALSE(system.Start(dir / "not-executable", {"a", "b"}));
}

}  // namespace
}  // namespace datehunt::setup
