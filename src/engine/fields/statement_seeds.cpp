// The tables of date functions, ACCEPT sources, CICS options and date routine parameters.
#include "engine/fields/statement_seeds.h"

#include <array>
#include <utility>

namespace datehunt {

namespace {

// DIGITS counts the digits of the year and stays 0 where the tables give none; LAYOUT stays empty
// where the order of the parts is not fixed.
DateShape Shape(DateKind kind, uint32_t digits = 0, std::string layout = {}) {
  return DateShape{kind, digits, std::move(layout)};
}

}  // namespace

// Pairs the shape of a function's result with the shapes of its arguments by position. The name
// must match exactly, in upper case. nullopt means an unknown function, which differs from a known
// one whose result has the shape none.
std::optional<DateFunction> DateFunctionNamed(std::string_view name) {
  // Stands for a value that is no date; in an argument list it also holds the place, so that the
  // shapes after it keep their positions.
  const DateShape none;
  const DateShape days = Shape(DateKind::kDays);
  const DateShape date8 = Shape(DateKind::kDate, 4, "CCYYMMDD");
  const DateShape date6 = Shape(DateKind::kDate, 2, "YYMMDD");
  const DateShape julian7 = Shape(DateKind::kJulian, 4, "CCYYDDD");
  const DateShape julian5 = Shape(DateKind::kJulian, 2, "YYDDD");
  const DateShape stamp = Shape(DateKind::kTimestamp, 4);
  const DateShape time = Shape(DateKind::kTime);
  const DateShape text = Shape(DateKind::kDate, 4);
  if (name == "CURRENT-DATE" || name == "WHEN-COMPILED") return DateFunction{stamp, {}};
  if (name == "INTEGER-OF-DATE") return DateFunction{days, {date8}};
  if (name == "INTEGER-OF-DAY") return DateFunction{days, {julian7}};
  if (name == "DATE-OF-INTEGER") return DateFunction{date8, {days}};
  if (name == "DAY-OF-INTEGER") return DateFunction{julian7, {days}};
  // Only the first argument of this function and the next two is listed. The optional ones that
  // set the century window have no entry, so a call can have more arguments than shapes.
  if (name == "DATE-TO-YYYYMMDD") return DateFunction{date8, {date6}};
  if (name == "DAY-TO-YYYYDDD") return DateFunction{julian7, {julian5}};
  if (name == "YEAR-TO-YYYY") {
    return DateFunction{Shape(DateKind::kYear, 4), {Shape(DateKind::kYear, 2)}};
  }
  // The TEST functions return a check result, not a date, yet their argument still tells that an
  // item holds one.
  if (name == "TEST-DATE-YYYYMMDD") return DateFunction{none, {date8}};
  if (name == "TEST-DAY-YYYYDDD") return DateFunction{none, {julian7}};
  // The FORMATTED functions that take arguments have the format string first, hence none in front.
  // That string sets the order of the parts, so the text shape has a four-digit year but no
  // layout.
  if (name == "FORMATTED-DATE") return DateFunction{text, {none, days}};
  if (name == "FORMATTED-TIME") return DateFunction{time, {none, time}};
  if (name == "FORMATTED-CURRENT-DATE") return DateFunction{stamp, {}};
  if (name == "FORMATTED-DATETIME") return DateFunction{stamp, {none, days, time}};
  if (name == "INTEGER-OF-FORMATTED-DATE") return DateFunction{days, {none, text}};
  if (name == "SECONDS-FROM-FORMATTED-TIME") return DateFunction{time, {none, time}};
  if (name == "TEST-FORMATTED-DATETIME") return DateFunction{none, {none, stamp}};
  if (name == "SECONDS-PAST-MIDNIGHT") return DateFunction{time, {}};
  return std::nullopt;
}

// DETAIL is compared whole, with one space before the longer form's picture. Without that form
// DATE and DAY give a two-digit year.
std::optional<DateShape> AcceptShape(std::string_view detail) {
  if (detail == "DATE") return Shape(DateKind::kDate, 2, "YYMMDD");
  if (detail == "DATE YYYYMMDD") return Shape(DateKind::kDate, 4, "CCYYMMDD");
  if (detail == "DAY") return Shape(DateKind::kJulian, 2, "YYDDD");
  if (detail == "DAY YYYYDDD") return Shape(DateKind::kJulian, 4, "CCYYDDD");
  if (detail == "DAY-OF-WEEK") return Shape(DateKind::kWeekday);
  // The second HH is hundredths of a second, not hours.
  if (detail == "TIME") return Shape(DateKind::kTime, 0, "HHMMSSHH");
  return std::nullopt;
}

std::optional<DateShape> CicsOptionShape(std::string_view option) {
  struct Row {
    std::string_view option;
    DateKind kind;
    uint32_t digits;
    std::string_view layout;
  };
  // Keep the size equal to the number of rows: a larger one compiles, but fills the rest with rows
  // of an empty option, which an empty OPTION would then match. DATE and FULLDATE have no layout
  // because the CICS system's own date format decides their order.
  static constexpr std::array<Row, 22> kRows = {{
      {"ABSTIME", DateKind::kTimestamp, 0, ""},     {"DATE", DateKind::kDate, 2, ""},
      {"DATESTRING", DateKind::kTimestamp, 4, ""},  {"DAYCOUNT", DateKind::kDays, 0, ""},
      {"DAYOFMONTH", DateKind::kDay, 0, ""},        {"DAYOFWEEK", DateKind::kWeekday, 0, ""},
      {"DDMMYY", DateKind::kDate, 2, "DDMMYY"},     {"DDMMYYYY", DateKind::kDate, 4, "DDMMCCYY"},
      {"FULLDATE", DateKind::kDate, 4, ""},         {"MILLISECONDS", DateKind::kTimestamp, 0, ""},
      {"MMDDYY", DateKind::kDate, 2, "MMDDYY"},     {"MMDDYYYY", DateKind::kDate, 4, "MMDDCCYY"},
      {"MONTHOFYEAR", DateKind::kMonth, 0, ""},     {"TIME", DateKind::kTime, 0, "HHMMSS"},
      {"YEAR", DateKind::kYear, 4, "CCYY"},         {"YYDDD", DateKind::kJulian, 2, "YYDDD"},
      {"YYDDMM", DateKind::kDate, 2, "YYDDMM"},     {"YYMMDD", DateKind::kDate, 2, "YYMMDD"},
      {"YYYYDDD", DateKind::kJulian, 4, "CCYYDDD"}, {"YYYYDDMM", DateKind::kDate, 4, "CCYYDDMM"},
      {"YYYYMMDD", DateKind::kDate, 4, "CCYYMMDD"}, {"TIMESTAMP", DateKind::kTimestamp, 4, ""},
  }};
  for (const Row& row : kRows) {
    if (row.option == option) return Shape(row.kind, row.digits, std::string(row.layout));
  }
  return std::nullopt;
}

// POSITION counts from 0 and COUNT is the number of arguments in the call. For CEEDAYS with four
// arguments, 0 and 2 give true, 1 (the picture) and 3 (the feedback code) give false.
bool RoutineArgumentHoldsDate(std::string_view routine, size_t position, size_t count) {
  const bool language_environment = routine.substr(0, 3) == "CEE";
  // For a routine outside Language Environment every argument is taken to hold a date.
  if (!language_environment) return true;
  // A lone argument is kept, since it cannot be told to be the feedback code.
  if (count > 1 && position + 1 == count) return false;  // the feedback code
  if ((routine == "CEEDAYS" || routine == "CEEDATE" || routine == "CEESECS") && position == 1) {
    return false;  // the picture string
  }
  return true;
}

}  // namespace datehunt
