// What the date items found give the reports: the statement lines that touch them, and the
// risks of their declarations (a two-digit year, a count of time too small for its item) and of
// the statements (a window on a pivot year, a century written into the program).
#pragma once

#include <optional>
#include <vector>

#include "engine/fields/field_analysis.h"
#include "engine/fields/field_graph.h"

namespace datehunt {

// Each statement line of PROGRAMS that names, as an operand, a date item (a node among DATE), a
// group holding one, a condition name of one or LENGTH OF one; once per line, by program then
// place.
std::vector<FieldUse> FieldUses(const std::vector<ProgramModel>& programs, const FieldGraph& graph,
                                const std::vector<bool>& date);

// The risks of the date items DATE of shapes SHAPE, with the counts of time COUNT they hold:
// each declaration's two-digit year and time overflow; each window (a two-digit year compared
// with a literal pivot, once per pivot and program); each century written into a statement
// that joins it to a two-digit year outside a window, or that a condition names alone. By
// program then place.
std::vector<FieldRisk> FieldRisks(const std::vector<ProgramModel>& programs,
                                  const FieldGraph& graph, const std::vector<bool>& date,
                                  const std::vector<DateShape>& shape,
                                  const std::vector<std::optional<TimeCount>>& count,
                                  Truncation truncation);

}  // namespace datehunt
