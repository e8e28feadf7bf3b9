// The files a user names or keeps (a list of the data directory, dhbatch's --output FILE) are
// written where the name leads: a regular or missing file beside and renamed, a link's target
// replaced with the link kept, a FIFO, a device or a descriptor as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/atomic_file.h"
#include "engine/shell/list_file.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The two writers of such files: a list, and the --output file of a scan.
struct Writer {
  const char* what;
  std::function<Status(const std::string& name, const std::string& line)> write;
};

Status WriteOutput(const std::string& name, const std::string& line) {
  Result<AtomicFile> file = AtomicFile::CreateUserFile(name);
  if (!file.ok()) return file.error();
  file->WriteRecord(line);
  return file->Commit();
}

const Writer kWriters[] = {
    {"list", [](const std::string& n, const std::string& l) { return WriteListFile(n, {l}); }},
    {"output", WriteOutput},
};

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the descriptor FD gives up to its end; FD is then closed.
std::string ReadAll(int fd) {
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fd);
  return out;
}

// The bytes still readable through a descriptor opened on PATH before it was written: the old
// file's when PATH was replaced by a rename, the new ones when it was written over.
class OpenedBefore {
 public:
  explicit OpenedBefore(const fs::path& path) : fd_(open(path.c_str(), O_RDONLY)) {}
  ~OpenedBefore() {
    if (fd_ >= 0) close(fd_);
  }
  OpenedBefore(const OpenedBefore&) = delete;
  OpenedBefore& operator=(const OpenedBefore&) = delete;
  std::string Bytes() const {
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = pread(fd_, buffer, sizeof buffer, static_cast<off_t>(out.size()))) > 0) {
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int fd_;
};

TEST(UserFile, ARegularOrMissingFileIsWrittenBesideAndRenamedOver) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.what);
    TempDir dir;
    WriteFile(dir / "user.txt", "OLD\n");
    const OpenedBefore before(dir.path() / "user.txt");
    ASSERT_TRUE(w.write(dir / "user.txt", "NEW").ok());
    EXPECT_EQ(ReadFile(dir / "user.txt"), "NEW\n");
    EXPECT_EQ(before.Bytes(), "OLD\n");  // replaced whole, never written over
    ASSERT_TRUE(w.write(dir / "new.txt", "MADE").ok());
    EXPECT_EQ(ReadFile(dir / "new.txt"), "MADE\n");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"new.txt", "user.txt"}));
  }
}

// A link (user.txt linked to a shared list, through a second link) stays a link: its last
// target is replaced, beside itself. A link to a name that does not exist yet creates that file,
// as a shell's redirection does. A loop of links is refused and changes nothing.
TEST(UserFile, ALinkIsFollowedAndItsTargetReplacedTheLinkKept) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.what);
    TempDir top;
    const fs::path data = top.path() / "data";
    const fs::path shared = top.path() / "shared";
    fs::create_directories(data);
    fs::create_directories(shared);
    WriteFile(shared / "list.txt", "OLD\n");
    fs::create_symlink("list.txt", shared / "current.txt");
    fs::create_symlink("../shared/current.txt", data / "user.txt");
    const OpenedBefore before(shared / "list.txt");
    ASSERT_TRUE(w.write((data / "user.txt").string(), "NEW").ok());
    EXPECT_TRUE(fs::is_symlink(data / "user.txt"));
    EXPECT_EQ(fs::read_symlink(data / "user.txt"), "../shared/current.txt");
    EXPECT_TRUE(fs::is_symlink(shared / "current.txt"));
    EXPECT_EQ(ReadFile(shared / "list.txt"), "NEW\n");
    EXPECT_EQ(before.Bytes(), "OLD\n");
    EXPECT_EQ(Names(data), std::vector<std::string>{"user.txt"});
    EXPECT_EQ(Names(shared), (std::vector<std::string>{"current.txt", "list.txt"}));

    fs::create_symlink(shared / "later.txt", data / "scan.txt");
    ASSERT_TRUE(w.write((data / "scan.txt").string(), "FIRST").ok());
    EXPECT_TRUE(fs::is_symlink(data / "scan.txt"));
    EXPECT_EQ(ReadFile(shared / "later.txt"), "FIRST\n");

    fs::create_symlink("b.txt", data / "a.txt");
    fs::create_symlink("a.txt", data / "b.txt");
    const Status loop = w.write((data / "a.txt").string(), "NEVER");
    ASSERT_FALSE(loop.ok());
    EXPECT_NE(loop.error().message.find("a.txt: Too many levels of symbolic links"),
              std::string::npos)
        << loop.error().message;
    EXPECT_TRUE(fs::is_symlink(data / "a.txt"));
    EXPECT_TRUE(fs::is_symlink(data / "b.txt"));
  }
}

