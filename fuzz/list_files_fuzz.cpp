// The list files (user.txt, scan.txt and the one-line field files) on any bytes: every reader
// gives the same lines, the search table keeps its limits, and a list written back reads as it
// was written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datehunt;
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::MemoryFile file(text);

  const std::vector<std::string> lines = ReadListFile(file.path());
  Result<std::vector<std::string>> loaded = LoadListFile(file.path());
  fuzz::Check(loaded.ok(), "a readable list failed to load");
  fuzz::Check(*loaded == lines, "the two list readers differ");
  fuzz::Check(lines.size() == fuzz::ReaderLines(text).size(), "a list line was lost or added");
  for (const std::string& line : lines) {
    fuzz::Check(TrimRight(line).size() == line.size(), "a list line keeps trailing spaces");
  }
  std::string field;
  const bool has_field = ReadFieldFile(file.path(), field);
  fuzz::Check(!has_field || lines.empty() || field == lines.front(),
              "the field file is not its first line");

  Result<TermTable> table = LoadSearchTerms(file.path());
  fuzz::Check(table.ok(), "a readable search list failed to load");
  fuzz::Check(table->entries.size() <= kMaxSearchEntries, "more than 500 entries");
  for (const std::string& entry : table->entries) {
    fuzz::Check(entry.size() <= kSearchEntryWidth, "an entry longer than 80 characters");
    fuzz::Check(AsciiUpper(entry) == entry, "an entry not in upper case");
    fuzz::Check(TrimRight(entry).size() == entry.size(), "an entry keeps trailing spaces");
    fuzz::Check(SearchWord(entry).size() <= kMaxSearchWord, "a search word over 30 characters");
  }

  // Written back and read again. A line that ends in CR cannot come back: its CR would be read
  // as part of the line end.
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line.empty() || line.back() != '\r') kept.push_back(line);
  }
  const auto list = fuzz::ScratchDir() / "scan.txt";
  fuzz::Check(WriteListFile(list.string(), kept).ok(), "a list could not be written");
  fuzz::Check(ReadListFile(list.string()) == kept, "a list read back differs");
  return 0;
}
