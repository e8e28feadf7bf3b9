#include "engine/page/program_names.h"

#include <string_view>
#include <unordered_map>

namespace datehunt {

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Where the end of PATH of its last PARTS parts starts; 0 once PARTS covers the whole path.
size_t EndStart(std::string_view path, size_t parts) {
  size_t at = path.size();
  while (at > 0 && IsSeparator(path[at - 1])) --at;  // a trailing separator is no part
  for (size_t k = 0; k < parts; ++k) {
    while (at > 0 && !IsSeparator(path[at - 1])) --at;
    if (at == 0) return 0;
    if (k + 1 < parts) {
      while (at > 0 && IsSeparator(path[at - 1])) --at;
      if (at == 0) return 0;
    }
  }
  return at;
}

}  // namespace

std::vector<std::string> ShortProgramNames(const std::vector<std::string>& paths) {
  std::vector<size_t> parts(paths.size(), 1);
  std::vector<bool> settled(paths.size(), false);
  // Each round counts the ends of the paths not settled yet against the ends of all paths of
  // as many parts, and settles those whose end no other path has; the others take a part more.
  for (bool open = true; open;) {
    open = false;
    std::unordered_map<size_t, std::unordered_map<std::string_view, size_t>> count;  // by depth
    std::vector<std::string_view> end(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      if (settled[i]) continue;
      end[i] = std::string_view(paths[i]).substr(EndStart(paths[i], parts[i]));
    }
    // Every path's end of the same depth as an unsettled one competes with it.
    for (size_t i = 0; i < paths.size(); ++i) {
      if (!settled[i]) count.try_emplace(parts[i]);
    }
    for (auto& [depth, ends] : count) {
      for (const std::string& p : paths) ++ends[std::string_view(p).substr(EndStart(p, depth))];
    }
    for (size_t i = 0; i < paths.size(); ++i) {
      if (settled[i]) continue;
      if (count[parts[i]][end[i]] == 1 || end[i].size() == paths[i].size()) {
        settled[i] = true;
      } else {
        ++parts[i];
        open = true;
      }
    }
  }
  std::vector<std::string> names;
  names.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    names.emplace_back(std::string_view(paths[i]).substr(EndStart(paths[i], parts[i])));
  }
  return names;
}

}  // namespace datehunt
