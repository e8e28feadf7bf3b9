// The previous files of a commit, freed off the command's time: moved in one rename each into a
// hidden folder of the data directory, which a detached low-priority cleaner then empties.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"

namespace datehunt {

// The set-aside folders are named ".dhold-PID-XXXXXX" in the data directory. Every reader and
// lister of the data directory leaves them out.
inline constexpr std::string_view kSetAsideFolderPrefix = ".dhold-";
// Whether NAME (without its folder) is named as a set-aside folder is.
bool IsSetAsideFolder(std::string_view name);

// Below this many bytes in all, the previous files of a commit are removed at once: unlinking a
// few small files costs less than starting the cleaner.
inline constexpr std::uint64_t kCleanerThreshold = 16u << 20;

// The files to free of one commit or recovery in the data directory DIR, and the set-aside
// folders that no cleaner holds any more, found there by AddLeftovers.
class PreviousFiles {
 public:
  explicit PreviousFiles(std::string dir) : dir_(std::move(dir)) {}
  ~PreviousFiles();
  PreviousFiles(const PreviousFiles&) = delete;
  PreviousFiles& operator=(const PreviousFiles&) = delete;

  // Adds PATH, a file of DIR named as a temporary file (TempFileOwner), to be freed.
  void Add(const std::string& path);
  // Adds TARGET, a file of DIR that a rename is about to replace, to be freed: LinkTargets gives
  // it the name NAME (a temporary file's) in the set-aside folder.
  void AddTarget(const std::string& target, std::string name);
  // Takes the set-aside folders of DIR whose cleaner ended before it was done (killed, or the
  // machine stopped): those that no process holds.
  void AddLeftovers();
  // Before the renames over the targets added: when the files added go to a cleaner, links each
  // target into the set-aside folder (a second name, made in one step), so that the rename over
  // it frees nothing. A target that cannot be linked is freed by its rename.
  void LinkTargets();
  // Moves the added files into the set-aside folder, one rename each, unless they are fewer
  // bytes than the threshold and there are no leftovers. Called once, before Free.
  void SetAside();
  // Hands the set-aside folder, with the leftovers, to a detached cleaner (SetAside first when
  // that was not done). What cannot be handed on (a small set, a failed rename, no cleaner to be
  // had) is returned, for the caller to remove. Called once.
  [[nodiscard]] std::vector<std::string> Free();

 private:
  // Whether the files added go to a cleaner.
  bool ToCleaner() const;
  // Makes the set-aside folder of this commit, when it is not made yet: false when it cannot be.
  bool MakeFolder();

  std::string dir_;
  bool set_aside_ = false;
  platform::HeldFolder aside_;  // this commit's folder, once made
  std::vector<std::string> files_;
  std::vector<std::pair<std::string, std::string>> targets_;  // a target, its name aside
  std::vector<std::string> left_;                             // for the caller to remove
  std::uint64_t bytes_ = 0;
  std::vector<platform::HeldFolder> folders_;
};

// The threshold Free uses instead of kCleanerThreshold, for the tests (0: every set goes to a
// cleaner); set it only while nothing is committed.
void SetCleanerThreshold(std::uint64_t bytes);

}  // namespace datehunt
