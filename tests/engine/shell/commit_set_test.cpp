#include "engine/shell/commit_set.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/signals.h"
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

// The number of a process that has ended.
pid_t EndedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(TempFileOwner, TellsTheProcessOfATemporaryName) {
  struct Case {
    const char* name;
    std::optional<pid_t> owner;
  };
  const Case cases[] = {
      {"scanprt.txt.dhtmp-1234-aB3xYz", 1234},
      {"datehunt.commit.dhtmp-7-000000", 7},
      {"scanprt.txt.dhtmp-1234-aB3xY", std::nullopt},  // not the six characters of mkstemp
      {"scanprt.txt.dhtmp--aB3xYz", std::nullopt},
      {"scanprt.txt.dhtmp-12a4-aB3xYz", std::nullopt},
      {".dhtmp-12-aB3xYz", std::nullopt},
      {"scanprt.txt.aB3xYz", std::nullopt},  // a user's file, never taken for ours
      {"scanprt.txt.backup", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TempFileOwner(c.name), c.owner) << c.name;
  const std::string own = TempFilePrefix("map.txt") + "XXXXXX";
  EXPECT_EQ(TempFileOwner(own), getpid()) << own;
}

TEST(CommitFiles, PutsEveryFileInPlaceAndLeavesNothingBeside) {
  TempDir dir;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(dir / name, "old\n");
  auto a = AtomicFile::Create(dir / "a.txt");
  auto b = AtomicFile::Create(dir / "b.txt");
  auto c = AtomicFile::Create(dir / "c.txt");
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  a->Write("new a\n");
  b->Write("new b\n");
  c->Write("new c\n");
  ASSERT_TRUE(CommitFiles(dir.path().string(), {&*a, &*b, &*c}).ok());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new a\n");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "new b\n");
  EXPECT_EQ(ReadFile(dir / "c.txt"), "new c\n");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST(CommitFiles, ATargetThatCannotBeReplacedLeavesTheWholeOldSet) {
  TempDir dir;
  WriteFile(dir / "a.txt", "old\n");
  fs::create_directory(dir / "b.txt");
  auto a = AtomicFile::Create(dir / "a.txt");
  auto b = AtomicFile::Create(dir / "b.txt");
  ASSERT_TRUE(a.ok() && b.ok());
  a->Write("new\n");
  Status s = CommitFiles(dir.path().string(), {&*a, &*b});
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message.find("b.txt"), std::string::npos) << s.error().message;
  EXPECT_EQ(ReadFile(dir / "a.txt"), "old\n");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A run killed between its renames leaves the record: the next run finishes them, so the set is
// the new one, whole.
TEST(RecoverDataDir, FinishesTheRenamesOfACommitRecord) {
  TempDir dir;
  const pid_t dead = EndedProcess();
  const std::string tag = ".dhtmp-" + std::to_string(dead) + "-";
  WriteFile(dir / "a.txt", "new a\n");  // renamed before the kill
  WriteFile(dir / "b.txt", "old b\n");
  WriteFile(dir / ("b.txt" + tag + "Qw3rty"), "new b\n");
  WriteFile(dir / "c.txt", "old c\n");
  WriteFile(dir / ("c.txt" + tag + "Zx9cvb"), "new c\n");
  WriteFile(dir / "datehunt.commit", "a.txt" + tag + "Aa1111 a.txt\nb.txt" + tag +
                                         "Qw3rty b.txt\nc.txt" + tag + "Zx9cvb c.txt\n");
  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new a\n");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "new b\n");
  EXPECT_EQ(ReadFile(dir / "c.txt"), "new c\n");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// A commit ended at each of its steps (the process leaves at once, as under kill -9): every target
// is still a whole file, the previous one or the new one, never missing; once the next run has
// looked the set is the new one, whole, and neither a new nor a previous file is left beside it.
TEST(CommitFiles, AProcessEndedAtAnyStepOfTheExchangesLeavesWholeFiles) {
  {
    TempDir probe;
    WriteFile(probe / "x", "x");
    WriteFile(probe / "y", "y");
    if (platform::ExchangeFiles(probe / "x", probe / "y") != 0) {
      GTEST_SKIP() << "the file system of the temporary directory cannot exchange two files";
    }
  }
  const std::vector<std::string> targets = {"a.txt", "b.txt", "c.txt"};
  const int last_step = static_cast<int>(targets.size()) + 1;  // record removed, before the drops
  for (int end_at = 0; end_at <= last_step; ++end_at) {
    TempDir dir;
    for (const std::string& t : targets) WriteFile(dir / t, "previous " + t + "\n");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      static int stop_at;
      stop_at = end_at;
      SetCommitStepWatcher([](int step) {
        if (step == stop_at) _exit(7);
      });
      std::vector<AtomicFile> files;
      for (const std::string& t : targets) {
        auto f = AtomicFile::Create(dir / t);
        if (!f.ok()) _exit(3);
        f->Write("new " + t + "\n");
        files.push_back(std::move(*f));
      }
      std::vector<AtomicFile*> set;
      for (AtomicFile& f : files) set.push_back(&f);
      (void)CommitFiles(dir.path().string(), set);
      _exit(4);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "step " << end_at;

    for (const std::string& t : targets) {
      const std::string bytes = ReadFile(dir / t);
      EXPECT_TRUE(bytes == "previous " + t + "\n" || bytes == "new " + t + "\n")
          << "step " << end_at << ": " << t << " holds '" << bytes << "'";
      // Before this step the file was not exchanged yet, from it on it was.
      const bool exchanged = end_at > static_cast<int>(&t - targets.data());
      EXPECT_EQ(bytes, (exchanged ? "new " : "previous ") + t + "\n") << "step " << end_at;
    }
    const bool record_left = end_at <= static_cast<int>(targets.size());
    EXPECT_EQ(fs::exists(dir / std::string(kCommitRecordFile)), record_left) << "step " << end_at;
    if (end_at > 0) {  // what an exchange put aside is the previous file, under a temporary name
      bool previous_aside = false;
      for (const std::string& name : Names(dir.path())) {
        if (TempFileOwner(name) && ReadFile(dir / name) == "previous a.txt\n")
          previous_aside = true;
      }
      EXPECT_TRUE(previous_aside) << "step " << end_at;
    }

    ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok()) << "step " << end_at;
    for (const std::string& t : targets) {
      EXPECT_EQ(ReadFile(dir / t), "new " + t + "\n") << "step " << end_at;
    }
    EXPECT_EQ(Names(dir.path()), targets) << "step " << end_at;
  }
}

// The first commit of a set finds no previous files: each is renamed into place.
TEST(CommitFiles, PutsANewSetInPlaceWhereThereWasNone) {
  TempDir dir;
  WriteFile(dir / "b.txt", "previous b\n");
  auto a = AtomicFile::Create(dir / "a.txt");
  auto b = AtomicFile::Create(dir / "b.txt");
  ASSERT_TRUE(a.ok() && b.ok());
  a->Write("new a\n");
  b->Write("new b\n");
  ASSERT_TRUE(CommitFiles(dir.path().string(), {&*a, &*b}).ok());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new a\n");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "new b\n");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A run ended between its commit record and the last byte of a file would leave the record
// naming a new file that is cut short. The next run puts no new file of that record in place:
// it removes them, the previous set stays whole, and the error names the file that was cut.
TEST(RecoverDataDir, NeverPutsACutShortFileInPlace) {
  struct Case {
    const char* what;
    bool identities;  // the record gives the new files' identities (not on Windows)
    std::string b_bytes;
  };
  const Case cases[] = {
      {"cut short", true, "new"},
      {"empty", true, ""},
      {"without identities", false, "new b"},
      {"longer than recorded", true, "new b\nand more\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string tag = ".dhtmp-" + std::to_string(EndedProcess()) + "-";
    WriteFile(dir / "a.txt", "old a\n");
    WriteFile(dir / "b.txt", "old b\n");
    const std::string temp_a = "a.txt" + tag + "Qw3rty";
    const std::string temp_b = "b.txt" + tag + "Zx9cvb";
    WriteFile(dir / temp_a, "new a\n");
    WriteFile(dir / temp_b, c.b_bytes);
    auto identity = [&](const std::string& name) {
      return c.identities ? std::to_string(platform::FileIdentity(dir / name)) : "0";
    };
    WriteFile(dir / "datehunt.commit", temp_a + " a.txt " + identity(temp_a) + " 6\n" + temp_b +
                                           " b.txt " + identity(temp_b) + " 6\n");
    const Status recovered = RecoverDataDir(dir.path().string());
    ASSERT_FALSE(recovered.ok());
    EXPECT_EQ(recovered.error().message,
              "Cannot write " + (dir / "b.txt") + ": its new version was cut short (" +
                  std::to_string(c.b_bytes.size()) +
                  " of 6 bytes) when the run that wrote it ended; the previous outputs are kept");
    EXPECT_EQ(ReadFile(dir / "a.txt"), "old a\n");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "old b\n");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
    // Once told, the next run finds nothing left to finish.
    EXPECT_TRUE(RecoverDataDir(dir.path().string()).ok());
  }
}

// The record is written only once every file it names is whole beside its target, and it gives
// each file's length, so that the next run can tell a whole one from one cut short.
TEST(CommitFiles, TheRecordNamesEachFileWholeWithItsLength) {
  static TempDir* dir;
  static std::vector<std::string> seen;  // at step 0: each line of the record, and its file
  TempDir scratch;
  dir = &scratch;
  seen.clear();
  const std::string big(3 << 20, 'x');  // more than the write buffer holds
  auto a = AtomicFile::Create(scratch / "a.txt");
  auto b = AtomicFile::Create(scratch / "b.txt");
  ASSERT_TRUE(a.ok() && b.ok());
  a->Write("new a\n");
  b->Write("new b\n");
  b->Write(big);
  b->WriteRecord("last  ");
  SetCommitStepWatcher([](int step) {
    if (step != 0) return;
    for (const std::string& line : test::SplitLines(ReadFile(*dir / "datehunt.commit"))) {
      const std::string temp = line.substr(0, line.find(' '));
      seen.push_back(line.substr(line.find(' ') + 1));
      seen.push_back(std::to_string(fs::file_size(dir->path() / temp)));
    }
  });
  const Status committed = CommitFiles(scratch.path().string(), {&*a, &*b});
  SetCommitStepWatcher(nullptr);
  ASSERT_TRUE(committed.ok()) << committed.error().message;
  const std::string b_length = std::to_string(6 + big.size() + 5);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].substr(0, 6), "a.txt ");
  EXPECT_EQ(seen[0].substr(seen[0].rfind(' ')), " 6");
  EXPECT_EQ(seen[1], "6");
  EXPECT_EQ(seen[2].substr(0, 6), "b.txt ");
  EXPECT_EQ(seen[2].substr(seen[2].rfind(' ')), " " + b_length);
  EXPECT_EQ(seen[3], b_length);
  EXPECT_EQ(ReadFile(scratch / "b.txt"), "new b\n" + big + "last\n");
}

// A record written before the files' identities were kept (two names a line) is still finished.
TEST(RecoverDataDir, FinishesARecordWithoutIdentities) {
  TempDir dir;
  const std::string tag = ".dhtmp-" + std::to_string(EndedProcess()) + "-";
  WriteFile(dir / "a.txt", "old a\n");
  WriteFile(dir / ("a.txt" + tag + "Qw3rty"), "new a\n");
  WriteFile(dir / "datehunt.commit", "a.txt" + tag + "Qw3rty a.txt\n");
  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new a\n");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt"}));
}

