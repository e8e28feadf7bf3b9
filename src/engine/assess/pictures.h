// Numeric editing of report figures through fixed pictures: 9 (a digit always shown), Z (a digit
// that shows a blank while it and everything to its left are zero), a floating run of $ (the sign
// stands just left of the first significant digit; the leftmost $ never holds a digit), a leading
// fixed $, commas and a point. A value with more whole digits than the picture holds widens the
// picture on the left in the same style, so no figure is ever cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace datehunt {

// VALUE_SCALED edited through PICTURE; the value is in units of the picture's last decimal
// (hundredths for "99.99"). BLANK_WHEN_ZERO gives all blanks for a zero value. The result has the
// picture's length, or more when the picture had to widen.
std::string EditNumber(uint64_t value_scaled, std::string_view picture,
                       bool blank_when_zero = false);

// PICTURE widened on the left to hold WHOLE_DIGITS whole digits (unchanged when it holds them).
std::string WidenPicture(std::string_view picture, size_t whole_digits);

}  // namespace datehunt
