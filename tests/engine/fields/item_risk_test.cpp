// The risks items carry by their declarations, with the day each breaks: counts of time in
// binary, packed and display items, two-digit years with and without a century beside them,
// and the horizon and as-of date that decide which breaks a run names.
#include "engine/fields/item_risk.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/fields/program_items.h"

namespace datehunt {
namespace {

TEST(ItemRisk, ACountOfTimeBreaksOnTheDayItOutgrowsItsItem) {
  struct Case {
    std::string entry;  // PICTURE and USAGE
    TimeCount count;
    Truncation truncation;
    std::string breaks;  // "": never before 10000
  };
  const TimeCount unix_time = TimeCount::kSecondsSince1970;
  const TimeCount abstime = TimeCount::kMillisecondsSince1900;
  // The largest value an item can hold sets its day. COMP-5 uses the full binary range:
  // 2,147,483,647 seconds end in 2038, and unsigned 4,294,967,295 in 2106. Standard truncation
  // holds COMP to its PICTURE, so 999,999,999 seconds end in 2001, while without truncation it
  // behaves like COMP-5. Packed items go by their digits: 999,999,999 milliseconds are about 11.6
  // days, hence 1900-01-12.
  const std::vector<Case> cases = {
      {"S9(9) COMP-5", unix_time, Truncation::kStandard, "2038-01-19"},
      {"S9(9) COMP", unix_time, Truncation::kNone, "2038-01-19"},
      {"S9(9) BINARY", unix_time, Truncation::kNone, "2038-01-19"},
      {"S9(9) COMP", unix_time, Truncation::kStandard, "2001-09-09"},
      {"S9(9) BINARY", unix_time, Truncation::kStandard, "2001-09-09"},
      {"9(9) COMP-5", unix_time, Truncation::kStandard, "2106-02-07"},
      {"S9(9) COMP-3", unix_time, Truncation::kStandard, "2001-09-09"},
      {"9(10)", unix_time, Truncation::kStandard, "2286-11-20"},
      {"S9(4) COMP-5", unix_time, Truncation::kStandard, "1970-01-01"},
      {"S9(18) COMP-5", unix_time, Truncation::kStandard, ""},
      {"S9(18) COMP", unix_time, Truncation::kNone, ""},
      {"S9(15) COMP-3", abstime, Truncation::kStandard, ""},
      {"S9(9) COMP-3", abstime, Truncation::kStandard, "1900-01-12"},
      {"S9(13) COMP-3", abstime, Truncation::kStandard, "2216-11-20"},
      {"S9(12) COMP-3", abstime, Truncation::kStandard, "1931-09-10"},
      {"S9(18) COMP-5", abstime, Truncation::kStandard, ""},
  };
  for (const Case& c : cases) {
    const std::vector<DataItem> items = test::ItemsOf({"01  T PIC " + c.entry + "."});
    ASSERT_EQ(items.size(), 1u);
    const auto risk = TimeOverflowRisk(items[0], c.count, c.truncation);
    const std::string label = c.entry + (c.truncation == Truncation::kNone ? " notrunc" : "");
    if (c.breaks.empty()) {
      // The message is evaluated only when the check fails, which is when risk holds a value, so
      // the dereference is sound.
      EXPECT_FALSE(risk.has_value()) << label << " " << IsoText(risk->breaks);
      continue;
    }
    ASSERT_TRUE(risk.has_value()) << label;
    EXPECT_EQ(risk->kind, RiskKind::kTimeOverflow);
    // Only the day is compared: S9(4) COMP-5 stops at 32,767 seconds, about nine hours in, and so
    // breaks on 1970-01-01 itself.
    EXPECT_EQ(IsoText(risk->breaks), c.breaks) << label;
  }
}

TEST(ItemRisk, ItemsThatHoldNoCountedNumberCarryNoTimeRisk) {
  const std::vector<DataItem> items = test::ItemsOf({
      "01  T-TEXT PIC X(8).",
      "01  T-FLOAT COMP-2.",
      "01  T-GROUP.",
      "    05  T-PART PIC 9(4).",
  });
  for (const DataItem& item : items) {
    // T-PART is a plain number that could carry the risk; it is there only to make T-GROUP a
    // group.
    if (item.name == "T-PART") continue;
    EXPECT_FALSE(TimeOverflowRisk(item, TimeCount::kSecondsSince1970, Truncation::kNone))
        << item.name;
  }
  EXPECT_EQ(TimeCountOfName("WS-ABSTIME"), TimeCount::kMillisecondsSince1900);
  EXPECT_EQ(TimeCountOfName("WS-EPOCH-SECS"), TimeCount::kSecondsSince1970);
  // The word has to be a whole part of the name, so EPOCHAL does not count as EPOCH.
  EXPECT_FALSE(TimeCountOfName("WS-EPOCHAL"));
}

TEST(ItemRisk, ATwoDigitYearBreaksIn2000UnlessAGroupAboveHoldsItsCentury) {
  const std::vector<DataItem> items = test::ItemsOf({
      "01  WS-TODAY.",
      "    05  WS-YY            PIC 99.",
      "    05  WS-MM            PIC 99.",
      "    05  WS-DD            PIC 99.",
      "01  WS-FULL.",
      "    05  WS-CC            PIC 99.",
      "    05  WS-REST.",
      "        10  WS-REST-YY   PIC 99.",
      "        10  WS-REST-MM   PIC 99.",
      "01  WS-CUTOFF-YYMMDD     PIC 9(6).",
      "01  WS-BILL-YYYY         PIC X(4).",
      "01  WS-PROC-JUL          PIC 9(5).",
      "01  WS-MONTH             PIC 99.",
  });
  struct Case {
    std::string name;
    bool risk;
  };
  // WS-REST-YY has its century in WS-FULL, two levels up and outside its own group WS-REST, and
  // that is enough to clear it. WS-TODAY shares the risk of the year it contains. WS-PROC-JUL has
  // five digits, a two-digit year and a day of the year. Months carry no year, so they have no
  // risk.
  const std::vector<Case> cases = {
      {"WS-TODAY", true},      {"WS-YY", true},       {"WS-MM", false},
      {"WS-FULL", false},      {"WS-REST-YY", false}, {"WS-CUTOFF-YYMMDD", true},
      {"WS-BILL-YYYY", false}, {"WS-PROC-JUL", true}, {"WS-MONTH", false},
  };
  for (const Case& c : cases) {
    const size_t i = test::IndexOf(items, c.name);
    const auto risk = TwoDigitYearRisk(items, i, ShapeOf(items, i));
    EXPECT_EQ(risk.has_value(), c.risk) << c.name;
    if (risk) {
      EXPECT_EQ(risk->kind, RiskKind::kTwoDigitYear);
      EXPECT_EQ(IsoText(risk->breaks), "2000-01-01");
    }
  }
}

TEST(CivilDate, DaysCountBothWaysAcrossLeapYearsAndCenturies) {
  struct Case {
    CivilDate date;
    int64_t days;
  };
  // 2000-02-29 is 30 years of 365 days, 7 leap days and 59 days of 2000: 10,950 + 7 + 59 = 11,016.
  // 1900 has no leap day, so 1900-01-01 is 70 times 365 plus 17 days before 1970. Dates before
  // 1970 give negative counts, which must convert back exactly.
  const std::vector<Case> cases = {
      {{1970, 1, 1}, 0},         {{1969, 12, 31}, -1},   {{2000, 2, 29}, 11016},
      {{2000, 3, 1}, 11017},     {{1900, 1, 1}, -25567}, {{2038, 1, 19}, 24855},
      {{9999, 12, 31}, 2932896}, {{1, 1, 1}, -719162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.date), c.days) << IsoText(c.date);
    EXPECT_EQ(CivilFromDays(c.days), c.date) << c.days;
  }
}

TEST(CivilDate, AsOfDatesAreReadWholeOrRefused) {
  EXPECT_EQ(ParseIsoDate("2024-02-29"), (CivilDate{2024, 2, 29}));
  // Each string breaks one rule: a leap day in a common year, a month or day out of range, a
  // missing digit, another separator, year zero, no text, or text left over after the date.
  for (const char* bad : {"2023-02-29", "2027-13-01", "2027-00-10", "2027-1-01", "27-01-01",
                          "2027/01/01", "0000-01-01", "2027-01-32", "", "2027-01-01x"}) {
    EXPECT_FALSE(ParseIsoDate(bad).has_value()) << bad;
    // The empty string is no date to ParseIsoDate, but to AsOfDate it means that no date was
    // given, which the next test covers.
    if (*bad != '\0') {
      auto as_of = AsOfDate(bad);
      ASSERT_FALSE(as_of.ok()) << bad;
      EXPECT_NE(as_of.error().message.find(std::string("--as-of ") + bad), std::string::npos);
    }
  }
  EXPECT_EQ(*AsOfDate("2027-01-04"), (CivilDate{2027, 1, 4}));
}

TEST(CivilDate, WithoutAnAsOfTheRunDateOfSourceDateEpochCounts) {
  const char* old = std::getenv("SOURCE_DATE_EPOCH");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("SOURCE_DATE_EPOCH", "2147483647", 1);  // 2038-01-19 03:14:07 UTC
  const auto as_of = AsOfDate("");
  // The variable is put back before the assertions, since a failing ASSERT leaves the test at once
  // and would pass the changed value on to later tests. One that was not set is removed, not left
  // empty.
  if (old) {
    setenv("SOURCE_DATE_EPOCH", saved.c_str(), 1);
  } else {
    unsetenv("SOURCE_DATE_EPOCH");
  }
  ASSERT_TRUE(as_of.ok());
  EXPECT_EQ(*as_of, (CivilDate{2038, 1, 19}));
}

TEST(CivilDate, TheHorizonNamesTheBreaksBeforeItsEndAndTheBreaksAlreadyPast) {
  const Horizon horizon{{2027, 1, 4}, 10};
  struct Case {
    CivilDate breaks;
    BreakWhen when;
  };
  // Both edges are inclusive. A break on the as-of day, 2027-01-04, already counts as broken, and
  // one on 2037-01-04, exactly ten years later, is still within; a day later in each case changes
  // the answer.
  const std::vector<Case> cases = {
      {{2000, 1, 1}, BreakWhen::kBroken},  {{2001, 9, 9}, BreakWhen::kBroken},
      {{2027, 1, 4}, BreakWhen::kBroken},  {{2027, 1, 5}, BreakWhen::kWithin},
      {{2037, 1, 4}, BreakWhen::kWithin},  {{2037, 1, 5}, BreakWhen::kBeyond},
      {{2038, 1, 19}, BreakWhen::kBeyond}, {{2049, 12, 31}, BreakWhen::kBeyond},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhenBreaks(c.breaks, horizon), c.when) << IsoText(c.breaks);
  }
  // Ten years from 2028-01-19 end on the break day itself, so it is named; starting one day
  // earlier ends one day short.
  EXPECT_TRUE(BreaksWithinHorizon({2038, 1, 19}, {{2028, 1, 19}, 10}));
  EXPECT_FALSE(BreaksWithinHorizon({2038, 1, 19}, {{2028, 1, 18}, 10}));
  // A leap day moves to 28 February in a year without one.
  EXPECT_EQ(AddYears({2024, 2, 29}, 1), (CivilDate{2025, 2, 28}));
  EXPECT_EQ(*HorizonYears(""), kDefaultHorizonYears);
  EXPECT_EQ(*HorizonYears("0"), 0u);
  EXPECT_EQ(*HorizonYears("25"), 25u);
  // Signs, words, fractions, a number past the accepted range and one too large for 32 bits are
  // all refused, and the message repeats the option as it was typed.
  for (const char* bad : {"-1", "ten", "1001", "99999999999", "1.5"}) {
    auto years = HorizonYears(bad);
    ASSERT_FALSE(years.ok()) << bad;
    EXPECT_NE(years.error().message.find(std::string("--horizon ") + bad), std::string::npos);
  }
}

}  // namespace
}  // namespace datehunt
