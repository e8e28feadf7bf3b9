// The procedure division's lines to the statement reader, and its operands resolved.
#include "engine/model/procedure_reader.h"

#include <utility>

#include "engine/model/statement_resolve.h"

namespace datehunt {

ProcedureStatements::ProcedureStatements() = default;
ProcedureStatements::~ProcedureStatements() = default;

void ProcedureStatements::Begin(ProgramModel& program) {
  // The model is borrowed until End, so it must stay where it is in the meantime.
  program_ = &program;
  tokenizer_ = StatementTokenizer();
  files_.clear();
  file_ = 0;
  ended_ = false;
  reader_ = std::make_unique<StatementReader>(program, files_);
}

void ProcedureStatements::Line(std::string_view text, const SourcePlace& place) {
  // Once the reader has reported an end, the remaining lines are ignored until the next Begin.
  if (reader_ == nullptr || ended_) return;
  if (files_.empty() || files_[file_].file != place.file) {
    file_ = 0;
    while (file_ < files_.size() && files_[file_].file != place.file) ++file_;
    if (file_ == files_.size()) {
      files_.push_back(place);
      files_.back().line = 0;
    }
  }
  tokens_.clear();
  tokenizer_.Line(text, file_, place.line, tokens_);
  for (StatementToken& t : tokens_) {
    if (reader_->Feed(std::move(t)) != StatementReader::End::kNone) {
      ended_ = true;
      return;
    }
  }
}

void ProcedureStatements::End() {
  if (reader_ == nullptr) return;
  // Finish comes before resolving so that the last statement's operands are in the model. Dropping
  // the reader makes a repeated End do nothing.
  reader_->Finish();
  reader_.reset();
  ResolveOperands(*program_);
  program_ = nullptr;
}

std::unique_ptr<ProcedureReader> MakeStatementReader() {
  return std::make_unique<ProcedureStatements>();
}

}  // namespace datehunt
