#include "engine/shell/file_walk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/platform/platform.h"
#include "engine/shell/ignore_rules.h"
#include "engine/shell/previous_files.h"

namespace datehunt {

namespace fs = std::filesystem;

namespace {

// The bytes of FILE, opened by the caller; closes it.
std::string ReadOpenFile(platform::ReadableFile& file) {
  std::string text;
  char buffer[8192];
  int error = 0;
  for (size_t n; (n = platform::ReadFromFile(file.fd, buffer, sizeof buffer, error)) > 0;) {
    text.append(buffer, n);
  }
  platform::CloseFile(file.fd);
  return text;
}

// The bytes of the file at PATH; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
  platform::ReadableFile file;
  return platform::OpenFileForReading(path, file) ? ReadOpenFile(file) : std::string();
}

// The bytes of the file NAME in FOLDER; empty when it cannot be read.
std::string ReadSmallFile(const platform::FolderHandle& folder, const std::string& name) {
  platform::ReadableFile file;
  return platform::OpenFileInFolder(folder, name, file) ? ReadOpenFile(file) : std::string();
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
      exclude_ = ParseIgnoreFile(ReadSmallFile((root / ".git/info/exclude").string()), "");
    }
  }

  // Reads the ignore files of the folder at REL (relative to the root) onto the stack.
  void Push(const std::string& rel) {
    const std::string dir = (rel.empty() ? root_ : root_ / rel).string();
    PushLevel(rel,
              [&](const char* name) { return ReadSmallFile((fs::path(dir) / name).string()); });
  }
  // The same, for the folder at REL open as FOLDER.
  void Push(const std::string& rel, const platform::FolderHandle& folder) {
    PushLevel(rel, [&](const char* name) { return ReadSmallFile(folder, name); });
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
  template <typename Read>
  void PushLevel(const std::string& rel, Read&& read) {
    Level level;
    level.ignore = ParseIgnoreFile(read(".ignore"), rel);
    if (git_) level.gitignore = ParseIgnoreFile(read(".gitignore"), rel);
    levels_.push_back(std::move(level));
  }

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

// A folder of the walk that it leaves out, handed on in the place of its files.
WalkedFile FailedFolder(const fs::path& path, int error) {
  WalkedFile failed(path.string());
  failed.folder_error = error;
  return failed;
}

// Walks a tree holding one folder open at a time: it goes down into a folder from its parent and
// back up through "..", checking that it came back to the folder it left, so that neither the
// length of the names nor the depth of the tree has a limit and no link is followed.
struct Walker {
  const WalkOptions& options;
  IgnoreStack* ignores;  // null with ignore files off
  const std::function<void(WalkedFile)>& add;

  // Walks FOLDER, open as HANDLE; DIR is its path, REL its path relative to the ignore root,
  // BELOW relative to the walked folder. HANDLE is the same folder again on return, or closed
  // when the walk could not come back to it; false then.
  bool Walk(platform::FolderHandle& handle, const fs::path& dir, const std::string& rel,
            const std::string& below) {
    if (ignores != nullptr) ignores->Push(rel, handle);
    bool back = WalkEntries(handle, dir, rel, below);
    if (ignores != nullptr) ignores->Pop();
    return back;
  }

 private:
  bool WalkEntries(platform::FolderHandle& handle, const fs::path& dir, const std::string& rel,
                   const std::string& below) {
    std::vector<platform::FolderEntry> entries;
    if (int err = platform::ReadFolder(handle, entries); err != 0) {
      add(FailedFolder(dir, err));
      return true;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const platform::FolderEntry& e : entries) {
      const std::string& name = e.name;
      const std::string child_rel = rel.empty() ? name : rel + "/" + name;
      const std::string child_below = below.empty() ? name : below + "/" + name;
      if (name == ".git") continue;
      if (!options.hidden && name[0] == '.') continue;
      GlobUse* use = options.use;
      if (e.folder) {
        // The previous outputs of a data directory, which a cleaner is removing.
        if (IsSetAsideFolder(name)) continue;
        if (ignores != nullptr && ignores->Ignored(child_rel, true)) continue;
        if (AnyMatches(options.excludes, child_below, name, use ? &use->excludes : nullptr)) {
          continue;
        }
        const fs::path child_dir = dir / platform::PathOf(name);
        platform::FolderHandle child;
        if (int err = platform::OpenSubfolder(handle, name, child); err != 0) {
          add(FailedFolder(child_dir, err));
          continue;
        }
        const platform::FolderHandle left = handle;
        platform::CloseFolder(handle);
        const bool child_back = Walk(child, child_dir, child_rel, child_below);
        if (child_back && platform::OpenParentFolder(child, handle) == 0 &&
            !platform::SameFolder(handle, left)) {
          platform::CloseFolder(handle);
        }
        platform::CloseFolder(child);
        // The child was moved elsewhere while the walk was in it: this folder is found by its
        // name again; when that is another folder, what is left of it is not walked.
        if (handle.fd < 0 && (platform::OpenFolder(dir.string(), handle) != 0 ||
                              !platform::SameFolder(handle, left))) {
          platform::CloseFolder(handle);
          add(FailedFolder(dir, kErrorFolderMoved));
          return false;
        }
      } else if (e.file) {
        if (ignores != nullptr && ignores->Ignored(child_rel, false)) continue;
        if (AnyMatches(options.excludes, child_below, name, use ? &use->excludes : nullptr)) {
          continue;
        }
        if (!options.includes.empty() &&
            !AnyMatches(options.includes, child_below, name, use ? &use->includes : nullptr)) {
          continue;
        }
        add(WalkedFile((dir / platform::PathOf(name)).string(), !options.binary));
      }
    }
    return true;
  }
};

// Walks the folder DIR with WALKER.
void WalkFrom(const std::string& dir, Walker walker, const std::string& rel) {
  platform::FolderHandle root;
  if (int err = platform::OpenFolder(dir, root); err != 0) {
    walker.add(FailedFolder(platform::PathOf(dir), err));
    return;
  }
  if (walker.Walk(root, platform::PathOf(dir), rel, "")) platform::CloseFolder(root);
}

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
                   std::vector<std::string>& out,
                   const std::function<void(const WalkedFile&)>& folder_failed) {
  WalkDirectory(
      dir, options, [&out](std::string name) { out.push_back(std::move(name)); }, folder_failed);
}

void WalkDirectory(const std::string& dir, const WalkOptions& options,
                   const std::function<void(std::string)>& add,
                   const std::function<void(const WalkedFile&)>& folder_failed) {
  WalkForReader(dir, options, [&](WalkedFile file) {
    if (file.folder_error != 0) {
      if (folder_failed) folder_failed(file);
      return;
    }
    if (FailsBinaryTest(file)) return;
    add(std::move(file.name));
  });
}

void WalkForReader(const std::string& dir, const WalkOptions& options,
                   const std::function<void(WalkedFile)>& add) {
  if (options.use != nullptr) options.use->walked = true;
  if (!options.ignore_files) {
    WalkFrom(dir, Walker{options, nullptr, add}, "");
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
  WalkFrom(dir, Walker{options, &stack, add}, rel);
}

}  // namespace datehunt
