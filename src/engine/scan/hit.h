// One hit: the entry of the search list that matched a line, and where in that line the words
// stand that made it match. The matcher fills it, the scan outputs are written from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/source/source_line.h"

namespace datehunt {

// Words of a phrase that are evaluated; later words are ignored.
inline constexpr size_t kEvaluatedWords = 9;

struct Hit {
  uint32_t entry = 0;  // index of the entry in the term table
  // The positive words that made the entry match, each at the occurrence MatchTerm found, in
  // the order of the entry: a plain term's one word; for a phrase every word (never a NOT word)
  // that matches the line.
  uint32_t word_count = 0;
  std::array<WordRange, kEvaluatedWords> words{};

  void AddWord(WordRange word) { words[word_count++] = word; }

  bool operator==(const Hit& other) const {
    if (entry != other.entry || word_count != other.word_count) return false;
    for (uint32_t i = 0; i < word_count; ++i) {
      if (!(words[i] == other.words[i])) return false;
    }
    return true;
  }
};

}  // namespace datehunt
