// What the tests that score against the labelled sets share: the labelled files of a set, the
// text of the records they write for the scorer, and the modelling of unincluded copybooks.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model_reader.h"
#include "support/test_support.h"

namespace datehunt::test {

// TEXT as a JSON string, quotes included; a control character becomes a space.
std::string JsonText(std::string_view text);

// The item's name with its qualifiers, "NAME OF GROUP OF RECORD".
std::string QualifiedName(const DataItem& item);

// The labelled files of the set in FOLDER (the first column of its items.tsv), in order.
std::vector<std::string> LabelledFiles(const std::filesystem::path& folder);

// Models each file of LABELLED (canonical path -> name as labelled) that MODELLED does not hold
// yet inside the record of a small program written in WORK that includes it, handing each
// program to TAKE. MODELLED is looked at again before each file, so TAKE may add to it.
void ModelInWrappers(const std::map<std::string, std::string>& labelled,
                     const std::set<std::string>& modelled, const ModelOptions& options,
                     const TempDir& work, const std::function<void(ProgramModel&&)>& take);

}  // namespace datehunt::test
