// The term and phrase checks of the set-up windows and the scan's one-pass matcher on any input.
// The input is a byte of settings, search entries up to an empty line, then source lines. Every
// entry a check accepts passes it again unchanged and keeps the limits it states; the matcher's
// hits on every line, with their word ranges, are those of each entry tested on its own, and
// the same whether a long line is walked in two halves at once or in one piece.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogs/entry_checks.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/matcher.h"
#include "engine/scan/phrase.h"
#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace datehunt;

void CheckAccepted(const EntryCheck& check, bool phrase) {
  if (!check.valid) {
    fuzz::Check(!check.field_text.empty(), "a refused entry without its re-enter text");
    return;
  }
  fuzz::Check(check.field_text.empty(), "an accepted entry leaves text in the field");
  fuzz::Check(check.entry.size() <= kEntryWidth, "an accepted entry over 64 characters");
  fuzz::Check(AsciiUpper(check.entry) == check.entry, "an accepted entry not in upper case");
  fuzz::Check(TrimRight(check.entry).size() == check.entry.size(), "trailing spaces kept");
  const EntryCheck again = phrase ? CheckPhrase(check.entry) : CheckTerm(check.entry);
  fuzz::Check(again.valid && again.entry == check.entry, "an accepted entry fails its check");
  if (!phrase) {
    fuzz::Check(!check.entry.empty() && check.entry.size() <= kMaxSearchWord &&
                    check.entry.find(' ') == std::string::npos,
                "an accepted term is not one word of 1 to 30 characters");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t settings = data[0];
  const bool boolean_mode = (settings & 1) != 0;
  // Entries as the windows check them, or as a hand-edited user.txt holds them.
  const bool checked = (settings & 2) != 0;
  const FuzzyBoxes boxes{(settings & 4) != 0, (settings & 8) != 0, (settings & 16) != 0,
                         (settings & 32) != 0};
  const std::string_view text = fuzz::AsText(data + 1, size - 1);
  const size_t split = text.find("\n\n");
  const std::string_view entries_text = text.substr(0, split);
  const std::string_view lines_text =
      split == std::string_view::npos ? std::string_view() : text.substr(split + 2);

  TermTable table;
  table.boolean_mode = boolean_mode;
  if (boolean_mode) table.entries.emplace_back(kBooleanMarker);
  for (std::string_view typed : fuzz::SplitLines(entries_text)) {
    if (table.entries.size() >= kMaxSearchEntries) break;
    if (checked) {
      const EntryCheck check = boolean_mode ? CheckPhrase(typed) : CheckTerm(typed);
      CheckAccepted(check, boolean_mode);
      if (check.valid) table.entries.push_back(check.entry);
    } else if (!IsBlank(typed)) {
      std::string entry = AsciiUpper(typed.substr(0, std::min(typed.size(), kSearchEntryWidth)));
      entry.resize(TrimRight(entry).size());
      table.entries.push_back(std::move(entry));
    }
  }

  LineMatcher matcher(table, boxes);
  std::vector<Hit> hits;
  std::vector<Hit> one_walk;
  for (std::string_view line : fuzz::SplitLines(lines_text)) {
    line = line.substr(0, std::min(line.size(), kMaxSourceLine));
    matcher.Match(line, hits);
    matcher.MatchOneWalk(line, one_walk);
    fuzz::Check(hits == one_walk, "the two-half walk differs from the one-piece walk");
    const std::string prepared = AsciiUpper(line) + " ";
    std::vector<Hit> expected;
    for (uint32_t i = 0; i < table.entries.size(); ++i) {
      Hit hit;
      hit.entry = i;
      if (MatchEntry(table.entries[i], table.boolean_mode, prepared, boxes, hit)) {
        expected.push_back(hit);
      }
    }
    fuzz::Check(hits == expected, "the one-pass matcher differs from the per-entry rule");
  }
  return 0;
}
