// The model as JSON Lines: one "item" record for each data item of a program (docs/model.md,
// docs/model.schema.json).
#pragma once

#include <string>

#include "engine/model/program_model.h"

namespace datehunt {

// The "item" record of ITEM of PROGRAM, with its line end, onto OUT.
void AppendItemRecord(std::string& out, const ProgramModel& program, const DataItem& item);

// Every record of PROGRAM onto OUT: its items in order.
void AppendProgramRecords(std::string& out, const ProgramModel& program);

}  // namespace datehunt
