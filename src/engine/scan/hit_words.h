// Where in its line a hit's entry matched: the byte ranges of the searched words that made it
// hit, found by the reference rules of MatchTerm and EvaluatePhrase.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scan/scan_run.h"

namespace datehunt {

struct WordRange {
  uint32_t begin = 0;  // byte offset of the word's first character in the line
  uint32_t end = 0;    // byte offset just after its last character
};

// The ranges of ENTRY's matched words in LINE (the source line as read), in line order: a term's
// first occurrence, or in BOOLEAN mode the first occurrence of every word of the phrase that is
// found and not negated. Empty when the entry does not hit the line.
std::vector<WordRange> MatchedWords(std::string_view entry, bool boolean, std::string_view line,
                                    const FuzzyBoxes& boxes);

// The same into RANGES, with PREPARED the line in upper case plus one space, as MatchTerm reads
// it: several hits of one line share it.
void MatchedWords(std::string_view entry, bool boolean, std::string_view line,
                  std::string_view prepared, const FuzzyBoxes& boxes,
                  std::vector<WordRange>& ranges);

}  // namespace datehunt
