// The search term table: user.txt loaded for one run, in upper case, with its boolean mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/messages.h"
#include "engine/shell/result.h"

namespace datehunt {

inline constexpr size_t kMaxSearchEntries = 500;
inline constexpr size_t kSearchEntryWidth = 80;  // characters of a line kept as an entry
inline constexpr size_t kSearchRecordWidth = 256;
inline constexpr size_t kMaxSearchWord = 30;  // longest search word of a term or of a phrase
// The line that tells the scan to read user.txt as a phrase list.
inline constexpr std::string_view kBooleanMarker = "BOOLEAN SEARCH";

inline constexpr std::string_view kTermLimitMessage =
    "You may enter only up to 500 search terms. Ignoring excess.";

struct TermTable {
  // The search table: the loaded entries in file order, upper case, cut to 80 characters,
  // without trailing spaces. Blank lines are left out; a line whose first 80 characters are
  // spaces stands as an empty entry, which matches nothing. Marker lines stand here too.
  std::vector<std::string> entries;
  bool boolean_mode = false;   // boolean mode: the list holds the marker line
  bool limit_reached = false;  // more lines followed the 500th entry: the limit message is due
};

// True when ENTRY is a marker line (kBooleanMarker in its first 14 characters).
bool IsMarkerEntry(std::string_view entry);

// Loads the search list at PATH. A file that cannot be opened ends the run with
// kInputMissingMessage; an empty file gives an empty table.
Result<TermTable> LoadSearchTerms(const std::string& path);

// The table that LoadSearchTerms would make of a file holding LINES (a set-up window's list).
TermTable TermTableOfLines(const std::vector<std::string>& lines);

// How many entries the scan counts in LINES, a list as user.txt holds it: every line that is not
// blank, marker lines included, without the limit of kMaxSearchEntries.
size_t CountSearchEntries(const std::vector<std::string>& lines);

// The warning for LIST (as the reader knows it: "user.txt", "The list") of COUNT entries, which
// the scan searches only in part: empty while COUNT is within kMaxSearchEntries.
std::string SearchLimitWarning(std::string_view list, size_t count);

// The term length of ENTRY: its characters before the first space, over its first 80.
size_t TermOfEntry(std::string_view entry);

// The searched word of ENTRY, or empty when its length is 0 or more than 30 (never found).
std::string_view SearchWord(std::string_view entry);

}  // namespace datehunt
