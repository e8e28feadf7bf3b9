/*
 * Gives tests scratch folders, folders and files that refuse access, child processes and text to
 * compare. The classes change the system in their constructors and put it back in their
 * destructors, so the objects must live as long as the test relies on the change. Because root
 * gets past permission bits, a refusal is tried out rather than assumed, and the result is kept
 * for the test to ask. Commands run through the shell with their output sent to files, which are
 * then read back whole.
 */
#include "support/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace datehunt::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("dh-test-" + std::to_string(gen()));
    // create_directory returns false for a name already taken, which leads to another draw; other
    // errors throw at once.
    if (fs::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

namespace {

// Removes what the folder open as FD holds, however deep, and closes FD.
void EmptyFolder(int fd) {
  // On success the stream owns FD and closedir closes it; only after a failure is it still ours to
  // close.
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  // The names are collected first, because removing entries while readdir is under way leaves open
  // which ones it still returns.
  std::vector<std::string> names;
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    if (::unlinkat(dirfd(dir), name.c_str(), 0) == 0) continue;
    // Reached when a plain unlink fails, as it does for a folder. O_NOFOLLOW keeps the descent
    // inside the tree if the entry is a symbolic link.
    const int sub = ::openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (sub >= 0) EmptyFolder(sub);
    ::unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
  }
  closedir(dir);
}

}  // namespace

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing. The owner's rights come back
  // first, since a test may have taken them from the folder.
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
  // A tree deeper than the system takes a name is left by remove_all.
  if (fs::exists(path_, ec)) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) EmptyFolder(fd);
    ::rmdir(path_.c_str());
  }
}

std::string MakeDeepFile(const fs::path& root, const std::string& folder, size_t levels,
                         const std::string& name, std::string_view text) {
  // Goes down one level at a time by descriptor, so no call sees the whole path, which may be
  // longer than the system accepts. Root /tmp/r, folder d, 3 levels and name x give
  // /tmp/r/d/d/d/x.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = root.string();
  for (size_t i = 0; i < levels && fd >= 0; ++i) {
    ::mkdirat(fd, folder.c_str(), 0755);
    // Decides whether the level is usable: a folder that already exists makes mkdirat fail but
    // opens here all the same.
    const int next = ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    path += "/" + folder;
  }
  if (fd < 0) throw std::runtime_error("cannot make the deep folders below " + root.string());
  const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::close(fd);
  if (file < 0 || ::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write the deep file below " + root.string());
  }
  ::close(file);
  return path + "/" + name;
}

namespace {

// The effective capabilities of the calling thread without those that let root past the
// permissions of files; false when the system refuses.
bool SetPermissionOverrides(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // Both capabilities have numbers below 32, so their bits lie in the first of the two data words.
  const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  // Turning on raises only what the permitted set still holds, as capset refuses more. Turning off
  // leaves the permitted set alone, which is what makes the way back possible.
  data[0].effective =
      on ? data[0].effective | (data[0].permitted & bits) : data[0].effective & ~bits;
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionsBind::PermissionsBind() {
  // Must come before the probe, which would otherwise test the rights that are about to be
  // dropped.
  dropped_ = SetPermissionOverrides(false);
  TempDir probe;
  const fs::path locked = probe.path() / "locked";
  fs::create_directory(locked);
  ::chmod(locked.c_str(), 0);
  DIR* dir = ::opendir(locked.c_str());
  ok_ = dir == nullptr && errno == EACCES;
  if (dir != nullptr) closedir(dir);
  ::chmod(locked.c_str(), 0700);
}

PermissionsBind::~PermissionsBind() {
  // For an ordinary user the drop succeeds with nothing to clear, and this raises nothing either.
  if (dropped_) SetPermissionOverrides(true);
}

// Returns the words to put before a command: none for an ordinary user, a setpriv call for root,
// and no value when root lacks setpriv. The bounding set is used because root regains its
// capabilities on exec, so lowering the effective set would not reach the child.
std::optional<std::vector<std::string>> BoundByPermissions() {
  if (::geteuid() != 0) return std::vector<std::string>{};
  if (!OnPath("setpriv")) return std::nullopt;
  return std::vector<std::string>{"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
}

std::string TempDir::operator/(std::string_view name) const {
  return (path_ / name).string();
}

namespace {

// Sets or clears the immutable flag of DIR; false when the file system or the user cannot.
bool SetImmutable(const fs::path& dir, bool on) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  // The flags are read first so that the others the folder carries survive the change.
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

UnwritableDir::UnwritableDir(const fs::path& dir) : dir_(dir) {
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // Still writable after losing the write bit means a user such as root, for whom the immutable
  // flag is tried next.
  if (::access(dir_.c_str(), W_OK) != 0) return;
  immutable_ = SetImmutable(dir_, true);
}

UnwritableDir::~UnwritableDir() {
  // The flag goes first: the permissions of an immutable folder cannot be changed.
  if (immutable_) SetImmutable(dir_, false);
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, ec);
}

bool UnwritableDir::ok() const {
  return immutable_ || ::access(dir_.c_str(), W_OK) != 0;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b". A carriage return stays in its line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

namespace {
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so it closes them, adds an escaped one
  // and reopens: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

pid_t SpawnQuietly(const std::vector<std::string>& argv, const std::string& err_file) {
  // posix_spawn wants writable char pointers. They point into this copy, which must stay unchanged
  // until the call.
  std::vector<std::string> words = argv;
  std::vector<char*> args;
  for (std::string& a : words) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  // PATH is not searched, so the first word has to be a path. The child is not waited for; the
  // caller gets its pid, or -1 when it could not be started.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

CommandOutput RunCommand(const std::vector<std::string>& argv, const fs::path& scratch) {
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + ShellQuote(a);
  // The names are fixed, so each run overwrites the last one's output, and runs at the same time
  // need separate scratch folders.
  const fs::path out = scratch / "command.out";
  const fs::path err = scratch / "command.err";
  command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) + " </dev/null";
  CommandOutput o;
  int status = std::system(command.c_str());
  // -1 stands for anything but a normal exit of the shell, including a failure of system itself.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadFile(out);
  o.err = ReadFile(err);
  return o;
}

fs::path SourceDir() {
  return DH_SOURCE_DIR;
}
fs::path BinaryDir() {
  return DH_BINARY_DIR;
}

fs::path CorpusDir() {
  fs::path p = DH_CORPUS_DIR;
  std::error_code ec;
  // An empty path tells the caller that there is no corpus.
  return fs::is_directory(p, ec) ? p : fs::path();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "" : path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::error_code ec;
    if (!dir.empty() && fs::exists(fs::path(dir) / program, ec)) return true;
  }
  return false;
}

// Evens out spacing for comparison: runs of blanks become one, those at the ends go, and a
// separating comma or semicolon counts as a blank. "MOVE  A, B;  C" becomes "MOVE A B C".
std::string Squeezed(std::string_view text) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      // Only the mark that opened a literal closes it, so an apostrophe between double quotes
      // changes nothing.
      if (quote == 0) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      }
    }
    bool blank = c == ' ' || c == '\t';
    // Punctuation counts as a separator only outside literals and before a blank or the end, so
    // the comma in 1,5 stays.
    if (quote == 0 && (c == ',' || c == ';') &&
        (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\t')) {
      blank = true;
    }
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace datehunt::test
