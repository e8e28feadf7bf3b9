/*
 * Loads two word lists into upper-case sets through one shared reader, stopping at the first
 * error, then folds the short list into the whole one.
 */
#include "engine/fields/date_words.h"

#include <cstdio>

#include "engine/platform/platform.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"

namespace datehunt {

namespace {

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

Status ReadWords(const std::string& path, std::set<std::string, std::less<>>& into) {
  // A list file reads as empty when it is missing: tell that apart first, through the platform
  // layer, which takes the name as UTF-8 everywhere.
  std::FILE* file = platform::OpenRegularFile(path);
  if (file == nullptr) {
    return Error{"The date-word list " + path + " is missing or is not a file."};
  }
  std::fclose(file);
  auto lines = LoadListFile(path);
  if (!lines) return lines.error();
  uint64_t number = 0;
  for (const std::string& line : *lines) {
    // Counted before the blank check, so a skipped blank line still advances the number an error
    // reports.
    ++number;
    // With leading blanks gone, "  DOB" passes as one word, while "DUE DATE" keeps its inner space
    // and is refused below.
    const std::string_view word = TrimLeft(line);
    if (word.empty()) continue;
    if (word.find_first_of(" \t") != std::string_view::npos) {
      return Error{"The date-word list " + path + " holds more than one word on line " +
                   std::to_string(number) + ": each line is one word."};
    }
    into.insert(AsciiUpper(word));
  }
  return {};
}

}  // namespace

Result<DateWords> LoadDateWords(const std::string& words_path, const std::string& short_path) {
  DateWords words;
  if (Status s = ReadWords(words_path, words.words); !s) return s.error();
  if (Status s = ReadWords(short_path, words.short_words); !s) return s.error();
  // Keeps the rule that each short word is also in the whole set; a word already there is not
  // doubled.
  for (const std::string& word : words.short_words) words.words.insert(word);
  return words;
}

}  // namespace datehunt
