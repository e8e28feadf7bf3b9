// The names of a file list as the list compares them: byte for byte, trailing spaces without
// meaning. Keeps a list free of a second entry for a file, and finds the names a list holds twice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace datehunt {

class ListedNames {
 public:
  ListedNames() = default;
  // The names of NAMES are listed already.
  explicit ListedNames(const std::vector<std::string>& names);

  // Lists NAME; false, and nothing changes, when it is listed already.
  bool Add(std::string_view name);
  bool Holds(std::string_view name) const;

 private:
  std::unordered_set<std::string> names_;
};

struct RepeatedName {
  std::string name;
  size_t times = 0;  // how often the list names it, 2 or more
};

// Each name that NAMES holds more than once, in the order of its first listing.
std::vector<RepeatedName> NamesListedMoreThanOnce(const std::vector<std::string>& names);

}  // namespace datehunt
