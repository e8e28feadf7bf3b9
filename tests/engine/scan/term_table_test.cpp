/*
 * Checks how a list of search terms becomes a TermTable, from a file through LoadSearchTerms or
 * from lines in memory through TermTableOfLines, and how the word to search for is taken from an
 * entry. Most tests pass text to Load, which writes it to a temporary user.txt and reads it back.
 * The last test holds the two ways of loading against each other.
 */
#include "engine/scan/term_table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace datehunt {
namespace {

using test::TempDir;
using test::WriteFile;

// The directory is gone on return, so the table must not depend on the file. A failed load is
// recorded and gives an empty table, since ASSERT cannot be used in a function that returns a
// value.
TermTable Load(const std::string& content) {
  TempDir dir;
  WriteFile(dir / "user.txt", content);
  auto table = LoadSearchTerms(dir / "user.txt");
  EXPECT_TRUE(table.ok());
  return table.ok() ? *table : TermTable{};
}

std::string Terms(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "T" + std::to_string(i) + "\n";
  return s;
}

TEST(LoadSearchTerms, EntriesAreUpperCaseFirstEightyWithoutBlankLines) {
  // Repeated entries are kept, blank lines are dropped, and a last line without a line end still
  // counts.
  TermTable t = Load("date\n\n   \nDate\r\nDATE   \n" + std::string(100, 'x') + "\nlast");
  ASSERT_EQ(t.entries.size(), 5u);
  EXPECT_EQ(t.entries[0], "DATE");
  EXPECT_EQ(t.entries[1], "DATE");
  EXPECT_EQ(t.entries[2], "DATE");
  EXPECT_EQ(t.entries[3], std::string(80, 'X'));
  EXPECT_EQ(t.entries[4], "LAST");
  EXPECT_FALSE(t.boolean_mode);
  EXPECT_FALSE(t.limit_reached);
}

TEST(LoadSearchTerms, MarkerSwitchesBooleanModeWhereverItStands) {
  struct Case {
    std::string content;
    bool boolean_mode;
  };
  // The marker must be in upper case and start the line, though trailing blanks are allowed. It
  // has to be tested on the line as read, because entries are stored in upper case and the lower
  // case form would look the same.
  const Case cases[] = {
      {"BOOLEAN SEARCH\nJULIAN\n", true},          {"JULIAN\nDATE\nBOOLEAN SEARCH   \n", true},
      {"boolean search\nJULIAN\n", false},         {" BOOLEAN SEARCH\n", false},
      {Terms(500) + "BOOLEAN SEARCH\n", true},  // the line after the 500th is still looked at
      {Terms(500) + "X\nBOOLEAN SEARCH\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.content).boolean_mode, c.boolean_mode) << c.content.substr(0, 40);
  }
  TermTable t = Load("JULIAN\nBOOLEAN SEARCH\n");
  ASSERT_EQ(t.entries.size(), 2u);
  EXPECT_TRUE(IsMarkerEntry(t.entries[1]));
  EXPECT_EQ(Load("boolean search\n").entries[0], "BOOLEAN SEARCH");
}

TEST(LoadSearchTerms, FiveHundredEntriesAtMost) {
  struct Case {
    std::string content;
    size_t entries;
    bool limit;
  };
  // A blank line after the 500th entry sets the limit flag although it holds no term, while blank
  // lines around 499 entries do not count.
  const Case cases[] = {
      {Terms(500), 500, false},
      {Terms(500) + "\n", 500, true},
      {Terms(600), 500, true},
      {"\n\n" + Terms(499) + "\n\n", 499, false},
  };
  for (const Case& c : cases) {
    TermTable t = Load(c.content);
    EXPECT_EQ(t.entries.size(), c.entries);
    EXPECT_EQ(t.limit_reached, c.limit);
  }
}

TEST(LoadSearchTerms, MissingFileEndsTheRun) {
  TempDir dir;
  auto table = LoadSearchTerms(dir / "user.txt");
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.error().message, kInputMissingMessage);
  EXPECT_TRUE(Load("").entries.empty());
}

TEST(TermOfEntry, WordBeforeTheFirstSpace) {
  struct Case {
    std::string entry;
    size_t length;
    std::string word;
  };
  // The length stops at 80, but a word over 30 characters is not searchable: 31 A's measure 31 and
  // give an empty word.
  const Case cases[] = {
      {"DATE-FIELD", 10, "DATE-FIELD"},
      {"DATE FIELD", 4, "DATE"},
      {" DATE", 0, ""},
      {std::string(30, 'A'), 30, std::string(30, 'A')},
      {std::string(31, 'A'), 31, ""},
      {std::string(90, 'A'), 80, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermOfEntry(c.entry), c.length) << c.entry;
    EXPECT_EQ(SearchWord(c.entry), c.word) << c.entry;
  }
}

// A window's list measured before it is saved reads as the saved file would.
TEST(TermTableOfLines, IsTheTableOfTheSameLinesInAFile) {
  const std::string cases[] = {
      "date\n\n   \nDate\nDATE   \n" + std::string(100, 'x') + "\n" + std::string(300, 'y') + "\n",
      "JULIAN\nboolean search\n",
      "DATE\nBOOLEAN SEARCH\nDATE OR YEAR\n",
      Terms(500) + "\n",
      Terms(500) + "BOOLEAN SEARCH\n",
      Terms(499),
  };
  // Only agreement is tested here; the expected values themselves are fixed by the tests above.
  for (const std::string& content : cases) {
    TermTable file = Load(content);
    TermTable lines = TermTableOfLines(test::SplitLines(content));
    EXPECT_EQ(lines.entries, file.entries) << content.substr(0, 40);
    EXPECT_EQ(lines.boolean_mode, file.boolean_mode) << content.substr(0, 40);
    EXPECT_EQ(lines.limit_reached, file.limit_reached) << content.substr(0, 40);
  }
}

}  // namespace
}  // namespace datehunt
