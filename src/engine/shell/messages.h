// Titles of the message boxes that every part of the program shows.
#pragma once

#include <string_view>

namespace datehunt {

// The title of every box that reports a run-ending condition.
inline constexpr std::string_view kErrorTitle = "DATEHUNT : Error message";

}  // namespace datehunt
