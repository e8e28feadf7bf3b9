// The text forms of the assessment page: HTML escaping, and the numbers, money, shares and
// dates as the page writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace datehunt {

// TEXT onto OUT with &, <, >, " and ' as character references, any control byte but the tab as
// U+FFFD, and any byte that is not part of valid UTF-8 taken as the Latin-1 character of that
// value.
void AppendHtml(std::string& out, std::string_view text);
// The same as a string of its own.
std::string HtmlEscape(std::string_view text);

// V with its thousands grouped by commas: 1,234,567.
std::string Grouped(uint64_t v);
// SCALED / 10^DECIMALS with that many decimals, the whole part grouped: Fixed(12345, 2) is
// "123.45".
std::string Fixed(uint64_t scaled, unsigned decimals);
// Whole dollars: "$1,234".
std::string Money(uint64_t whole);
// PART of WHOLE in percent to a tenth, rounded: "12.5%"; "0.0%" of nothing.
std::string Percent(uint64_t part, uint64_t whole);
// The time SECONDS (since the epoch) as "YYYY-MM-DD HH:MM UTC".
std::string RunDate(int64_t seconds);
// The last part of a path, after its last '/'.
std::string_view BaseName(std::string_view path);

}  // namespace datehunt
