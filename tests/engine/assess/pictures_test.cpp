#include "engine/assess/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datehunt {
namespace {

struct Case {
  std::string picture;
  uint64_t value;
  bool blank_when_zero;
  std::string expected;
};

TEST(EditNumber, EditsEveryPictureOfTheReports) {
  const std::vector<Case> cases = {
      // Suppressed zeros, blank when zero.
      {"ZZZZZZZZZ", 0, true, "         "},
      {"ZZZZZZZZZ", 1234, true, "     1234"},
      {"ZZZZZZZZZ", 123456789, true, "123456789"},
      {"ZZZZZZ9", 0, false, "      0"},
      {"ZZZZZZ9", 56, false, "     56"},
      {"ZZZZZ", 2000, true, " 2000"},
      {"ZZZZZ", 0, true, "     "},
      // Grouping commas show only after the first significant digit.
      {"ZZZ,ZZZ,ZZZ", 56, true, "         56"},
      {"ZZZ,ZZZ,ZZZ", 1234, true, "      1,234"},
      {"ZZZ,ZZZ,ZZZ", 123456789, true, "123,456,789"},
      {"ZZZ,ZZZ,ZZZ", 0, true, "           "},
      {"ZZZ,ZZ9", 0, false, "      0"},
      {"ZZZ,ZZ9", 1234, false, "  1,234"},
      {"ZZZ,ZZ9", 999999, false, "999,999"},
      // Floating dollar: the sign just left of the first digit, never a digit in the first $.
      {"$$$,$$$,$$$", 62, true, "        $62"},
      {"$$$,$$$,$$$", 1234, true, "     $1,234"},
      {"$$$,$$$,$$$", 12345678, true, "$12,345,678"},
      {"$$$,$$$,$$$", 0, true, "           "},
      {"$$$$", 33, true, " $33"},
      {"$$$$", 999, true, "$999"},
      {"$$$$", 5, true, "  $5"},
      {"$$$$", 0, true, "    "},
      // Fixed dollar and decimals: never blanked.
      {"$99.99", 110, false, "$01.10"},
      {"$99.99", 0, false, "$00.00"},
      {"$99.99", 9999, false, "$99.99"},
      // Man-years: thousands grouped, point and decimals shown for any non-zero value.
      {"Z,ZZZ,ZZZ.9999", 5, true, "         .0005"},
      {"Z,ZZZ,ZZZ.9999", 390945, true, "       39.0945"},
      {"Z,ZZZ,ZZZ.9999", 12345670001, true, "1,234,567.0001"},
      {"Z,ZZZ,ZZZ.9999", 0, true, "              "},
      {"Z,ZZZ,ZZZ.9999", 10000, true, "        1.0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditNumber(c.value, c.picture, c.blank_when_zero), c.expected)
        << c.picture << " " << c.value;
  }
}

// A value with more whole digits than the picture widens it on the left, in the same style.
TEST(EditNumber, WidensInsteadOfCuttingAValueThatDoesNotFit) {
  const std::vector<Case> cases = {
      {"ZZZZZZZZZ", 1234567890, true, "1234567890"},
      {"ZZZZZZ9", 12345678, false, "12345678"},
      {"ZZZ,ZZ9", 1234567, false, "1,234,567"},
      {"ZZZ,ZZZ,ZZZ", 1234567890, true, "1,234,567,890"},
      {"$$$,$$$,$$$", 123456789, true, "$123,456,789"},
      {"$$$,$$$,$$$", 2999699700, true, "$2,999,699,700"},
      {"$$$$", 1000, true, "$1000"},
      {"ZZZZZ", 100000, true, "100000"},
      {"$99.99", 12345, false, "$123.45"},
      {"Z,ZZZ,ZZZ.9999", 123456780000, true, "12,345,678.0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditNumber(c.value, c.picture, c.blank_when_zero), c.expected)
        << c.picture << " " << c.value;
  }
}

TEST(WidenPicture, KeepsAPictureThatHoldsTheDigits) {
  EXPECT_EQ(WidenPicture("$$$,$$$,$$$", 8), "$$$,$$$,$$$");
  EXPECT_EQ(WidenPicture("$$$,$$$,$$$", 9), "$$$$,$$$,$$$");
  EXPECT_EQ(WidenPicture("Z,ZZZ,ZZZ.9999", 7), "Z,ZZZ,ZZZ.9999");
  EXPECT_EQ(WidenPicture("Z,ZZZ,ZZZ.9999", 8), "ZZ,ZZZ,ZZZ.9999");
  EXPECT_EQ(WidenPicture("ZZZ,ZZ9", 7), "Z,ZZZ,ZZ9");
  EXPECT_EQ(WidenPicture("$99.99", 3), "$999.99");
}

}  // namespace
}  // namespace datehunt
