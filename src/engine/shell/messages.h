// Titles of the message boxes that every part of the program shows, and the messages that more
// than one part gives.
#pragma once

#include <string_view>

namespace datehunt {

// The title of every box that reports a run-ending condition.
inline constexpr std::string_view kErrorTitle = "DATEHUNT : Error message";

// The message of a missing file list or search list; the run then ends.
inline constexpr std::string_view kInputMissingMessage =
    "File which contains files to scan is empty or missing. Ending Run.";

}  // namespace datehunt
