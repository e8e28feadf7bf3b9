/*
 * Gets rid of files a commit no longer needs, either by moving them aside for a background cleaner
 * or by giving them back to the caller. Add, AddTarget and AddLeftovers collect files, targets and
 * abandoned folders; the byte total and the leftovers then decide which way is taken. LinkTargets
 * has to run before the renames that replace its targets, and Free comes last. This commit's
 * folder is made at first need and stays in aside_ until SetAside passes it to folders_.
 */
#include "engine/shell/previous_files.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "engine/shell/atomic_file.h"

namespace datehunt {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> threshold{kCleanerThreshold};

// The cleaner's test of a name in a set-aside folder: only what a commit moves there, a file
// named as a temporary file. It runs after a fork, so it only looks at NAME.
bool MovedThere(const char* name) {
  return TempFileOwner(name).has_value();
}

// What the cleaner does, done here, where no cleaner can be started.
void CleanHere(const std::string& dir, const platform::HeldFolder& folder) {
  const fs::path path = platform::PathOf(dir) / platform::PathOf(folder.name);
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (MovedThere(it->path().filename().string().c_str()) && it->is_regular_file(ignored) &&
        !it->is_symlink(ignored)) {
      fs::remove(it->path(), ignored);
    }
  }
  fs::remove(path, ec);  // only when empty
}

}  // namespace

bool IsSetAsideFolder(std::string_view name) {
  if (!name.starts_with(kSetAsideFolderPrefix)) return false;
  // The process number, a dash and the six characters of mkdtemp.
  const std::string_view rest = name.substr(kSetAsideFolderPrefix.size());
  const size_t dash = rest.find('-');
  // For 1234-aB3xYz the dash is at 4 and the size is 11, which is 4 + 7; a process number has 1 to
  // 9 digits.
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest.size() != dash + 7) {
    return false;
  }
  return std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; });
}

void SetCleanerThreshold(std::uint64_t bytes) {
  threshold.store(bytes);
}

PreviousFiles::~PreviousFiles() {
  platform::ReleaseFolder(aside_);
  for (platform::HeldFolder& f : folders_) platform::ReleaseFolder(f);
}

bool PreviousFiles::ToCleaner() const {
  // One leftover folder is enough, whatever the size, because it needs a cleaner anyway.
  return bytes_ >= threshold.load() || !folders_.empty();
}

bool PreviousFiles::MakeFolder() {
  if (aside_.handle >= 0) return true;
  const std::string prefix =
      std::string(kSetAsideFolderPrefix) + std::to_string(platform::ProcessId()) + "-";
  return platform::MakeHeldFolder(dir_, prefix, aside_) == 0;
}

void PreviousFiles::AddTarget(const std::string& target, std::string name) {
  // Targets count towards the threshold too, so replacing one large target also sends small files
  // to the cleaner.
  bytes_ += platform::RegularFileSize(target);
  targets_.emplace_back(target, std::move(name));
}

void PreviousFiles::LinkTargets() {
  if (!targets_.empty() && ToCleaner() && MakeFolder()) {
    const fs::path folder = platform::PathOf(dir_) / platform::PathOf(aside_.name);
    for (const auto& [target, name] : targets_) {
      platform::LinkFile(target, (folder / platform::PathOf(name)).string());
    }
  }
  targets_.clear();
}

void PreviousFiles::Add(const std::string& path) {
  if (std::find(files_.begin(), files_.end(), path) != files_.end()) return;  // found twice
  bytes_ += platform::RegularFileSize(path);
  files_.push_back(path);
}

void PreviousFiles::AddLeftovers() {
  std::error_code ec;
  for (fs::directory_iterator it(platform::PathOf(dir_), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    // Links are refused first because is_directory follows them, and cleaning could then reach
    // outside dir_.
    if (!IsSetAsideFolder(name) || it->is_symlink(ignored) || !it->is_directory(ignored)) continue;
    platform::HeldFolder folder;
    if (platform::HoldFolder(dir_, name, folder) == 0) folders_.push_back(std::move(folder));
  }
}

void PreviousFiles::SetAside() {
  if (set_aside_) return;
  set_aside_ = true;
  if (!files_.empty() && (ToCleaner() || aside_.handle >= 0) && MakeFolder()) {
    const fs::path folder = platform::PathOf(dir_) / platform::PathOf(aside_.name);
    for (const std::string& path : files_) {
      const fs::path to = folder / platform::PathOf(path).filename();
      // After a failed rename the file is still at its old path, so that path goes back to the
      // caller.
      if (platform::RenameOver(path, to.string()) != 0) left_.push_back(path);
    }
    files_.clear();
  }
  // Files remain here only when the branch above was not taken.
  left_.insert(left_.end(), files_.begin(), files_.end());
  files_.clear();
  if (aside_.handle >= 0) {
    folders_.push_back(std::move(aside_));
    // The hold now belongs to folders_; clearing aside_ keeps the destructor from releasing it a
    // second time.
    aside_ = {};
  }
}

std::vector<std::string> PreviousFiles::Free() {
  SetAside();
  if (!folders_.empty() && platform::StartCleaner(dir_, folders_, &MovedThere) != 0) {
    // No cleaner started, so each folder is emptied while still held and only then released.
    // Clearing the list keeps the destructor from releasing them again.
    for (platform::HeldFolder& f : folders_) {
      CleanHere(dir_, f);
      platform::ReleaseFolder(f);
    }
    folders_.clear();
  }
  return std::move(left_);
}

}  // namespace datehunt
