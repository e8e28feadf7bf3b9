// The names of a file list compared as the list compares them, and the names a list repeats.
#include "engine/shell/listed_names.h"

#include <gtest/gtest.h>

namespace datehunt {
namespace {

TEST(ListedNames, ANameIsListedOnceTrailingSpacesWithoutMeaning) {
  ListedNames listed({"/src/A.CBL", "/src/b.cbl  "});
  EXPECT_TRUE(listed.Holds("/src/b.cbl"));
  EXPECT_FALSE(listed.Add("/src/A.CBL "));
  EXPECT_FALSE(listed.Add("/src/b.cbl"));
  // Byte for byte: another case is another name, as it is another file to the system.
  EXPECT_TRUE(listed.Add("/src/a.cbl"));
  EXPECT_FALSE(listed.Add("/src/a.cbl"));
}

TEST(ListedNames, RepeatedNamesComeWithTheirCountsInTheOrderOfTheirFirstListing) {
  const std::vector<std::string> names = {"B", "A", "C", "A", "B  ", "", "  ", "", "B", "D"};
  const std::vector<RepeatedName> repeated = NamesListedMoreThanOnce(names);
  ASSERT_EQ(repeated.size(), 2u);
  EXPECT_EQ(repeated[0].name, "B");
  EXPECT_EQ(repeated[0].times, 3u);
  EXPECT_EQ(repeated[1].name, "A");
  EXPECT_EQ(repeated[1].times, 2u);
  EXPECT_TRUE(NamesListedMoreThanOnce({"A", "a", "A/"}).empty());
}

}  // namespace
}  // namespace datehunt
