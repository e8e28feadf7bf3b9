#include "batch/batch_support.h"

#include <cstdio>

#include "engine/platform/platform.h"

namespace datehunt::batch {

bool ReadFilesFrom(const std::string& path, bool null_separated, std::vector<std::string>& names) {
  std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  const char end = null_separated ? '\0' : '\n';
  size_t pos = 0;
  while (pos < text.size()) {
    size_t stop = text.find(end, pos);
    if (stop == std::string::npos) stop = text.size();
    std::string name = text.substr(pos, stop - pos);
    pos = stop + 1;
    if (!null_separated && !name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(std::move(name));
  }
  return ok;
}

void WarnOfGlobsThatMatchedNothing(const ScanOptions& options, const GlobUse& use) {
  if (!use.walked) return;
  const auto warn = [](const std::vector<std::string>& names, const std::vector<bool>& used,
                       const char* what) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (i < used.size() && used[i]) continue;
      std::fprintf(stderr, "dhbatch: warning: %s %s in the walked folders\n", names[i].c_str(),
                   what);
    }
  };
  warn(options.include_options, use.includes, "matched no file");
  warn(options.exclude_options, use.excludes, "left out nothing");
}

std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths, const WalkOptions& walk,
                                     const std::function<void(const WalkedFile&)>& folder_failed) {
  std::vector<std::string> files;
  ExpandPathsForReader(paths, walk, [&](WalkedFile file) {
    if (file.folder_error != 0) {
      folder_failed(file);
      return;
    }
    if (FailsBinaryTest(file)) return;
    files.push_back(std::move(file.name));
  });
  return files;
}

void ExpandPathsForReader(const std::vector<std::string>& paths, const WalkOptions& walk,
                          const std::function<void(WalkedFile)>& add) {
  for (const std::string& p : paths) {
    if (platform::IsFolder(p)) {
      WalkForReader(p, walk, add);
    } else {
      add(p);
    }
  }
}

}  // namespace datehunt::batch
