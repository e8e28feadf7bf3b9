// dhbatch under faults, run as a user runs it: files that fail to read, runs at the same time,
// signals and kills in the middle of a run, a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Output = test::CommandOutput;

// dhbatch's exit status of a run that ended with one of its messages.
constexpr int kFailed = 2;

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
  EXPECT_EQ(o.code, kFailed);
  EXPECT_NE(o.err.find(" Cannot read /proc/self/mem: Input/output error\n"), std::string::npos)
      << o.err;
  EXPECT_EQ(o.out.substr(0, 38), "Scanned 1 of 2 files, 1 lines, 1 hits;") << o.out;
  EXPECT_EQ(ReadFile(Data("scanprt.txt")).find("/proc/self/mem"), std::string::npos);

  // assess goes on from the outputs without the file, and still fails.
  o = Run({"assess", "/proc/self/mem", dir / "a.cbl"});
  EXPECT_EQ(o.code, kFailed);
  EXPECT_NE(o.out.find("Files scanned:  1 of 2"), std::string::npos) << o.out;

  for (const char* command : {"xref", "summary"}) {
    fs::remove(Data("scanprt.txt"));
    fs::create_symlink("/proc/self/mem", Data("scanprt.txt"));
    o = Run({command});
    EXPECT_EQ(o.code, kFailed) << command;
    EXPECT_EQ(o.err, "Cannot read scanprt.txt: Input/output error. Ending Run.\n") << command;
  }
  fs::remove(Data("scanstat.txt"));
  fs::create_symlink("/proc/self/mem", Data("scanstat.txt"));
  o = Run({"stats"});
  EXPECT_EQ(o.code, kFailed);
  EXPECT_EQ(o.err, "Cannot read scanstat.txt: Input/output error. Ending Run.\n");
}

// The outputs of each command, which must always be one run's whole set; the last of each is the
// record of the run that made the set.
const std::vector<std::vector<std::string>> kOutputSets = {
    {"scanprt.txt", "scanprt.csv", "scanstat.txt", "scanrun.txt"},
    {"map.txt", "sortmap.txt", "mapprt.txt", "mapprt.csv", "maprun.txt"},
    {"summary.txt", "sumprt.txt", "sumprt.csv", "sumrun.txt"},
    {"statprt.txt", "statprt.csv", "statrun.txt"},
};

using Snapshot = std::map<std::string, std::string>;

Snapshot Outputs(const fs::path& data) {
  Snapshot s;
  for (const auto& set : kOutputSets) {
    for (const std::string& name : set) {
      std::error_code ec;
      s[name] = fs::exists(data / name, ec) ? ReadFile(data / name) : "(missing)";
    }
  }
  return s;
}

// Names in DATA that a run leaves only while it runs: the commit record and temporary files,
// whatever their naming (TARGET.dhtmp-PID-XXXXXX, or TARGET and any other suffix).
std::vector<std::string> Leftovers(const fs::path& data) {
  std::vector<std::string> targets = {"user.txt", "scan.txt"};
  for (const auto& set : kOutputSets) targets.insert(targets.end(), set.begin(), set.end());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    bool temporary = name.find(".dhtmp-") != std::string::npos || name == "datehunt.commit";
    for (const std::string& target : targets) {
      temporary =
          temporary || (name.size() > target.size() + 1 && name.rfind(target + ".", 0) == 0);
    }
    if (temporary) names.push_back(name);
  }
  return names;
}

// Which of the runs OLD and NEW each command's set in DATA is whole from: "" when every set is
// one of the two, else the first file of a set that is mixed.
std::string MixedSet(const fs::path& data, const Snapshot& old_set, const Snapshot& new_set) {
  const Snapshot now = Outputs(data);
  for (const auto& set : kOutputSets) {
    bool all_old = true;
    bool all_new = true;
    for (const std::string& name : set) {
      all_old = all_old && now.at(name) == old_set.at(name);
      all_new = all_new && now.at(name) == new_set.at(name);
    }
    if (!all_old && !all_new) return set[0];
  }
  return {};
}

// COBOL-like sources with date references: FILES files of LINES lines each, named after TAG.
std::vector<std::string> MakeCorpus(const fs::path& dir, const std::string& tag, int files,
                                    int lines) {
  fs::create_directories(dir);
  std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>()(tag)));
  const char* words[] = {"MOVE WS-DATE TO OUT-DATE.", "ADD 1 TO WS-YEAR.",
                         "COMPUTE X = Y + 1.",        "IF JULIAN-DAY > 365",
                         "DISPLAY CENTURY-FLAG.",     "PERFORM 100-MONTH-END."};
  std::vector<std::string> paths;
  for (int f = 0; f < files; ++f) {
    std::string text;
    for (int l = 0; l < lines; ++l) {
      text += std::to_string(100000 + l) + " " + words[rng() % 6] + " " + tag + "\n";
    }
    const fs::path path = dir / (tag + std::to_string(f) + ".cbl");
    WriteFile(path, text);
    paths.push_back(path.string());
  }
  return paths;
}

