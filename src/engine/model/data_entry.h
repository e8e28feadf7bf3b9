// One entry of the data division, from its level number (or FD, SD, RD, CD) to its period, and
// what its clauses say: the item it declares, before the item's place in its record is known.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/cobol_words.h"
#include "engine/model/data_item.h"

namespace datehunt {

// The words of an entry, kept in one buffer: words in upper case, literals as written.
class EntryWords {
 public:
  void Add(const CobolWord& word);
  void Clear() {
    chars_.clear();
    words_.clear();
  }
  size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  CobolWord::Kind kind(size_t i) const { return words_[i].kind; }
  std::string_view text(size_t i) const {
    return std::string_view(chars_).substr(words_[i].begin, words_[i].length);
  }

 private:
  struct Word {
    CobolWord::Kind kind;
    uint32_t begin;
    uint32_t length;
  };
  std::string chars_;
  std::vector<Word> words_;
};

// What an entry declares.
struct ParsedEntry {
  enum class Kind {
    kItem,          // a data description entry: ITEM holds it
    kFile,          // FD, SD, RD or CD: a file (or report, communication) description
    kNoStorage,     // level 78 or a CONSTANT entry: a name for a value, no storage
    kNotUnderstood  // REASON says why; no item
  };
  Kind kind = Kind::kItem;
  DataItem item;             // level, name, picture, usage and the clauses; no offset or size yet
  uint32_t fixed_bytes = 0;  // the size a usage word gave (BINARY-LONG 4), 0 when none
  bool usage_given = false;  // a USAGE clause or word: the subordinate items take it
  bool sign_given = false;   // a SIGN clause: the subordinate items take it
  std::string reason;        // kNotUnderstood: why; kItem: the clauses not understood, if any
};

// Reads the entry WORDS (without its period). DECIMAL_COMMA: DECIMAL-POINT IS COMMA is in force.
ParsedEntry ParseDataEntry(const EntryWords& words, bool decimal_comma);

// Whether TEXT is a level number: one or two digits, 1-49, 66, 77, 78 or 88.
bool IsLevelNumber(std::string_view text, uint32_t* level = nullptr);

}  // namespace datehunt
