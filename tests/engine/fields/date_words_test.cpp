// The date-word lists read from their files: the shipped lists, words in any case and spacing,
// and the lists that cannot be used named with their reason.
#include "engine/fields/date_words.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace datehunt {
namespace {

// Loads the two shipped lists and checks sample words. The final count relies on short words being
// merged into the whole list: the set matches the file's line count only if no short word adds an
// entry, and a blank or repeated line would upset it too.
TEST(DateWords, TheShippedListsLoadAndEveryShortWordIsInTheWholeList) {
  const std::string data = (test::SourceDir() / "data").string();
  auto words = LoadDateWords(data + "/" + std::string(kDateWordsFile),
                             data + "/" + std::string(kDateShortWordsFile));
  ASSERT_TRUE(words.ok()) << words.error().message;
  for (const char* w : {"DATE", "YY", "CCYY", "MM", "DD", "JUL", "TIMESTAMP", "CENTURY"}) {
    EXPECT_TRUE(words->IsWord(w)) << w;
  }
  for (const char* w : {"CC", "MM", "DD", "MO", "TS"}) EXPECT_TRUE(words->IsShort(w)) << w;
  EXPECT_FALSE(words->IsShort("DATE"));
  EXPECT_FALSE(words->IsWord("UPDATE"));
  // Read as they stand in the file, with no word added.
  EXPECT_EQ(words->words.size(),
            test::SplitLines(test::ReadFile(test::SourceDir() / "data" / kDateWordsFile)).size());
}

TEST(DateWords, WordsAreUpperCasedBlankLinesSkippedAndShortWordsJoinTheWholeList) {
  test::TempDir dir;
  // Mixes a CRLF ending, spaces around a word, an empty line and a line with only a tab; three
  // words remain.
  test::WriteFile(dir.path() / "w.txt", "date\r\n  Yy  \n\n\t\nexpiry\n");
  test::WriteFile(dir.path() / "s.txt", "mm\n");
  auto words = LoadDateWords(dir / "w.txt", dir / "s.txt");
  ASSERT_TRUE(words.ok()) << words.error().message;
  // MM stands only in s.txt, so its presence here shows the merge. It does not run the other way:
  // the short set below keeps MM alone.
  EXPECT_EQ(words->words, (std::set<std::string, std::less<>>{"DATE", "EXPIRY", "MM", "YY"}));
  EXPECT_EQ(words->short_words, (std::set<std::string, std::less<>>{"MM"}));
}

TEST(DateWords, ALongListOfTheUsersWordsLoadsWhole) {
  test::TempDir dir;
  std::string words_text = test::ReadFile(test::SourceDir() / "data" / kDateWordsFile);
  // The words are appended directly to the shipped text, which must therefore end in a newline for
  // SHOPWORD0 to get its own line. The last one written is SHOPWORD9999.
  for (int i = 0; i < 10000; ++i) words_text += "SHOPWORD" + std::to_string(i) + "\n";
  test::WriteFile(dir.path() / "w.txt", words_text);
  test::WriteFile(dir.path() / "s.txt",
                  test::ReadFile(test::SourceDir() / "data" / kDateShortWordsFile));
  auto words = LoadDateWords(dir / "w.txt", dir / "s.txt");
  ASSERT_TRUE(words.ok()) << words.error().message;
  EXPECT_TRUE(words->IsWord("SHOPWORD9999"));
  EXPECT_TRUE(words->IsWord("DATE"));
  // Never written, although SHOPWORD1000 is, so a match on a prefix would show up here.
  EXPECT_FALSE(words->IsWord("SHOPWORD10000"));
}

TEST(DateWords, AListThatCannotBeUsedIsAnErrorNamingItsFile) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "w.txt", "DATE\n");
  test::WriteFile(dir.path() / "two.txt", "DATE\nYEAR MONTH\n");
  struct Case {
    std::string words, short_words, expected;
  };
  // Either list can fail the load: the second row pairs a usable whole list with a missing short
  // one. The third passes a folder where a file is expected.
  const std::vector<Case> cases = {
      {dir / "none.txt", dir / "w.txt", "none.txt is missing"},
      {dir / "w.txt", dir / "none.txt", "none.txt is missing"},
      {dir.path().string(), dir / "w.txt", "is missing or is not a file"},
      {dir / "two.txt", dir / "w.txt", "two.txt holds more than one word on line 2"},
  };
  for (const Case& c : cases) {
    auto words = LoadDateWords(c.words, c.short_words);
    // Stops here on an unexpected success, because the next line reads the error.
    ASSERT_FALSE(words.ok()) << c.words;
    EXPECT_NE(words.error().message.find(c.expected), std::string::npos) << words.error().message;
  }
}

}  // namespace
}  // namespace datehunt
