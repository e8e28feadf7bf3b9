// The model as JSON Lines: for each program a "program" record (its name, counts and what was
// not understood), then one "item" record for each data item and one "statement" record for
// each statement that moves or compares data (docs/model.md,
// docs/model.schema.json).
#pragma once

#include <string>

#include "engine/model/program_model.h"

namespace datehunt {

// The "program" record of PROGRAM, with its line end, onto OUT.
void AppendProgramRecord(std::string& out, const ProgramModel& program);

// The "item" record of ITEM of PROGRAM, with its line end, onto OUT.
void AppendItemRecord(std::string& out, const ProgramModel& program, const DataItem& item);

// The "statement" record of STATEMENT of PROGRAM, with its line end, onto OUT: its verb, place
// and operands, each with its role and reference and the item it resolved to, and the relations
// of its conditions by the operands they join.
void AppendStatementRecord(std::string& out, const ProgramModel& program,
                           const Statement& statement);

// Every record of PROGRAM onto OUT: its program record, then its items in order, then its
// statements in order.
void AppendProgramRecords(std::string& out, const ProgramModel& program);

}  // namespace datehunt
