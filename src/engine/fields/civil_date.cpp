/*
 * Converts between calendar dates and day counts, reads and writes ISO dates, and sorts a break
 * date into broken, within the horizon or beyond it. The run's date comes from the option text or,
 * when that is empty, from the run time turned into a UTC day. Bad option text comes back as an
 * error, never as a default.
 */
#include "engine/fields/civil_date.h"

#include "engine/shell/fixed_text.h"
#include "engine/shell/run_clock.h"

namespace datehunt {

namespace {

bool IsLeap(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint32_t DaysInMonth(int64_t year, uint32_t month) {
  // The month must already be 1 to 12, since it indexes the table directly.
  static constexpr uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeap(year)) return 29;
  return kDays[month - 1];
}

bool ReadDigits(std::string_view text, uint32_t& out) {
  if (text.empty()) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Nothing here stops overflow; callers pass at most four digits, so the value stays within
    // 9999.
    out = out * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

}  // namespace

// The civil-calendar day counts of H. Hinnant's chrono algorithms: eras of 400 years from
// 0000-03-01, so that the leap day is the last day of each year of the count.
int64_t DaysFromCivil(const CivilDate& date) {
  const int64_t y = static_cast<int64_t>(date.year) - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so 399 is taken off first to round down: year -1 falls in era
  // -1 as its year 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t m = date.month;
  // Months count from March, and 153 is the length of five of them: April starts at day (153 + 2)
  // / 5 = 31.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Removing the leap days before dividing keeps the last day of an era in its year: 146096 gives
  // 145999 / 365 = 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int32_t>(y), static_cast<uint32_t>(m), static_cast<uint32_t>(d)};
}

std::string IsoText(const CivilDate& date) {
  return Digits(static_cast<uint64_t>(date.year), 4) + "-" + Digits(date.month, 2) + "-" +
         Digits(date.day, 2);
}

std::optional<CivilDate> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  uint32_t year = 0, month = 0, day = 0;
  if (!ReadDigits(text.substr(0, 4), year) || !ReadDigits(text.substr(5, 2), month) ||
      !ReadDigits(text.substr(8, 2), day)) {
    return std::nullopt;
  }
  // The month is tested before DaysInMonth is called with it. 2023-02-29 is refused, 2024-02-29
  // accepted.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return CivilDate{static_cast<int32_t>(year), month, day};
}

CivilDate AddYears(const CivilDate& date, uint32_t years) {
  CivilDate out = date;
  out.year = date.year + static_cast<int32_t>(years);
  if (out.month == 2 && out.day == 29 && !IsLeap(out.year)) out.day = 28;
  return out;
}

Result<CivilDate> AsOfDate(std::string_view as_of) {
  if (!as_of.empty()) {
    if (auto date = ParseIsoDate(as_of)) return *date;
    return Error{"--as-of " + std::string(as_of) +
                 " is not a date: give the day as YYYY-MM-DD, a day that exists."};
  }
  const auto seconds = static_cast<int64_t>(RunTime());
  // Rounds down for times before 1970: second -1 gives day -1, 1969-12-31.
  return CivilFromDays(seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400);
}

Result<uint32_t> HorizonYears(std::string_view years_text) {
  if (years_text.empty()) return kDefaultHorizonYears;
  uint32_t years = 0;
  // The length test comes first so that ReadDigits cannot overflow.
  if (years_text.size() > 4 || !ReadDigits(years_text, years) || years > 1000) {
    return Error{"--horizon " + std::string(years_text) +
                 " is not a number of years from 0 to 1000."};
  }
  return years;
}

BreakWhen WhenBreaks(const CivilDate& breaks, const Horizon& horizon) {
  // Both limits are inclusive: from 2025-06-01 with 10 years, 2035-06-01 is within and 2035-06-02
  // beyond.
  if (breaks <= horizon.as_of) return BreakWhen::kBroken;
  if (breaks <= AddYears(horizon.as_of, horizon.years)) return BreakWhen::kWithin;
  return BreakWhen::kBeyond;
}

}  // namespace datehunt
