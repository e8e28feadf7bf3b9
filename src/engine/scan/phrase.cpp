/*
 * Turns a phrase into clauses that must all hold, each a set of alternative words, and tests them
 * against a line. CompilePhrase takes the words from SplitPhrase, tells operators from search
 * words and builds the clauses, which EvaluateCompiled runs with callbacks that look the words up.
 * MatchEntry also serves plain entries, which skip the compiling and go straight to FindTerm.
 */
#include "engine/scan/phrase.h"

#include <algorithm>

#include "engine/scan/matcher.h"
#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

enum class Token { kWord, kAnd, kOr, kNot, kNear };

// The operator test looks at the first four characters of the space-padded word, so any word
// that begins with NEAR is the NEAR operator while ANDY is a word.
Token Classify(std::string_view word) {
  std::string head = Fit(word, 4);
  if (head == "AND ") return Token::kAnd;
  if (head == "OR  ") return Token::kOr;
  if (head == "NOT ") return Token::kNot;
  if (head == "NEAR") return Token::kNear;
  return Token::kWord;
}

}  // namespace

size_t CutPhrase(std::string_view area, PhraseWords& words) {
  words = {};
  size_t count = 0;
  size_t pos = 0;
  while (count < kMaxPhraseWords && pos < area.size()) {
    size_t space = area.find(' ', pos);
    if (space == std::string_view::npos) space = area.size();
    words[count++] = area.substr(pos, space - pos);
    pos = space + 1;
  }
  return count;
}

std::vector<std::string> SplitPhrase(std::string_view phrase) {
  std::string area = Fit(phrase, kSearchEntryWidth);
  PhraseWords cut;
  size_t count = CutPhrase(area, cut);
  std::vector<std::string> words;
  // The cut words are views into area, so they are copied before it goes out of scope.
  for (size_t k = 0; k < count; ++k) words.emplace_back(cut[k].substr(0, kMaxSearchWord));
  return words;
}

CompiledPhrase CompilePhrase(std::string_view phrase) {
  CompiledPhrase compiled;
  std::vector<std::string> words = SplitPhrase(phrase);
  std::vector<Token> tokens;
  std::vector<std::string> texts;
  // The padding behind a short phrase is cut into empty words, so the first empty one marks its
  // end.
  for (size_t k = 0; k < words.size() && k < kEvaluatedWords && !words[k].empty(); ++k) {
    tokens.push_back(Classify(words[k]));
    texts.push_back(words[k]);
  }
  auto is_operator = [](Token t) { return t != Token::kWord; };
  // The empty test comes first because front and back need at least one token.
  compiled.never = tokens.empty() || is_operator(tokens.front()) || is_operator(tokens.back());
  for (size_t k = 0; k < tokens.size() && !compiled.never; ++k) {
    if (tokens[k] == Token::kNear) compiled.never = true;
    // This refuses A AND NOT B; the accepted form is A NOT B.
    if (k > 0 && is_operator(tokens[k]) && is_operator(tokens[k - 1])) compiled.never = true;
  }
  if (compiled.never) return compiled;
  // A NOT B C becomes {A} and {not B, C}: the line must hold A, and either lack B or hold C.
  compiled.clauses.emplace_back();
  bool negate_next = false;
  for (size_t k = 0; k < tokens.size(); ++k) {
    switch (tokens[k]) {
      case Token::kWord:
        compiled.clauses.back().push_back({texts[k], negate_next});
        negate_next = false;
        break;
      case Token::kAnd:
        compiled.clauses.emplace_back();
        break;
      case Token::kNot:
        compiled.clauses.emplace_back();
        negate_next = true;
        break;
      // OR opens no clause, so the next word joins the current one. A phrase with NEAR has already
      // returned above.
      case Token::kOr:
      case Token::kNear:
        break;
    }
  }
  return compiled;
}

bool EvaluatePhrase(std::string_view phrase, std::string_view prepared_line,
                    const FuzzyBoxes& boxes) {
  return EvaluateCompiled(
      CompilePhrase(phrase),
      [&](const PhraseLiteral& literal) {
        return MatchTerm(literal.word, prepared_line, boxes) > 0;
      },
      [](const PhraseLiteral&) {});
}

bool MatchEntry(std::string_view entry, bool boolean_mode, std::string_view prepared_line,
                const FuzzyBoxes& boxes, Hit& hit) {
  // Cleared before any test, so that a failed match leaves no words of an earlier entry in the
  // hit.
  hit.word_count = 0;
  if (!boolean_mode) {
    std::optional<WordRange> word = FindTerm(entry, prepared_line, boxes);
    if (word) hit.AddWord(*word);
    return word.has_value();
  }
  if (IsMarkerEntry(entry)) return false;
  return EvaluateCompiled(
      CompilePhrase(entry),
      [&](const PhraseLiteral& literal) {
        return FindTerm(literal.word, prepared_line, boxes).has_value();
      },
      [&](const PhraseLiteral& literal) {
        // The dereference relies on EvaluateCompiled calling this only after the same lookup
        // succeeded.
        hit.AddWord(*FindTerm(literal.word, prepared_line, boxes));
      });
}

}  // namespace datehunt
