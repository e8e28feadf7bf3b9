// The match of one search word in one line: its first occurrence, then the constrained and
// percentage checks of the fuzzy boxes. This is the reference rule and the one home of the fuzzy
// rule; LineMatcher finds the same hits for a whole table in one pass.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/scan/hit.h"
#include "engine/source/source_line.h"

namespace datehunt {

// The four fuzzy check boxes of the main window as they stand when the run starts.
struct FuzzyBoxes {
  bool constrained = false;  // CHECK1 "Constrained Search"
  bool pct75 = false;        // CHECK2 "75%"
  bool pct50 = false;        // CHECK3 "50%"
  bool pct25 = false;        // CHECK4 "25%"
};

// Whether the occurrence of a word of LENGTH characters at index START of LINE stands under
// the checks of BOXES. LINE is the source line as read or the prepared line: letters are
// compared in upper case and every position past its end counts as the added space.
bool ApplyWordChecks(std::string_view line, size_t start, size_t length, const FuzzyBoxes& boxes);

// The tally of ENTRY in PREPARED_LINE (the source line in upper case plus one space): the
// number of characters after the first occurrence of the entry's searched word, or 0 when the
// word is not searchable, does not occur, or its first occurrence fails the checks.
size_t MatchTerm(std::string_view entry, std::string_view prepared_line, const FuzzyBoxes& boxes);

// Where MatchTerm found the searched word of ENTRY in PREPARED_LINE: the range of its first
// occurrence when that occurrence passes the checks, else nothing.
std::optional<WordRange> FindTerm(std::string_view entry, std::string_view prepared_line,
                                  const FuzzyBoxes& boxes);

}  // namespace datehunt
