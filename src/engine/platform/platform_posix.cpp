// The POSIX versions of the platform calls.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/platform.h"

namespace datehunt::platform {

namespace {

// The process's file-creation mask, read once before any thread starts (umask can only be read
// by setting it).
const mode_t kUmask = [] {
  // The mask 022 is in force only between the two calls: the second puts back the value that the
  // first returned.
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}();

// A replaced file keeps its permissions; a new one gets what an ordinary create would give it,
// not the owner-only mode of a temporary file.
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  // stat follows a symbolic link, so a link gives the permissions of the file it leads to. The
  // mask 07777 drops the type bits and keeps the rest: 0100640 becomes 0640.
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  // With a umask of 022 this is 0644.
  return static_cast<mode_t>(0666 & ~kUmask);
}

// The modification time that ST tells.
std::filesystem::file_time_type ModifiedOf(const struct stat& st) {
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  return std::chrono::file_clock::from_sys(std::chrono::sys_time<nanoseconds>(
      seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
}

// The flags of a folder opened only to open names below it: O_PATH needs no permission to read
// the folder, only to pass through it, as a whole name needs.
#ifdef O_PATH
constexpr int kPassFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kPassFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A name the system takes: PATH itself beside the current folder when it is shorter than
// PATH_MAX; else its last stretch beside a descriptor of the folders before it, opened one
// stretch of at most PATH_MAX - 1 bytes at a time, each resolved as the whole name would be.
class Reach {
 public:
  explicit Reach(const std::string& path) : name_(path.c_str()) {
    if (path.size() < PATH_MAX) return;
    size_t at = 0;
    while (path.size() - at >= PATH_MAX) {
      const size_t slash = path.rfind('/', at + PATH_MAX - 1);
      if (slash == std::string::npos || slash <= at) {
        error_ = ENAMETOOLONG;  // one part is longer than the system takes
        return;
      }
      const std::string stretch = path.substr(at, slash - at);
      const int next = openat(dir_, stretch.c_str(), kPassFolder);
      if (next < 0) {
        error_ = errno;
        return;
      }
      if (dir_ != AT_FDCWD) close(dir_);
      dir_ = next;
      at = slash + 1;
      while (at < path.size() && path[at] == '/') ++at;
    }
    name_ = path.c_str() + at;
  }
  // Keeps errno as the open or stat beside it left it.
  ~Reach() {
    if (dir_ == AT_FDCWD) return;
    const int saved = errno;
    close(dir_);
    errno = saved;
  }
  Reach(const Reach&) = delete;
  Reach& operator=(const Reach&) = delete;

  int dir() const { return dir_; }
  const char* name() const { return name_; }
  // The errno value of a folder on the way that could not be opened; 0 when none.
  int error() const { return error_; }

 private:
  int dir_ = AT_FDCWD;
  const char* name_;
  int error_ = 0;
};

// Opens NAME beside DIR with FLAGS; -1 with errno set.
int OpenAt(int dir, const char* name, int flags) {
  for (;;) {
    const int fd = openat(dir, name, flags);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Opens PATH with FLAGS, however long it is; -1 with errno set.
int OpenPath(const std::string& path, int flags) {
  Reach reach(path);
  if (reach.error() != 0) {
    errno = reach.error();
    return -1;
  }
  return OpenAt(reach.dir(), reach.name(), flags);
}

// The stat of PATH, however long it is: 0, or an errno value.
int StatPath(const std::string& path, struct stat& st, int flags) {
  Reach reach(path);
  if (reach.error() != 0) return reach.error();
  return fstatat(reach.dir(), reach.name(), &st, flags) == 0 ? 0 : errno;
}

// Why a file of mode MODE is not one to read: kErrorFifo, EISDIR and the others.
int NotRegularReason(mode_t mode) {
  if (S_ISFIFO(mode)) return kErrorFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kErrorDevice;
  if (S_ISDIR(mode)) return EISDIR;
  return kErrorNotRegular;
}

// FD, opened without waiting, as a readable file when it is a regular one; else closed, with
// FILE.error set.
bool TakeReadable(int fd, ReadableFile& file) {
  struct stat st {};
  const int err = fstat(fd, &st) != 0   ? errno
                  : S_ISREG(st.st_mode) ? 0
                                        : NotRegularReason(st.st_mode);
  if (err != 0) {
    file.error = err;
    close(fd);
    return false;
  }
  file.fd = fd;
  file.error = 0;
  file.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  file.modified = ModifiedOf(st);
  return true;
}

// Opened without waiting, so that a FIFO cannot hold the open until a writer comes; the flag
// stays, as it changes nothing for a regular file (ReadFromFile copes with a system where it
// would).
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

// Sets the device and inode of FOLDER from its descriptor: 0, or an errno value.
int Identify(FolderHandle& folder) {
  struct stat st {};
  if (fstat(folder.fd, &st) != 0) return errno;
  folder.device = static_cast<std::uint64_t>(st.st_dev);
  folder.inode = static_cast<std::uint64_t>(st.st_ino);
  return 0;
}

// FOLDER with the descriptor FD (or -1 with errno set by its open): 0, or an errno value.
int TakeFolder(int fd, FolderHandle& folder) {
  if (fd < 0) return errno;
  folder.fd = fd;
  if (int err = Identify(folder); err != 0) {
    CloseFolder(folder);
    return err;
  }
  return 0;
}

}  // namespace

const size_t kLongestSystemName = PATH_MAX - 1;

std::filesystem::path PathOf(const std::string& name) {
  return std::filesystem::path(name);
}

bool CodePageCharacters(const std::string& name, std::array<long, 256>& code_points) {
  // The byte order is named so that no byte-order mark is written and the four bytes can be put
  // together in the same way on every machine.
  iconv_t cd = iconv_open("UTF-32BE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (unsigned b = 0; b < 256; ++b) {
    // Puts the converter back in its first state, so that a byte that failed or shifted the state
    // does not change how the next one is read.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(b)};
    unsigned char out[8];
    char* in_p = in;
    size_t in_left = 1;
    char* out_p = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    code_points[b] = -1;
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1)) continue;
    // A byte that gives no character, or more than one, keeps the -1. OUT has room for two, so a
    // pair shows here as 8.
    if (sizeof out - out_left != 4) continue;
    // For IBM037 the byte 0xC1 gives 00 00 00 41, that is 65, the letter A.
    code_points[b] = static_cast<long>(out[0]) << 24 | static_cast<long>(out[1]) << 16 |
                     static_cast<long>(out[2]) << 8 | static_cast<long>(out[3]);
  }
  iconv_close(cd);
  return true;
}

std::FILE* OpenRegularFile(const std::string& path) {
  const int fd = OpenPath(path, kReadFlags);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::FILE* f = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
    f = fdopen(fd, "rb");
  }
  if (f == nullptr) close(fd);
  return f;
}

bool OpenFileForReading(const std::string& path, ReadableFile& file) {
  const int fd = OpenPath(path, kReadFlags);
  if (fd < 0) {
    file.error = errno;
    return false;
  }
  return TakeReadable(fd, file);
}

bool ModifiedTime(int fd, std::filesystem::file_time_type& modified) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  modified = ModifiedOf(st);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return StatPath(path, st, 0) == 0 && S_ISDIR(st.st_mode);
}

