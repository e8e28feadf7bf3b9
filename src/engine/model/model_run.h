// Models many files at once: workers read the files in turn, each into the text of its records,
// and the caller's thread takes the texts in file order, so the output is the same for any
// number of workers. Memory holds the files the workers are on and a few finished ones.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/model_reader.h"
#include "engine/source/copybook.h"

namespace datehunt {

// What the modelling of one file gave.
struct ModelledFile {
  std::string records;                // the JSON Lines of its programs (model_json.h)
  std::vector<std::string> warnings;  // the COPY statements not followed, as told
  // Why the file could not be read ("File not found: NAME", "Cannot open NAME: REASON",
  // "Cannot read NAME"); empty when it was.
  std::string error;
};

// Models FILES on JOBS workers (at least one), each with a copybook finder of COPYBOOKS of its
// own, and hands each file's result to DONE in the order of FILES, on the calling thread; DONE
// may take from it, and the text of its records that it leaves is reused for a later file.
// RECORDS makes a file's records of one program. Once CANCEL (when given) is set, no file is
// begun and none handed on; false then.
bool ModelFiles(const std::vector<std::string>& files, const ModelOptions& options,
                const CopybookOptions& copybooks, unsigned jobs,
                const std::function<void(std::string& out, const ProgramModel&)>& records,
                const std::function<void(size_t index, ModelledFile& file)>& done,
                const std::atomic<bool>* cancel = nullptr);

// Workers run ahead of the file the caller takes next by at most this many files each.
inline constexpr size_t kModelFilesAhead = 4;

}  // namespace datehunt
