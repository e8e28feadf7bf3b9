// The match of one search word in one line: its first occurrence, then the constrained and
// percentage checks of the fuzzy boxes. This is the reference rule; LineMatcher finds the same
// hits for a whole table in one pass.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/scan/scan_run.h"

namespace datehunt {

// Longest source line kept; the rest of a longer line is not read.
inline constexpr size_t kMaxSourceLine = 9000;

// Whether the occurrence of a word of LENGTH characters at index START of LINE stands under
// the checks of BOXES. LINE is the source line as read or the prepared line: letters are
// compared in upper case and every position past its end counts as the added space.
bool ApplyWordChecks(std::string_view line, size_t start, size_t length, const FuzzyBoxes& boxes);

// The tally of ENTRY in PREPARED_LINE (the source line in upper case plus one space): the
// number of characters after the first occurrence of the entry's searched word, or 0 when the
// word is not searchable, does not occur, or its first occurrence fails the checks.
size_t MatchTerm(std::string_view entry, std::string_view prepared_line, const FuzzyBoxes& boxes);

}  // namespace datehunt
