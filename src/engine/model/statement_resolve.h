// The operands of a program's statements resolved to its data items: by name and qualification
// (A OF B IN C: the groups above the item, nearest first, in the order written, others between
// them allowed), index names to the item they index, special registers as such, and the name of
// an intrinsic function that names no item to a call of it (FUNCTION ALL INTRINSIC).
#pragma once

#include <string_view>

#include "engine/model/program_model.h"

namespace datehunt {

// Resolves every name among the operands of PROGRAM's statements (function arguments too), and
// drops the relations that a condition-name stands in, which an abbreviated condition only
// seemed to make (IF A = B OR DATE-OK).
void ResolveOperands(ProgramModel& program);

// "item", "index", "register", "unresolved", "ambiguous"; "" for kNotAName.
std::string_view NameOf(Reference::Resolved resolved);

}  // namespace datehunt
