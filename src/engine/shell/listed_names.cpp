/*
 * Keeps a set of names and finds the repeats in a list, comparing names without their trailing
 * spaces. Both adding and looking up trim, so padded and unpadded forms of a name meet.
 */
#include "engine/shell/listed_names.h"

#include <algorithm>
#include <unordered_map>

#include "engine/shell/fixed_text.h"

namespace datehunt {

ListedNames::ListedNames(const std::vector<std::string>& names) {
  for (const std::string& name : names) Add(name);
}

bool ListedNames::Add(std::string_view name) {
  return names_.emplace(TrimRight(name)).second;
}

bool ListedNames::Holds(std::string_view name) const {
  return names_.count(std::string(TrimRight(name))) > 0;
}

std::vector<RepeatedName> NamesListedMoreThanOnce(const std::vector<std::string>& names) {
  std::unordered_map<std::string, size_t> at;  // a name's place in REPEATED, once it repeats
  std::unordered_map<std::string, size_t> first_at;
  std::vector<RepeatedName> repeated;
  std::vector<std::pair<size_t, size_t>> order;  // (first listing, place in REPEATED)
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name(TrimRight(names[i]));
    if (IsBlank(name)) continue;
    auto [first, added] = first_at.emplace(name, i);
    if (added) continue;
    // Places are given in the order names first repeat: for A, B, B, A, B gets place 0 and A place
    // 1, and ORDER holds (1,0), (0,1), which sorts to A, B.
    auto [it, is_new] = at.emplace(name, repeated.size());
    if (is_new) {
      // Starts at 1 for the first listing, which was passed over above; the increment below counts
      // the current one.
      repeated.push_back({name, 1});
      order.emplace_back(first->second, it->second);
    }
    ++repeated[it->second].times;
  }
  // In the order of each name's first listing.
  std::sort(order.begin(), order.end());
  std::vector<RepeatedName> sorted;
  sorted.reserve(repeated.size());
  for (const auto& [first, place] : order) sorted.push_back(std::move(repeated[place]));
  return sorted;
}

}  // namespace datehunt
