/*
 * Opens the data directory under its lock and loads search lists named on the command line. The
 * lock sits in a file-wide optional, so a later OpenDataDir in the same process skips the locking
 * and only prepares the directory again.
 */
#include "batch/data_dir_access.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/platform/platform.h"
#include "engine/shell/dir_lock.h"

namespace datehunt::batch {

namespace fs = std::filesystem;

namespace {
// The data directory's lock, held from the first OpenDataDir to the end of the program.
std::optional<DirLock> g_lock;
}  // namespace

Result<DataDir> OpenDataDir(const GlobalOptions& global) {
  const fs::path path = DataDirPath(global.data_dir);
  if (!g_lock) {
    // Prepared before the lock is held, so without a shipped folder; that one is passed only
    // below, under the lock.
    Result<DataDir> made = PrepareDataDir(path, {});
    if (!made.ok()) return made;
    Result<DirLock> lock = LockDataDir(path, global.lock_wait);
    if (!lock.ok()) return lock.error();
    g_lock.emplace(std::move(*lock));
  }
  return PrepareDataDir(path, FindShippedDir(CurrentExecutable()));
}

Result<TermTable> LoadTermsFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    return Error{"the search list " + path + " is missing or not a file"};
  }
  auto table = LoadSearchTerms(path);
  if (!table) return Error{"the search list " + path + " cannot be read"};
  // A cut list is still usable: the message is a warning and the table is returned.
  if (table->limit_reached) std::fprintf(stderr, "%s\n", std::string(kTermLimitMessage).c_str());
  return table;
}

}  // namespace datehunt::batch