// A program started without waiting for it.
struct Child {
  pid_t pid = -1;
  std::optional<int> code;  // once it has ended
  // Its exit code, or 128 and the signal that ended it.
  int Wait() {
    if (code) return *code;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *code;
  }
  // Whether it has ended, without waiting for it.
  bool Ended() {
    int status = 0;
    if (!code && waitpid(pid, &status, WNOHANG) == pid) {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return code.has_value();
  }
};

Child Spawn(const std::vector<std::string>& argv, const fs::path& err_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Two assessments of different sources, old then new, with their whole outputs.
class TwoRunsTest : public FaultsTest {
 protected:
  void SetUp() override {
    FaultsTest::SetUp();
    if (IsSkipped()) return;
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    old_paths_ = MakeCorpus(dir.path() / "old", "OLD", 4, 300);
    new_paths_ = MakeCorpus(dir.path() / "new", "NEW", 8, 1500);
    ASSERT_EQ(Run({"terms", "defaults"}).code, 0);
    ASSERT_EQ(Assess(new_paths_), 0);
    new_ = Outputs(data_);
    ASSERT_EQ(Assess(old_paths_), 0);
    old_ = Outputs(data_);
    for (const auto& [name, bytes] : old_) ASSERT_NE(bytes, new_.at(name)) << name;
    fs::copy(data_, dir / "old-data", fs::copy_options::recursive);
  }
  int Assess(const std::vector<std::string>& paths) {
    std::vector<std::string> args = {"assess"};
    args.insert(args.end(), paths.begin(), paths.end());
    return Run(args).code;
  }
  std::vector<std::string> AssessArgv(const std::vector<std::string>& paths) const {
    std::vector<std::string> argv = Argv({"assess"});
    argv.insert(argv.end(), paths.begin(), paths.end());
    return argv;
  }
  // The data directory back to the old run's outputs.
  void ResetToOld() {
    fs::remove_all(data_);
    fs::copy(dir / "old-data", data_, fs::copy_options::recursive);
  }

  std::vector<std::string> old_paths_;
  std::vector<std::string> new_paths_;
  Snapshot old_;
  Snapshot new_;
};

// kill -9 at random points of an assessment: once the next run has started, every command's
// outputs are the old run's or the new run's, whole, and no temporary file is left.
TEST_F(TwoRunsTest, KillNineAnywhereLeavesWholeSetsOnceTheNextRunHasStarted) {
  ResetToOld();
  auto start = std::chrono::steady_clock::now();
  Child whole = Spawn(AssessArgv(new_paths_), dir / "assess.err");
  ASSERT_EQ(whole.Wait(), 0) << ReadFile(dir / "assess.err");
  const auto length = std::chrono::steady_clock::now() - start;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(length).count();

  std::mt19937 rng(11);
  std::uniform_int_distribution<long long> at(0, micros + micros / 10);
  // Under the sanitizers a run is several times slower, and what they look for shows in a few
  // trials: there the kills are fewer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const int trials = 15;
#else
  const int trials = 100;
#endif
  int left_litter = 0;
  int left_record = 0;
  int killed = 0;
  for (int trial = 0; trial < trials; ++trial) {
    ResetToOld();
    const long long delay = at(rng);
    Child child = Spawn(AssessArgv(new_paths_), dir / "assess.err");
    ASSERT_GT(child.pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(child.pid, SIGKILL);
    if (child.Wait() == 128 + SIGKILL) ++killed;
    const std::vector<std::string> left = Leftovers(data_);
    if (!left.empty()) ++left_litter;
    if (std::find(left.begin(), left.end(), "datehunt.commit") != left.end()) ++left_record;
    ASSERT_EQ(Run({"terms", "list"}).code, 0);  // the next run
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << "trial " << trial;
    EXPECT_EQ(MixedSet(data_, old_, new_), "")
        << "trial " << trial << " killed after " << delay << " us";
  }
  std::printf(
      "assess takes %lld us; %d of %d kills struck it, %d left files to clean, %d a commit "
      "record\n",
      static_cast<long long>(micros), killed, trials, left_litter, left_record);
}

// A run over an earlier set exchanges each output with its earlier version and then deletes the
// earlier ones: right after it, the directory holds the new set and nothing under a temporary
// name, without a later run to clean up.
TEST_F(TwoRunsTest, ARunOverAnEarlierSetLeavesOnlyTheNewSet) {
  ResetToOld();
  ASSERT_EQ(Assess(new_paths_), 0);
  EXPECT_EQ(Leftovers(data_), std::vector<std::string>());
  EXPECT_EQ(Outputs(data_), new_);
}

// SIGTERM, SIGHUP and Ctrl-C in the middle of a run cancel it: the previous outputs stay, and the
// run removes its own temporary files before it ends.
// A run record that cannot be put in place (a directory stands in its name) fails its command
// and leaves the whole earlier set, the reports included, as they were.
TEST_F(TwoRunsTest, ARunRecordThatCannotBeWrittenLeavesTheWholeEarlierSet) {
  struct Case {
    const char* command;
    size_t set;
  };
  for (const Case c : {Case{"xref", 1}, Case{"summary", 2}, Case{"stats", 3}}) {
    ResetToOld();
    std::vector<std::string> scan = {"scan"};
    scan.insert(scan.end(), new_paths_.begin(), new_paths_.end());
    ASSERT_EQ(Run(scan).code, 0) << c.command;
    const std::string record = kOutputSets[c.set].back();
    fs::remove(Data(record));
    fs::create_directory(Data(record));
    const Output o = Run({c.command});
    EXPECT_EQ(o.code, kFailed) << c.command << ": " << o.err;
    EXPECT_NE(o.err.find(record), std::string::npos) << o.err;
    for (const std::string& name : kOutputSets[c.set]) {
      if (name == record) continue;
      EXPECT_EQ(ReadFile(Data(name)), old_.at(name)) << c.command << " replaced " << name;
    }
    EXPECT_TRUE(Leftovers(data_).empty()) << c.command;
  }
}

TEST_F(TwoRunsTest, SignalsCancelTheRunAndItLeavesNothingBehind) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    ResetToOld();
    Child child = Spawn(AssessArgv(new_paths_), dir / "assess.err");
    ASSERT_GT(child.pid, 0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Leftovers(data_).empty() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child.pid, sig);
    const int code = child.Wait();
    const std::string err = ReadFile(dir / "assess.err");
    // The signal may come as the run puts its last set in place: then it has finished.
    EXPECT_TRUE(code == kFailed || code == 0) << sig << ": " << code << " " << err;
    if (code == kFailed) {
      EXPECT_NE(err.find("ancelled"), std::string::npos) << err;
    }
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << sig;
    EXPECT_EQ(MixedSet(data_, old_, new_), "") << sig;
  }
}

// Runs at the same time take turns on the data directory: every entry added is kept, and the
// scan outputs are one run's set.
TEST_F(TwoRunsTest, RunsAtTheSameTimeTakeTurns) {
  ResetToOld();
  std::vector<Child> children;
  for (int i = 0; i < 20; ++i) {
    children.push_back(Spawn(Argv({"terms", "add", "TERM" + std::to_string(i)}),
                             dir / ("terms" + std::to_string(i) + ".err")));
  }
  for (Child& c : children) EXPECT_EQ(c.Wait(), 0);
  const std::string list = Run({"terms", "list"}).out;
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(list.find("TERM" + std::to_string(i) + "\n"), std::string::npos) << i;
  }

