// The model as JSON Lines: for each program a "program" record (its name, counts and what was
// not understood), then one "item" record for each data item (docs/model.md,
// docs/model.schema.json).
#pragma once

#include <string>

#include "engine/model/program_model.h"

namespace datehunt {

// The "program" record of PROGRAM, with its line end, onto OUT.
void AppendProgramRecord(std::string& out, const ProgramModel& program);

// The "item" record of ITEM of PROGRAM, with its line end, onto OUT.
void AppendItemRecord(std::string& out, const ProgramModel& program, const DataItem& item);

// Every record of PROGRAM onto OUT: its program record, then its items in order.
void AppendProgramRecords(std::string& out, const ProgramModel& program);

}  // namespace datehunt
