// The programs of a source file and their procedure divisions.
#include "engine/model/procedure_reader.h"

#include <utility>

namespace datehunt {

using Kind = StatementToken::Kind;

ProcedureReader::ProcedureReader() = default;
ProcedureReader::~ProcedureReader() = default;

void ProcedureReader::Position(std::string_view file, uint64_t line) {
  line_ = line;
  for (uint32_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == file) {
      file_ = i;
      return;
    }
  }
  files_.emplace_back(file);
  file_ = static_cast<uint32_t>(files_.size() - 1);
}

void ProcedureReader::Line(std::string_view text) {
  if (files_.empty()) files_.emplace_back();
  tokens_.clear();
  tokenizer_.Line(text, file_, line_, tokens_);
  ++line_;
  for (StatementToken& t : tokens_) Token(std::move(t));
}

void ProcedureReader::BeginProgram(const StatementToken& header) {
  EndProgram();
  ProgramStatements program;
  program.header.file = header.file < files_.size() ? files_[header.file] : std::string();
  program.header.line = header.line;
  programs_.push_back(std::move(program));
  in_program_ = true;
}

void ProcedureReader::EndProgram() {
  if (statements_ != nullptr) {
    statements_->Finish();
    statements_.reset();
  }
  in_program_ = false;
  want_name_ = false;
}

void ProcedureReader::Token(StatementToken token) {
  if (statements_ != nullptr) {
    const StatementToken header = token;
    switch (statements_->Feed(std::move(token))) {
      case StatementReader::End::kNone:
        return;
      case StatementReader::End::kEndProgram:
        EndProgram();
        return;
      case StatementReader::End::kNextProgram:
        BeginProgram(header);
        return;
    }
    return;
  }
  if (token.Is("DIVISION") && (previous_.Is("IDENTIFICATION") || previous_.Is("ID"))) {
    BeginProgram(previous_);
  } else if (in_program_ && (token.Is("PROGRAM-ID") || token.Is("FUNCTION-ID"))) {
    want_name_ = true;
  } else if (want_name_ && (token.kind == Kind::kWord || token.kind == Kind::kLiteral)) {
    std::string name = token.text;
    if (token.kind == Kind::kLiteral && name.size() >= 2) name = name.substr(1, name.size() - 2);
    programs_.back().name = std::move(name);
    want_name_ = false;
  } else if (in_program_ && token.Is("DIVISION") && previous_.Is("PROCEDURE")) {
    statements_ = std::make_unique<StatementReader>(programs_.back(), files_);
    statements_->Feed(previous_);
    statements_->Feed(std::move(token));
    return;
  }
  previous_ = std::move(token);
}

std::vector<ProgramStatements> ProcedureReader::Finish() {
  EndProgram();
  return std::move(programs_);
}

Result<std::vector<ProgramStatements>> ReadProcedures(const std::string& path,
                                                      const SourceOptions& source,
                                                      CopybookFinder& finder) {
  ProcedureReader reader;
  Status read = ExpandSource(path, source, finder, reader);
  if (!read.ok()) return read.error();
  return reader.Finish();
}

std::vector<ProgramStatements> ReadProceduresOfText(std::string_view text, std::string_view name) {
  ProcedureReader reader;
  reader.Position(name, 1);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    reader.Line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return reader.Finish();
}

}  // namespace datehunt
