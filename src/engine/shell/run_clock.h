// The run date of reports: the system clock, or SOURCE_DATE_EPOCH (read as UTC) when it is set,
// so that a run can be reproduced byte for byte.
#pragma once

#include <ctime>
#include <string>

#include "engine/shell/result.h"

namespace datehunt {

// Seconds since the epoch for this run.
std::time_t RunTime();

// The run date as six digits YYMMDD.
std::string RunDateYYMMDD();

// The error of a SOURCE_DATE_EPOCH past the end of the year 9999, whose date has no four-digit
// year and would print as a day that does not exist; success for any other run time.
Status CheckRunDate();

}  // namespace datehunt
