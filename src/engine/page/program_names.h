// The names the report folder shows for the programs of a run: the shortest end of each path that
// no other path of the run ends with, the path split at '/' and at '\'.
#pragma once

#include <string>
#include <vector>

namespace datehunt {

// For each of PATHS, its last parts, as few as tell it from every other path: "COACTUPC.cbl"
// when it is the only one of that name, "app/cbl/COACTUPC.cbl" when "app/cpy/COACTUPC.cbl" is
// in the run too. A path that is the end of another (or the same path twice) keeps it whole.
// The parts are joined as the path joins them.
std::vector<std::string> ShortProgramNames(const std::vector<std::string>& paths);

}  // namespace datehunt
