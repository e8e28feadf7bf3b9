// The byte ranges of a hit's matched words: a term's first occurrence that passes the fuzzy
// checks, and the found, not negated words of a phrase.
#include "engine/scan/hit_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datehunt {
namespace {

struct Case {
  const char* entry;
  bool boolean;
  const char* line;
  FuzzyBoxes boxes;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

TEST(HitWords, RangesFollowTheMatchRules) {
  const FuzzyBoxes none;
  const FuzzyBoxes constrained{.constrained = true};
  const FuzzyBoxes pct75{.pct75 = true};
  const std::vector<Case> cases = {
      {"DATE", false, "000100 MOVE WS-DATE TO X.", none, {{15, 19}}},
      {"DATE", false, "move ws-date to x", none, {{8, 12}}},
      {"DATE", false, "MOVE X TO Y", none, {}},
      // The first occurrence decides: it fails the constrained check, so no hit at all.
      {"DATE", false, "UPDATED DATE", constrained, {}},
      {"DATE", false, "DATE UPDATED", constrained, {{0, 4}}},
      {"DATE", false, "DATEX", pct75, {{0, 4}}},
      {"DATE", false, "DATEFIELD", pct75, {}},
      // An entry's words past the first are not searched.
      {"DATE FIELD", false, "A DATE", none, {{2, 6}}},
      {"JULIAN OR CENTURY NOT MILLENIUM", true, "IF CENTURY > JULIAN", none, {{3, 10}, {13, 19}}},
      {"JULIAN OR CENTURY NOT MILLENIUM", true, "CENTURY MILLENIUM", none, {}},
      {"DATE AND YEAR", true, "YEAR = DATE", none, {{0, 4}, {7, 11}}},
      {"DATE NOT YEAR", true, "DATE ONLY", none, {{0, 4}}},
      {"BOOLEAN SEARCH", true, "BOOLEAN SEARCH", none, {}},
      // A word ending in the added space stops at the line's end.
      {"DATE", false, "DAT", none, {}},
  };
  for (const Case& c : cases) {
    std::vector<WordRange> got = MatchedWords(c.entry, c.boolean, c.line, c.boxes);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const WordRange& r : got) pairs.emplace_back(r.begin, r.end);
    EXPECT_EQ(pairs, c.ranges) << c.entry << " in " << c.line;
  }
}

}  // namespace
}  // namespace datehunt
