// The previous set of a commit is set aside and freed by a detached cleaner: the command's own
// process frees nothing of it, a later run neither waits for the cleaner nor sees its files, a
// folder whose cleaner was killed is finished by the next run, and the cleaner removes only what
// a commit moved.
#include "engine/shell/previous_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/file_walk.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<fs::path> SetAsideFolders(const fs::path& dir) {
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (IsSetAsideFolder(e.path().filename().string())) folders.push_back(e.path());
  }
  return folders;
}

// Waits until no cleaner holds a set-aside folder of DIR: each hold ends with its cleaner.
void WaitForCleaners(const fs::path& dir) {
  for (const fs::path& folder : SetAsideFolders(dir)) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) continue;  // removed meanwhile
    flock(fd, LOCK_EX);
    close(fd);
  }
}

// The number of a process that has ended.
pid_t EndedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Every set goes to a cleaner while it lives, however small.
class CleanerForEverySet {
 public:
  CleanerForEverySet() { SetCleanerThreshold(0); }
  ~CleanerForEverySet() { SetCleanerThreshold(kCleanerThreshold); }
  CleanerForEverySet(const CleanerForEverySet&) = delete;
  CleanerForEverySet& operator=(const CleanerForEverySet&) = delete;
};

// Commits "new NAME" over each of NAMES in DIR.
void CommitNew(const fs::path& dir, const std::vector<std::string>& names) {
  std::vector<AtomicFile> files;
  for (const std::string& n : names) {
    auto f = AtomicFile::Create(dir / n);
    ASSERT_TRUE(f.ok());
    f->Write("new " + n + "\n");
    files.push_back(std::move(*f));
  }
  std::vector<AtomicFile*> set;
  for (AtomicFile& f : files) set.push_back(&f);
  ASSERT_TRUE(CommitFiles(dir.string(), set).ok());
}

TEST(PreviousFiles, ACommitReturnsWithTheNewSetAndItsCleanerRemovesThePreviousOne) {
  TempDir dir;
  const std::vector<std::string> targets = {"a.txt", "b.txt"};
  for (const std::string& t : targets) WriteFile(dir / t, "previous " + t + "\n");
  WriteFile(dir / "user.txt", "DATE\n");
  CleanerForEverySet every;
  CommitNew(dir.path(), targets);
  for (const std::string& t : targets) EXPECT_EQ(ReadFile(dir / t), "new " + t + "\n");
  for (const std::string& name : Names(dir.path())) {
    EXPECT_FALSE(TempFileOwner(name)) << name << " left beside the set";
  }
  WaitForCleaners(dir.path());
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "user.txt"}));
}

TEST(PreviousFiles, TellsASetAsideFolderByItsWholeName) {
  struct Case {
    const char* name;
    bool set_aside;
  };
  const Case cases[] = {
      {".dhold-1234-aB3xYz", true}, {".dhold-7-000000", true},
      {".dhold-1234-aB3xY", false},  // not the six characters of mkdtemp
      {".dhold--aB3xYz", false},    {".dhold-12a4-aB3xYz", false},
      {".dhold-old", false},  // a user's folder, never taken for ours
      {"dhold-1234-aB3xYz", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSetAsideFolder(c.name), c.set_aside) << c.name;
}

// A cleaner killed part-way (or a run ended once it had set its previous files aside, before its
// cleaner started) leaves a folder that no process holds: the next run hands it to its cleaner.
TEST(RecoverDataDir, AFolderWhoseCleanerWasKilledIsFreedByTheNextRun) {
  TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const fs::path folder = dir / (std::string(kSetAsideFolderPrefix) + dead + "-Ab12Cd");
  fs::create_directory(folder);
  WriteFile(folder / ("scanprt.txt.dhtmp-" + dead + "-Qw3rty"), "previous report\n");
  WriteFile(folder / ("scanprt.csv.dhtmp-" + dead + "-Zx9cvb"), "previous csv\n");
  WriteFile(dir / "scanprt.txt", "report\n");
  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  WaitForCleaners(dir.path());
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"scanprt.txt"}));
  EXPECT_EQ(ReadFile(dir / "scanprt.txt"), "report\n");
}

