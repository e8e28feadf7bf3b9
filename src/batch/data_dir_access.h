// What every dhbatch command opens first: the data directory under its lock, and a search list
// named on the command line.
#pragma once

#include <string>

#include "batch/command_registry.h"
#include "engine/scan/term_table.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/result.h"

namespace datehunt::batch {

// The data directory of GLOBAL (--data-dir, DATEHUNT_HOME or the default), created and given
// the shipped files when it is new. The first call takes the directory's lock, waiting up to
// GLOBAL.lock_wait for another run, and holds it until the program ends; a commit left part-way by
// an earlier run is finished and the temporary files of ended runs removed.
Result<DataDir> OpenDataDir(const GlobalOptions& global);

// The search list in the file at PATH, loaded as the scan loads user.txt (a list past 500
// entries is cut with the scan's message on stderr); an error names the file when it cannot be
// read. What `--terms FILE` names.
Result<TermTable> LoadTermsFile(const std::string& path);

}  // namespace datehunt::batch
