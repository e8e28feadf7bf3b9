// Reads the entries of one program's data division, fed as the words of its lines in order,
// into the program's items: each entry from its level number to its period, each record laid
// out when it ends. An entry it cannot read is counted and listed as not understood, and the
// rest of the division is still read.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/model/cobol_words.h"
#include "engine/model/data_entry.h"
#include "engine/model/picture.h"
#include "engine/model/program_model.h"
#include "engine/model/record_layout.h"

namespace datehunt {

// Words an entry may hold; an entry longer than this (a missing period) is not understood,
// and its words are dropped up to the next period.
inline constexpr size_t kMaxEntryWords = 200000;

class DataDivisionReader {
 public:
  DataDivisionReader(ProgramModel& program, Dialect dialect, bool decimal_comma)
      : program_(program), dialect_(dialect), decimal_comma_(decimal_comma) {}

  // The entries that follow are of SECTION; nullopt for a section whose entries are no data
  // items (SCREEN, REPORT, COMMUNICATION), which are passed over.
  void Section(std::optional<DataSection> section);
  // The words of the next line, at PLACE (of the line's first word).
  void Line(const std::vector<CobolWord>& words, const SourcePlace& place);
  // The end of the division: the last entry and record are finished.
  void Finish();

 private:
  void EndEntry();
  // Keeps the DATE, TIME and TIMESTAMP columns of an EXEC SQL DECLARE ... TABLE entry.
  void DeclaredColumns();
  void ClearEntry() {
    entry_.Clear();
    in_values_ = false;
  }
  void EndRecord();
  void Add(ParsedEntry&& parsed);
  void NotUnderstoodEntry(std::string_view reason);
  // Whether a level number that begins a line while an entry is open begins the next entry
  // (the period before it missing) rather than continuing the entry's VALUE or PICTURE.
  bool StartsNextEntry(const std::vector<CobolWord>& words) const;
  // Follows WORD, just added to the entry: whether a list of VALUE literals is open.
  void Follow(const CobolWord& word);

  ProgramModel& program_;
  Dialect dialect_;
  bool decimal_comma_;
  std::optional<DataSection> section_ = DataSection::kWorkingStorage;
  EntryWords entry_;
  SourcePlace entry_place_;
  bool in_values_ = false;          // the entry's last words are VALUE and its literals
  bool dropping_ = false;           // an entry too long: its words are dropped up to its period
  std::vector<EntryFacts> facts_;   // of each item of the record being read
  size_t record_first_ = SIZE_MAX;  // the first item of the record being read
  std::unordered_set<std::string> records_;  // the 01 names of the section so far
};

}  // namespace datehunt
