// What the statements themselves say about dates: the date intrinsic functions and what their
// results and arguments hold, the ACCEPT sources, the date options of EXEC CICS and the
// parameters of the date routines that hold dates.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields/date_shape.h"

namespace datehunt {

// A date intrinsic function: the shape of its result (kNone: its result is no date, as the
// status of TEST-DATE-YYYYMMDD is not) and which of its arguments hold dates.
struct DateFunction {
  DateShape result;
  // The shape of the argument at each position that holds a date; kNone for one that does not
  // (a window, a format). Positions past the end hold no date.
  std::vector<DateShape> arguments;
};

// The date function named NAME (upper case), or nullopt when NAME is no date function.
std::optional<DateFunction> DateFunctionNamed(std::string_view name);

// The shape of what ACCEPT ... FROM DETAIL gives (DETAIL as the model keeps it: "DATE",
// "DATE YYYYMMDD", "DAY", "DAY-OF-WEEK", "TIME"); nullopt for a source that is no date.
std::optional<DateShape> AcceptShape(std::string_view detail);

// The shape of the value the EXEC CICS option OPTION of ASKTIME or FORMATTIME writes or reads;
// nullopt for an option that holds no date (DATESEP, TIMESEP, a format).
std::optional<DateShape> CicsOptionShape(std::string_view option);

// Whether the argument at POSITION (from 0) of COUNT arguments of a call to the date routine
// ROUTINE holds a date: the last one of the Language Environment routines is their feedback
// code and the second of CEEDAYS, CEEDATE and CEESECS their picture string; every argument of
// a routine the user named.
bool RoutineArgumentHoldsDate(std::string_view routine, size_t position, size_t count);

}  // namespace datehunt
