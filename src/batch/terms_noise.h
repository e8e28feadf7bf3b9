// dhbatch terms noise: the hits of each entry of a search list on the sources named, and the
// share of them that stand inside longer words.
#pragma once

#include <string>
#include <vector>

#include "batch/command_registry.h"

namespace datehunt::batch {

// Runs `terms noise ARGS` (ARGS without the word noise); returns the exit code.
int RunTermsNoise(const GlobalOptions& global, const std::vector<std::string>& args);

}  // namespace datehunt::batch
