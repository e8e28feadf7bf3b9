#include "batch/batch_support.h"

#include <cstdio>

namespace datehunt::batch {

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

}  // namespace datehunt::batch
