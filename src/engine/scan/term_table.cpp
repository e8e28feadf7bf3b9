#include "engine/scan/term_table.h"

#include <algorithm>

#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

bool IsMarkerEntry(std::string_view entry) {
  return entry.substr(0, kBooleanMarker.size()) == kBooleanMarker;
}

namespace {

// Adds LINE (as read, at most 256 characters) to TABLE; false once the table is full and the
// rest of the list is not read.
bool AddSearchLine(TermTable& table, std::string_view line) {
  // The marker is recognised before the limit and before case conversion, so a marker past
  // the 500th entry still switches boolean mode on and "boolean search" does not.
  if (IsMarkerEntry(line)) table.boolean_mode = true;
  if (table.entries.size() >= kMaxSearchEntries) {
    table.limit_reached = true;
    return false;
  }
  if (IsBlank(line)) return true;
  std::string entry = AsciiUpper(line.substr(0, std::min(line.size(), kSearchEntryWidth)));
  entry.resize(TrimRight(entry).size());
  table.entries.push_back(std::move(entry));
  return true;
}

}  // namespace

Result<TermTable> LoadSearchTerms(const std::string& path) {
  LineReader reader(path);
  if (!reader.ok()) return Error{std::string(kInputMissingMessage)};
  TermTable table;
  std::string_view line;
  while (reader.Next(line, kSearchRecordWidth) && AddSearchLine(table, line)) {
  }
  if (reader.error() != 0) return Error{reader.ErrorText(path) + ". Ending Run."};
  return table;
}

TermTable TermTableOfLines(const std::vector<std::string>& lines) {
  TermTable table;
  for (const std::string& line : lines) {
    std::string_view record(line);
    if (!AddSearchLine(table, record.substr(0, std::min(record.size(), kSearchRecordWidth)))) {
      break;
    }
  }
  return table;
}

size_t CountSearchEntries(const std::vector<std::string>& lines) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return !IsBlank(std::string_view(l).substr(0, std::min(l.size(), kSearchRecordWidth)));
  }));
}

std::string SearchLimitWarning(std::string_view list, size_t count) {
  if (count <= kMaxSearchEntries) return {};
  return std::string(list) + " holds " + std::to_string(count) +
         " entries: a scan searches the first " + std::to_string(kMaxSearchEntries) +
         " and ignores the rest.";
}

size_t TermOfEntry(std::string_view entry) {
  entry = entry.substr(0, std::min(entry.size(), kSearchEntryWidth));
  size_t space = entry.find(' ');
  return space == std::string_view::npos ? entry.size() : space;
}

std::string_view SearchWord(std::string_view entry) {
  size_t length = TermOfEntry(entry);
  if (length == 0 || length > kMaxSearchWord) return {};
  return entry.substr(0, length);
}

}  // namespace datehunt