// A cleaner at work holds its folder. A run that starts meanwhile neither waits for it nor takes
// it, and its walks, with hidden files, do not list what is in it; once the cleaner has ended
// without finishing, the run after takes it.
TEST(RecoverDataDir, AFolderThatACleanerHoldsIsNeitherWaitedForNorSeen) {
  TempDir dir;
  const std::string pid = std::to_string(EndedProcess());
  const fs::path folder = dir / (std::string(kSetAsideFolderPrefix) + pid + "-Ab12Cd");
  fs::create_directory(folder);
  const std::string moved = "PAYDATE.cbl.dhtmp-" + pid + "-Qw3rty";
  WriteFile(folder / moved, "       01 WS-DATE PIC 9(6).\n");
  WriteFile(dir / "PAYDATE.cbl", "       01 WS-DATE PIC 9(6).\n");
  const int hold = open(folder.c_str(), O_RDONLY | O_DIRECTORY);  // as the cleaner holds it
  ASSERT_GE(hold, 0);
  ASSERT_EQ(flock(hold, LOCK_EX), 0);

  // The lock of the data directory is free, and taking it does not wait for the cleaner.
  Result<DirLock> lock = LockDataDir(dir.path(), std::chrono::milliseconds(0));
  ASSERT_TRUE(lock.ok()) << lock.error().message;
  EXPECT_TRUE(fs::exists(folder / moved));
  WalkOptions options;
  options.hidden = true;
  std::vector<std::string> walked;
  WalkDirectory(dir.path().string(), options, walked);
  EXPECT_EQ(walked, (std::vector<std::string>{(dir / "PAYDATE.cbl"), (dir / "datehunt.lck")}));

  close(hold);  // the cleaner ends before it is done
  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  WaitForCleaners(dir.path());
  EXPECT_FALSE(fs::exists(folder));
}

// The cleaner removes the regular files named as a commit names what it moves, and nothing else:
// a file someone put in the folder, a link (and what it leads to) or a folder named like a
// moved file stays, and so does the folder that holds them.
TEST(PreviousFiles, TheCleanerRemovesOnlyWhatACommitMovedThere) {
  TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const fs::path folder = dir / (std::string(kSetAsideFolderPrefix) + dead + "-Ab12Cd");
  fs::create_directory(folder);
  const std::string moved = "scanprt.txt.dhtmp-" + dead + "-Qw3rty";
  const std::string link = "scanprt.csv.dhtmp-" + dead + "-Zx9cvb";
  const std::string sub = "map.txt.dhtmp-" + dead + "-Mn8bvc";
  WriteFile(folder / moved, "previous report\n");
  WriteFile(folder / "notes.txt", "mine\n");
  WriteFile(dir / "kept.txt", "kept\n");
  fs::create_symlink(dir / "kept.txt", folder / link);
  fs::create_directory(folder / sub);
  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  WaitForCleaners(dir.path());
  ASSERT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{sub, "notes.txt", link}));
  EXPECT_EQ(ReadFile(folder / "notes.txt"), "mine\n");
  EXPECT_EQ(ReadFile(dir / "kept.txt"), "kept\n");
}

// A run killed part-way through its exchanges leaves its record; the next run finishes it and
// hands the previous files it finds (one put aside by an exchange, one still in place) to a
// cleaner: the set is the new one, whole, and nothing of the previous one is left.
TEST(RecoverDataDir, TheRecordIsFinishedAndItsPreviousFilesGoToTheCleaner) {
  TempDir dir;
  const std::string tag = ".dhtmp-" + std::to_string(EndedProcess()) + "-";
  WriteFile(dir / "b.txt", "new b\n");  // exchanged before the kill
  WriteFile(dir / ("b.txt" + tag + "Qw3rty"), "previous b\n");
  WriteFile(dir / "c.txt", "previous c\n");
  WriteFile(dir / ("c.txt" + tag + "Zx9cvb"), "new c\n");
  const std::string b_new = std::to_string(platform::FileIdentity(dir / "b.txt"));
  const std::string c_new =
      std::to_string(platform::FileIdentity(dir / ("c.txt" + tag + "Zx9cvb")));
  WriteFile(dir / std::string(kCommitRecordFile), "b.txt" + tag + "Qw3rty b.txt " + b_new +
                                                      " 6\nc.txt" + tag + "Zx9cvb c.txt " + c_new +
                                                      " 6\n");
  CleanerForEverySet every;
  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  EXPECT_EQ(ReadFile(dir / "b.txt"), "new b\n");
  EXPECT_EQ(ReadFile(dir / "c.txt"), "new c\n");
  WaitForCleaners(dir.path());
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"b.txt", "c.txt"}));
}

