// Reads the programs of a COBOL source file into their models: the file with its copybooks in
// place and REPLACING applied, as the scan reads it, each line with the file and line it came
// from. A file without an IDENTIFICATION (or ID) DIVISION header is a copybook and gives none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/model/program_model.h"
#include "engine/shell/result.h"
#include "engine/source/copybook.h"
#include "engine/source/source_format.h"

namespace datehunt {

// How binary items are sized. kIbm: by their digits, 1-4 digits 2 bytes, 5-9 4, 10-18 8
// (as IBM compilers and cobc -std=ibm). kDefault: as cobc's default binary-size (1-2-4-8),
// 1-2 digits 1 byte, 3-4 2, 5-6 3 ... as cobc -std=default.
enum class Dialect { kIbm, kDefault };

// "ibm", "default"; nullopt for any other name.
std::optional<Dialect> DialectNamed(std::string_view name);

struct ModelOptions {
  SourceOptions source;  // the format, encoding and record length of the files
  Dialect dialect = Dialect::kIbm;
};

// Hands each program of PATH, in order, to PROGRAM as soon as it is read (so that memory holds
// one program at a time), and each COPY statement not followed to WARNING. An error when PATH
// cannot be read.
Status ModelFile(const std::string& path, const ModelOptions& options, CopybookFinder& finder,
                 const std::function<void(ProgramModel&&)>& program,
                 const std::function<void(const CopyWarning&)>& warning = {});

}  // namespace datehunt
