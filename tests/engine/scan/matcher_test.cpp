#include "engine/scan/matcher.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/fixed_text.h"

namespace datehunt {
namespace {

std::string Prepared(std::string_view source) {
  return AsciiUpper(source) + " ";
}

enum Box { kNone, kConstrained, k75, k50, k25 };

FuzzyBoxes BoxesOf(Box box) {
  FuzzyBoxes b;
  b.constrained = box == kConstrained;
  b.pct75 = box == k75;
  b.pct50 = box == k50;
  b.pct25 = box == k25;
  return b;
}

struct Case {
  std::string entry;
  std::string line;
  Box box;
  bool hits;
};

TEST(MatchTerm, ExactAndFuzzyRules) {
  const Case cases[] = {
      // No box: anywhere, any case, also inside a word.
      {"DATE", "MOVE WS-DATE TO X", kNone, true},
      {"DATE", "move ws-date to x", kNone, true},
      {"DATE", "UPDATED", kNone, true},
      {"DATE", "", kNone, false},
      {"DATE FIELD", "MOVE FIELD", kNone, false},  // only the first word is searched
      {"DATE FIELD", "MOVE DATE", kNone, true},
      {std::string(30, 'A'), std::string(30, 'a'), kNone, true},
      {std::string(31, 'A'), std::string(31, 'A'), kNone, false},
      {" DATE", "DATE", kNone, false},
      // Constrained: letters and digits join words, everything else separates.
      {"DATE", "MOVE DATE TO X", kConstrained, true},
      {"DATE", "WS-DATE", kConstrained, true},
      {"DATE", "DATE_X", kConstrained, true},
      {"DATE", "DATED", kConstrained, false},
      {"DATE", "UPDATE", kConstrained, false},
      {"DATE", "DATE2", kConstrained, false},
      {"DATE", "DATE", kConstrained, true},
      {"DATE", "X DATE", kConstrained, true},
      // One word character before an occurrence at the second position of the text.
      {"DATE", "XDATE", kConstrained, false},
      {"DATE", "ADATE-PARA.", kConstrained, false},
      {"DATE", "-DATE-PARA.", kConstrained, true},
      // Only the first occurrence counts.
      {"DATE", "UPDATED DATE", kConstrained, false},
      {"DATE", "DATES DATE", k75, true},
      {"DATE", "DATEFIELD DATE", k50, false},
      // Percentages are measured from the occurrence to the end of its word.
      {"DATE", "DATES", k75, true},
      {"DATE", "DATED.", k75, false},
      {"DATE", "UPDATED", k75, true},
      {"DATE", "DATE-OF-BIRTH", k75, false},
      {"DATE", "DATEFIELD", k50, false},
      {"DATE", "DATEFIELD", k25, true},
      {"X", "XYZW", k25, true},
      {"X", "XYZWV", k25, false},
      {"ABC", "ABCD", k75, true},  // exactly 75.000 passes
      // A term of 1, 2 and 3 characters of a 4-character word: 50.000 passes the 50% box.
      {"Y", "YYMM", k50, false},
      {"YY", "YYMM", k50, true},
      {"YYM", "YYMM", k50, true},
      {"YY", "YYMM", k75, false},
      {"YY", "YYMM", k25, true},
      {"DATE", "WSDATE", k75, true},
      // Control characters below 1F end a word; 1F itself does not.
      {"DATE", "DATE\tXXXXXXXX", k75, true},
      {"DATE", std::string("DATE\x1FXXXXXXXX"), k75, false},
      // Bytes above 127 are not word characters and belong to the word.
      {"DATE", "DATE\xC3\xA9", kConstrained, true},
      {"DATE", "DATE\xC3\xA9\xC3\xA9", k75, false},
  };
  for (const Case& c : cases) {
    size_t tally = MatchTerm(c.entry, Prepared(c.line), BoxesOf(c.box));
    EXPECT_EQ(tally > 0, c.hits) << c.entry << " in [" << c.line << "] box " << c.box;
  }
}

TEST(MatchTerm, TallyCountsTheCharactersAfterTheOccurrence) {
  // "MOVE DATE" + added space: DATE ends at position 9 of 10.
  EXPECT_EQ(MatchTerm("DATE", Prepared("MOVE DATE"), {}), 1u);
  EXPECT_EQ(MatchTerm("DATE", Prepared("DATE IS"), {}), 4u);
}

TEST(ApplyWordChecks, SeesPastTheEndOfARawLineAsTheAddedSpace) {
  FuzzyBoxes constrained;
  constrained.constrained = true;
  EXPECT_TRUE(ApplyWordChecks("X DATE", 2, 4, constrained));
  EXPECT_FALSE(ApplyWordChecks("x date2", 2, 4, constrained));
  FuzzyBoxes p75;
  p75.pct75 = true;
  EXPECT_TRUE(ApplyWordChecks("dates", 0, 4, p75));
}

}  // namespace
}  // namespace datehunt