// A commit ended once it has set the previous files aside, before its cleaner starts: the new set
// is in place, the record is gone, and the next run frees the folder.
TEST(CommitFiles, AProcessEndedOnceThePreviousFilesAreSetAsideLeavesThemToTheNextRun) {
  {
    TempDir probe;
    WriteFile(probe / "x", "x");
    WriteFile(probe / "y", "y");
    if (platform::ExchangeFiles(probe / "x", probe / "y") != 0) {
      GTEST_SKIP() << "the file system of the temporary directory cannot exchange two files";
    }
  }
  TempDir dir;
  const std::vector<std::string> targets = {"a.txt", "b.txt", "c.txt"};
  for (const std::string& t : targets) WriteFile(dir / t, "previous " + t + "\n");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetCleanerThreshold(0);
    SetCommitStepWatcher([](int step) {
      if (step == 5) _exit(7);  // three files, the record removed, the files set aside
    });
    CommitNew(dir.path(), targets);
    _exit(4);  // the step was never reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
  for (const std::string& t : targets) EXPECT_EQ(ReadFile(dir / t), "new " + t + "\n");
  EXPECT_FALSE(fs::exists(dir / std::string(kCommitRecordFile)));
  const std::vector<fs::path> folders = SetAsideFolders(dir.path());
  ASSERT_EQ(folders.size(), 1u);
  std::set<std::string> aside;
  for (const auto& e : fs::directory_iterator(folders[0])) aside.insert(ReadFile(e.path()));
  EXPECT_EQ(aside,
            (std::set<std::string>{"previous a.txt\n", "previous b.txt\n", "previous c.txt\n"}));

  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  WaitForCleaners(dir.path());
  EXPECT_EQ(Names(dir.path()), targets);
}

// One system call of an strace log: the call, its arguments as written, its result.
struct TracedCall {
  std::string name;
  std::string args;
  long result = -1;
};

