/*
 * Decides whether a search word hits a line and how much of the line follows it. MatchTerm relies
 * on FindTerm, which locates the word and lets ApplyWordChecks accept or reject that place.
 * Nothing is kept between calls.
 */
#include "engine/scan/matcher.h"

#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

char At(std::string_view line, size_t i) {
  return i < line.size() ? AsciiUpper(line[i]) : ' ';
}

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A space or a control character below hexadecimal 1F ends a word for the percentage test.
bool EndsWord(char c) {
  return c == ' ' || static_cast<unsigned char>(c) < 0x1F;
}

}  // namespace

bool ApplyWordChecks(std::string_view line, size_t start, size_t length, const FuzzyBoxes& boxes) {
  if (boxes.constrained) {
    if (start > 0 && IsWordCharacter(At(line, start - 1))) return false;
    if (IsWordCharacter(At(line, start + length))) return false;
  }
  if (!boxes.pct75 && !boxes.pct50 && !boxes.pct25) return true;
  // The word is measured from the match to the right only: DATE found in UPDATED is compared with
  // DATED, 4 of 5 letters, which gives 800 * 100 = 80000 and passes the 75% box.
  size_t end = start + length;
  while (end < kMaxSourceLine && !EndsWord(At(line, end))) ++end;
  size_t word_length = end - start;
  // The share in thousandths of a percent, its division truncated as the display digits are.
  size_t percent = word_length > length ? (length * 1000 / word_length) * 100 : 100000;
  if (boxes.pct75 && percent < 75000) return false;
  if (boxes.pct50 && percent < 50000) return false;
  if (boxes.pct25 && percent < 25000) return false;
  return true;
}

std::optional<WordRange> FindTerm(std::string_view entry, std::string_view prepared_line,
                                  const FuzzyBoxes& boxes) {
  std::string_view word = SearchWord(entry);
  if (word.empty()) return std::nullopt;
  size_t start = prepared_line.find(word);
  if (start == std::string_view::npos) return std::nullopt;
  // No later occurrence is tried, so a constrained DATE misses "UPDATE DATE ".
  if (!ApplyWordChecks(prepared_line, start, word.size(), boxes)) return std::nullopt;
  return WordRange{static_cast<uint32_t>(start), static_cast<uint32_t>(word.size())};
}

size_t MatchTerm(std::string_view entry, std::string_view prepared_line, const FuzzyBoxes& boxes) {
  std::optional<WordRange> found = FindTerm(entry, prepared_line, boxes);
  // The added space keeps this above 0 for a word that ends the line: "DATE " gives 5 - 4 = 1.
  // Without it the result would read as no match.
  return found ? prepared_line.size() - (found->start + found->length) : 0;
}

}  // namespace datehunt