int CheckName(const std::string& path) {
  struct stat st {};
  return StatPath(path, st, 0);
}

bool ReadSymbolicLink(const std::string& path, std::string& target) {
  Reach reach(path);
  if (reach.error() != 0) return false;
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlinkat(reach.dir(), reach.name(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int OpenFolder(const std::string& path, FolderHandle& folder) {
  return TakeFolder(OpenPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder);
}

int OpenSubfolder(const FolderHandle& parent, const std::string& name, FolderHandle& folder) {
  return TakeFolder(
      OpenAt(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), folder);
}

int OpenParentFolder(const FolderHandle& folder, FolderHandle& parent) {
  return TakeFolder(OpenAt(folder.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC), parent);
}

bool SameFolder(const FolderHandle& a, const FolderHandle& b) {
  return a.device == b.device && a.inode == b.inode;
}

void CloseFolder(FolderHandle& folder) {
  if (folder.fd >= 0) close(folder.fd);
  folder.fd = -1;
}

int ReadFolder(const FolderHandle& folder, std::vector<FolderEntry>& entries) {
  // The stream reads a descriptor of its own, so that FOLDER stays open when it is closed.
  const int fd = OpenAt(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    close(fd);
    return err;
  }
  int err = 0;
  for (;;) {
    errno = 0;
    const dirent* d = readdir(dir);
    if (d == nullptr) {
      err = errno;
      break;
    }
    const char* name = d->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    FolderEntry entry;
    entry.name = name;
    unsigned char type = d->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) {
      if (fstatat(folder.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Of unknown kind, it is handed on as a file, whose reader tells why it cannot be read.
        type = DT_REG;
      } else if (S_ISDIR(st.st_mode)) {
        type = DT_DIR;
      } else if (S_ISLNK(st.st_mode)) {
        type = DT_LNK;
      } else if (S_ISREG(st.st_mode)) {
        type = DT_REG;
      }
    }
    entry.folder = type == DT_DIR;
    entry.file = type == DT_REG;
    // A link is a file when it leads to one.
    if (type == DT_LNK) entry.file = fstatat(folder.fd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return err;
}

bool OpenFileInFolder(const FolderHandle& folder, const std::string& name, ReadableFile& file) {
  const int fd = OpenAt(folder.fd, name.c_str(), kReadFlags);
  if (fd < 0) {
    file.error = errno;
    return false;
  }
  return TakeReadable(fd, file);
}

// Both the end of the file and a failure return 0. ERROR is not touched on success, so the caller
// must set it to 0 beforehand to tell them apart.
size_t ReadFromFile(int fd, void* buffer, size_t size, int& error) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A file system that honours the flag on a regular file: read it the ordinary way.
      const int flags = fcntl(fd, F_GETFL);
      if (flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) continue;
    }
    error = errno != 0 ? errno : EIO;
    return 0;
  }
}

void CloseFile(int fd) {
  if (fd >= 0) close(fd);
}

std::uint64_t RegularFileSize(const std::string& path) {
  struct stat st {};
  if (StatPath(path, st, 0) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

int SeekDescriptor(int fd, std::uint64_t offset) {
  // lseek returns the new position, not 0, so any value from 0 up is a success.
  return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0 ? 0 : errno;
}

std::uint64_t FileSize(std::FILE* file) {
  struct stat st {};
  if (fstat(fileno(file), &st) != 0 || st.st_size <= 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::FILE* CreateFileBeside(const std::string& path, const std::string& mark,
                            std::string& temp_path, int& error) {
  // mkostemp writes the unique characters over the six X's in place, so afterwards TEMP_PATH holds
  // the real name. Being in the same directory, the file can later be renamed over PATH without
  // crossing file systems.
  temp_path = path + mark + "XXXXXX";
  int fd = mkostemp(temp_path.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // mkostemp makes the file with mode 0600. fchmod takes no account of the umask, which is why
  // ModeFor applies it.
  fchmod(fd, ModeFor(path));
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    // Saved before close and unlink, which may change errno.
    error = errno;
    close(fd);
    unlink(temp_path.c_str());
  }
  return file;
}

namespace {

// The folder of PATH ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The descriptor that PATH names when it is one of this process's (its folder, links resolved,
// is /proc/PID/fd with this process's number); -1 when it is none, -2 when it is another
// process's or one of /proc's other files.
int OwnDescriptor(const std::string& path) {
  char* real = realpath(FolderOf(path).c_str(), nullptr);
  if (real == nullptr) return -1;
  const std::string folder(real);
  std::free(real);
  if (folder != "/proc" && folder.rfind("/proc/", 0) != 0) return -1;
  if (folder != "/proc/" + std::to_string(getpid()) + "/fd") return -2;
  const std::string number = path.substr(path.find_last_of('/') + 1);
  if (number.empty() || number.size() > 9 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return -2;
  }
  return std::stoi(number);
}

}  // namespace

OutputTarget ResolveOutput(const std::string& name) {
  std::string current = name;
  for (int hop = 0; hop < 40; ++hop) {
    // /proc's links lead to descriptors, not to names: they are written as they are.
    if (OwnDescriptor(current) != -1) return {true, current, 0};
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) return {false, current, 0};  // created there
    if (!S_ISLNK(st.st_mode)) {
      const bool replaced = S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
      return {!replaced, current, 0};
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return {false, current, 0};
    link.resize(static_cast<size_t>(n));
    current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
  }
  return {false, name, ELOOP};
}

std::FILE* OpenAsIs(const std::string& target, int& error) {
  const int own = OwnDescriptor(target);
  const int fd = own >= 0 ? fcntl(own, F_DUPFD_CLOEXEC, 0)
                          : open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    close(fd);
  }
  return file;
}

int RenameOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int WriteThrough(std::FILE* file, const char* data, std::size_t size) {
  // The buffered bytes must go out first, or they would land after DATA in the file.
  if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
  const int fd = fileno(file);
  while (size > 0) {
    // write may take only a part: of 10000 bytes it may take 4096, and the loop goes on with the
    // remaining 5904.
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this a write that takes nothing would repeat for ever.
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int ExchangeFiles(const std::string& from, const std::string& to) {
#ifdef RENAME_EXCHANGE
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

std::uint64_t FileIdentity(const std::string& path) {
  struct stat st {};
  if (StatPath(path, st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_ino);
}

int FlushToDisk(std::FILE* file) {
  // fsync knows nothing of the stdio buffer, so the buffer has to be emptied first.
  if (std::fflush(file) != 0) return errno ? errno : EIO;
  return fsync(fileno(file)) == 0 ? 0 : errno;
}

int SeekFile(std::FILE* file, std::uint64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : errno;
}

int TruncateFile(std::FILE* file, std::uint64_t length) {
  // Bytes still buffered would otherwise be written after the cut and make the file longer again.
  if (std::fflush(file) != 0) return errno ? errno : EIO;
  if (ftruncate(fileno(file), static_cast<off_t>(length)) != 0) return errno;
  // ftruncate leaves the position alone. After a cut from 100 bytes to 60, the next write would
  // start at 100 and leave zeros between.
  return fseeko(file, static_cast<off_t>(length), SEEK_SET) == 0 ? 0 : errno;
}

int FlushDirectoryToDisk(const std::string& dir, bool& flushed) {
  flushed = false;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  flushed = err == 0;
  return err;
}

void RemoveFile(const std::string& path) {
  unlink(path.c_str());
}

long ProcessId() {
  return static_cast<long>(getpid());
}

bool ProcessExists(long pid) {
  // To kill, 0 and negative numbers mean groups of processes, not one process.
  if (pid <= 0) return false;
  // Signal 0 sends nothing and only checks. EPERM means that the process exists but may not be
  // signalled by this one.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int TryLockFile(const std::string& path, std::intptr_t& handle) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // flock needs no write access, so a lock file that this user may only read can still be locked.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno == EAGAIN ? EWOULDBLOCK : errno;
    close(fd);
    return err;
  }
  handle = fd;
  return 0;
}

void UnlockFile(std::intptr_t handle) {
  close(static_cast<int>(handle));  // the lock goes with the descriptor
}

namespace {
constexpr int kCancelSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
bool g_installed[3] = {false, false, false};
}  // namespace

void CatchCancelSignals(void (*handler)(int)) {
  for (size_t i = 0; i < 3; ++i) {
    struct sigaction current {};
    // The present action is asked for first, so an ignored signal is never touched, not even for a
    // moment.
    if (sigaction(kCancelSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls restart: a write cut short by a signal would read as a failure.
    action.sa_flags = SA_RESTART;
    // Only a successful call fills g_previous[i], and RestoreCancelSignals relies on this flag for
    // it. A second call without a restore between would save HANDLER itself as the earlier action.
    g_installed[i] = sigaction(kCancelSignals[i], &action, &g_previous[i]) == 0;
  }
}

void RestoreCancelSignals() {
  for (size_t i = 0; i < 3; ++i) {
    if (g_installed[i]) sigaction(kCancelSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

void EndBySignal(int sig) {
  // Within its own handler the signal is blocked, so the raised one waits until the handler
  // returns; the default action then ends the process, and its parent sees the signal as the
  // cause.
  signal(sig, SIG_DFL);
  raise(sig);
}

void IgnoreBrokenPipeSignal() {
  signal(SIGPIPE, SIG_IGN);
}

bool ReaderGone(int err) {
  return err == EPIPE;
}

std::tm CalendarTime(std::time_t t, bool utc) {
  std::tm tm{};
  if (utc) {
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  return tm;
}

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

namespace {

// strerror_r is either the GNU one, which returns the text, or the XSI one, which fills the
// buffer and returns 0: each overload takes what one of them returns.
[[maybe_unused]] const char* StrerrorText(const char* text, const char*) {
  return text;
}
[[maybe_unused]] const char* StrerrorText(int status, const char* buffer) {
  return status == 0 ? buffer : nullptr;
}

}  // namespace

std::string ErrorText(int error) {
  std::array<char, 256> buffer{};
  const char* text = StrerrorText(strerror_r(error, buffer.data(), buffer.size()), buffer.data());
  return text != nullptr ? text : "Unknown error " + std::to_string(error);
}

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) != 0;
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// POSIX streams make no difference between text and binary, so there is nothing to set.
void PrepareStandardStreams() {}

}  // namespace datehunt::platform

#endif  // _WIN32
