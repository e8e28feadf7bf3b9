// The strict reader of the comma-delimited reports, shared by the tests and the fuzz targets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt::test {

// The fields of ROW when it is a strict comma-delimited row: every field in double quotes, no
// double quote inside a field, commas between fields and nothing else. Nothing otherwise.
inline std::optional<std::vector<std::string>> ParseStrictCsvRow(std::string_view row) {
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    if (i >= row.size() || row[i] != '"') return std::nullopt;
    size_t close = row.find('"', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    fields.emplace_back(row.substr(i + 1, close - i - 1));
    i = close + 1;
    if (i == row.size()) return fields;
    if (row[i] != ',') return std::nullopt;
    ++i;
  }
}

}  // namespace datehunt::test
