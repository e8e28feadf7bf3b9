// The POSIX versions of the held folders and of the detached cleaner that frees them.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace datehunt::platform {

int HoldFolder(const std::string& parent, const std::string& name, HeldFolder& folder) {
  const std::string path = parent + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno == EAGAIN ? EWOULDBLOCK : errno;
    close(fd);
    return err;
  }
  folder.name = name;
  folder.handle = fd;
  return 0;
}

int MakeHeldFolder(const std::string& parent, const std::string& prefix, HeldFolder& folder) {
  std::string path = parent + "/" + prefix + "XXXXXX";
  if (mkdtemp(path.data()) == nullptr) return errno;
  const std::string name = path.substr(parent.size() + 1);
  if (const int err = HoldFolder(parent, name, folder); err != 0) {
    rmdir(path.c_str());
    return err;
  }
  return 0;
}

void ReleaseFolder(HeldFolder& folder) {
  if (folder.handle >= 0) close(static_cast<int>(folder.handle));  // the hold goes with it
  folder.handle = -1;
}

int LinkFile(const std::string& from, const std::string& to) {
  return link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

#ifdef __linux__

namespace {

// What the cleaner works from, all made before the fork: after it only async-signal-safe calls
// are made (the process that forked may have threads, one of them inside malloc), so nothing is
// allocated, locked or formatted there.
struct CleanerPlan {
  int parent_fd = -1;
  std::vector<int> folder_fds;
  std::vector<const char*> folder_names;
  std::vector<int> kept;  // every descriptor the cleaner keeps, in order
  bool (*removable)(const char*) = nullptr;
};

// One entry as getdents64 gives it.
struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Closes every descriptor from FIRST to LAST, in one call where the kernel has close_range.
void CloseRange(unsigned first, unsigned last) {
  if (first > last) return;
#ifdef SYS_close_range
  if (syscall(SYS_close_range, first, last, 0) == 0) return;
#endif
  // Without close_range: one close each, up to the highest descriptor the process may have.
  struct rlimit limit {};
  unsigned top = 65536;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < top) {
    top = static_cast<unsigned>(limit.rlim_cur);
  }
  for (unsigned fd = first; fd <= last && fd < top; ++fd) close(static_cast<int>(fd));
}

// Removes the entries of the folder FD that PLAN's test accepts and that are regular files, until
// a pass over the folder removes nothing more.
void EmptyFolder(int fd, const CleanerPlan& plan) {
  alignas(8) char buffer[32768];
  for (bool removed = true; removed;) {
    removed = false;
    if (lseek(fd, 0, SEEK_SET) != 0) return;
    for (;;) {
      const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (!plan.removable(name)) continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
          struct stat st {};
          regular = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        if (regular && unlinkat(fd, name, 0) == 0) removed = true;
      }
    }
  }
}

// The second fork, in the child of a process that may have threads: _Fork, where the C library
// has it, runs no pthread_atfork handlers, which may take locks that a thread of the parent held.
pid_t ForkAgain() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  return _Fork();
#else
  return fork();
#endif
}

// The cleaner itself, in the process that the second fork made.
[[noreturn]] void Clean(const CleanerPlan& plan) {
  setpriority(PRIO_PROCESS, 0, 19);
  // The idle I/O class (IOPRIO_CLASS_IDLE << IOPRIO_CLASS_SHIFT): the device serves it only when
  // no other process asks for it.
  syscall(SYS_ioprio_set, 1 /* IOPRIO_WHO_PROCESS */, 0, 3 << 13);
  // The standard streams lead nowhere: a pipe that a caller reads to its end (a shell's $(...))
  // must not wait for the cleaner.
  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    for (int fd = 0; fd < 3; ++fd) dup2(null_fd, fd);
    if (null_fd > 2) close(null_fd);
  }
  // Every other descriptor goes: the data directory's lock among them, which the cleaner must
  // not keep.
  unsigned next = 3;
  for (int keep : plan.kept) {
    if (keep < 3) continue;
    if (static_cast<unsigned>(keep) > next) CloseRange(next, static_cast<unsigned>(keep) - 1);
    next = static_cast<unsigned>(keep) + 1;
  }
  CloseRange(next, ~0u);
  for (size_t i = 0; i < plan.folder_fds.size(); ++i) {
    EmptyFolder(plan.folder_fds[i], plan);
    // Only an empty folder goes: a file the cleaner did not move keeps it.
    unlinkat(plan.parent_fd, plan.folder_names[i], AT_REMOVEDIR);
    close(plan.folder_fds[i]);
  }
  _exit(0);
}

}  // namespace

int StartCleaner(const std::string& parent, std::vector<HeldFolder>& folders,
                 bool (*removable)(const char* name)) {
  if (folders.empty()) return 0;
  CleanerPlan plan;
  plan.removable = removable;
  plan.parent_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (plan.parent_fd < 0) return errno;
  for (const HeldFolder& f : folders) {
    plan.folder_fds.push_back(static_cast<int>(f.handle));
    plan.folder_names.push_back(f.name.c_str());
  }
  plan.kept = plan.folder_fds;
  plan.kept.push_back(plan.parent_fd);
  std::sort(plan.kept.begin(), plan.kept.end());

  const pid_t child = fork();
  if (child < 0) {
    const int err = errno;
    close(plan.parent_fd);
    return err;
  }
  if (child == 0) {
    // Out of the caller's session and signals, and made a child of init by a second fork, so
    // that nobody waits for it and it is no zombie of a long-lived caller.
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(sig, &deflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    setsid();
    if (ForkAgain() > 0) _exit(0);
    Clean(plan);  // also when the second fork failed: then the caller waits for it
  }
  close(plan.parent_fd);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  for (HeldFolder& f : folders) ReleaseFolder(f);
  folders.clear();
  return 0;
}

#else

int StartCleaner(const std::string&, std::vector<HeldFolder>&, bool (*)(const char*)) {
  return ENOSYS;
}

#endif

}  // namespace datehunt::platform

#endif
