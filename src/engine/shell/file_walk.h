// The walk of a folder named for a scan: its regular files in sorted order, without those that
// its ignore files (.gitignore and .git/info/exclude inside a git work tree, .ignore anywhere)
// leave out, without hidden files and folders, binary files and the files that the globs of
// the selection leave out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/shell/glob.h"

namespace datehunt {

// Bytes read from the start of a file to tell a binary file (one with a NUL byte in them).
inline constexpr size_t kBinaryProbeBytes = 8192;

// Which globs of a selection matched in the walks that note it: an include that kept a file, an
// exclude that left out a file or folder (by index into WalkOptions::includes and ::excludes).
struct GlobUse {
  bool walked = false;  // a folder was walked
  std::vector<bool> includes;
  std::vector<bool> excludes;
};

struct WalkOptions {
  bool ignore_files = true;  // honour .gitignore, .ignore and .git/info/exclude
  bool hidden = false;       // walk hidden files and folders (names starting with '.') too
  bool binary = false;       // keep files with a NUL byte in their first kBinaryProbeBytes
  // A file is kept when one of these matches (every file when there are none). A glob with a
  // '/' is matched against the path below the walked folder, any other against the name.
  std::vector<Glob> includes = {};
  // A file or folder is left out when one of these matches, by the same rule.
  std::vector<Glob> excludes = {};
  // When set, each walk notes there the globs that matched; the caller reads it once the walks
  // have ended.
  GlobUse* use = nullptr;
};

// A file a walk keeps. BINARY_UNTESTED: the walk left the binary-file test (LooksBinary) to
// whoever reads the file next, so that it is not opened twice; the file is to be left out, as if
// the walk had never found it, when it fails the test. FOLDER_ERROR, when not 0: NAME is a folder
// of the walk that could not be opened or read, in the place of its files, and this is why (an
// errno value, or one of platform::kErrorFifo ...); its reader tells it as a file it could not
// open.
struct WalkedFile {
  WalkedFile(std::string file_name, bool untested = false)  // NOLINT: a name converts
      : name(std::move(file_name)), binary_untested(untested) {}
  std::string name;
  bool binary_untested = false;
  int folder_error = 0;
};

// The reason, beside the errno values, of a folder that the walk left because it was moved while
// the walk was inside it.
inline constexpr int kErrorFolderMoved = -20;

// Appends the files below DIR that OPTIONS keep, each as DIR joined with its relative path, in
// sorted order of the names at each level. Links to folders are not followed, so a link cycle
// cannot make the walk endless; a folder named .git is never walked. The walk moves from folder
// to folder through the system's folder handles, so a tree of any depth is walked. A folder
// that cannot be opened or read is left out, its name handed to FOLDER_FAILED with the reason.
void WalkDirectory(const std::string& dir, const WalkOptions& options,
                   std::vector<std::string>& out,
                   const std::function<void(const WalkedFile&)>& folder_failed = nullptr);
// The same walk, each file handed to ADD as soon as it is found.
void WalkDirectory(const std::string& dir, const WalkOptions& options,
                   const std::function<void(std::string)>& add,
                   const std::function<void(const WalkedFile&)>& folder_failed = nullptr);
// The same walk without the binary-file test: with OPTIONS.binary off each file is handed out
// as binary_untested, for its reader to test; a folder that cannot be opened or read is handed
// out in the place of its files, with its folder_error.
void WalkForReader(const std::string& dir, const WalkOptions& options,
                   const std::function<void(WalkedFile)>& add);

// Whether PATH starts with a NUL byte within its first kBinaryProbeBytes.
bool LooksBinary(const std::string& path);
// Whether FILE is one whose binary-file test the walk left to its reader and that fails it: to be
// left out, as the walk would have left it out.
bool FailsBinaryTest(const WalkedFile& file);
// The same test of a file's first bytes HEAD (at most kBinaryProbeBytes are looked at).
bool HeadLooksBinary(std::string_view head);

}  // namespace datehunt
