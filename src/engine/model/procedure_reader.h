// Finds the programs of a source file and reads the statements of each one's procedure
// division, after COPY and REPLACING, each line with its file and line number as the scan
// reports them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/statement.h"
#include "engine/model/statement_reader.h"
#include "engine/model/statement_tokens.h"
#include "engine/shell/result.h"
#include "engine/source/copybook.h"
#include "engine/source/source_format.h"

namespace datehunt {

// Takes the lines of an expansion: a program begins at its IDENTIFICATION (or ID) DIVISION
// header, its statements at PROCEDURE DIVISION, and it ends at END PROGRAM, at the next
// program's header or at the end of the text. Text outside a program (a copybook's) gives none.
class ProcedureReader : public ExpansionSink {
 public:
  ProcedureReader();
  ~ProcedureReader() override;
  ProcedureReader(const ProcedureReader&) = delete;
  ProcedureReader& operator=(const ProcedureReader&) = delete;

  void Line(std::string_view text) override;
  void Position(std::string_view file, uint64_t line) override;
  void Directive(std::string_view text) override { (void)text; }
  void Warning(const CopyWarning& warning) override { (void)warning; }

  // The end of the text: the programs read, in the order they began.
  std::vector<ProgramStatements> Finish();

 private:
  void Token(StatementToken token);
  void BeginProgram(const StatementToken& header);
  void EndProgram();

  StatementTokenizer tokenizer_;
  std::vector<StatementToken> tokens_;  // of the current line
  std::vector<std::string> files_;
  uint32_t file_ = 0;
  uint64_t line_ = 1;
  std::vector<ProgramStatements> programs_;
  bool in_program_ = false;
  std::unique_ptr<StatementReader> statements_;  // in the procedure division
  StatementToken previous_;                      // outside it: the token before
  bool want_name_ = false;                       // after PROGRAM-ID
};

// The programs of PATH read in the format, encoding and copybooks given; an error when PATH
// cannot be read.
Result<std::vector<ProgramStatements>> ReadProcedures(const std::string& path,
                                                      const SourceOptions& source,
                                                      CopybookFinder& finder);

// The programs of TEXT, its lines taken as program text as they are, as file NAME.
std::vector<ProgramStatements> ReadProceduresOfText(std::string_view text, std::string_view name);

}  // namespace datehunt
