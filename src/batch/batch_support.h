// The warning of a glob that matched nothing in the folders a dhbatch command walked. The names
// a command reads (PATHs, walks, --files-from lists) come from engine/source/scan_names.h.
#pragma once

#include "batch/scan_options.h"
#include "engine/shell/file_walk.h"
#include "engine/source/scan_names.h"

namespace datehunt::batch {

// Warns on stderr of each glob of OPTIONS that matched nothing in the walks that noted USE
// (WalkOptions::use), when a folder was walked.
void WarnOfGlobsThatMatchedNothing(const ScanOptions& options, const GlobUse& use);

}  // namespace datehunt::batch
