// Where each item of a record lies: the offsets and sizes of a 01 (or 77) record and its
// subordinate items, REDEFINES and OCCURS accounted for, and what the items take from the groups
// above them (their USAGE and SIGN, their qualifiers).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/data_item.h"
#include "engine/model/picture.h"

namespace datehunt {

// What an entry said that the layout needs beside its item.
struct EntryFacts {
  uint32_t fixed_bytes = 0;  // the size its usage word gave, 0 when none
  bool usage_given = false;
  bool sign_given = false;
};

// Lays out ITEMS[FIRST, END): a 01 or 77 entry, its subordinate entries in order (88 entries
// after the item they belong to), then the 66 entries that rename parts of it. FACTS[i - FIRST]
// belongs to ITEMS[i]. Sets each item's offset within the record and its size (of one occurrence),
// its group mark, qualifiers and inherited usage; a level 88 takes the place of its item, a level
// 66 the bytes from the first item it renames to the end of the last. A REDEFINES that names no
// item just before it at its level, or a RENAMES that names no item of the record, is noted in
// the item's not_understood and laid out as if absent. Linear in the number of items.
void LayOutRecord(std::vector<DataItem>& items, const std::vector<EntryFacts>& facts, size_t first,
                  size_t end, Dialect dialect);

}  // namespace datehunt
