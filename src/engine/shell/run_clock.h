// The run date of reports: the system clock, or SOURCE_DATE_EPOCH (read as UTC) when it is set,
// so that a run can be reproduced byte for byte.
#pragma once

#include <ctime>
#include <string>

namespace datehunt {

// Seconds since the epoch for this run.
std::time_t RunTime();

// The run date as six digits YYMMDD.
std::string RunDateYYMMDD();

}  // namespace datehunt
