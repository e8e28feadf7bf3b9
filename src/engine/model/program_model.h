// The model of one COBOL program: its PROGRAM-ID, the file it is in, every data item of its data
// division in order, the statements that move data, and what the readers did not understand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/data_item.h"
#include "engine/model/statement.h"

namespace datehunt {

// A piece of the source a reader passed over: where it began, its first words, and why.
struct NotUnderstood {
  SourcePlace where;
  std::string text;    // the start of the entry or statement, at most a line
  std::string reason;  // "no level number", "REDEFINES names no item", ...
};

// Entries not understood are counted; only the first few are kept with their text.
inline constexpr size_t kMaxNotUnderstoodKept = 20;

// The SQL date columns kept for one program; more are passed over.
inline constexpr size_t kMaxSqlDateColumns = 10000;

struct ProgramModel {
  std::string program_id;       // as the PROGRAM-ID paragraph names it, upper case
  std::string file;             // the file its IDENTIFICATION DIVISION header is in
  uint64_t line = 0;            // the line of that header
  std::vector<DataItem> items;  // in the order of the data division
  std::vector<Statement> statements;
  // The columns of type DATE, TIME or TIMESTAMP that the EXEC SQL DECLARE ... TABLE blocks of
  // the data division (the program's own or a DCLGEN copybook's) declare: name and type, upper
  // case.
  std::vector<std::pair<std::string, std::string>> sql_date_columns;
  // Data entries and statements passed over: the count of each, and the first of them.
  uint64_t items_not_understood = 0;
  uint64_t statements_not_understood = 0;
  std::vector<NotUnderstood> not_understood;
};

}  // namespace datehunt