TEST(RecoverDataDir, RenamesNothingOutOfTheDirectory) {
  TempDir top;
  fs::create_directory(top.path() / "data");
  const fs::path dir = top.path() / "data";
  WriteFile(dir / "x.dhtmp-1-aaaaaa", "bytes\n");
  WriteFile(dir / "datehunt.commit", "x.dhtmp-1-aaaaaa ../outside.txt\n../y b.txt\n");
  ASSERT_TRUE(RecoverDataDir(dir.string()).ok());
  EXPECT_FALSE(fs::exists(top.path() / "outside.txt"));
  EXPECT_FALSE(fs::exists(dir / "datehunt.commit"));
}

// Without a record, the temporary files of ended runs are litter; those of running ones and
// every other file stay.
TEST(RecoverDataDir, RemovesOnlyTheTemporaryFilesOfEndedRuns) {
  TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getppid());
  WriteFile(dir / "scanprt.txt", "report\n");
  WriteFile(dir / ("scanprt.txt.dhtmp-" + dead + "-a1b2c3"), "half\n");
  WriteFile(dir / ("datehunt.commit.dhtmp-" + dead + "-a1b2c3"), "half\n");
  WriteFile(dir / ("map.txt.dhtmp-" + alive + "-a1b2c3"), "being written\n");
  WriteFile(dir / "scanprt.txt.backup", "the user's\n");
  WriteFile(dir / "scanprt.txt.aB3xYz", "an old temporary name, or the user's\n");
  ASSERT_TRUE(RecoverDataDir(dir.path().string()).ok());
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"map.txt.dhtmp-" + alive + "-a1b2c3", "scanprt.txt",
                                      "scanprt.txt.aB3xYz", "scanprt.txt.backup"}));
}

