#include "engine/shell/file_walk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/platform/platform.h"
#include "engine/shell/ignore_rules.h"

namespace datehunt {

namespace fs = std::filesystem;

namespace {

std::string ReadSmallFile(const fs::path& path) {
  std::string text;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(platform::OpenRegularFile(path.string()),
                                                    std::fclose);
  if (!f) return text;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) text.append(buffer, n);
  return text;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The ignore files in force while walking: per folder level, .ignore before .gitignore (the
// first decides), the deepest level first; the repository's info/exclude after them all.
class IgnoreStack {
 public:
  // ROOT: the folder paths are relative to; GIT: whether ROOT is a git work tree.
  IgnoreStack(const fs::path& root, bool git) : root_(root), git_(git) {
    if (git_ && fs::is_directory(root / ".git")) {
      exclude_ = ParseIgnoreFile(ReadSmallFile(root / ".git/info/exclude"), "");
    }
  }

  // Reads the ignore files of the folder at REL (relative to the root) onto the stack.
  void Push(const std::string& rel) {
    fs::path dir = rel.empty() ? root_ : root_ / rel;
    Level level;
    level.ignore = ParseIgnoreFile(ReadSmallFile(dir / ".ignore"), rel);
    if (git_) level.gitignore = ParseIgnoreFile(ReadSmallFile(dir / ".gitignore"), rel);
    levels_.push_back(std::move(level));
  }
  void Pop() { levels_.pop_back(); }

  bool Ignored(const std::string& rel, bool is_dir) const {
    for (size_t i = levels_.size(); i > 0; --i) {
      for (const IgnoreFile* f : {&levels_[i - 1].ignore, &levels_[i - 1].gitignore}) {
        IgnoreVerdict v = MatchIgnoreFile(*f, rel, is_dir);
        if (v != IgnoreVerdict::kNone) return v == IgnoreVerdict::kIgnored;
      }
    }
    return MatchIgnoreFile(exclude_, rel, is_dir) == IgnoreVerdict::kIgnored;
  }

 private:
  struct Level {
    IgnoreFile ignore;
    IgnoreFile gitignore;
  };
  fs::path root_;
  bool git_;
  IgnoreFile exclude_;
  std::vector<Level> levels_;
};

bool Matches(const Glob& g, const std::string& below, const std::string& name) {
  return g.Matches(g.pattern().find('/') != std::string::npos ? below : name);
}

// Whether one of GLOBS matches; with USED, every one that matches is marked there.
bool AnyMatches(const std::vector<Glob>& globs, const std::string& below, const std::string& name,
                std::vector<bool>* used = nullptr) {
  if (used == nullptr) {
    return std::any_of(globs.begin(), globs.end(),
                       [&](const Glob& g) { return Matches(g, below, name); });
  }
  used->resize(globs.size(), false);
  bool any = false;
  for (size_t i = 0; i < globs.size(); ++i) {
    if (Matches(globs[i], below, name)) (*used)[i] = any = true;
  }
  return any;
}

struct Walker {
  const WalkOptions& options;
  IgnoreStack* ignores;  // null with ignore files off
  const std::function<void(WalkedFile)>& add;

  // DIR is the folder on disk; REL its path relative to the ignore root, BELOW relative to the
  // walked folder.
  void Walk(const fs::path& dir, const std::string& rel, const std::string& below) {
    if (ignores != nullptr) ignores->Push(rel);
    std::error_code ec;
    // Sorted by their names, taken once: a path's comparison splits it anew every time.
    std::vector<std::pair<std::string, fs::directory_entry>> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      entries.emplace_back(it->path().filename().string(), *it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, e] : entries) {
      const std::string child_rel = rel.empty() ? name : rel + "/" + name;
      const std::string child_below = below.empty() ? name : below + "/" + name;
      const bool is_dir = e.is_directory(ec) && !e.is_symlink(ec);
      if (name == ".git") continue;
      if (!options.hidden && name[0] == '.') continue;
      GlobUse* use = options.use;
      if (is_dir) {
        if (ignores != nullptr && ignores->Ignored(child_rel, true)) continue;
        if (AnyMatches(options.excludes, child_below, name, use ? &use->excludes : nullptr)) {
          continue;
        }
        Walk(e.path(), child_rel, child_below);
      } else if (e.is_regular_file(ec)) {
        if (ignores != nullptr && ignores->Ignored(child_rel, false)) continue;
        if (AnyMatches(options.excludes, child_below, name, use ? &use->excludes : nullptr)) {
          continue;
        }
        if (!options.includes.empty() &&
            !AnyMatches(options.includes, child_below, name, use ? &use->includes : nullptr)) {
          continue;
        }
        add(WalkedFile(e.path().string(), !options.binary));
      }
    }
    if (ignores != nullptr) ignores->Pop();
  }
};

}  // namespace

bool LooksBinary(const std::string& path) {
  platform::ReadableFile file;
  if (!platform::OpenFileForReading(path, file)) return false;  // the scan reports it as such
  char buffer[kBinaryProbeBytes];
  // A file that is smaller than the probe is read in one call, without one more for its end.
  size_t want = sizeof buffer;
  if (file.size > 0 && file.size < want) want = static_cast<size_t>(file.size);
  size_t got = 0;
  int error = 0;
  while (got < want && error == 0) {
    const size_t n = platform::ReadFromFile(file.fd, buffer + got, want - got, error);
    if (n == 0) break;
    got += n;
  }
  platform::CloseFile(file.fd);
  return HeadLooksBinary(std::string_view(buffer, got));
}

bool FailsBinaryTest(const WalkedFile& file) {
  return file.binary_untested && LooksBinary(file.name);
}

bool HeadLooksBinary(std::string_view head) {
  if (head.empty()) return false;
  return std::memchr(head.data(), '\0', std::min(head.size(), kBinaryProbeBytes)) != nullptr;
}

void WalkDirectory(const std::string& dir, const WalkOptions& options,
                   std::vector<std::string>& out) {
  WalkDirectory(dir, options, [&out](std::string name) { out.push_back(std::move(name)); });
}

void WalkDirectory(const std::string& dir, const WalkOptions& options,
                   const std::function<void(std::string)>& add) {
  WalkForReader(dir, options, [&add](WalkedFile file) {
    if (FailsBinaryTest(file)) return;
    add(std::move(file.name));
  });
}

void WalkForReader(const std::string& dir, const WalkOptions& options,
                   const std::function<void(WalkedFile)>& add) {
  if (options.use != nullptr) options.use->walked = true;
  if (!options.ignore_files) {
    Walker{options, nullptr, add}.Walk(platform::PathOf(dir), "", "");
    return;
  }
  // Inside a git work tree the ignore files count from its top, as git reads them.
  std::error_code ec;
  fs::path absolute = fs::absolute(platform::PathOf(dir), ec).lexically_normal();
  if (!absolute.has_filename()) absolute = absolute.parent_path();
  fs::path top;
  for (fs::path p = absolute;; p = p.parent_path()) {
    if (Exists(p / ".git")) {
      top = p;
      break;
    }
    if (p == p.parent_path()) break;
  }
  const bool git = !top.empty();
  const fs::path root = git ? top : absolute;
  IgnoreStack stack(root, git);
  std::string rel;
  // The folders from the top down to DIR's parent lend their ignore files too.
  fs::path below_top = absolute.lexically_relative(root);
  std::vector<std::string> parents;
  for (const fs::path& part : below_top) {
    if (part == ".") break;
    parents.push_back(rel);
    rel = rel.empty() ? part.string() : rel + "/" + part.string();
  }
  for (const std::string& p : parents) stack.Push(p);
  Walker{options, &stack, add}.Walk(platform::PathOf(dir), rel, "");
}

}  // namespace datehunt
