// Helpers shared by the test executables: a scratch directory, whole-file reads and writes,
// a directory made unwritable, the paths of the source tree and of the optional public
// COBOL corpus, and what the comparisons with cobc need (a program on PATH, its squeezed text).
#pragma once

#include <filesystem>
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
