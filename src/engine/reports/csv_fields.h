// Quoted fields of the comma-delimited reports: a field is its window of the record up to the
// last non-space character (at least one character), in double quotes; a double quote inside the
// text becomes an apostrophe, so that a row always splits into its fields.
#pragma once

#include <string>
#include <string_view>

namespace datehunt {

// Appends WINDOW, trimmed and quoted as above, to OUT.
void AppendCsvField(std::string& out, std::string_view window);

}  // namespace datehunt
