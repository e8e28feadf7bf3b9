// The date words: the list of words that make an item a date item by its name, and the short
// ambiguous words among them that do so only where the item's picture fits the date part.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/shell/data_dir.h"  // kDateWordsFile, kDateShortWordsFile: the lists' names
#include "engine/shell/result.h"

namespace datehunt {

struct DateWords {
  std::set<std::string, std::less<>> words;        // upper case, every word of the whole list
  std::set<std::string, std::less<>> short_words;  // upper case, each also in `words`

  bool IsWord(std::string_view upper) const { return words.find(upper) != words.end(); }
  bool IsShort(std::string_view upper) const {
    return short_words.find(upper) != short_words.end();
  }
};

// Reads the whole list from WORDS_PATH and the short words from SHORT_PATH: list files, one word
// a line, blank lines and trailing spaces without meaning, compared in upper case. A short word
// missing from the whole list is added to it, so that the short list alone can name a word. A
// list that is missing or cannot be read is an error naming the file: the analysis would
// otherwise find no date item by name without saying why. A line that is not one word (it holds
// a space) is an error naming the file and the line.
Result<DateWords> LoadDateWords(const std::string& words_path, const std::string& short_path);

}  // namespace datehunt
