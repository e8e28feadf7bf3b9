// Names that tell an item holds no date even when they hold a date word: a flag, a format, a
// message or a status about a date, and a duration (a count of days or seconds, a rate).
#pragma once

#include <string_view>

#include "engine/fields/date_words.h"

namespace datehunt {

// Whether the name NAME (upper case) tells its item holds no date: the last of its parts that
// is a date word of WORDS or a word about data (FLAG, FORMAT, MSG, STATUS, a part that ends in
// FIL ...) is the latter (WS-DATE-FORMAT, WS-EDIT-YEAR-FLG; not DB2-FORMAT-TS); or it is a
// duration: a part PER (SECONDS-PER-DAY), ELAPSED, DURATION or INTERVAL, DAYS or SECONDS as its
// first part (DAYS-IN-YEAR), or as its last with no other date word (W-DAYS).
bool NameTellsNoDate(std::string_view name, const DateWords& words);

}  // namespace datehunt
