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

// Whether the group above ITEMS[INDEX] at some level, or the item itself, holds a century.
bool CenturyBeside(const std::vector<DataItem>& items, size_t index) {
  std::vector<size_t> groups;
  if (items[index].group) groups.push_back(index);
  uint32_t level = items[index].level;
  for (size_t i = index; i-- > 0 && level > 1;) {
    const DataItem& above = items[i];
    if (above.level == 88 || above.level == 66) continue;
    if (above.level < level) {
      groups.push_back(i);
      level = above.level;
    }
  }
  for (size_t group : groups) {
    const uint32_t top = items[group].level;
    for (size_t i = group + 1; i < items.size(); ++i) {
      const DataItem& part = items[i];
      if (part.level == 88 || part.level == 66) continue;
      if (part.level == 77 || part.level <= top) break;
      // A century is an elementary item; its shape is its own, so each part costs its name.
      if (!part.group && ShapeOf(items, i).kind == DateKind::kCentury) return true;
    }
  }
  return false;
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

std::optional<ItemRisk> TwoDigitYearRisk(const std::vector<DataItem>& items, size_t index,
                                         const DateShape& shape) {
  if (shape.year_digits != 2) return std::nullopt;
  if (shape.kind != DateKind::kYear && shape.kind != DateKind::kDate &&
      shape.kind != DateKind::kJulian) {
    return std::nullopt;
  }
  if (CenturyBeside(items, index)) return std::nullopt;
  return ItemRisk{RiskKind::kTwoDigitYear, {2000, 1, 1}, "a year of two digits with no century"};
}

}  // namespace datehunt
