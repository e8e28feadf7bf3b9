// Helpers shared by the test executables: a scratch directory, whole-file reads and writes,
// a directory made unwritable, a file deeper than the system takes a name, permissions that bind
// root too, the paths of the source tree and of the optional public COBOL corpus, and what the
// comparisons with cobc need (a program on PATH, its squeezed text).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt::test {

// A fresh directory under the system temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Path of NAME inside the directory, as a string.
  std::string operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Makes a directory unwritable for as long as it lives: by its permissions, or, for a user whom
// permissions do not bind (root), by the immutable flag. ok() is false when neither works.
class UnwritableDir {
 public:
  explicit UnwritableDir(const std::filesystem::path& dir);
  ~UnwritableDir();
  UnwritableDir(const UnwritableDir&) = delete;
  UnwritableDir& operator=(const UnwritableDir&) = delete;

  bool ok() const;

 private:
  std::filesystem::path dir_;
  bool immutable_ = false;
};

// Makes LEVELS folders named FOLDER one inside the other below ROOT, each beside a handle of its
// parent so that their path may grow past what the system takes whole, and the file NAME of
// TEXT in the deepest: its path. TempDir removes such a tree too.
std::string MakeDeepFile(const std::filesystem::path& root, const std::string& folder,
                         size_t levels, const std::string& name, std::string_view text);

// While it lives, the calling thread and the threads it starts are bound by the permissions of
// files and folders, even as root: CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH leave its effective
// set and come back at the end. ok() is false when permissions still do not bind (a probe folder
// of mode 000 can still be read).
class PermissionsBind {
 public:
  PermissionsBind();
  ~PermissionsBind();
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

  bool ok() const { return ok_; }

 private:
  bool dropped_ = false;
  bool ok_ = false;
};

// The words to put before a command so that it runs bound by permissions, even as root: none for
// another user, setpriv with a bounding set without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH for
// root; nothing when root has no setpriv.
std::optional<std::vector<std::string>> BoundByPermissions();

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The lines of TEXT split at LF (a CR before it is kept), without the line ends.
std::vector<std::string> SplitLines(std::string_view text);

// What a program run left: its exit code (-1 when it did not exit normally) and its output.
struct CommandOutput {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs ARGV[0] with the other words as its arguments, each passed whole, standard input from
// /dev/null; its output goes through files in SCRATCH, a directory of the caller's.
CommandOutput RunCommand(const std::vector<std::string>& argv,
                         const std::filesystem::path& scratch);

// Starts ARGV[0] (a path) with the other words as its arguments, standard output thrown away
// and standard error written to ERR_FILE, without waiting: its process id, -1 when it cannot start.
pid_t SpawnQuietly(const std::vector<std::string>& argv, const std::string& err_file);

std::filesystem::path SourceDir();  // the project's checkout
std::filesystem::path BinaryDir();  // the build tree
// The public COBOL corpus beside the checkout, or an empty path when it is not there.
std::filesystem::path CorpusDir();

// Whether PROGRAM is a file in one of the folders of PATH.
bool OnPath(const std::string& program);

// TEXT as cobc -E writes it: blank runs made one blank, separator commas and semicolons (those
// before a blank) dropped outside literals, no blank at either end.
std::string Squeezed(std::string_view text);

}  // namespace datehunt::test
