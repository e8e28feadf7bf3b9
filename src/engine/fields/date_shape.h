// The shape of a date item, told from its picture and usage and the words of its name and of the
// names of its parts: what it holds (a whole date, a year, a time ...), its year digits, and its
// layout where that can be told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/data_item.h"

namespace datehunt {

enum class DateKind {
  kNone,  // nothing in the name or the parts tells a date
  kDate,  // a whole date in any layout
  kYear,  // a year, with or without its century
  kCentury,
  kMonth,
  kDay,        // a day of the month
  kJulian,     // a day of the year, or a date as year and day of the year
  kWeek,       // a week of the year
  kWeekday,    // a day of the week
  kTime,       // a time of day or a part of one
  kTimestamp,  // a date and a time together, or a count of time from an epoch
  kDays,       // a day number that stands for a date (Lilian, INTEGER-OF-DATE)
  kGroup,      // a group of date items that is not one date
  kRedefine,   // a redefinition whose own name and picture tell nothing more
};

// "date", "year", "century", "month", "day", "julian", "week", "weekday", "time", "timestamp",
// "days", "group", "redefine"; "" for kNone.
std::string_view NameOf(DateKind kind);

struct DateShape {
  DateKind kind = DateKind::kNone;
  uint32_t year_digits = 0;  // 2 or 4; 0: the item holds no year, or its digits cannot be told
  std::string layout;        // "YYMMDD", "CCYYMMDD", "YYDDD", "CCYY" ...; empty: not told

  bool operator==(const DateShape&) const = default;
};

// NAME split at its hyphens, the empty parts (a doubled or trailing hyphen) left out.
std::vector<std::string_view> NameParts(std::string_view name);

// What the name part WORD (upper case) stands for, with the year digits and layout the word
// itself gives ("YYMMDD": a date, 2, "YYMMDD"; "YEAR": a year whose digits the picture tells).
// kNone for a word that is no date word of this table.
DateShape ShapeOfWord(std::string_view word);

// The shape of ITEMS[INDEX], an item of a program's data division in order: for an elementary
// item, from the last date word of its name (a date word and a time word together tell a
// timestamp; before OF, the part that ends there: DAY-OF-YEAR a Julian day; MM after a time
// word minutes) and its picture's digits or length (a binary "date" of nine digits or more a
// day number); for a group, from the shapes of its parts (a
// year, a month and a day in their order tell a date and its layout, a century and a two-digit
// year a four-digit year), separators (an unnamed or FILLER item of one or two characters) left
// out. Linear in the items under it.
DateShape ShapeOf(const std::vector<DataItem>& items, size_t index);

// The shapes of one program's items computed so far, one slot per item (empty: not yet).
using ShapeMemo = std::vector<std::optional<DateShape>>;

// ShapeOf, each shape kept in MEMO (sized to ITEMS on first use) and each group's parts taken
// from it: the shapes of all of a program's items cost the items times their depth.
const DateShape& ShapeOf(const std::vector<DataItem>& items, size_t index, ShapeMemo& memo);

// The indexes of the items directly under the group ITEMS[INDEX] (not its 88s or 66s), in order.
std::vector<size_t> PartsOf(const std::vector<DataItem>& items, size_t index);

}  // namespace datehunt
