// Boolean phrases: a phrase of search words and the operators AND, OR and NOT, compiled once
// per run and evaluated against a line.
//
// The rules: each word is looked for with MatchTerm; NOT w means "and not w" and applies to the
// one word after it; OR binds tighter than AND; words side by side with no operator are joined
// by OR. A phrase that begins or ends with an operator, holds two operators in a row, or holds
// a word beginning with NEAR never matches. The phrase is cut into at most ten words at single
// spaces (an empty word, from two spaces in a row, ends it); words past the ninth are ignored and
// words longer than 30 characters are cut to 30.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/hit.h"
#include "engine/scan/matcher.h"

namespace datehunt {

// Most words an entry is cut into, by the phrase check of the window and by the scan.
inline constexpr size_t kMaxPhraseWords = 10;
using PhraseWords = std::array<std::string_view, kMaxPhraseWords>;

// The one cut of a phrase: AREA (a space-padded entry) cut at single spaces into at most ten
// words, each whole (two spaces in a row give an empty word). Returns the number of words
// cut; the words after them stay empty.
size_t CutPhrase(std::string_view area, PhraseWords& words);

// The words of a phrase as the scan takes them: the cut of its first 80 characters, each word
// cut to 30 characters.
std::vector<std::string> SplitPhrase(std::string_view phrase);

struct PhraseLiteral {
  std::string word;  // the searched word, 1 to 30 characters
  bool negated = false;
};

// A phrase ready for evaluation. The scan's matcher keeps the same shape with its own literals.
template <typename Literal>
struct BasicPhrase {
  bool never = false;  // the phrase can match no line
  // The phrase matches when every clause holds; a clause holds when one of its literals does.
  // The literals stand in the order of the phrase.
  std::vector<std::vector<Literal>> clauses;
};
using CompiledPhrase = BasicPhrase<PhraseLiteral>;

CompiledPhrase CompilePhrase(std::string_view phrase);

// The one evaluation of a phrase: whether PHRASE holds, FOUND(literal) telling whether the
// literal's word matches the line. When it holds, COUNTED(literal) is called for every positive
// literal whose word matches, in phrase order: the words that made the phrase match.
template <typename Phrase, typename Found, typename Counted>
bool EvaluateCompiled(const Phrase& phrase, Found&& found, Counted&& counted) {
  if (phrase.never) return false;
  for (const auto& clause : phrase.clauses) {
    bool holds = false;
    for (const auto& literal : clause) {
      if (found(literal) != literal.negated) {
        holds = true;
        break;
      }
    }
    if (!holds) return false;
  }
  for (const auto& clause : phrase.clauses) {
    for (const auto& literal : clause) {
      if (!literal.negated && found(literal)) counted(literal);
    }
  }
  return true;
}

// Whether PHRASE hits PREPARED_LINE, each word matched by MatchTerm under BOXES.
bool EvaluatePhrase(std::string_view phrase, std::string_view prepared_line,
                    const FuzzyBoxes& boxes);

// The reference rule for one entry: whether ENTRY (a plain term, or a phrase when BOOLEAN_MODE)
// hits PREPARED_LINE under BOXES, tested on its own. When it does, the words of HIT are set to
// the words that made it match; its entry index is left as it was. A marker entry of a phrase
// list hits nothing.
bool MatchEntry(std::string_view entry, bool boolean_mode, std::string_view prepared_line,
                const FuzzyBoxes& boxes, Hit& hit);

}  // namespace datehunt
