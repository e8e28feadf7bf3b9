/*
 * Gives tests scratch directories, whole-file I/O, command runs and text normalising. Directory
 * state is tied to object lifetime: constructors set it up and destructors undo it without
 * throwing. An UnwritableDir placed on a TempDir must be destroyed first, since a directory still
 * flagged immutable cannot be emptied or removed. RunCommand builds one shell line, sends the
 * output to files in the caller's scratch directory and reads them back through ReadFile.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // create_directory returns false when the name is already taken, which leads to another random
    // name; other failures throw at once.
    if (fs::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner rights come back first, because entries cannot be removed from a directory that lacks
  // write permission.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view name) const {
  return (path_ / name).string();
}

namespace {

// Sets or clears the immutable flag of DIR; false when the file system or the user cannot.
bool SetImmutable(const fs::path& dir, bool on) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The flags just read are written back with one bit changed, so the directory's other
    // attributes survive.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

UnwritableDir::UnwritableDir(const fs::path& dir) : dir_(dir) {
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // For root, access still reports the directory writable after the mode change, and only then is
  // the immutable flag tried.
  if (::access(dir_.c_str(), W_OK) != 0) return;
  immutable_ = SetImmutable(dir_, true);
}

UnwritableDir::~UnwritableDir() {
  // The flag goes before the mode, as an immutable directory refuses permission changes.
  if (immutable_) SetImmutable(dir_, false);
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, ec);
}

bool UnwritableDir::ok() const {
  return immutable_ || ::access(dir_.c_str(), W_OK) != 0;
}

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

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final LF adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "", "b".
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
  // A single quote closes the quoted part, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

CommandOutput RunCommand(const std::vector<std::string>& argv, const fs::path& scratch) {
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + ShellQuote(a);
  const fs::path out = scratch / "command.out";
  const fs::path err = scratch / "command.err";
  command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) + " </dev/null";
  CommandOutput o;
  int status = std::system(command.c_str());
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

std::string Squeezed(std::string_view text) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      if (quote == 0) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      }
    }
    bool blank = c == ' ' || c == '\t';
    // A separator at the end of the text counts too. It turns into a blank that merges with its
    // neighbours, so A,  B; 'x, y' gives A B 'x, y'.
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
