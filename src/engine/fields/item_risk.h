// The risks an item carries by its own declaration, each with the day it breaks: a two-digit
// year with no century beside it, and a count of time in an item too small for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields/civil_date.h"
#include "engine/fields/date_shape.h"
#include "engine/model/data_item.h"

namespace datehunt {

enum class RiskKind {
  kTwoDigitYear,  // a year of two digits with no century: wrong from 2000 on
  kTimeOverflow,  // a count of time that no longer fits its item
  kWindow,        // a two-digit year given its century by a comparison with a pivot year
  kCentury,       // a century written into the program joined to a two-digit year
};

// "two-digit-year", "time-overflow", "window", "century".
std::string_view NameOf(RiskKind kind);

struct ItemRisk {
  RiskKind kind = RiskKind::kTwoDigitYear;
  CivilDate breaks;  // the first day the item gives a wrong value
  std::string why;   // one line for the report ("seconds since 1970 in 4 bytes of binary")
};

// What a count of time counts from.
enum class TimeCount {
  kSecondsSince1970,      // a Unix time
  kMillisecondsSince1900  // a CICS ABSTIME
};

// How COMP and BINARY items keep their values: kStandard truncates to the picture's digits (IBM
// TRUNC(STD), cobc's default); kNone keeps the whole binary capacity of the bytes (TRUNC(BIN),
// cobc -fnotrunc), as COMP-5 always does.
enum class Truncation { kStandard, kNone };

// The largest value ITEM holds: for DISPLAY and packed items and binary ones under standard
// truncation, nines in its integer digits; for COMP-5 and binary without truncation, what its
// bytes hold (signed or not). nullopt for an item that holds no counted number (a float, a
// pointer, text).
std::optional<uint64_t> LargestValue(const DataItem& item, Truncation truncation);

// The time-overflow risk of ITEM holding a count of COUNT: the day the count first exceeds
// LargestValue. None when the item holds no counted number or its count lasts past 9999.
std::optional<ItemRisk> TimeOverflowRisk(const DataItem& item, TimeCount count,
                                         Truncation truncation);

// The count of time a name tells (ABSTIME: milliseconds since 1900; EPOCH: seconds since 1970),
// or nullopt.
std::optional<TimeCount> TimeCountOfName(std::string_view upper_name);

// The two-digit-year risk of ITEMS[INDEX], of shape SHAPE: an item with a two-digit year (a
// year, a date, a Julian date) where neither it nor any group above it holds a century part,
// breaking on 2000-01-01.
std::optional<ItemRisk> TwoDigitYearRisk(const std::vector<DataItem>& items, size_t index,
                                         const DateShape& shape);

// For each of ITEMS, whether it or a group above it holds a century part, as TwoDigitYearRisk
// asks: all of a program's items in one pass, linear in their number.
std::vector<bool> CenturiesBeside(const std::vector<DataItem>& items);

// TwoDigitYearRisk for an item of shape SHAPE whose CenturiesBeside entry is CENTURY_BESIDE.
std::optional<ItemRisk> TwoDigitYearRisk(bool century_beside, const DateShape& shape);

}  // namespace datehunt