// The calls of each process that strace -ff wrote to LOG.PID, by process.
std::map<long, std::vector<TracedCall>> ParseTraces(const fs::path& log) {
  std::map<long, std::vector<TracedCall>> calls;
  const std::string prefix = log.filename().string() + ".";
  for (const auto& e : fs::directory_iterator(log.parent_path())) {
    const std::string file = e.path().filename().string();
    if (file.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
    for (const std::string& line : test::SplitLines(ReadFile(e.path()))) {
      const size_t open = line.find('(');
      const size_t equals = line.rfind(" = ");
      if (open == std::string::npos || equals == std::string::npos || open == 0) continue;
      TracedCall c;
      c.name = line.substr(0, open);
      const size_t close = line.rfind(')', equals);
      c.args = line.substr(open + 1, close - open - 1);
      c.result = std::strtol(line.c_str() + equals + 3, nullptr, 10);
      calls[pid].push_back(std::move(c));
    }
  }
  return calls;
}

// Seen in the system calls of a commit that holds the data directory's lock, as dhbatch does:
// the command's own process unlinks no previous file; another process (the cleaner) unlinks each,
// after it has closed the descriptor of the lock. With NO_EXCHANGE the exchange fails as on a
// file system without one (strace makes every renameat2 fail): then each previous file is
// linked into the set-aside folder before the rename over it, which then frees nothing.
void CheckTracedCommit(bool no_exchange) {
  if (!test::OnPath("strace")) GTEST_SKIP() << "strace (Debian package strace) is not installed";
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directory(data);
  const std::vector<std::string> targets = {"a.txt", "b.txt"};
  for (const std::string& t : targets) WriteFile(data / t, std::string("previous\n"));
  const std::string log = dir / "strace.log";
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options =
      "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  static constexpr const char* kTraced =
      "trace=openat,close,close_range,flock,unlink,unlinkat,link,linkat,rename,renameat,renameat2,"
      "clone,clone3";
  std::vector<std::string> argv = {"strace", "-ff", "-qq",        "-s", "4096", "-o",
                                   log,      "-E",  asan_options, "-e", kTraced};
  if (no_exchange) argv.insert(argv.end(), {"-e", "inject=renameat2:error=EINVAL"});
  argv.insert(argv.end(), {DH_COMMIT_SET_PROBE, data.string(), "a.txt", "b.txt"});
  const test::CommandOutput o = test::RunCommand(argv, dir.path());
  if (o.code != 0 && (o.err.find("ptrace") != std::string::npos ||
                      o.err.find("Operation not permitted") != std::string::npos)) {
    GTEST_SKIP() << "strace cannot trace here: " << o.err;
  }
  if (o.code != 0 && no_exchange) {
    GTEST_SKIP() << "this system's rename is a renameat2 too, which strace makes fail: " << o.err;
  }
  ASSERT_EQ(o.code, 0) << o.err;
  const long self = std::strtol(o.out.c_str(), nullptr, 10);
  ASSERT_GT(self, 0) << o.out;
  for (const std::string& t : targets) EXPECT_EQ(ReadFile(data / t), "new " + t + "\n");

  const std::string lock_name = (data / std::string(kLockFile)).string();
  const std::map<long, std::vector<TracedCall>> traces = ParseTraces(log);
  long lock_fd = -1;
  for (const TracedCall& c : traces.count(self) ? traces.at(self) : std::vector<TracedCall>{}) {
    if (c.name == "openat" && c.result >= 0 &&
        c.args.find('"' + lock_name + '"') != std::string::npos) {
      lock_fd = c.result;
    }
  }
  // The command's own process: its first thread and every thread it started (strace -ff writes
  // a log for each).
  std::set<long> own = {self};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [tid, calls] : traces) {
      if (!own.count(tid)) continue;
      for (const TracedCall& c : calls) {
        if (c.name.rfind("clone", 0) == 0 && c.result > 0 &&
            c.args.find("CLONE_THREAD") != std::string::npos) {
          grew = own.insert(c.result).second || grew;
        }
      }
    }
  }
  std::map<bool, int> freed;     // by the command's own process, by another: the files unlinked
  std::set<std::string> linked;  // the targets linked aside
  std::set<std::string> renamed_over;  // the targets renamed over, each after its link
  for (const auto& [pid, calls] : traces) {
    bool lock_closed = false;
    for (const TracedCall& c : calls) {
      if (c.name == "close" && std::strtol(c.args.c_str(), nullptr, 10) == lock_fd) {
        lock_closed = true;
      } else if (c.name == "close_range" && c.result == 0) {
        char* end = nullptr;
        const long first = std::strtol(c.args.c_str(), &end, 10);
        const unsigned long last = std::strtoul(end + 1, nullptr, 10);
        if (lock_fd >= first && static_cast<unsigned long>(lock_fd) <= last) lock_closed = true;
      } else if ((c.name == "unlink" || c.name == "unlinkat") &&
                 c.args.find(".dhtmp-") != std::string::npos && c.result == 0) {
        ++freed[own.count(pid) > 0];
        if (!own.count(pid)) {
          EXPECT_TRUE(lock_closed) << "the cleaner holds the lock: " << c.args;
        }
      }
      for (const std::string& t : targets) {
        const std::string target = '"' + (data / t).string() + '"';
        if (c.result != 0 || c.args.find(target) == std::string::npos) continue;
        if (c.name.rfind("link", 0) == 0 && c.args.find("/.dhold-") != std::string::npos) {
          linked.insert(t);
        } else if (c.name.rfind("rename", 0) == 0 && c.args.ends_with(target) && linked.count(t)) {
          renamed_over.insert(t);
        }
      }
    }
  }
  ASSERT_GE(lock_fd, 0) << "no open of " << lock_name;
  EXPECT_EQ(freed[true], 0) << "the command's own process freed the previous set";
  EXPECT_EQ(freed[false], 2);
  if (no_exchange) {
    EXPECT_EQ(renamed_over, (std::set<std::string>(targets.begin(), targets.end())));
  }
  EXPECT_TRUE(SetAsideFolders(data).empty());
}

TEST(PreviousFiles, TheCommandFreesNothingOfThePreviousSetAndItsCleanerHoldsNoLock) {
  CheckTracedCommit(false);
}

TEST(PreviousFiles, WithoutAnExchangeEachPreviousFileIsLinkedAsideBeforeTheRenameOverIt) {
  CheckTracedCommit(true);
}

}  // namespace
}  // namespace datehunt
