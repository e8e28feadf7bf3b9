#include "engine/shell/csv_field.h"

#include <algorithm>

#include "engine/shell/fixed_text.h"

namespace datehunt {

void AppendCsvField(std::string& out, std::string_view text, CsvText how) {
  if (how == CsvText::kTrimmed) text = TrimRight(text);
  out.push_back('"');
  if (text.empty() && how == CsvText::kTrimmed) {
    out.push_back(' ');
  } else {
    const size_t at = out.size();
    out.append(text);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '"', '\'');
  }
  out.push_back('"');
}

std::string CsvRow(std::span<const std::string_view> fields, CsvText how) {
  std::string row;
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) row.push_back(',');
    first = false;
    AppendCsvField(row, f, how);
  }
  AppendCsvEnd(row);
  return row;
}

void AppendRfc4180Field(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace datehunt
