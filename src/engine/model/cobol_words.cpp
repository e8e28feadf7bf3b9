#include "engine/model/cobol_words.h"

namespace datehunt {
namespace {

bool IsBlank(unsigned char c) {
  return c <= ' ';
}

// Whether the character at I ends a word as a separator does: a blank or the end of the line
// after it.
bool BlankAfter(std::string_view line, size_t i) {
  return i + 1 >= line.size() || IsBlank(static_cast<unsigned char>(line[i + 1]));
}

}  // namespace

void SplitCobolWords(std::string_view line, std::vector<CobolWord>& out) {
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if ((c == ',' || c == ';') && BlankAfter(line, i)) {
      ++i;
      continue;
    }
    if (c == '.' && BlankAfter(line, i)) {
      out.push_back({CobolWord::Kind::kPeriod, line.substr(i, 1)});
      ++i;
      continue;
    }
    const size_t begin = i;
    bool literal = false;
    while (i < n) {
      const unsigned char d = static_cast<unsigned char>(line[i]);
      if (IsBlank(d)) break;
      if (d == '"' || d == '\'') {
        literal = true;
        ++i;
        while (i < n) {
          if (static_cast<unsigned char>(line[i]) == d) {
            if (i + 1 < n && static_cast<unsigned char>(line[i + 1]) == d) {
              i += 2;
              continue;
            }
            break;
          }
          ++i;
        }
        if (i < n) ++i;  // the closing quote
        continue;
      }
      // A period, comma or semicolon before a blank or the end ends the word.
      if ((d == '.' || d == ',' || d == ';') && BlankAfter(line, i)) break;
      ++i;
    }
    out.push_back({literal ? CobolWord::Kind::kLiteral : CobolWord::Kind::kWord,
                   line.substr(begin, i - begin)});
  }
}

bool WordIs(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

}  // namespace datehunt