// A FIFO is opened and written as it is, for its reader, and so is a descriptor of the process
// named through /proc/self/fd; neither is replaced by a file.
TEST(UserFile, AFifoAndADescriptorAreWrittenAsTheyAre) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.what);
    TempDir dir;
    const fs::path fifo = dir.path() / "hits.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The test is the FIFO's reader; a writer end of its own keeps the end of the bytes from
    // coming before the writer has opened it.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int keep = open(fifo.c_str(), O_WRONLY);
    ASSERT_TRUE(reader >= 0 && keep >= 0);
    const Status written = w.write(fifo.string(), "THROUGH THE FIFO");
    close(keep);
    fcntl(reader, F_SETFL, 0);
    EXPECT_EQ(ReadAll(reader), "THROUGH THE FIFO\n");
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"hits.fifo"});

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Status through = w.write("/proc/self/fd/" + std::to_string(ends[1]), "THROUGH A PIPE");
    close(ends[1]);
    EXPECT_EQ(ReadAll(ends[0]), "THROUGH A PIPE\n");
    ASSERT_TRUE(through.ok()) << through.error().message;
  }
}

// /dev/null, /dev/stdout and /dev/fd/N are written as they are, and stay the device and the
// links they are. Each writer runs in a child whose standard output is a pipe; as root the child
// has a mount namespace of its own with a /dev of its own, so that a fault could never replace
// the system's files.
TEST(UserFile, TheDevicesAndLinksOfDevAreWrittenAsTheyAre) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.what);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ends[0]);
      if (geteuid() == 0 && (unshare(CLONE_NEWNS) != 0 ||
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                             mount("tmpfs", "/dev", "tmpfs", 0, "size=64k") != 0 ||
                             mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
                             symlink("/proc/self/fd", "/dev/fd") != 0 ||
                             symlink("/proc/self/fd/1", "/dev/stdout") != 0)) {
        _exit(9);
      }
      if (dup2(ends[1], 1) < 0) _exit(8);
      struct stat st {};
      if (!w.write("/dev/null", "NOTHING").ok()) _exit(1);
      if (stat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode)) _exit(2);
      if (!w.write("/dev/stdout", "TO STANDARD OUTPUT").ok()) _exit(3);
      if (lstat("/dev/stdout", &st) != 0 || !S_ISLNK(st.st_mode)) _exit(4);
      if (!w.write("/dev/fd/" + std::to_string(ends[1]), "TO /dev/fd").ok()) _exit(5);
      _exit(0);
    }
    close(ends[1]);
    const std::string out = ReadAll(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 9) GTEST_SKIP() << "no mount namespace with a /dev of its own here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1, 3, 5: the write to /dev/null, /dev/stdout, /dev/fd/N failed; 2: /dev/null is no "
           "longer the device; 4: /dev/stdout is no longer a link";
    EXPECT_EQ(out, "TO STANDARD OUTPUT\nTO /dev/fd\n");
  }
}

}  // namespace
}  // namespace datehunt
