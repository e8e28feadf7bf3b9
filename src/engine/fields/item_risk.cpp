#include "engine/fields/item_risk.h"

#include <algorithm>
#include <limits>

namespace datehunt {

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// 10^DIGITS - 1, or the largest uint64_t when that does not fit.
uint64_t Nines(int64_t digits) {
  if (digits <= 0) return 0;
  if (digits > 19) return kMax;
  uint64_t value = 1;
  for (int64_t i = 0; i < digits; ++i) value *= 10;
  return value - 1;
}

uint64_t BinaryLargest(uint64_t bytes, bool sign) {
  if (bytes == 0) return 0;
  if (bytes >= 8) return sign ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) : kMax;
  const uint64_t bits = bytes * 8 - (sign ? 1 : 0);
  return (uint64_t{1} << bits) - 1;
}

}  // namespace

std::string_view NameOf(RiskKind kind) {
  switch (kind) {
    case RiskKind::kTwoDigitYear:
      return "two-digit-year";
    case RiskKind::kTimeOverflow:
      return "time-overflow";
    case RiskKind::kWindow:
      return "window";
    case RiskKind::kCentury:
      return "century";
  }
  return "";
}

std::optional<uint64_t> LargestValue(const DataItem& item, Truncation truncation) {
  if (item.group || item.picture.kind != PictureClass::kNumeric || !item.picture.valid) {
    return std::nullopt;
  }
  const int64_t integer_digits =
      static_cast<int64_t>(item.picture.digits) - std::max<int64_t>(item.picture.scale, 0);
  switch (item.usage) {
    case Usage::kDisplay:
    case Usage::kPacked:
      return Nines(integer_digits);
    case Usage::kBinary:
      if (truncation == Truncation::kStandard) return Nines(integer_digits);
      return BinaryLargest(item.size, item.picture.sign);
    case Usage::kComp5:
      return BinaryLargest(item.size, item.picture.sign);
    default:
      return std::nullopt;
  }
}

std::optional<ItemRisk> TimeOverflowRisk(const DataItem& item, TimeCount count,
                                         Truncation truncation) {
  const std::optional<uint64_t> largest = LargestValue(item, truncation);
  if (!largest) return std::nullopt;
  const uint64_t per_day = count == TimeCount::kSecondsSince1970 ? 86400 : 86400000;
  const CivilDate epoch =
      count == TimeCount::kSecondsSince1970 ? CivilDate{1970, 1, 1} : CivilDate{1900, 1, 1};
  // The count LARGEST + 1 is the first it cannot hold; the day it falls on breaks.
  uint64_t days = *largest / per_day;
  if (*largest % per_day == per_day - 1) ++days;
  const int64_t last = DaysFromCivil({9999, 12, 31});
  const int64_t first = DaysFromCivil(epoch);
  if (days > static_cast<uint64_t>(last - first)) return std::nullopt;
  ItemRisk risk;
  risk.kind = RiskKind::kTimeOverflow;
  risk.breaks = CivilFromDays(first + static_cast<int64_t>(days));
  const bool digits_bound = item.usage == Usage::kDisplay || item.usage == Usage::kPacked ||
                            (item.usage == Usage::kBinary && truncation == Truncation::kStandard);
  risk.why = std::string(count == TimeCount::kSecondsSince1970 ? "seconds since 1970"
                                                               : "milliseconds since 1900") +
             " in " +
             (digits_bound ? std::to_string(item.picture.digits) + " digits"
                           : std::to_string(item.size) + " bytes of binary");
  return risk;
}

std::optional<TimeCount> TimeCountOfName(std::string_view upper_name) {
  for (std::string_view part : NameParts(upper_name)) {
    if (part == "ABSTIME") return TimeCount::kMillisecondsSince1900;
    if (part == "EPOCH") return TimeCount::kSecondsSince1970;
  }
  return std::nullopt;
}

std::vector<bool> CenturiesBeside(const std::vector<DataItem>& items) {
  const size_t n = items.size();
  auto skipped = [&](size_t i) { return items[i].level == 88 || items[i].level == 66; };
  // holds[g]: an elementary century lies after G, before the first item (not an 88 or 66) at
  // G's level or above, or a 77. One pass with a stack of the spans still open, their levels
  // rising to the top, each with the count of centuries before it.
  std::vector<bool> holds(n, false);
  std::vector<std::pair<size_t, size_t>> open;  // (item, centuries up to and with it)
  size_t centuries = 0;
  for (size_t i = 0; i < n; ++i) {
    if (skipped(i)) continue;
    const uint32_t level = items[i].level == 77 ? 0 : items[i].level;
    while (!open.empty() && level <= items[open.back().first].level) {
      holds[open.back().first] = centuries > open.back().second;
      open.pop_back();
    }
    // A century is an elementary item; its shape is its own name and picture.
    if (!items[i].group && ShapeOf(items, i).kind == DateKind::kCentury) ++centuries;
    open.emplace_back(i, centuries);
  }
  for (const auto& [g, before] : open) holds[g] = centuries > before;

  // beside[i]: I is a group that holds a century, or some item above it does. The items above
  // I are the nearest earlier one (not an 88 or 66) of a lower level, and those above that one,
  // up to a level 1; the stack keeps the candidates, their levels rising to the top.
  std::vector<bool> up(n, false);  // some item above I holds a century
  std::vector<bool> beside(n, false);
  std::vector<size_t> above;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t level = items[i].level;
    if (!skipped(i)) {
      while (!above.empty() && items[above.back()].level >= level) above.pop_back();
    }
    if (level > 1) {
      for (size_t k = above.size(); k-- > 0;) {
        const size_t parent = above[k];
        if (items[parent].level < level) {
          up[i] = holds[parent] || up[parent];
          break;
        }
      }
    }
    beside[i] = (items[i].group && holds[i]) || up[i];
    if (!skipped(i)) above.push_back(i);
  }
  return beside;
}

std::optional<ItemRisk> TwoDigitYearRisk(const std::vector<DataItem>& items, size_t index,
                                         const DateShape& shape) {
  return TwoDigitYearRisk(CenturiesBeside(items)[index], shape);
}

std::optional<ItemRisk> TwoDigitYearRisk(bool century_beside, const DateShape& shape) {
  if (shape.year_digits != 2) return std::nullopt;
  if (shape.kind != DateKind::kYear && shape.kind != DateKind::kDate &&
      shape.kind != DateKind::kJulian) {
    return std::nullopt;
  }
  if (century_beside) return std::nullopt;
  return ItemRisk{RiskKind::kTwoDigitYear, {2000, 1, 1}, "a year of two digits with no century"};
}

}  // namespace datehunt
