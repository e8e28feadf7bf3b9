/*
 * Recovers the whole file name behind a name field that was cut to a fixed width. Load fills the
 * list and the constructor indexes it; after that the lookups only read. Resolve and FirstNumber
 * test a given position with CutFrom before they use it, while Find has to search by the field's
 * text.
 */
#include "engine/formats/whole_names.h"

#include <unordered_map>

#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

WholeNames::WholeNames(std::vector<std::string> names) : names_(std::move(names)) {
  // known_ holds views into names_, so names_ must not change from here on.
  known_.reserve(names_.size());
  std::unordered_map<std::string_view, size_t> first;
  first.reserve(names_.size());
  first_.reserve(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) {
    known_.insert(names_[i]);
    // try_emplace keeps the index stored first, so the names A, B, A give 0, 1, 0.
    first_.push_back(first.try_emplace(names_[i], i).first->second);
  }
}

WholeNames WholeNames::Load(const std::string& data_dir) {
  LineReader reader(DataDir(data_dir).Input(kScanNamesFile));
  std::vector<std::string> names;
  std::string_view line;
  if (reader.ok()) {
    while (reader.Next(line)) names.emplace_back(line);
  }
  return WholeNames(std::move(names));
}

bool WholeNames::CutFrom(std::string_view name, std::string_view cut, size_t width) {
  const std::string_view field = TrimRight(cut.substr(0, width));
  return TrimRight(name.substr(0, width)) == field ||
         TrimRight(name.substr(0, WholeCharacterCut(name, width))) == field;
}

std::string_view WholeNames::Resolve(size_t number, std::string_view cut, size_t width) const {
  if (number < names_.size() && CutFrom(names_[number], cut, width)) return names_[number];
  return TrimRight(cut);
}

size_t WholeNames::FirstNumber(size_t number, std::string_view cut, size_t width) const {
  if (number < names_.size() && CutFrom(names_[number], cut, width)) return first_[number];
  return kNone;
}

// The result may view CANDIDATE, CUT or names_, so it lasts only as long as that text.
std::string_view WholeNames::Find(std::string_view cut, size_t width,
                                  std::string_view candidate) const {
  if (!candidate.empty() && known_.contains(candidate) && CutFrom(candidate, cut, width)) {
    return candidate;
  }
  const std::string* found = nullptr;
  for (const std::string& n : names_) {
    // A repeat of the name already found is no second match; a different name makes the field
    // ambiguous.
    if (!CutFrom(n, cut, width) || (found != nullptr && *found == n)) continue;
    if (found != nullptr) return TrimRight(cut);
    found = &n;
  }
  return found != nullptr ? std::string_view(*found) : TrimRight(cut);
}

}  // namespace datehunt
