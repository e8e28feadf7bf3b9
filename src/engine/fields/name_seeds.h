// Name seeds: the data items that are date items by their names alone, each with the date word
// that made it one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/fields/date_words.h"
#include "engine/model/data_item.h"

namespace datehunt {

struct NameSeed {
  size_t item = 0;   // the index of the item in its program's items
  std::string word;  // the part of its name that is a date word: the reason it is a seed
};

// Whether a short ambiguous WORD (upper case) means a date part in an item with PICTURE and
// USAGE: two digits or characters of usage DISPLAY for a century, a month, a day, an hour, a
// minute or a second (MON also three characters, a month's name); two, three or six digits for
// milliseconds (MS); four to eight for a time (TM); 14 to 26 for a timestamp (TS), or an
// 8-byte binary count. A word of no rule fits two positions of usage DISPLAY.
bool PictureFitsShortWord(std::string_view word, const Picture& picture, Usage usage,
                          uint64_t size);

// The date word that seeds ITEM, or "" when none does: the first part of its name, split at
// its hyphens, that is a word of WORDS as a whole part; a short word only where the item's
// picture fits it (PictureFitsShortWord), a group's where the characters it holds fit it as
// an alphanumeric picture of its size would (a 26-byte group fits TS). A condition name (88)
// and a FILLER seed nothing.
std::string SeedWord(const DataItem& item, const DateWords& words);

// The name seeds of ITEMS, in their order.
std::vector<NameSeed> NameSeeds(const std::vector<DataItem>& items, const DateWords& words);

}  // namespace datehunt