// While a group is open the outputs of several commits, one of them in another folder, wait
// beside their targets, where the next runs read them; the group's commit puts them all in place
// at once. A list (durable) is not an output of the group and goes in place at once.
TEST(CommitGroup, KeepsTheOutputsBesideTheirTargetsUntilItCommits) {
  TempDir top;
  const fs::path dir = top.path() / "data";
  const fs::path pages = top.path() / "my pages";
  fs::create_directories(dir);
  fs::create_directories(pages);
  for (const char* name : {"a.txt", "b.txt", "user.txt"}) WriteFile(dir / name, "old\n");
  WriteFile(pages / "the page.html", "old page\n");
  {
    CommitGroup group(dir.string());
    auto a = AtomicFile::Create((dir / "a.txt").string());
    ASSERT_TRUE(a.ok());
    a->Write("first a\n");
    ASSERT_TRUE(CommitFiles(dir.string(), {&*a}).ok());
    EXPECT_EQ(ReadFile(DataDir(dir).Input("a.txt")), "first a\n");
    a = AtomicFile::Create((dir / "a.txt").string());  // a later version of a.txt
    ASSERT_TRUE(a.ok());
    a->Write("new a\n");
    ASSERT_TRUE(CommitFiles(dir.string(), {&*a}).ok());
    ASSERT_TRUE(WriteFileAtomically((dir / "b.txt").string(), "new b\n").ok());
    ASSERT_TRUE(WriteFileAtomically((pages / "the page.html").string(), "new page\n").ok());
    ASSERT_TRUE(
        WriteFileAtomically((dir / "user.txt").string(), "new list\n", Durability::kFlushed).ok());

    EXPECT_EQ(ReadFile(DataDir(dir).Input("a.txt")), "new a\n");
    EXPECT_EQ(ReadFile(StagedPath((dir / "b.txt").string())), "new b\n");
    EXPECT_EQ(ReadFile(StagedPath((pages / "the page.html").string())), "new page\n");
    EXPECT_EQ(DataDir(dir).Input("user.txt"), DataDir(dir).File("user.txt"));
    EXPECT_EQ(ReadFile(dir / "a.txt"), "old\n");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "old\n");
    EXPECT_EQ(ReadFile(pages / "the page.html"), "old page\n");
    EXPECT_EQ(ReadFile(dir / "user.txt"), "new list\n");
    EXPECT_EQ(Names(dir).size(), 5u);  // a.txt and b.txt with their new files beside them

    ASSERT_TRUE(group.Commit().ok());
    EXPECT_EQ(DataDir(dir).Input("a.txt"), DataDir(dir).File("a.txt"));
  }
  EXPECT_EQ(ReadFile(dir / "a.txt"), "new a\n");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "new b\n");
  EXPECT_EQ(ReadFile(pages / "the page.html"), "new page\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.txt", "b.txt", "user.txt"}));
  EXPECT_EQ(Names(pages), std::vector<std::string>{"the page.html"});

  // After the group, a commit goes in place at once again.
  ASSERT_TRUE(WriteFileAtomically((dir / "b.txt").string(), "later b\n").ok());
  EXPECT_EQ(ReadFile(dir / "b.txt"), "later b\n");
}

