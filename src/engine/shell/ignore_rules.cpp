/*
 * Turns the text of an ignore file into compiled globs and tests walked paths against them.
 * ParseIgnoreFile strips the markers of each line into flags and keeps the patterns in file order.
 * MatchIgnoreFile relies on that order: it searches from the back, so its first hit is the last
 * matching line.
 */
#include "engine/shell/ignore_rules.h"

namespace datehunt {

namespace {

// LINE without its trailing spaces, unless a backslash keeps the last of them.
std::string_view TrimTrailingSpaces(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') {
    size_t k = end - 1;
    size_t slashes = 0;
    while (k > 0 && line[k - 1] == '\\') {
      ++slashes;
      --k;
    }
    // An odd run of backslashes ends in one that escapes the space, so it stays; in an even run
    // they pair up and the space goes.
    if (slashes % 2 == 1) break;
    --end;
  }
  return line.substr(0, end);
}

}  // namespace

IgnoreFile ParseIgnoreFile(std::string_view text, std::string base) {
  IgnoreFile file;
  file.base = std::move(base);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    line = TrimTrailingSpaces(line);
    if (line.empty() || line[0] == '#') continue;
    IgnorePattern p;
    if (line[0] == '!') {
      p.negated = true;
      line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/') {
      p.dir_only = true;
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    // Tested before the leading '/' is removed, so "/build" is anchored, while "build/" has
    // already lost its slash and matches by name at any depth.
    p.anchored = line.find('/') != std::string_view::npos;
    if (line[0] == '/') line.remove_prefix(1);
    auto glob = Glob::Compile(line, GlobSyntax{.braces = false});
    if (!glob) continue;  // git ignores a pattern it cannot read
    p.glob = std::move(*glob);
    file.patterns.push_back(std::move(p));
  }
  return file;
}

IgnoreVerdict MatchIgnoreFile(const IgnoreFile& file, std::string_view path, bool is_dir) {
  std::string_view below = path;
  if (!file.base.empty()) {
    // The '/' is required after the base: "a/b" covers "a/b/c" but not "a/bc" or "a/b" itself.
    if (below.size() <= file.base.size() || below.substr(0, file.base.size()) != file.base ||
        below[file.base.size()] != '/') {
      return IgnoreVerdict::kNone;
    }
    below.remove_prefix(file.base.size() + 1);
  }
  size_t slash = below.rfind('/');
  std::string_view name = slash == std::string_view::npos ? below : below.substr(slash + 1);
  for (size_t i = file.patterns.size(); i > 0; --i) {
    const IgnorePattern& p = file.patterns[i - 1];
    if (p.dir_only && !is_dir) continue;
    if (p.glob.Matches(p.anchored ? below : name)) {
      return p.negated ? IgnoreVerdict::kKept : IgnoreVerdict::kIgnored;
    }
  }
  return IgnoreVerdict::kNone;
}

}  // namespace datehunt
