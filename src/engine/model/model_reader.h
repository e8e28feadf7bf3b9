// Reads the programs of a COBOL source file into their models: the file with its copybooks in
// place and REPLACING applied, as the scan reads it, each line with the file and line it came
// from. A file without an IDENTIFICATION (or ID) DIVISION header is a copybook and gives none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/model/picture.h"
#include "engine/model/program_model.h"
#include "engine/shell/result.h"
#include "engine/source/copybook.h"
#include "engine/source/source_format.h"

namespace datehunt {

// What reads a program's procedure division (the statement reader): handed its lines in order.
class ProcedureReader {
 public:
  virtual ~ProcedureReader() = default;
  // PROGRAM's procedure division begins; its data items are all read.
  virtual void Begin(ProgramModel& program) = 0;
  // The next line of program text of the division (its header first), at PLACE.
  virtual void Line(std::string_view text, const SourcePlace& place) = 0;
  // The division has ended (END PROGRAM, the next program, the end of the file).
  virtual void End() = 0;
};

struct ModelOptions {
  SourceOptions source;  // the format, encoding and record length of the files
  Dialect dialect = Dialect::kIbm;
  // Makes the reader of the procedure divisions of one file; null: statements are not read.
  std::function<std::unique_ptr<ProcedureReader>()> procedures;
};

// Hands each program of PATH, in order, to PROGRAM as soon as it is read (so that memory holds
// one program at a time), and each COPY statement not followed to WARNING. An error when PATH
// cannot be read.
Status ModelFile(const std::string& path, const ModelOptions& options, CopybookFinder& finder,
                 const std::function<void(ProgramModel&&)>& program,
                 const std::function<void(const CopyWarning&)>& warning = {});

}  // namespace datehunt
