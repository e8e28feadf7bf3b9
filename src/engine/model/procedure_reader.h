// The statement reader as the model reader takes it: the lines of a program's procedure
// division, each with its place, cut into tokens and read statement by statement into the
// program's model; at the end of the division each operand is resolved to its data item.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/model/model_reader.h"
#include "engine/model/program_model.h"
#include "engine/model/statement_reader.h"
#include "engine/model/statement_tokens.h"

namespace datehunt {

class ProcedureStatements : public ProcedureReader {
 public:
  ProcedureStatements();
  ~ProcedureStatements() override;
  ProcedureStatements(const ProcedureStatements&) = delete;
  ProcedureStatements& operator=(const ProcedureStatements&) = delete;

  void Begin(ProgramModel& program) override;
  void Line(std::string_view text, const SourcePlace& place) override;
  void End() override;

 private:
  ProgramModel* program_ = nullptr;
  StatementTokenizer tokenizer_;
  std::vector<StatementToken> tokens_;  // of the current line
  std::vector<SourcePlace> files_;      // the files (and copybooks) the lines came from
  uint32_t file_ = 0;                   // the index of the last line's file
  std::unique_ptr<StatementReader> reader_;
  bool ended_ = false;  // END PROGRAM or the next program's header was read
};

// The reader of procedure divisions for ModelOptions::procedures.
std::unique_ptr<ProcedureReader> MakeStatementReader();

}  // namespace datehunt
