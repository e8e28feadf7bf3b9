#include "engine/fields/date_shape.h"

#include <array>

namespace datehunt {

namespace {

struct WordShape {
  std::string_view word;
  DateKind kind;
  uint32_t year_digits;
  std::string_view layout;
};

// Each word of the shipped date-word list that tells a part, and a few layouts beside them.
// Words a user adds that are not here tell nothing by themselves; the picture decides.
constexpr std::array kWords = {
    WordShape{"ABSTIME", DateKind::kTimestamp, 0, ""},
    WordShape{"BIRTH", DateKind::kDate, 0, ""},
    WordShape{"BIRTHDATE", DateKind::kDate, 0, ""},
    WordShape{"CC", DateKind::kCentury, 0, "CC"},
    WordShape{"CCYY", DateKind::kYear, 4, "CCYY"},
    WordShape{"CCYYDDD", DateKind::kJulian, 4, "CCYYDDD"},
    WordShape{"CCYYMM", DateKind::kDate, 4, "CCYYMM"},
    WordShape{"CCYYMMDD", DateKind::kDate, 4, "CCYYMMDD"},
    WordShape{"CENT", DateKind::kCentury, 0, "CC"},
    WordShape{"CENTISECOND", DateKind::kTime, 0, ""},
    WordShape{"CENTISECONDS", DateKind::kTime, 0, ""},
    WordShape{"CENTURY", DateKind::kCentury, 0, "CC"},
    WordShape{"CURDATE", DateKind::kDate, 0, ""},
    WordShape{"CURTIME", DateKind::kTime, 0, ""},
    WordShape{"DATE", DateKind::kDate, 0, ""},
    WordShape{"DATES", DateKind::kDate, 0, ""},
    WordShape{"DATETIME", DateKind::kTimestamp, 0, ""},
    WordShape{"DAY", DateKind::kDay, 0, "DD"},
    WordShape{"DAYS", DateKind::kDays, 0, ""},
    WordShape{"DD", DateKind::kDay, 0, "DD"},
    WordShape{"DDD", DateKind::kJulian, 0, "DDD"},
    WordShape{"DDMM", DateKind::kDate, 0, "DDMM"},
    WordShape{"DDMMYY", DateKind::kDate, 2, "DDMMYY"},
    WordShape{"DDMMYYYY", DateKind::kDate, 4, "DDMMYYYY"},
    WordShape{"DOB", DateKind::kDate, 0, ""},
    WordShape{"DOW", DateKind::kWeekday, 0, ""},
    WordShape{"DT", DateKind::kDate, 0, ""},
    WordShape{"DTE", DateKind::kDate, 0, ""},
    WordShape{"EPOCH", DateKind::kTimestamp, 0, ""},
    WordShape{"EXPIRATION", DateKind::kDate, 0, ""},
    WordShape{"EXPIRE", DateKind::kDate, 0, ""},
    WordShape{"EXPIRES", DateKind::kDate, 0, ""},
    WordShape{"EXPIRY", DateKind::kDate, 0, ""},
    WordShape{"GREG", DateKind::kDate, 0, ""},
    WordShape{"GREGORIAN", DateKind::kDate, 0, ""},
    WordShape{"HH", DateKind::kTime, 0, ""},
    WordShape{"HHMM", DateKind::kTime, 0, ""},
    WordShape{"HHMMSS", DateKind::kTime, 0, ""},
    WordShape{"HOUR", DateKind::kTime, 0, ""},
    WordShape{"HOURS", DateKind::kTime, 0, ""},
    WordShape{"HR", DateKind::kTime, 0, ""},
    WordShape{"JUL", DateKind::kJulian, 0, ""},
    WordShape{"JULIAN", DateKind::kJulian, 0, ""},
    WordShape{"LILIAN", DateKind::kDays, 0, ""},
    WordShape{"LILLIAN", DateKind::kDays, 0, ""},
    WordShape{"MI", DateKind::kTime, 0, ""},
    WordShape{"MIN", DateKind::kTime, 0, ""},
    WordShape{"MINUTE", DateKind::kTime, 0, ""},
    WordShape{"MINUTES", DateKind::kTime, 0, ""},
    WordShape{"MM", DateKind::kMonth, 0, "MM"},
    WordShape{"MMDD", DateKind::kDate, 0, "MMDD"},
    WordShape{"MMDDYY", DateKind::kDate, 2, "MMDDYY"},
    WordShape{"MMDDYYYY", DateKind::kDate, 4, "MMDDYYYY"},
    WordShape{"MO", DateKind::kMonth, 0, "MM"},
    WordShape{"MON", DateKind::kMonth, 0, "MM"},
    WordShape{"MONTH", DateKind::kMonth, 0, "MM"},
    WordShape{"MONTHS", DateKind::kMonth, 0, "MM"},
    WordShape{"MS", DateKind::kTime, 0, ""},
    WordShape{"MSEC", DateKind::kTime, 0, ""},
    WordShape{"MTH", DateKind::kMonth, 0, "MM"},
    WordShape{"NOW", DateKind::kTimestamp, 0, ""},
    WordShape{"SEC", DateKind::kTime, 0, ""},
    WordShape{"SECOND", DateKind::kTime, 0, ""},
    WordShape{"SECONDS", DateKind::kTime, 0, ""},
    WordShape{"SS", DateKind::kTime, 0, ""},
    WordShape{"TIME", DateKind::kTime, 0, ""},
    WordShape{"TIMESTAMP", DateKind::kTimestamp, 0, ""},
    WordShape{"TM", DateKind::kTime, 0, ""},
    WordShape{"TMSTMP", DateKind::kTimestamp, 0, ""},
    WordShape{"TODAY", DateKind::kDate, 0, ""},
    WordShape{"TOMORROW", DateKind::kDate, 0, ""},
    WordShape{"TS", DateKind::kTimestamp, 0, ""},
    WordShape{"TSTAMP", DateKind::kTimestamp, 0, ""},
    WordShape{"WEEKDAY", DateKind::kWeekday, 0, ""},
    WordShape{"WKDAY", DateKind::kWeekday, 0, ""},
    WordShape{"YEAR", DateKind::kYear, 0, ""},
    WordShape{"YEARS", DateKind::kYear, 0, ""},
    WordShape{"YESTERDAY", DateKind::kDate, 0, ""},
    WordShape{"YR", DateKind::kYear, 0, ""},
    WordShape{"YRS", DateKind::kYear, 0, ""},
    WordShape{"YY", DateKind::kYear, 2, "YY"},
    WordShape{"YYDDD", DateKind::kJulian, 2, "YYDDD"},
    WordShape{"YYMM", DateKind::kDate, 2, "YYMM"},
    WordShape{"YYMMDD", DateKind::kDate, 2, "YYMMDD"},
    WordShape{"YYYY", DateKind::kYear, 4, "YYYY"},
    WordShape{"YYYYDDD", DateKind::kJulian, 4, "YYYYDDD"},
    WordShape{"YYYYMM", DateKind::kDate, 4, "YYYYMM"},
    WordShape{"YYYYMMDD", DateKind::kDate, 4, "YYYYMMDD"},
};

// The characters or digits an item shows: the digits of a numeric picture (whatever its usage
// packs them into), the length of any other.
uint32_t Positions(const Picture& picture) {
  if (picture.kind == PictureClass::kNumeric) return picture.digits;
  if (picture.kind == PictureClass::kNumericEdited) return picture.digits;
  return picture.length;
}

bool IsSeparator(const DataItem& item) {
  return !item.group && (item.name == "FILLER" || item.name.empty()) && item.picture.length <= 2 &&
         item.picture.kind != PictureClass::kNumeric;
}

// The layout piece a part of a date group adds: its own layout, or the year by its digits.
std::string LayoutPiece(const DateShape& part) {
  if (!part.layout.empty()) return part.layout;
  if (part.kind == DateKind::kYear) {
    if (part.year_digits == 4) return "YYYY";
    if (part.year_digits == 2) return "YY";
  }
  return {};
}

DateShape ElementaryShape(const DataItem& item) {
  DateShape shape;
  bool date_word = false;
  bool time_word = false;
  const std::vector<std::string_view> parts = NameParts(item.name);
  for (size_t i = 0; i < parts.size(); ++i) {
    // DAY-OF-YEAR, DAY-OF-WEEK, MONTH-OF-YEAR: the part before OF is what the item holds.
    if (parts[i] == "OF" && shape.kind != DateKind::kNone) {
      const std::string_view next = i + 1 < parts.size() ? parts[i + 1] : std::string_view();
      if (shape.kind == DateKind::kDay && (next == "YEAR" || next == "YR")) {
        shape = {DateKind::kJulian, 0, "DDD"};
      } else if (shape.kind == DateKind::kDay && (next == "WEEK" || next == "WK")) {
        shape = {DateKind::kWeekday, 0, ""};
      }
      break;
    }
    DateShape word = ShapeOfWord(parts[i]);
    if (word.kind == DateKind::kNone) continue;
    // MM after a time word is minutes (WS-CURTIME-MM, WS-TIMESTAMP-TM-MM).
    if (word.kind == DateKind::kMonth && parts[i] == "MM" && time_word)
      word = {DateKind::kTime, 0, ""};
    // ABS-TIME: the CICS absolute time, a count of milliseconds.
    if (parts[i] == "TIME" && i > 0 && parts[i - 1] == "ABS") word = {DateKind::kTimestamp, 0, ""};
    if (word.kind == DateKind::kTime) time_word = true;
    if (word.kind == DateKind::kDate || word.kind == DateKind::kJulian) date_word = true;
    shape = std::move(word);  // the last date word is the most particular
  }
  if (date_word && time_word) shape = {DateKind::kTimestamp, 0, ""};
  const uint32_t n = Positions(item.picture);
  const bool alphanumeric = item.picture.kind == PictureClass::kAlphanumeric ||
                            item.picture.kind == PictureClass::kAlphanumericEdited;
  switch (shape.kind) {
    case DateKind::kYear:
      if (shape.year_digits == 0 && (n == 2 || n == 4)) shape.year_digits = n;
      if (shape.layout.empty() && n == 4) shape.layout = "YYYY";
      if (shape.layout.empty() && n == 2) shape.layout = "YY";
      break;
    case DateKind::kDate:
      if (!shape.layout.empty()) break;
      // A binary number of nine digits or more fits no date layout: a day number (Lilian).
      if ((item.usage == Usage::kBinary || item.usage == Usage::kComp5) && (n == 9 || n > 10)) {
        shape = {DateKind::kDays, 0, ""};
        break;
      }
      // A date's length tells a day-of-year layout; six or eight digits the year's digits only
      // (YYMMDD or MMDDYY, YYYYMMDD or MMDDYYYY); ten characters a year of four with separators.
      if (n == 5)
        shape = {DateKind::kJulian, 2, "YYDDD"};
      else if (n == 7)
        shape = {DateKind::kJulian, 4, "YYYYDDD"};
      else if (n == 6)
        shape.year_digits = 2;
      else if (n == 8 && !alphanumeric)
        shape.year_digits = 4;
      else if (n == 10 && alphanumeric)
        shape.year_digits = 4;
      break;
    case DateKind::kJulian:
      if (shape.year_digits != 0) break;
      if (n == 5)
        shape = {DateKind::kJulian, 2, "YYDDD"};
      else if (n == 7)
        shape = {DateKind::kJulian, 4, "YYYYDDD"};
      else if (n == 3)
        shape.layout = "DDD";
      break;
    case DateKind::kTimestamp:
      // A date and a time as text or digits (YYYYMMDDHHMMSS and longer) carries a four-digit
      // year; a count from an epoch in a binary or packed item none.
      if (item.usage == Usage::kDisplay && n >= 14 && n <= 26) shape.year_digits = 4;
      break;
    case DateKind::kNone:
      if (!item.redefines.empty()) shape.kind = DateKind::kRedefine;
      break;
    default:
      break;
  }
  return shape;
}

DateShape GroupShape(const std::vector<DataItem>& items, size_t index, ShapeMemo* memo) {
  // The group's own name, its words' digits and layout only (a group has no picture).
  DateShape own = ElementaryShape(items[index]);
  if (own.kind == DateKind::kRedefine) own.kind = DateKind::kNone;
  bool year = false, century = false, month = false, day = false, julian = false, time = false;
  bool date = false, other = false, any = false;
  uint32_t year_digits = 0;
  std::string layout;
  bool whole_layout = true;  // every date part gave a piece of the layout
  for (size_t part : PartsOf(items, index)) {
    if (IsSeparator(items[part])) continue;
    const DateShape shape = memo != nullptr ? ShapeOf(items, part, *memo) : ShapeOf(items, part);
    if (shape.kind == DateKind::kNone || shape.kind == DateKind::kRedefine) {
      other = true;
      continue;
    }
    any = true;
    const std::string piece = LayoutPiece(shape);
    if (piece.empty()) whole_layout = false;
    layout += piece;
    if (shape.year_digits > year_digits) year_digits = shape.year_digits;
    switch (shape.kind) {
      case DateKind::kYear:
        year = true;
        break;
      case DateKind::kCentury:
        century = true;
        break;
      case DateKind::kMonth:
        month = true;
        break;
      case DateKind::kDay:
        day = true;
        break;
      case DateKind::kJulian:
        julian = true;
        if (shape.year_digits != 0) year = true;
        break;
      case DateKind::kTime:
        time = true;
        break;
      case DateKind::kDate:
        date = true;
        if (shape.year_digits != 0) year = true;
        break;
      case DateKind::kTimestamp:
        date = time = true;
        break;
      default:
        break;
    }
  }
  if (!any) return own;
  if (century && year && year_digits == 2) year_digits = 4;  // CC then YY: the year is whole
  DateShape shape;
  shape.year_digits = year_digits;
  // Not all of it is date: the group is what its own name says, its parts the date items; the
  // year its date parts hold is its year (COBOL-TS: a four-digit year, a time and the rest).
  if (other) {
    const bool holds_year = own.kind == DateKind::kDate || own.kind == DateKind::kTimestamp ||
                            own.kind == DateKind::kJulian || own.kind == DateKind::kYear;
    if (holds_year && own.year_digits == 0) own.year_digits = year_digits;
    return own;
  }
  if (!whole_layout) layout.clear();
  if ((date || (year && month && day) || (year && julian)) && time) {
    shape.kind = DateKind::kTimestamp;
  } else if (year && julian && !month) {
    shape.kind = DateKind::kJulian;
    shape.layout = layout;
  } else if ((year && month) || (month && day) || date) {
    shape.kind = DateKind::kDate;
    shape.layout = layout;
  } else if (century && year && !month && !day) {
    shape.kind = DateKind::kYear;
    shape.layout = layout;
  } else if (time && !year && !month && !day && !century && !julian) {
    shape.kind = DateKind::kTime;
  } else {
    shape.kind = DateKind::kGroup;
  }
  return shape;
}

}  // namespace

std::string_view NameOf(DateKind kind) {
  switch (kind) {
    case DateKind::kNone:
      return "";
    case DateKind::kDate:
      return "date";
    case DateKind::kYear:
      return "year";
    case DateKind::kCentury:
      return "century";
    case DateKind::kMonth:
      return "month";
    case DateKind::kDay:
      return "day";
    case DateKind::kJulian:
      return "julian";
    case DateKind::kWeek:
      return "week";
    case DateKind::kWeekday:
      return "weekday";
    case DateKind::kTime:
      return "time";
    case DateKind::kTimestamp:
      return "timestamp";
    case DateKind::kDays:
      return "days";
    case DateKind::kGroup:
      return "group";
    case DateKind::kRedefine:
      return "redefine";
  }
  return "";
}

std::vector<std::string_view> NameParts(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('-', start);
    if (end == std::string_view::npos) end = name.size();
    if (end > start) parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

DateShape ShapeOfWord(std::string_view word) {
  for (const WordShape& w : kWords) {
    if (w.word == word) return {w.kind, w.year_digits, std::string(w.layout)};
  }
  return {};
}

std::vector<size_t> PartsOf(const std::vector<DataItem>& items, size_t index) {
  std::vector<size_t> parts;
  const uint32_t level = items[index].level;
  if (level == 66 || level == 88) return parts;
  const uint32_t top = level == 77 ? 1 : level;
  uint32_t part_level = 0;  // the level of the first item under it: its direct parts
  for (size_t i = index + 1; i < items.size(); ++i) {
    const uint32_t l = items[i].level;
    if (l == 88 || l == 66) continue;
    if (l == 77 || l <= top) break;
    if (part_level == 0 || l < part_level) part_level = l;
    if (l == part_level) parts.push_back(i);
  }
  return parts;
}

DateShape ShapeOf(const std::vector<DataItem>& items, size_t index) {
  const DataItem& item = items[index];
  if (item.group) return GroupShape(items, index, nullptr);
  return ElementaryShape(item);
}

const DateShape& ShapeOf(const std::vector<DataItem>& items, size_t index, ShapeMemo& memo) {
  if (memo.size() != items.size()) memo.assign(items.size(), std::nullopt);
  if (!memo[index]) {
    const DataItem& item = items[index];
    memo[index] = item.group ? GroupShape(items, index, &memo) : ElementaryShape(item);
  }
  return *memo[index];
}

}  // namespace datehunt