  for (int pair = 0; pair < 10; ++pair) {
    ResetToOld();
    std::vector<std::string> old_scan = Argv({"scan"});
    old_scan.insert(old_scan.end(), old_paths_.begin(), old_paths_.end());
    std::vector<std::string> new_scan = Argv({"scan"});
    new_scan.insert(new_scan.end(), new_paths_.begin(), new_paths_.end());
    Child a = Spawn(old_scan, dir / "a.err");
    Child b = Spawn(new_scan, dir / "b.err");
    EXPECT_EQ(a.Wait(), 0) << ReadFile(dir / "a.err");
    EXPECT_EQ(b.Wait(), 0) << ReadFile(dir / "b.err");
    EXPECT_EQ(MixedSet(data_, old_, new_), "") << pair;
  }
}

TEST_F(FaultsTest, ABusyDataDirectoryIsNamedAndNothingChanges) {
  ASSERT_EQ(Run({"terms", "add", "DATE"}).code, 0);
  const int fd = open(Data("datehunt.lck").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  Output o = test::RunCommand(
      {dhbatch_, "--lock-wait", "0.3", "--data-dir", data_, "terms", "add", "YEAR"}, dir.path());
  close(fd);
  EXPECT_EQ(o.code, kFailed);
  EXPECT_EQ(o.err, "The data directory " + data_ +
                       " is busy: another DATEHUNT run is using it. Try again when it has "
                       "finished.\n");
  EXPECT_EQ(Run({"terms", "list"}).out, "DATE\n");
}

// A file system of a few hundred kilobytes, mounted for the test (which needs root for it).
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at, const char* size = "size=384k") : at_(at) {
    fs::create_directories(at);
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, size) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool ok() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// Fills the file system of DIR until a write fails.
void Fill(const fs::path& dir) {
  const int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

// On a full disk every command fails with the reason, keeps its previous outputs and leaves no
// temporary file.
TEST_F(FaultsTest, AFullDiskIsToldAndEveryCommandKeepsItsPreviousSet) {
  SmallDisk disk(dir.path() / "small");
  if (!disk.ok()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  data_ = (dir.path() / "small" / "data").string();
  const std::vector<std::string> small = MakeCorpus(dir.path() / "src", "S", 2, 40);
  const std::vector<std::string> large = MakeCorpus(dir.path() / "big", "L", 4, 4000);
  ASSERT_EQ(Run({"terms", "defaults"}).code, 0);
  std::vector<std::string> args = {"assess"};
  args.insert(args.end(), small.begin(), small.end());
  ASSERT_EQ(Run(args).code, 0);
  const Snapshot before = Outputs(data_);

  args = {"scan"};
  args.insert(args.end(), large.begin(), large.end());
  Output o = Run(args);
  EXPECT_EQ(o.code, kFailed);
  EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
  EXPECT_EQ(Outputs(data_), before);
  EXPECT_EQ(Leftovers(data_), std::vector<std::string>());

  Fill(fs::path(data_));
  for (const char* command : {"xref", "summary", "stats"}) {
    o = Run({command});
    EXPECT_EQ(o.code, kFailed) << command;
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << command << ": " << o.err;
    EXPECT_EQ(Outputs(data_), before) << command;
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << command;
  }
}

// The shipped files of a new data directory on a disk too small for them: the run fails with the
// reason and leaves no cut copy, which a later run would have kept for good.
TEST_F(FaultsTest, AShippedFileThatDoesNotFitIsToldAndNotLeftCut) {
  SmallDisk disk(dir.path() / "small", "size=16k");
  if (!disk.ok()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  data_ = (dir.path() / "small" / "data").string();
  Output o = Run({"terms", "list"});
  EXPECT_EQ(o.code, kFailed);
  EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Data("DATEHUNT.BMP"), ec));
  EXPECT_EQ(Leftovers(data_), std::vector<std::string>());
}

// Runs ARGV with its RESOURCE limited to LIMIT bytes (its address space unless told); its exit
// code, or 128 and the signal.
int RunLimited(const std::vector<std::string>& argv, rlim_t limit, const fs::path& err_file,
               int resource = RLIMIT_AS) {
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit r {
      limit, limit
    };
    setrlimit(resource, &r);
    // A write past the file size limit then fails with EFBIG instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Under a memory limit the cross reference ends with the sort's own message, or succeeds; it
// never ends the program with an exception's text or an abort, and its set stays whole.
TEST_F(FaultsTest, UnderAMemoryLimitTheCrossReferenceEndsWithItsOwnMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a memory limit";
#else
  ASSERT_EQ(Run({"terms", "list"}).code, 0);
  std::string report = "DATEHUNT: RESULTS OF SEARCH\n\n";
  for (int f = 0; f < 40; ++f) {
    report += "Report for SOURCE" + std::to_string(f) + ".CBL\n" + std::string(150, '-') + "\n";
    for (int l = 0; l < 10000; ++l) {
      report += "Found --> TERM" + std::to_string(l % 97) + "\n";
      std::string number = std::to_string(100000 + l).substr(0, 6);
      report += number + "  MOVE DATE TO X\n\n";
    }
  }
  WriteFile(Data("scanprt.txt"), report);
  const std::vector<std::string> set = {"map.txt", "sortmap.txt", "mapprt.txt", "mapprt.csv"};
  int failed = 0;
  for (rlim_t megabytes : {24, 32, 40, 48, 56, 64, 80, 120, 240}) {
    // Each run starts from the same earlier set, whatever the run before it left.
    for (const std::string& name : set) WriteFile(Data(name), "earlier\n");
    const int code = RunLimited(Argv({"xref"}), megabytes << 20, dir / "xref.err");
    const std::string err = ReadFile(dir / "xref.err");
    EXPECT_TRUE(code == 0 || code == kFailed) << megabytes << " MB: " << code << " " << err;
    EXPECT_EQ(err.find("std::"), std::string::npos) << megabytes << " MB: " << err;
    EXPECT_EQ(err.find("terminate"), std::string::npos) << megabytes << " MB: " << err;
    if (code == kFailed) {
      ++failed;
      EXPECT_TRUE(err.find("Not enough memory for sort. Reboot and retry.") != std::string::npos ||
                  err.find("dhbatch: out of memory;") != std::string::npos ||
                  err.find("dhbatch: cannot start a thread") != std::string::npos)
          << megabytes << " MB: " << err;
      for (const std::string& name : set) {
        EXPECT_TRUE(ReadFile(Data(name)) == "earlier\n") << megabytes << " MB: " << name;
      }
    }
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << megabytes << " MB";
  }
  EXPECT_GT(failed, 0) << "no limit was tight enough to test anything";
#endif
}

// A file of more than 9,999,999 lines: the statistics carry the true count and the assessment's
// figures agree with it; the line numbers past 999,999 that the report cannot hold are told.
TEST_F(FaultsTest, AFileOfTenMillionLinesIsCountedWhole) {
  const fs::path big = dir.path() / "BIG.CBL";
  {
    // Streamed to the file a piece at a time: 10,000,001 lines, a hit on the first and the last.
    std::FILE* out = std::fopen(big.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("MOVE DATE TO X.\n", out);
    const std::string blank_lines(1 << 20, '\n');
    size_t left = 9'999'999;
    while (left > 0) {
      const size_t n = std::min(left, blank_lines.size());
      ASSERT_EQ(std::fwrite(blank_lines.data(), 1, n, out), n);
      left -= n;
    }
    std::fputs("MOVE DATE TO Y.\n", out);
    std::fclose(out);
  }
  ASSERT_EQ(Run({"terms", "add", "DATE"}).code, 0);
  Output o = Run({"assess", big.string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("Lines read:     10000001\n"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find(" Warning: " + big.string() + " has 10000001 lines;"), std::string::npos)
      << o.err;
  const std::string stats = ReadFile(Data("scanstat.txt"));
  EXPECT_NE(stats.find("10000001 0000002"), std::string::npos) << stats;
  const std::string csv = ReadFile(Data("statprt.csv"));
  EXPECT_NE(csv.find("\"TOTALS\",\"010000001\",\"000000002\""), std::string::npos) << csv;
  const std::string print = ReadFile(Data("statprt.txt"));
  EXPECT_NE(print.find("10000001"), std::string::npos) << print;
}

// A file that changes while dhbatch scans it, here because the scan's own hits are appended to
// it, is named and left out, and the run exits 2. (The file is dated in the past first, so that
// the first write of a hit gives it another modification time.)
TEST_F(FaultsTest, AFileThatChangesWhileItIsScannedIsNamedAndTheRunFails) {
  const fs::path src = dir.path() / "GROWS.CBL";
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "MOVE DATE TO X" + std::to_string(i) + ".\n";
  WriteFile(src, text);
  const timespec past[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), past, 0), 0);
  WriteFile(dir / "a.cbl", "MOVE DATE TO X.\n");
  ASSERT_EQ(Run({"terms", "add", "DATE"}).code, 0);
  const std::vector<std::string> argv = {
      "/bin/sh",      "-c",         "exec \"$0\" \"$@\" >> \"$GROWS\"",
      dhbatch_,       "--data-dir", data_,
      "scan",         "--jobs",     "1",
      "--format",     "jsonl",      src.string(),
      (dir / "a.cbl")};
  setenv("GROWS", src.c_str(), 1);
  Output o = test::RunCommand(argv, dir.path());
  unsetenv("GROWS");
  EXPECT_GT(fs::file_size(src), text.size()) << "the hits were not appended";
  EXPECT_EQ(o.code, kFailed) << o.err;
  EXPECT_NE(o.err.find(" Cannot read " + src.string() + ": changed while it was read\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("Scanned 1 of 2 files, 1 lines, 1 hits"), std::string::npos) << o.err;
  EXPECT_EQ(ReadFile(Data("scanprt.txt")).find(src.string()), std::string::npos);
}

// The reason of the first write that failed reaches the message, also when the write was made
// by a writer thread: with the file size limited (which needs no root, unlike a full disk) it is
// "File too large", never "Input/output error", and every command keeps its previous set.
TEST_F(FaultsTest, AFailedWriteIsToldWithItsOwnReason) {
  const std::vector<std::string> large = MakeCorpus(dir.path() / "big", "L", 4, 4000);
  ASSERT_EQ(Run({"terms", "defaults"}).code, 0);
  std::vector<std::string> scan = {"assess"};
  scan.insert(scan.end(), large.begin(), large.end());
  ASSERT_EQ(Run(scan).code, 0);
  const Snapshot before = Outputs(data_);

  scan[0] = "scan";
  for (const std::vector<std::string>& command :
       {scan, std::vector<std::string>{"xref"}, std::vector<std::string>{"summary"}}) {
    const int code = RunLimited(Argv(command), 64 << 10, dir / "run.err", RLIMIT_FSIZE);
    const std::string err = ReadFile(dir / "run.err");
    EXPECT_EQ(code, kFailed) << command[0] << ": " << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << command[0] << ": " << err;
    EXPECT_EQ(err.find("Input/output error"), std::string::npos) << command[0] << ": " << err;
    EXPECT_EQ(Outputs(data_), before) << command[0];
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << command[0];
  }
}

// What a run that no longer exists left in the data directory is dealt with by the next run of
// any command before it does anything else: the renames of its commit record are finished, and
// its other temporary files removed. Those of a run still going are left alone.
TEST_F(FaultsTest, TheLeftoversOfAnEndedRunAreCleanedByTheNextRun) {
  ASSERT_EQ(Run({"terms", "add", "DATE"}).code, 0);
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string gone = ".dhtmp-" + std::to_string(dead) + "-";
  const std::string alive = ".dhtmp-" + std::to_string(getpid()) + "-";
  WriteFile(Data("map.txt"), "old map\n");
  WriteFile(Data("map.txt" + gone + "a1b2c3"), "new map\n");
  WriteFile(Data("sortmap.txt"), "old sortmap\n");
  WriteFile(Data("sortmap.txt" + gone + "d4e5f6"), "new sortmap\n");
  WriteFile(Data("datehunt.commit"),
            "map.txt" + gone + "a1b2c3 map.txt\nsortmap.txt" + gone + "d4e5f6 sortmap.txt\n");
  WriteFile(Data("scanprt.txt" + gone + "Qw3rty"), "half a report\n");
  WriteFile(Data("summary.txt" + alive + "Zx9cvb"), "being written\n");
  Output o = Run({"terms", "list"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "DATE\n");
  EXPECT_EQ(ReadFile(Data("map.txt")), "new map\n");
  EXPECT_EQ(ReadFile(Data("sortmap.txt")), "new sortmap\n");
  EXPECT_EQ(Leftovers(data_), std::vector<std::string>{"summary.txt" + alive + "Zx9cvb"});
}

// A SOURCE_DATE_EPOCH past the year 9999 would print a run date of day 00: every command that
// prints the run date refuses it with the reason, and its outputs stay as they were.
TEST_F(FaultsTest, ARunDatePastTheYear9999IsRefused) {
  WriteFile(dir / "a.cbl", "MOVE DATE TO X.\n");
  ASSERT_EQ(Run({"terms", "add", "DATE"}).code, 0);
  ASSERT_EQ(Run({"assess", dir / "a.cbl"}).code, 0);
  const Snapshot before = Outputs(data_);
  struct Case {
    const char* epoch;
    int code;
  };
  for (const Case& c : {Case{"253402300800", kFailed}, Case{"99999999999999", kFailed}}) {
    setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
    for (const char* command : {"xref", "summary", "stats"}) {
      Output o = Run({command});
      EXPECT_EQ(o.code, c.code) << c.epoch << " " << command;
      EXPECT_EQ(o.err, std::string("SOURCE_DATE_EPOCH ") + c.epoch +
                           " is past the year 9999, so no run date can be printed. Ending Run.\n")
          << command;
      EXPECT_EQ(Outputs(data_), before) << c.epoch << " " << command;
    }
  }
  // The last second of 9999 is still a date.
  setenv("SOURCE_DATE_EPOCH", "253402300799", 1);
  Output o = Run({"xref"});
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(ReadFile(Data("mapprt.txt")).substr(0, 17), " RUN DATE  991231");
}

// `files add` stores the path the system resolves: LINK/../NAME is NAME beside the link's target,
// not NAME beside the link, which may be another file or none; a path that does not exist is
// refused and nothing is stored.
TEST_F(FaultsTest, FilesAddStoresTheResolvedPath) {
  fs::create_directories(dir.path() / "real" / "sub");
  WriteFile(dir.path() / "real" / "README.md", "the one through the link\n");
  WriteFile(dir / "README.md", "another file\n");
  fs::create_directory_symlink(dir.path() / "real" / "sub", dir.path() / "link");
  Output o = Run({"files", "add", (dir.path() / "link" / ".." / "README.md").string()});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(Run({"files", "list"}).out, (dir.path() / "real" / "README.md").string() + "\n");

  fs::remove(dir.path() / "real" / "README.md");
  o = Run({"files", "add", (dir.path() / "link" / ".." / "README.md").string()});
  EXPECT_EQ(o.code, kFailed);
  EXPECT_NE(o.err.find("File not found: "), std::string::npos) << o.err;
  EXPECT_EQ(Run({"files", "list"}).out, (dir.path() / "real" / "README.md").string() + "\n");
}

// Two assessments with their pages, old then new, in ROOT: after any ending of a third over the
// new sources, every output of the assessment (every command's set, the scan's other files and
// the page, which stands outside the data directory) is the old run's, or every one the new run's.
class WholeAssessmentTest : public FaultsTest {
 protected:
  void SetUp() override {
    FaultsTest::SetUp();
    if (IsSkipped()) return;
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  }
  // The two runs, of OLD_FILES and NEW_FILES files of LINES lines, with the data directory and the
  // page's folder in ROOT.
  // With FOLDER the page is a report folder.
  void Prepare(const fs::path& root, int old_files, int new_files, int lines, bool folder = false) {
    data_ = (root / "data").string();
    folder_ = folder;
    page_ = root / "pages" / (folder ? "report" : "assessment.html");
    fs::create_directories(page_.parent_path());
    old_paths_ = MakeCorpus(dir.path() / "old", "OLD", old_files, lines / 5);
    new_paths_ = MakeCorpus(dir.path() / "new", "NEW", new_files, lines);
    ASSERT_EQ(Run({"terms", "defaults"}).code, 0);
    Output o = test::RunCommand(AssessArgv(new_paths_), dir.path());
    ASSERT_EQ(o.code, 0) << o.err;
    new_ = Everything();
    o = test::RunCommand(AssessArgv(old_paths_), dir.path());
    ASSERT_EQ(o.code, 0) << o.err;
    old_ = Everything();
    for (const auto& [name, bytes] : old_) {
      if (name.rfind("copyprt", 0) != 0) {
        ASSERT_NE(bytes, new_.at(name)) << name;
      }
    }
    fs::copy(data_, dir / "old-data", fs::copy_options::recursive);
    if (folder_) fs::copy(page_, dir / "old-folder", fs::copy_options::recursive);
  }
  std::vector<std::string> AssessArgv(const std::vector<std::string>& paths,
                                      const std::vector<std::string>& options = {}) const {
    std::vector<std::string> argv = Argv({"assess", "--html", page_.string()});
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), paths.begin(), paths.end());
    return argv;
  }
  Snapshot Everything() const {
    Snapshot s = Outputs(data_);
    for (const char* name : {"scannames.txt", "scanfmt.txt", "copyprt.txt", "copyprt.csv"}) {
      s[name] = ReadFile(fs::path(data_) / name);
    }
    std::error_code ec;
    if (folder_) {
      // Every file of the folder but the temporaries of a killed run, by its path in it.
      std::map<std::string, std::string> files;
      for (const auto& e : fs::recursive_directory_iterator(page_, ec)) {
        if (e.is_regular_file() &&
            e.path().filename().string().find(".dhtmp-") == std::string::npos) {
          files[fs::relative(e.path(), page_).string()] = ReadFile(e.path());
        }
      }
      std::string all;
      for (const auto& [name, bytes] : files) all += name + '\n' + bytes + '\n';
      s["the page"] = files.empty() ? "(missing)" : all;
      return s;
    }
    s["the page"] = fs::exists(page_, ec) ? ReadFile(page_) : "(missing)";
    return s;
  }
  // "" when every output is the old run's or every one the new run's; else which is which.
  std::string Mixed() const {
    const Snapshot now = Everything();
    if (now == old_ || now == new_) return {};
    std::string told;
    for (const auto& [name, bytes] : now) {
      told += name + (bytes == new_.at(name) ? " new" : bytes == old_.at(name) ? " old" : " other");
      told += "; ";
    }
    return told;
  }
  // The data directory and the page back to the old run's outputs.
  void ResetToOld() {
    fs::remove_all(data_);
    fs::copy(dir / "old-data", data_, fs::copy_options::recursive);
    if (folder_) {
      fs::remove_all(page_);
      fs::copy(dir / "old-folder", page_, fs::copy_options::recursive);
      return;
    }
    WriteFile(page_, old_.at("the page"));
  }
  // The files in the page's folder other than the page.
  std::vector<std::string> PageLeftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(page_.parent_path())) {
      if (e.path() != page_) names.push_back(e.path().filename().string());
    }
    return names;
  }

  // kill -9 at TRIALS random points of an assessment: once the next run has started, the
  // assessment's outputs, the page included, are all the old run's or all the new run's.
  void KillNineAtRandomPoints(int trials) {
    ResetToOld();
    auto start = std::chrono::steady_clock::now();
    Child whole = Spawn(AssessArgv(new_paths_), dir / "assess.err");
    ASSERT_EQ(whole.Wait(), 0) << ReadFile(dir / "assess.err");
    const auto length = std::chrono::steady_clock::now() - start;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(length).count();
    std::mt19937 rng(24);
    std::uniform_int_distribution<long long> at(0, micros + micros / 10);
    for (int trial = 0; trial < trials; ++trial) {
      ResetToOld();
      const long long delay = at(rng);
      Child child = Spawn(AssessArgv(new_paths_), dir / "assess.err");
      ASSERT_GT(child.pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      kill(child.pid, SIGKILL);
      child.Wait();
      ASSERT_EQ(Run({"terms", "list"}).code, 0);  // the next run
      EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << "trial " << trial;
      EXPECT_EQ(Mixed(), "") << "trial " << trial << " killed after " << delay << " us";
    }
  }

  bool folder_ = false;
  fs::path page_;
  std::vector<std::string> old_paths_;
  std::vector<std::string> new_paths_;
  Snapshot old_;
  Snapshot new_;
};

// kill -9 at random points of an assessment: once the next run has started, the assessment's
// outputs, the page included, are all the old run's or all the new run's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kKillTrials = 12;
#else
constexpr int kKillTrials = 60;
#endif

TEST_F(WholeAssessmentTest, KillNineAnywhereLeavesTheOutputsOfOneAssessment) {
  Prepare(dir.path(), 4, 8, 1500);
  KillNineAtRandomPoints(kKillTrials);
}

// The same with the report folder: its index and every page of it are the old run's or every
// one the new run's.
TEST_F(WholeAssessmentTest, KillNineAnywhereLeavesOneReportFolder) {
  Prepare(dir.path(), 4, 8, 1500, true);
  KillNineAtRandomPoints(kKillTrials);
}

// SIGTERM, SIGHUP or Ctrl-C once the cross reference, the summary or the statistics has begun
// cancels the whole assessment: every output stays the old run's (or, when the signal came as
// the run put its outputs in place, every one is the new run's), and nothing is left beside them.
TEST_F(WholeAssessmentTest, ASignalInAnyStepLeavesThePreviousAssessmentWhole) {
  Prepare(dir.path(), 4, 8, 1500);
  const int signals[] = {SIGTERM, SIGHUP, SIGINT};
  int cancelled = 0;
  int step = 0;
  for (const char* started : {"map.txt", "summary.txt", "statprt.txt"}) {
    const int sig = signals[step++ % 3];
    ResetToOld();
    Child child = Spawn(AssessArgv(new_paths_), dir / "assess.err");
    ASSERT_GT(child.pid, 0);
    // The step has begun when its first output is being written beside its target.
    const std::string temporary = std::string(started) + ".dhtmp-";
    auto begun = [&] {
      for (const std::string& name : Leftovers(data_)) {
        if (name.rfind(temporary, 0) == 0) return true;
      }
      return false;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!begun() && !child.Ended() && std::chrono::steady_clock::now() < give_up) {
    }
    if (!child.Ended()) kill(child.pid, sig);  // never a number reused since it was reaped
    const int code = child.Wait();
    const std::string err = ReadFile(dir / "assess.err");
    EXPECT_TRUE(code == kFailed || code == 0) << started << ": " << code << " " << err;
    if (code == kFailed) {
      ++cancelled;
      EXPECT_NE(err.find("ancelled"), std::string::npos) << err;
      EXPECT_TRUE(Everything() == old_) << started << ": " << Mixed();
    }
    EXPECT_EQ(Mixed(), "") << started;
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << started;
    EXPECT_EQ(PageLeftovers(), std::vector<std::string>()) << started;
  }
  EXPECT_GT(cancelled, 0) << "no signal came before the assessment had ended";
}

// The page is the last step: a signal while it is made (here while it reads its baseline from a
// FIFO, which holds the step until the test has sent the signal) cancels the assessment as in
// every other step, and no output of it is put in place; `report`, which makes only the page, is
// cancelled the same way.
TEST_F(WholeAssessmentTest, ASignalWhileThePageIsMadeCancelsTheAssessment) {
  Prepare(dir.path(), 2, 3, 300);
  const std::string fifo = dir / "baseline.sarif";
  struct Case {
    bool assess;
    int sig;
  };
  for (const Case c : {Case{true, SIGTERM}, Case{true, SIGHUP}, Case{true, SIGINT},
                       Case{false, SIGTERM}, Case{false, SIGINT}}) {
    ResetToOld();
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Child child = Spawn(c.assess ? AssessArgv(new_paths_, {"--baseline", fifo})
                                 : Argv({"report", "--html", page_.string(), "--baseline", fifo}),
                        dir / "assess.err");
    ASSERT_GT(child.pid, 0);
    // The FIFO opens for writing once the page's step has opened it for reading.
    int fd = -1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fd < 0 && !child.Ended() && std::chrono::steady_clock::now() < give_up) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(fd, 0) << c.sig << ": the page's step never read its baseline; "
                     << ReadFile(dir / "assess.err");
    kill(child.pid, c.sig);
    const std::string baseline =
        "{\"version\": \"2.1.0\", \"runs\": [{\"tool\": {\"driver\": {\"name\": \"DATEHUNT\"}}, "
        "\"results\": []}]}\n";
    EXPECT_EQ(write(fd, baseline.data(), baseline.size()), static_cast<ssize_t>(baseline.size()));
    close(fd);
    EXPECT_EQ(child.Wait(), kFailed) << c.assess << " " << c.sig;
    const std::string err = ReadFile(dir / "assess.err");
    EXPECT_NE(err.find("Run cancelled"), std::string::npos) << c.sig << ": " << err;
    EXPECT_TRUE(Everything() == old_) << c.sig << ": " << Mixed();
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << c.sig;
    EXPECT_EQ(PageLeftovers(), std::vector<std::string>()) << c.sig;
  }
}

// On a disk that fills at any point of an assessment, the assessment fails with the reason and
// every output, the page included, stays the previous run's; nothing is left beside them.
TEST_F(WholeAssessmentTest, AFullDiskAtAnyStepLeavesThePreviousAssessmentWhole) {
  SmallDisk disk(dir.path() / "small", "size=4m");
  if (!disk.ok()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  Prepare(dir.path() / "small", 2, 4, 200);
  // What the new run adds beside the old outputs while it runs, at most.
  std::uintmax_t new_bytes = 0;
  for (const auto& [name, bytes] : new_) new_bytes += bytes.size();
  const fs::path filler = dir.path() / "small" / "filler";
  int failed = 0;
  for (std::uintmax_t room = 0; room <= new_bytes + new_bytes / 4; room += new_bytes / 12) {
    ResetToOld();
    fs::remove(filler);
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(filler.parent_path().c_str(), &vfs), 0);
    const std::uintmax_t free_bytes = static_cast<std::uintmax_t>(vfs.f_bavail) * vfs.f_frsize;
    if (free_bytes > room) WriteFile(filler, std::string(free_bytes - room, 'x'));
    const Output o = test::RunCommand(AssessArgv(new_paths_), dir.path());
    EXPECT_TRUE(o.code == kFailed || o.code == 0) << room << ": " << o.code << " " << o.err;
    if (o.code == kFailed) {
      ++failed;
      EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << room << ": " << o.err;
      EXPECT_TRUE(Everything() == old_) << room << " bytes free: " << Mixed();
    } else {
      EXPECT_TRUE(Everything() == new_) << room << " bytes free: " << Mixed();
    }
    EXPECT_EQ(Leftovers(data_), std::vector<std::string>()) << room;
    EXPECT_EQ(PageLeftovers(), std::vector<std::string>()) << room;
  }
  EXPECT_GT(failed, 0) << "the disk never filled";
}

}  // namespace
}  // namespace datehunt
