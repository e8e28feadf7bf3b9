// The checks that the search terms window (DHENTER) and the advanced search window (DHBOOLAN)
// apply to one typed entry, and the marker-line rule of DHBOOLAN. Pure functions: the windows
// and `dhbatch` call them and keep the list themselves.
#pragma once

#include <string>
#include <string_view>

#include "engine/scan/term_table.h"

namespace datehunt {

// Characters of a typed entry that are checked and stored; the rest is ignored.
inline constexpr size_t kEntryWidth = 64;

inline constexpr std::string_view kTermReenterText =
    "Max is one word per line, 1 - 30  characters long. Re-enter.";
inline constexpr std::string_view kPhraseReenterText =
    "Max is 5 words, 1 - 30 characters long. Separate each with boolean. Re-enter.";

struct EntryCheck {
  bool valid = false;
  // The text that goes into the list when valid: the first 64 characters of the typed text in
  // upper case, without trailing spaces.
  std::string entry;
  // What the entry field shows afterwards: empty when valid, else the re-enter text.
  std::string field_text;
};

// The term check of DHENTER: one word of 1 to 30 characters; trailing spaces are allowed,
// a leading space or a second word is not.
EntryCheck CheckTerm(std::string_view typed);

// The phrase check of DHBOOLAN: at most nine tokens cut at single spaces, AND, OR or NOT at
// every even place up to the first empty token, words of at most 30 characters.
EntryCheck CheckPhrase(std::string_view typed);

// Header pending: whether the next Return in DHBOOLAN first appends the marker line. One
// value lives for the whole program run, across openings of the window.
class HeaderPending {
 public:
  // At a Return in the phrase field, before the phrase is checked: true when the marker line is
  // to be appended now (it then is not pending any more).
  bool TakeMarker() {
    bool take = pending_;
    pending_ = false;
    return take;
  }
  // DONE: the next Return appends the marker again.
  void Reset() { pending_ = true; }
  bool pending() const { return pending_; }

 private:
  bool pending_ = true;
};

}  // namespace datehunt
