// Reads the statements of a procedure division from its tokens, one statement at a time: each
// statement that moves or compares data is kept with its operands; one it does not understand
// is skipped up to the next verb or period, counted and kept by its first words.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/model/program_model.h"
#include "engine/model/statement.h"
#include "engine/model/statement_tokens.h"

namespace datehunt {

// The reason given for a statement not understood among a program's entries not understood.
inline constexpr std::string_view kStatementNotUnderstood = "statement not understood";

class StatementReader {
 public:
  // The statements go to PROGRAM, those not understood are counted there and the first of them
  // kept among its entries not understood; a token's file is an index into FILES, whose places
  // give the file and copybook. Both outlive the reader.
  StatementReader(ProgramModel& program, const std::vector<SourcePlace>& files);
  ~StatementReader();
  StatementReader(const StatementReader&) = delete;
  StatementReader& operator=(const StatementReader&) = delete;

  // What ended the procedure division, when something did.
  enum class End { kNone, kEndProgram, kNextProgram };

  // Takes the next token, from the words PROCEDURE DIVISION on. Tokens are held only until the
  // statement they belong to is complete. Returns kEndProgram after END PROGRAM NAME and
  // kNextProgram after an IDENTIFICATION (or ID) DIVISION header: the procedure division has
  // ended and the reader takes no more tokens.
  End Feed(StatementToken token);
  // The end of the text: the statement still open is read.
  void Finish();

 private:
  struct Open;
  void ReadUnit();

  SourcePlace Place(const StatementToken& token) const;

  ProgramModel& program_;
  const std::vector<SourcePlace>& files_;
  std::vector<StatementToken> unit_;  // the tokens of the statement being gathered
  std::unique_ptr<Open> open_;        // the EVALUATE and SEARCH statements not yet ended
  End end_ = End::kNone;
};

// Whether WORD begins a statement (MOVE, IF, EXEC ...) or ends one's scope (END-IF, ELSE, WHEN).
bool IsStatementBoundary(const StatementToken& token);

}  // namespace datehunt
