// Days of the proleptic Gregorian calendar, the run date the risks are counted from, and the
// horizon within which a break is reported.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/shell/result.h"

namespace datehunt {

struct CivilDate {
  int32_t year = 1970;
  uint32_t month = 1;  // 1-12
  uint32_t day = 1;    // 1-31

  auto operator<=>(const CivilDate&) const = default;
};

// Days since 1970-01-01 (negative before), and back.
int64_t DaysFromCivil(const CivilDate& date);
CivilDate CivilFromDays(int64_t days);

// "YYYY-MM-DD" of DATE.
std::string IsoText(const CivilDate& date);

// TEXT as YYYY-MM-DD, a day that exists, year 1 to 9999; nullopt for anything else.
std::optional<CivilDate> ParseIsoDate(std::string_view text);

// DATE moved YEARS years on; 29 February becomes 28 February in a year that has none.
CivilDate AddYears(const CivilDate& date, uint32_t years);

// The date a run counts its horizon from: AS_OF ("YYYY-MM-DD") when given, else the UTC date of
// the run time (SOURCE_DATE_EPOCH when set, else the clock). An AS_OF that is no date is an
// error that quotes it.
Result<CivilDate> AsOfDate(std::string_view as_of);

// The years a break may lie ahead of the as-of date and still be reported as within reach.
inline constexpr uint32_t kDefaultHorizonYears = 10;

struct Horizon {
  CivilDate as_of;
  uint32_t years = kDefaultHorizonYears;
};

// YEARS_TEXT as the number of years of a horizon (0 to 1000; empty: the default); an error that
// quotes anything else.
Result<uint32_t> HorizonYears(std::string_view years_text);

enum class BreakWhen {
  kBroken,  // on or before the as-of date: the item already fails
  kWithin,  // after it, but within the horizon's years
  kBeyond,  // later
};

// When a break on BREAKS stands for HORIZON.
BreakWhen WhenBreaks(const CivilDate& breaks, const Horizon& horizon);

// Whether the report names the break: broken already or within the horizon.
inline bool BreaksWithinHorizon(const CivilDate& breaks, const Horizon& horizon) {
  return WhenBreaks(breaks, horizon) != BreakWhen::kBeyond;
}

}  // namespace datehunt
