#include "engine/shell/data_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "engine/platform/platform.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/commit_set.h"
#include "engine/shell/shipped_files.h"

namespace datehunt {

namespace fs = std::filesystem;

DataDir::DataDir(const std::string& root) : root_(platform::PathOf(root)) {}

std::string DataDir::Input(std::string_view name) const {
  return StagedPath(File(name));
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  const fs::path file = platform::PathOf(path);
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

namespace {

// A shipped file is copied when the directory lacks it, and copied again when what is there is
// a cut copy of it (shorter, and the first bytes of the shipped one); a file the user changed
// is never replaced, and an emptied list or one of whole lines is the user's. The files are read
// only when their sizes say that it may be a cut copy.
bool NeedsShippedCopy(std::string_view name, const std::string& target, const fs::path& shipped) {
  std::error_code ec;
  const fs::path file = platform::PathOf(target);
  if (!fs::exists(fs::symlink_status(file, ec))) return true;
  if (!fs::is_regular_file(file, ec)) return false;
  const uintmax_t size = fs::file_size(file, ec);
  const uintmax_t shipped_size = fs::file_size(shipped, ec);
  if (ec || size >= shipped_size || (size == 0 && HasShippedVersions(name))) return false;
  std::optional<std::string> present = ReadWholeFile(target);
  std::optional<std::string> original = ReadWholeFile(shipped.string());
  if (!present || !original || original->compare(0, present->size(), *present) != 0) return false;
  // A list of whole lines is one the user shortened by its last entries, not a cut copy.
  return !HasShippedVersions(name) || present->back() != '\n';
}

}  // namespace

fs::path DataDirPath(const std::string& override_dir) {
  if (!override_dir.empty()) return platform::PathOf(override_dir);
  if (std::string home = platform::EnvironmentValue("DATEHUNT_HOME"); !home.empty()) {
    return platform::PathOf(home);
  }
#ifdef _WIN32
  return fs::path("c:\\datehunt\\");
#else
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && *home != '\0' ? home : ".") / "datehunt";
#endif
}

Result<DataDir> PrepareDataDir(const fs::path& path, const fs::path& shipped_dir) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
      return Error{"Cannot create the data directory " + path.string() + ": " +
                   (ec ? ec.message() : std::string("not a directory"))};
    }
  }
  DataDir dir(path);
  if (shipped_dir.empty()) return dir;
  for (std::string_view name : kShippedFiles) {
    const std::string target = dir.File(name);
    if (NeedsShippedCopy(name, target, shipped_dir / name)) {
      std::optional<std::string> shipped = ReadWholeFile((shipped_dir / name).string());
      if (!shipped) continue;
      // Beside the target, then renamed: a copy that fails (a full disk) leaves no cut file and
      // is the error. Flushed to disk as the user's lists are: the copy becomes one of them, and
      // a copy that a power loss left empty would be taken for a list the user emptied.
      Status copied = WriteFileAtomically(target, *shipped, Durability::kFlushed);
      if (!copied.ok()) return copied.error();
      continue;
    }
    if (!HasShippedVersions(name)) continue;
    std::optional<std::string> shipped = ReadWholeFile((shipped_dir / name).string());
    if (!shipped) continue;
    std::optional<std::string> copy = ReadWholeFile(target);
    if (copy && ClassifyShippedCopy(name, &*copy, &*shipped) == ShippedCopy::kEarlier &&
        WriteFileAtomically(target, *shipped, Durability::kFlushed).ok()) {
      dir.AddRefreshed(std::string(name));
    }
  }
  return dir;
}

fs::path FindShippedDir(const fs::path& exe_path) {
  std::error_code ec;
  fs::path dir = exe_path.parent_path();
  for (const fs::path& candidate : {dir / "data", dir.parent_path() / "share" / "datehunt"}) {
    if (fs::is_directory(candidate, ec)) return candidate;
  }
  return {};
}

fs::path CurrentExecutable() {
  return platform::ExecutablePath();
}

}  // namespace datehunt
