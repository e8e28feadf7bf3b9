// The words of names that tell an item holds no date.
#include "engine/fields/name_stops.h"

#include <array>
#include <vector>

#include "engine/fields/date_shape.h"

namespace datehunt {

namespace {

bool IsAboutData(std::string_view part) {
  // The rest of a date field after its date: CODATECN-1FIL, WS-DATE-FILL.
  if (part.ends_with("FIL") || part.ends_with("FILL")) return true;
  static constexpr std::array<std::string_view, 22> kWords = {
      "FLAG", "FLAGS", "FLG",     "FLGS",     "SW",     "SWITCH", "FORMAT", "FMT",
      "MASK", "MSG",   "MESSAGE", "SEVERITY", "STATUS", "RESULT", "LEN",    "LENGTH",
      "FIL",  "FILL",  "PIC",     "ERR",      "ERROR",  "IND"};
  for (std::string_view w : kWords) {
    if (w == part) return true;
  }
  return false;
}

bool IsDuration(std::string_view part) {
  return part == "DAYS" || part == "SECONDS";
}

}  // namespace

bool NameTellsNoDate(std::string_view name, const DateWords& words) {
  const std::vector<std::string_view> parts = NameParts(name);
  if (parts.empty()) return false;
  for (std::string_view part : parts) {
    // These parts settle the answer wherever they stand, before date words are counted.
    if (part == "PER" || part == "ELAPSED" || part == "DURATION" || part == "INTERVAL") {
      return true;
    }
  }
  if (IsDuration(parts.front())) return true;
  size_t date_words = 0;
  for (std::string_view part : parts) {
    if (words.IsWord(part)) ++date_words;
  }
  // The count includes the last part itself when WORDS holds it, hence one is allowed; with two or
  // more the scan below decides.
  if (IsDuration(parts.back()) && date_words <= 1) return true;
  // Going from the end lets the last telling part win: in WS-DATE-MSG-1 the 1 says nothing, then
  // MSG answers true before DATE is reached. A part that is both kinds counts as about data, since
  // that test comes first.
  for (size_t i = parts.size(); i-- > 0;) {
    if (IsAboutData(parts[i])) return true;
    if (words.IsWord(parts[i])) return false;
  }
  // No part was of either kind, so the name tells nothing against a date.
  return false;
}

}  // namespace datehunt