TEST(CommitGroup, AGroupThatEndsUncommittedLeavesEveryTargetAsItWas) {
  TempDir top;
  const fs::path dir = top.path() / "data";
  fs::create_directories(dir);
  WriteFile(dir / "a.txt", "old a\n");
  WriteFile(top.path() / "page.html", "old page\n");
  {
    CommitGroup group(dir.string());
    ASSERT_TRUE(WriteFileAtomically((dir / "a.txt").string(), "new a\n").ok());
    ASSERT_TRUE(WriteFileAtomically((dir / "c.txt").string(), "new c\n").ok());
    ASSERT_TRUE(WriteFileAtomically((top.path() / "page.html").string(), "new page\n").ok());
  }
  EXPECT_EQ(ReadFile(dir / "a.txt"), "old a\n");
  EXPECT_EQ(ReadFile(top.path() / "page.html"), "old page\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Names(top.path()), (std::vector<std::string>{"data", "page.html"}));
}

// A group's commit ended at each of its steps, as under kill -9: once the next run has looked,
// every file of the group is the new one, the one in another folder (whose name has a space)
// included, and nothing is left beside them.
TEST(CommitGroup, AProcessEndedAtAnyStepOfItsCommitLeavesTheNewSetOnceRecovered) {
  for (int end_at = 0; end_at <= 3; ++end_at) {
    TempDir top;
    const fs::path dir = top.path() / "data";
    const fs::path pages = top.path() / "pages 100%";
    fs::create_directories(dir);
    fs::create_directories(pages);
    WriteFile(dir / "a.txt", "old a\n");
    WriteFile(pages / "a page.html", "old page\n");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      static int stop_at;
      stop_at = end_at;
      SetCommitStepWatcher([](int step) {
        if (step == stop_at) _exit(7);
      });
      CommitGroup group(dir.string());
      if (!WriteFileAtomically((dir / "a.txt").string(), "new a\n").ok()) _exit(3);
      if (!WriteFileAtomically((pages / "a page.html").string(), "new page\n").ok()) _exit(3);
      (void)group.Commit();
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "step " << end_at;
    ASSERT_TRUE(RecoverDataDir(dir.string()).ok()) << "step " << end_at;
    EXPECT_EQ(ReadFile(dir / "a.txt"), "new a\n") << "step " << end_at;
    EXPECT_EQ(ReadFile(pages / "a page.html"), "new page\n") << "step " << end_at;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.txt"}) << "step " << end_at;
    EXPECT_EQ(Names(pages), std::vector<std::string>{"a page.html"}) << "step " << end_at;
  }
}

// An entry for a file of another folder puts only a temporary file named for its target in
// that target's place, in an absolute folder; a record made up to do anything else moves nothing.
TEST(RecoverDataDir, AnEntryOfAnotherFolderRenamesOnlyATemporaryFileOverItsTarget) {
  TempDir top;
  const fs::path dir = top.path() / "data";
  const fs::path other = top.path() / "other";
  fs::create_directories(dir);
  fs::create_directories(other);
  const std::string tag = ".dhtmp-" + std::to_string(EndedProcess()) + "-";
  const std::string folder = other.string();
  WriteFile(other / "keep.txt", "kept\n");
  WriteFile(other / "secret", "bytes\n");
  WriteFile(other / ("p.html" + tag + "Qw3rty"), "new page\n");
  WriteFile(dir / "datehunt.commit",
            "secret keep.txt 0 6 " + folder + "\n" +                       // not a temporary file
                "p.html" + tag + "Qw3rty keep.txt 0 9 " + folder + "\n" +  // not one of keep.txt
                "p.html" + tag + "Qw3rty ../p.html 0 9 " + folder + "\n" + "p.html" + tag +
                "Qw3rty p.html 0 9 other\n" +  // not an absolute folder
                "p.html" + tag + "Qw3rty p.html 0 9 " + folder + "\n");
  ASSERT_TRUE(RecoverDataDir(dir.string()).ok());
  EXPECT_EQ(ReadFile(other / "keep.txt"), "kept\n");
  EXPECT_EQ(ReadFile(other / "secret"), "bytes\n");
  EXPECT_EQ(ReadFile(other / "p.html"), "new page\n");
  EXPECT_EQ(Names(other), (std::vector<std::string>{"keep.txt", "p.html", "secret"}));
  EXPECT_FALSE(fs::exists(top.path() / "p.html"));
  EXPECT_FALSE(fs::exists(dir / "datehunt.commit"));
}

TEST(DirLock, ASecondHolderWaitsItsTimeAndIsToldWhichDirectoryIsBusy) {
  TempDir dir;
  Result<DirLock> first = DirLock::Acquire(dir.path(), std::chrono::milliseconds(0));
  ASSERT_TRUE(first.ok());
  const auto start = std::chrono::steady_clock::now();
  Result<DirLock> second = DirLock::Acquire(dir.path(), std::chrono::milliseconds(200));
  ASSERT_FALSE(second.ok());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(second.error().message, BusyMessage(dir.path()));
  EXPECT_NE(second.error().message.find(dir.path().string()), std::string::npos);
  first = Error{};  // released
  EXPECT_TRUE(DirLock::Acquire(dir.path(), std::chrono::milliseconds(0)).ok());
}

// The first signal only sets the flag; the second ends the program, as a run that is stuck in a
// read would otherwise never end.
TEST(CancelSignals, TheFirstSignalCancelsAndTheSecondEnds) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CancelSignals signals;
      raise(sig);
      if (!CancelSignals::cancelled() || CancelSignals::signal_number() != sig) _exit(3);
      raise(sig);
      _exit(4);  // not reached when the second signal ends the program
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig << " exit " << WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
  }
}

}  // namespace
}  // namespace datehunt
