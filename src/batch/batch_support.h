// The files a dhbatch scan reads: the PATHs named, the directories walked, the --files-from
// lists, and the warning of a glob that matched nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/scan_options.h"
#include "engine/shell/file_walk.h"

namespace datehunt::batch {

// The files named by PATHS in order: a file as given, a directory walked as WALK selects, a name
// that does not exist as given (the scan lists it as not found). A folder of a walk that cannot
// be opened or read is left out and handed to FOLDER_FAILED with its reason (WalkedFile).
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths, const WalkOptions& walk,
                                     const std::function<void(const WalkedFile&)>& folder_failed);
// The same files, each handed to ADD as soon as the walk finds it, those of a walk with the
// binary-file test left to the reader (WalkedFile).
void ExpandPathsForReader(const std::vector<std::string>& paths, const WalkOptions& walk,
                          const std::function<void(WalkedFile)>& add);

// Warns on stderr of each glob of OPTIONS that matched nothing in the walks that noted USE
// (WalkOptions::use), when a folder was walked.
void WarnOfGlobsThatMatchedNothing(const ScanOptions& options, const GlobUse& use);

// The lines of the --files-from list at PATH ("-": standard input), or its NUL-separated names;
// false when it cannot be read.
bool ReadFilesFrom(const std::string& path, bool null_separated, std::vector<std::string>& names);

}  // namespace datehunt::batch
