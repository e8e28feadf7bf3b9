// The names that tell an item holds no date, though a date word is among their parts.
#include "engine/fields/name_stops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

TEST(NameStops, FlagsFormatsMessagesAndDurationsHoldNoDate) {
  const std::string data = (test::SourceDir() / "data").string();
  auto words = LoadDateWords(data + "/" + std::string(kDateWordsFile),
                             data + "/" + std::string(kDateShortWordsFile));
  // A fatal check, as the loop below dereferences the result.
  ASSERT_TRUE(words.ok());
  struct Case {
    std::string name;
    bool no_date;
  };
  // One part alone does not settle it: FORMAT rules out WS-DATE-FORMAT but not DB2-FORMAT-TS, and
  // SECONDS rules out SECONDS-PER-DAY but not WS-TIME-SECONDS. False means only that the name does
  // not speak against a date, as with FILLER; it does not say that the item holds one.
  const std::vector<Case> cases = {
      {"WS-DATE-FORMAT", true},   {"WS-EDIT-YEAR-FLG", true}, {"WS-DATE-VALIDATION-RESULT", true},
      {"CODATECN-1FIL", true},    {"SECONDS-PER-DAY", true},  {"DAYS-IN-YEAR", true},
      {"W-DAYS", true},           {"WS-ELAPSED", true},       {"WS-SEVERITY-N", true},
      {"DB2-FORMAT-TS", false},   {"WS-DATE", false},         {"WS-EXP-X", false},
      {"WS-TIME-SECONDS", false}, {"WS-PERIOD", false},       {"FILLER", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NameTellsNoDate(c.name, *words), c.no_date) << c.name;
}

}  // namespace
}  // namespace datehunt
