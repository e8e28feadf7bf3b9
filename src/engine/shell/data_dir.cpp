#include "engine/shell/data_dir.h"

#include <cstdlib>
#include <system_error>

#include "engine/platform/platform.h"

namespace datehunt {

namespace fs = std::filesystem;

DataDir::DataDir(const std::string& root) : root_(platform::PathOf(root)) {}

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
  if (!shipped_dir.empty()) {
    for (std::string_view name : kShippedFiles) {
      fs::path target = path / name;
      fs::path source = shipped_dir / name;
      if (!fs::exists(target, ec) && fs::exists(source, ec)) {
        fs::copy_file(source, target, ec);
      }
    }
  }
  return DataDir(path);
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
