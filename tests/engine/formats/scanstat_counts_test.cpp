#include "engine/formats/scanstat_counts.h"

#include <gtest/gtest.h>

#include <string>

namespace datehunt {
namespace {

TEST(StatsCounts, SevenDigitsEachUntilACountNeedsMoreThenBothWhole) {
  struct Case {
    uint64_t lines;
    uint64_t hits;
    std::string field;
  };
  const Case cases[] = {
      {0, 0, "00000000000000"},
      {3, 3, "00000030000003"},
      {9'999'999, 9'999'999, "99999999999999"},
      {10'000'000, 0, "10000000 0000000"},
      {5, 10'000'000, "0000005 10000000"},
      {12'345'678'901, 98'765'432'109, "12345678901 98765432109"},
  };
  for (const Case& c : cases) {
    std::string record;
    AppendStatsCounts(record, c.lines, c.hits);
    EXPECT_EQ(record, c.field) << c.lines << " " << c.hits;
    // The reader takes the record padded with spaces, as every record is read.
    const StatsCounts read = ReadStatsCounts(record + std::string(40, ' '));
    EXPECT_EQ(read.lines, c.lines) << c.field;
    EXPECT_EQ(read.hits, c.hits) << c.field;
  }
}

TEST(StatsCounts, EditedSevenDigitFieldsReadAsTheyAlwaysHave) {
  struct Case {
    std::string field;
    uint64_t lines;
    uint64_t hits;
  };
  const Case cases[] = {
      {"000001X0000002", 10, 2},  // a byte that is not a digit counts as 0
      {"0000012", 12, 0},         // cut short
      {"", 0, 0},
      {"00000030000003 9", 3, 3},  // something after the two fields
  };
  for (const Case& c : cases) {
    const StatsCounts read = ReadStatsCounts(c.field);
    EXPECT_EQ(read.lines, c.lines) << c.field;
    EXPECT_EQ(read.hits, c.hits) << c.field;
  }
}

}  // namespace
}  // namespace datehunt
