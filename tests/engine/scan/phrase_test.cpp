/*
 * Checks how a search phrase is cut into words and how those words decide whether a line hits. The
 * evaluation tests go through one helper that prepares the line and returns the verdict, first
 * with no fuzzy box ticked, then with the constrained one. The splitting test calls the splitter
 * directly, since its length and count limits do not show in a plain verdict.
 */
#include "engine/scan/phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/fixed_text.h"

namespace datehunt {
namespace {

// Only the line is upper-cased, so phrases must be given in capitals. The added space gives a word
// at the line's end a character after it.
bool Hits(const std::string& phrase, const std::string& line, FuzzyBoxes boxes = {}) {
  return EvaluatePhrase(phrase, AsciiUpper(line) + " ", boxes);
}

struct Case {
  std::string phrase;
  // An empty list checks nothing on its side; malformed phrases such as "JULIAN AND" have only
  // misses.
  std::vector<std::string> hits;
  std::vector<std::string> misses;
};

// ABC NOT DEF OR GHI reads as ABC AND (NOT DEF OR GHI): "ABC DEF GHI" hits through GHI, while
// "GHI" alone lacks ABC.
TEST(EvaluatePhrase, OrBindsTighterThanAndAndNotMeansAndNot) {
  const Case cases[] = {
      {"JULIAN OR CENTURY OR MILLENIUM", {"JULIAN", "CENTURY", "MILLENIUM"}, {"DATE"}},
      {"JULIAN AND DATE OR TIME", {"JULIAN DATE", "JULIAN TIME"}, {"JULIAN", "DATE TIME"}},
      {"JULIAN OR CENTURY NOT MILLENIUM", {"JULIAN", "CENTURY"}, {"JULIAN MILLENIUM", "MILLENIUM"}},
      {"ABC NOT DEF NOT GHI", {"ABC"}, {"ABC DEF", "ABC GHI"}},
      {"ABC NOT DEF OR GHI", {"ABC", "ABC GHI", "ABC DEF GHI"}, {"ABC DEF", "GHI"}},
      {"ABC AND DEF AND GHI", {"ABC DEF GHI"}, {"ABC DEF"}},
      {"JULIAN AND", {}, {"JULIAN DATE"}},
      {"AND JULIAN", {}, {"JULIAN DATE"}},
      {"JULIAN AND OR DATE", {}, {"JULIAN DATE"}},
      {"JULIAN NEARBY DATE", {}, {"JULIAN DATE"}},
      {"JULIAN NEAR DATE", {}, {"JULIAN DATE"}},
      // The examples window's records: 1. abc, 2. abc def, 3. abc ghi.
      {"ABC AND DEF", {"abc def"}, {"abc", "abc ghi"}},
      {"ABC NOT DEF", {"abc", "abc ghi"}, {"abc def"}},
      {"ABC OR ZZZ", {"abc", "abc def", "abc ghi"}, {}},
      {"ABC AND DEF AND GHI", {}, {"abc", "abc def", "abc ghi"}},
      {"ABC NOT DEF NOT GHI", {"abc"}, {"abc def", "abc ghi"}},
      // Single words and words side by side.
      {"JULIAN", {"JULIAN"}, {"DATE"}},
      {"JULIAN DATE", {"JULIAN", "DATE"}, {"TIME"}},
      {"JULIAN NOT CENTURY", {"JULIAN"}, {"JULIAN CENTURY", "CENTURY"}},
      // Two spaces end the phrase; words past the ninth are ignored.
      {"JULIAN  AND DATE", {"JULIAN"}, {"DATE"}},
      {"JULIAN OR  DATE", {}, {"JULIAN", "DATE"}},
      {"A OR B OR C OR D OR E Z", {"E"}, {"Z"}},
      {" JULIAN", {}, {"JULIAN"}},
      // An operator word needs its exact spelling; ANDY is a search word.
      {"ANDY OR ORB", {"ANDY", "ORB"}, {"AND"}},
  };
  for (const Case& c : cases) {
    for (const std::string& line : c.hits) {
      EXPECT_TRUE(Hits(c.phrase, line)) << c.phrase << " should hit [" << line << "]";
    }
    for (const std::string& line : c.misses) {
      EXPECT_FALSE(Hits(c.phrase, line)) << c.phrase << " should miss [" << line << "]";
    }
  }
}

TEST(EvaluatePhrase, WordsAreMatchedWithTheFuzzyChecks) {
  FuzzyBoxes constrained;
  constrained.constrained = true;
  // DATE is found at offset 2 of UPDATED, but the P before it and the D after it join it to a
  // longer word.
  EXPECT_FALSE(Hits("JULIAN OR DATE", "UPDATED", constrained));
  EXPECT_TRUE(Hits("JULIAN OR DATE", "WS-DATE", constrained));
  // NOT of a word whose first occurrence is rejected: the word counts as not found.
  EXPECT_TRUE(Hits("JULIAN NOT DATE", "JULIAN UPDATED DATE", constrained));
}

TEST(SplitPhrase, SingleSpacesTenWordsThirtyCharacters) {
  std::vector<std::string> words = SplitPhrase("A  " + std::string(35, 'W') + " B");
  // Stops the test here if there are too few words, because the checks below index up to words[3].
  ASSERT_GE(words.size(), 4u);
  EXPECT_EQ(words[0], "A");
  // The second of two spaces yields an empty word, which is what ends a phrase in evaluation.
  EXPECT_EQ(words[1], "");
  // The last five of the 35 letters are dropped, not carried into a word of their own, so B comes
  // next.
  EXPECT_EQ(words[2], std::string(30, 'W'));
  EXPECT_EQ(words[3], "B");
  EXPECT_EQ(SplitPhrase("A B C D E F G H I J K L").size(), 10u);
}

}  // namespace
}  // namespace datehunt
