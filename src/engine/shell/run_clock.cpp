/*
 * Settles the time a run reports, taking SOURCE_DATE_EPOCH when it holds a usable number and the
 * system clock otherwise. RunTime and RunDateYYMMDD each look it up afresh, and CheckRunDate
 * rejects a value too late to print.
 */
#include "engine/shell/run_clock.h"

#include <cerrno>
#include <cstdlib>

#include "engine/platform/platform.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {
bool EpochFromEnvironment(std::time_t& out) {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtoll reports overflow only through errno and leaves it alone on success, so an old value
  // must be cleared first.
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 0) return false;
  out = static_cast<std::time_t>(value);
  return true;
}
}  // namespace

Status CheckRunDate() {
  // 9999-12-31 23:59:59 UTC.
  constexpr long long kLastSecond = 253402300799;
  std::time_t t = 0;
  if (!EpochFromEnvironment(t) || static_cast<long long>(t) <= kLastSecond) return {};
  return Error{"SOURCE_DATE_EPOCH " + std::string(std::getenv("SOURCE_DATE_EPOCH")) +
               " is past the year 9999, so no run date can be printed. Ending Run."};
}

std::time_t RunTime() {
  std::time_t t = 0;
  if (EpochFromEnvironment(t)) return t;
  return std::time(nullptr);
}

std::string RunDateYYMMDD() {
  std::time_t t = 0;
  const bool from_environment = EpochFromEnvironment(t);
  if (!from_environment) t = std::time(nullptr);
  const std::tm tm = platform::CalendarTime(t, from_environment);
  // tm_year counts from 1900 and tm_mon from 0: March 2025 is 125 and 2, giving 25 and 03.
  return Digits(static_cast<uint64_t>(tm.tm_year % 100), 2) +
         Digits(static_cast<uint64_t>(tm.tm_mon) + 1, 2) +
         Digits(static_cast<uint64_t>(tm.tm_mday), 2);
}

}  // namespace datehunt
