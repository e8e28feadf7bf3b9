// The outputs of one command put in place as a set: a crash or a kill part-way leaves either
// all the old files or, once the next run has looked, all the new ones. Each file is written
// whole beside its target; then a commit record naming them is written, they are renamed, and the
// record is removed. A run that finds a record finishes its renames first (RecoverDataDir).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/shell/atomic_file.h"
#include "engine/shell/result.h"

namespace datehunt {

// The commit record in the data directory: one line "TEMPORARY-NAME TARGET-NAME" a file.
inline constexpr std::string_view kCommitRecordFile = "datehunt.commit";

// Puts FILES, all in directory DIR, in place together. When one cannot be finished (a full
// disk, say) none is renamed, every one is discarded and the error is the first file's.
Status CommitFiles(const std::string& dir, std::initializer_list<AtomicFile*> files);
Status CommitFiles(const std::string& dir, std::span<AtomicFile* const> files);

// What a run does in DIR before anything else, while it holds the directory's lock: finishes
// the renames of a commit record left by a run that ended part-way, then removes the temporary
// files of runs that no longer exist.
Status RecoverDataDir(const std::string& dir);

}  // namespace datehunt
