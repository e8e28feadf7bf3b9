/*
 * Locates the words behind a hit as byte ranges in the source line. The search runs on an
 * upper-cased copy with one space added at the end, so an offset found there holds for the line
 * itself. A plain entry gives at most one range, while a phrase is first evaluated as a whole and
 * then searched again word by word.
 */
#include "engine/scan/hit_words.h"

#include <algorithm>
#include <string>

#include "engine/scan/matcher.h"
#include "engine/scan/phrase.h"
#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

// The range of WORD's first occurrence in PREPARED when it passes the checks.
bool FirstOccurrence(std::string_view word, std::string_view prepared, size_t line_size,
                     const FuzzyBoxes& boxes, WordRange& range) {
  if (word.empty() || word.size() > kMaxSearchWord) return false;
  size_t start = prepared.find(word);
  // A first occurrence that fails the checks ends the search; later ones are not tried.
  if (start == std::string_view::npos || !ApplyWordChecks(prepared, start, word.size(), boxes)) {
    return false;
  }
  // A word that runs into the added space ends at the line's end.
  range.begin = static_cast<uint32_t>(std::min(start, line_size));
  // With line "XAB" and word "AB ", start is 1 and the end 4 is cut to 3.
  range.end = static_cast<uint32_t>(std::min(start + word.size(), line_size));
  return true;
}

}  // namespace

std::vector<WordRange> MatchedWords(std::string_view entry, bool boolean, std::string_view line,
                                    const FuzzyBoxes& boxes) {
  std::string prepared = AsciiUpper(line);
  prepared.push_back(' ');
  std::vector<WordRange> ranges;
  MatchedWords(entry, boolean, line, prepared, boxes, ranges);
  return ranges;
}

void MatchedWords(std::string_view entry, bool boolean, std::string_view line,
                  std::string_view prepared, const FuzzyBoxes& boxes,
                  std::vector<WordRange>& ranges) {
  // Cleared before every return, so a reused vector keeps no ranges of an earlier hit.
  ranges.clear();
  WordRange range;
  if (!boolean) {
    if (FirstOccurrence(SearchWord(entry), prepared, line.size(), boxes, range)) {
      ranges.push_back(range);
    }
    return;
  }
  if (IsMarkerEntry(entry)) return;
  CompiledPhrase phrase = CompilePhrase(entry);
  // Single words may be found although the phrase fails, so no range is collected before it holds.
  bool holds = EvaluateCompiled(phrase, [&](const PhraseLiteral& literal) {
    return MatchTerm(literal.word, prepared, boxes) > 0;
  });
  if (!holds) return;
  for (const auto& clause : phrase.clauses) {
    for (const PhraseLiteral& literal : clause) {
      if (!literal.negated && FirstOccurrence(literal.word, prepared, line.size(), boxes, range)) {
        ranges.push_back(range);
      }
    }
  }
  // Ranges arrive in phrase order: 9-11 then 2-4 becomes 2-4, 9-11.
  std::sort(ranges.begin(), ranges.end(),
            [](const WordRange& a, const WordRange& b) { return a.begin < b.begin; });
  ranges.erase(std::unique(ranges.begin(), ranges.end(),
                           [](const WordRange& a, const WordRange& b) {
                             return a.begin == b.begin && a.end == b.end;
                           }),
               ranges.end());
}

}  // namespace datehunt
