/*
 * Checks one typed entry, either a single term or a phrase of words joined by operators. Both
 * checks normalize the text with EntryArea first, then return the trimmed entry or a re-enter
 * text.
 */
#include "engine/dialogs/entry_checks.h"

#include <algorithm>

#include "engine/scan/phrase.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

// The first 64 characters of TYPED in upper case, padded with spaces to 64.
std::string EntryArea(std::string_view typed) {
  return Fit(AsciiUpper(typed.substr(0, std::min(typed.size(), kEntryWidth))), kEntryWidth);
}

EntryCheck Accept(const std::string& area) {
  return {true, std::string(TrimRight(area)), {}};
}

EntryCheck Reject(std::string_view text) {
  return {false, {}, std::string(text)};
}

// Upper case only, which suffices because EntryArea has already raised the tokens: a typed "and"
// arrives as "AND".
bool IsOperator(std::string_view token) {
  return token == "AND" || token == "OR" || token == "NOT";
}

}  // namespace

EntryCheck CheckTerm(std::string_view typed) {
  std::string area = EntryArea(typed);
  std::string_view view = area;
  size_t space = view.find(' ');
  std::string_view word = view.substr(0, space);
  // A leading space or an empty entry makes the word empty and fails. "DATE" passes; "DUE DATE"
  // fails because the rest is not blank.
  bool valid = !word.empty() && word.size() <= kMaxSearchWord &&
               (space == std::string_view::npos || IsBlank(view.substr(space)));
  return valid ? Accept(area) : Reject(kTermReenterText);
}

EntryCheck CheckPhrase(std::string_view typed) {
  std::string area = EntryArea(typed);
  std::string_view view = area;
  PhraseWords tokens;
  CutPhrase(view, tokens);
  // A filled last slot means too many tokens.
  if (!tokens[kMaxPhraseWords - 1].empty()) return Reject(kPhraseReenterText);
  // Odd places hold operators: "DUE DATE" fails since DATE stands at place 1.
  for (size_t k = 1; k < kEvaluatedWords && !tokens[k].empty(); k += 2) {
    if (!IsOperator(tokens[k])) return Reject(kPhraseReenterText);
  }
  for (size_t k = 0; k < kEvaluatedWords && !tokens[k].empty(); k += 2) {
    if (tokens[k].size() > kMaxSearchWord) return Reject(kPhraseReenterText);
  }
  return Accept(area);
}

}  // namespace datehunt
