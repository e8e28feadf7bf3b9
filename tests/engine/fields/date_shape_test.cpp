// The shapes of date items: kind, year digits and layout from the words of their names, their
// pictures' digits and lengths, and for groups the shapes of their parts in order.
#include "engine/fields/date_shape.h"

#include <gtest/gtest.h>

#include "engine/fields/program_items.h"

namespace datehunt {
namespace {

// Builds one list of COBOL data items and checks the shape ShapeOf gives for a chosen set of them.
// The items share one list because a group takes its shape from the items declared under it, so
// their order and level numbers matter as much as their names. Expected results sit in a table
// keyed by item name, which lets an item be added without touching the rows of others.
TEST(DateShape, ItemsTakeTheirShapeFromTheirNamesPicturesAndParts) {
  // Many entries differ from a neighbour in one respect, so that a single rule decides each.
  // WS-DATE-BINARY and WS-DATE-BIN8 are both binary, yet S9(9) is expected as a day count and 9(8)
  // as a date with a four-digit year. ACCOUNT-RECORD holds a date beside an account number and
  // must stay without a kind, while WS-NOW, a date beside a time, becomes a timestamp.
  const std::vector<DataItem> items = test::ItemsOf({
      "01  WS-TODAY.",
      "    05  WS-YY            PIC 99.",
      "    05  WS-MM            PIC 99.",
      "    05  WS-DD            PIC 99.",
      "01  WS-RUN-CCYYMMDD.",
      "    05  WS-RUN-CC        PIC 99.",
      "    05  WS-RUN-YY        PIC 99.",
      "    05  WS-RUN-MM        PIC 99.",
      "    05  WS-RUN-DD        PIC 99.",
      "01  WS-US-DATE.",
      "    05  US-MONTH         PIC 99.",
      "    05  FILLER           PIC X VALUE '/'.",
      "    05  US-DAY           PIC 99.",
      "    05  FILLER           PIC X VALUE '/'.",
      "    05  US-YEAR          PIC 99.",
      "01  WS-JUL.",
      "    05  JUL-YYYY         PIC 9(4).",
      "    05  JUL-DDD          PIC 9(3).",
      "01  WS-CCYY.",
      "    05  WS-CENTURY       PIC 99.",
      "    05  WS-YR            PIC 99.",
      "01  WS-NOW.",
      "    05  NOW-DATE         PIC 9(8).",
      "    05  NOW-TIME         PIC 9(8).",
      "01  WS-CLOCK.",
      "    05  WS-HH            PIC 99.",
      "    05  WS-MI            PIC 99.",
      "    05  WS-SS            PIC 99.",
      "01  ACCOUNT-RECORD.",
      "    05  ACCT-ID          PIC 9(11).",
      "    05  ACCT-OPEN-DATE   PIC X(10).",
      "01  WS-DATE-YYMMDD       PIC 9(6).",
      "01  WS-START-DATE        PIC 9(8).",
      "01  WS-SHORT-DATE        PIC 9(6).",
      "01  WS-ISO-DATE          PIC X(10).",
      "01  WS-TEXT-DATE         PIC X(8).",
      "01  WS-PROC-DATE         PIC 9(5).",
      "01  WS-LONG-JUL          PIC 9(7).",
      "01  WS-BILL-YEAR         PIC 9(4).",
      "01  WS-BILL-YR           PIC XX.",
      "01  WS-DB2-TIMESTAMP     PIC X(26).",
      "01  WS-EPOCH-SECS        PIC S9(9) COMP-5.",
      "01  WS-DATE-TIME         PIC X(14).",
      "01  WS-LILIAN            PIC S9(9) BINARY.",
      "01  WS-DOW               PIC 9.",
      "01  WS-PRINT-DATE        PIC 99/99/99.",
      "01  WS-COUNT             PIC 9(4).",
      "01  DAY-OF-YEAR          PIC 9(3).",
      "01  DAY-OF-WEEK          PIC 9.",
      "01  MONTH-OF-YEAR        PIC 99.",
      "01  WS-CURTIME.",
      "    05  WS-CURTIME-HH    PIC 99.",
      "    05  WS-CURTIME-MM    PIC 99.",
      "    05  WS-CURTIME-SS    PIC 99.",
      "01  WS-ABS-TIME          PIC S9(15) COMP-3.",
      "01  WS-DATE-BINARY       PIC S9(9) BINARY.",
      "01  WS-DATE-BIN8         PIC 9(8) BINARY.",
      "01  COBOL-TS.",
      "    05  COB-YYYY         PIC X(4).",
      "    05  COB-MM           PIC X(2).",
      "    05  COB-DD           PIC X(2).",
      "    05  COB-HH           PIC X(2).",
      "    05  COB-REST         PIC X(5).",
      "01  WS-HOLD              PIC 9(8).",
      "01  WS-HOLD-N REDEFINES WS-HOLD PIC X(8).",
  });
  struct Case {
    std::string name;
    DateKind kind;
    // Zero covers kinds that carry no year, such as a month or a time, and also dates whose year
    // width stays open: WS-TEXT-DATE is a date, but its X(8) picture leaves the width at 0.
    uint32_t year_digits;
    // Empty when the order of the parts is not settled. WS-START-DATE, PIC 9(8), gets four year
    // digits but no layout, whereas WS-US-DATE gets MMDDYY from its parts, with the '/' fillers
    // adding nothing.
    std::string layout;
  };
  // Digit counts decide several rows: five digits in WS-PROC-DATE give YYDDD (2 + 3), seven in
  // WS-LONG-JUL give YYYYDDD (4 + 3), and 99/99/99 counts as six digits, hence a two-digit year.
  // Neighbouring words matter too: WS-MM is a month, but WS-CURTIME-MM is a time, and YEAR in
  // MONTH-OF-YEAR does not make it a year.
  const std::vector<Case> cases = {
      {"WS-TODAY", DateKind::kDate, 2, "YYMMDD"},
      {"WS-YY", DateKind::kYear, 2, "YY"},
      {"WS-MM", DateKind::kMonth, 0, "MM"},
      {"WS-RUN-CCYYMMDD", DateKind::kDate, 4, "CCYYMMDD"},
      {"WS-US-DATE", DateKind::kDate, 2, "MMDDYY"},
      {"WS-JUL", DateKind::kJulian, 4, "YYYYDDD"},
      {"WS-CCYY", DateKind::kYear, 4, "CCYY"},
      {"WS-NOW", DateKind::kTimestamp, 4, ""},
      {"WS-CLOCK", DateKind::kTime, 0, ""},
      {"ACCOUNT-RECORD", DateKind::kNone, 0, ""},
      {"ACCT-OPEN-DATE", DateKind::kDate, 4, ""},
      {"WS-DATE-YYMMDD", DateKind::kDate, 2, "YYMMDD"},
      {"WS-START-DATE", DateKind::kDate, 4, ""},
      {"WS-SHORT-DATE", DateKind::kDate, 2, ""},
      {"WS-ISO-DATE", DateKind::kDate, 4, ""},
      {"WS-TEXT-DATE", DateKind::kDate, 0, ""},
      {"WS-PROC-DATE", DateKind::kJulian, 2, "YYDDD"},
      {"WS-LONG-JUL", DateKind::kJulian, 4, "YYYYDDD"},
      {"WS-BILL-YEAR", DateKind::kYear, 4, "YYYY"},
      {"WS-BILL-YR", DateKind::kYear, 2, "YY"},
      {"WS-DB2-TIMESTAMP", DateKind::kTimestamp, 4, ""},
      {"WS-EPOCH-SECS", DateKind::kTimestamp, 0, ""},
      {"WS-DATE-TIME", DateKind::kTimestamp, 4, ""},
      {"WS-LILIAN", DateKind::kDays, 0, ""},
      {"WS-DOW", DateKind::kWeekday, 0, ""},
      {"WS-PRINT-DATE", DateKind::kDate, 2, ""},
      {"WS-COUNT", DateKind::kNone, 0, ""},
      {"DAY-OF-YEAR", DateKind::kJulian, 0, "DDD"},
      {"DAY-OF-WEEK", DateKind::kWeekday, 0, ""},
      {"MONTH-OF-YEAR", DateKind::kMonth, 0, "MM"},
      {"WS-CURTIME", DateKind::kTime, 0, ""},
      {"WS-CURTIME-MM", DateKind::kTime, 0, ""},
      {"WS-ABS-TIME", DateKind::kTimestamp, 0, ""},
      {"WS-DATE-BINARY", DateKind::kDays, 0, ""},
      {"WS-DATE-BIN8", DateKind::kDate, 4, ""},
      {"COBOL-TS", DateKind::kTimestamp, 4, ""},
      {"WS-HOLD", DateKind::kNone, 0, ""},
      {"WS-HOLD-N", DateKind::kRedefine, 0, ""},
  };
  for (const Case& c : cases) {
    // ShapeOf receives the whole list and an index, not a single item, since the parts of a group
    // are found in the entries that follow it.
    const DateShape shape = ShapeOf(items, test::IndexOf(items, c.name));
    // Comparing through NameOf makes a failure print readable kinds, and the streamed item name
    // tells which row failed.
    EXPECT_EQ(NameOf(shape.kind), NameOf(c.kind)) << c.name;
    EXPECT_EQ(shape.year_digits, c.year_digits) << c.name;
    EXPECT_EQ(shape.layout, c.layout) << c.name;
  }
}

TEST(DateShape, NamesSplitAtTheirHyphensIntoWholeParts) {
  EXPECT_EQ(NameParts("WS-CURDATE-MM-DD-YY"),
            (std::vector<std::string_view>{"WS", "CURDATE", "MM", "DD", "YY"}));
  // Leading, trailing and doubled hyphens must not produce empty parts.
  EXPECT_EQ(NameParts("-A--B-"), (std::vector<std::string_view>{"A", "B"}));
  EXPECT_TRUE(NameParts("").empty());
  // UPDATE ends in DATE, yet a word counts only as a whole, so it has no date kind.
  EXPECT_EQ(ShapeOfWord("UPDATE").kind, DateKind::kNone);
}

// Covers the level numbers that could mislead a walk over the list: nested groups, an 88 condition
// name between two parts, and a 66 entry after the record.
TEST(DateShape, PartsOfAGroupAreItsDirectSubordinatesOnly) {
  const std::vector<DataItem> items = test::ItemsOf({
      "01  REC.",
      "    05  A.",
      "        10  A1           PIC X.",
      "            88  A1-ON    VALUE 'Y'.",
      "        10  A2           PIC X.",
      "    05  B                PIC X.",
      "01  NEXT-REC             PIC X.",
      "66  ALIAS RENAMES A.",
  });
  std::vector<std::string> names;
  // A1 and A2 lie between A and B in the list, so the walk has to step over the deeper level 10
  // items and still reach B.
  for (size_t i : PartsOf(items, test::IndexOf(items, "REC"))) names.push_back(items[i].name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  names.clear();
  // The 88 under A1 is neither a part of A nor the end of its parts, so A2 is still found. B, back
  // at level 05, ends them.
  for (size_t i : PartsOf(items, test::IndexOf(items, "A"))) names.push_back(items[i].name);
  EXPECT_EQ(names, (std::vector<std::string>{"A1", "A2"}));
  // ALIAS follows directly, and 66 is greater than 01, so comparing level numbers alone would
  // wrongly make it a part of NEXT-REC.
  EXPECT_TRUE(PartsOf(items, test::IndexOf(items, "NEXT-REC")).empty());
}

}  // namespace
}  // namespace datehunt
