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

#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/scan_run.h"

namespace datehunt {

struct PhraseLiteral {
  std::string word;  // the searched word, 1 to 30 characters
  bool negated = false;
};

struct CompiledPhrase {
  bool never = false;  // the phrase can match no line
  // The phrase matches when every clause holds; a clause holds when one of its literals does.
  std::vector<std::vector<PhraseLiteral>> clauses;
};

// The words of a phrase as the split gives them: at most ten, each cut to 30 characters.
std::vector<std::string> SplitPhrase(std::string_view phrase);

CompiledPhrase CompilePhrase(std::string_view phrase);

// Whether PHRASE holds; FOUND(literal_word) tells whether a word matches the line.
template <typename Found>
bool EvaluateCompiled(const CompiledPhrase& phrase, Found&& found) {
  if (phrase.never) return false;
  for (const auto& clause : phrase.clauses) {
    bool holds = false;
    for (const PhraseLiteral& literal : clause) {
      if (found(literal) != literal.negated) {
        holds = true;
        break;
      }
    }
    if (!holds) return false;
  }
  return true;
}

// Whether PHRASE hits PREPARED_LINE, each word matched by MatchTerm under BOXES.
bool EvaluatePhrase(std::string_view phrase, std::string_view prepared_line,
                    const FuzzyBoxes& boxes);

}  // namespace datehunt
