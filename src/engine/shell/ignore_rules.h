// The ignore files of a directory walk, read as git reads .gitignore: a file's patterns apply to
// its folder and below, the last matching pattern of a file decides, '!' takes a path back in,
// a trailing '/' matches folders only, and a pattern with a '/' before its end is anchored at
// its file's folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/glob.h"

namespace datehunt {

struct IgnorePattern {
  Glob glob;
  bool negated = false;   // '!pattern': the path is not ignored
  bool dir_only = false;  // 'pattern/': folders only
  bool anchored = false;  // matched against the path below the file's folder, not the name
};

// The patterns of one ignore file.
struct IgnoreFile {
  std::string base;  // its folder, relative to the walk's root ("" for the root, "a/b" below)
  std::vector<IgnorePattern> patterns;
};

// The patterns of the lines of TEXT, for a file in folder BASE.
IgnoreFile ParseIgnoreFile(std::string_view text, std::string base);

enum class IgnoreVerdict { kNone, kIgnored, kKept };

// The verdict of FILE on PATH (relative to the walk's root, below FILE's base): that of its
// last matching pattern, kNone when none matches.
IgnoreVerdict MatchIgnoreFile(const IgnoreFile& file, std::string_view path, bool is_dir);

}  // namespace datehunt
