#include "engine/dialogs/entry_checks.h"

#include <algorithm>
#include <array>

#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

constexpr size_t kMaxTokens = 10;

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

bool IsOperator(std::string_view token) {
  return token == "AND" || token == "OR" || token == "NOT";
}

}  // namespace

EntryCheck CheckTerm(std::string_view typed) {
  std::string area = EntryArea(typed);
  std::string_view view = area;
  size_t space = view.find(' ');
  std::string_view word = view.substr(0, space);
  bool valid = !word.empty() && word.size() <= kMaxWordLength &&
               (space == std::string_view::npos || IsBlank(view.substr(space)));
  return valid ? Accept(area) : Reject(kTermReenterText);
}

EntryCheck CheckPhrase(std::string_view typed) {
  std::string area = EntryArea(typed);
  std::string_view view = area;
  std::array<std::string_view, kMaxTokens> tokens{};
  size_t pos = 0;
  for (size_t k = 0; k < kMaxTokens && pos < view.size(); ++k) {
    size_t space = view.find(' ', pos);
    if (space == std::string_view::npos) space = view.size();
    tokens[k] = view.substr(pos, space - pos);
    pos = space + 1;
  }
  if (!tokens[9].empty()) return Reject(kPhraseReenterText);
  for (size_t k = 1; k < 9 && !tokens[k].empty(); k += 2) {
    if (!IsOperator(tokens[k])) return Reject(kPhraseReenterText);
  }
  for (size_t k = 0; k < 9 && !tokens[k].empty(); k += 2) {
    if (tokens[k].size() > kMaxWordLength) return Reject(kPhraseReenterText);
  }
  return Accept(area);
}

}  // namespace datehunt
