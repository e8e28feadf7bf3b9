/*
 * Appends one quoted field per call to the caller's string and adds no comma or line end of its
 * own.
 */
#include "engine/reports/csv_fields.h"

#include "engine/shell/fixed_text.h"

namespace datehunt {

void AppendCsvField(std::string& out, std::string_view window) {
  std::string_view text = TrimRight(window);
  out.push_back('"');
  if (text.empty()) {
    out.push_back(' ');
  } else {
    for (char c : text) out.push_back(c == '"' ? '\'' : c);
  }
  out.push_back('"');
}

}  // namespace datehunt
