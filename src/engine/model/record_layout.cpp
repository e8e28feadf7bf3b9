/*
 * Computes the byte offsets and sizes of a record's items in a forward pass that keeps a stack of
 * open items. An entry is pushed with its elementary size; once an entry of the same or a lower
 * level number arrives it is closed, which gives a group the extent of its subordinates and moves
 * the parent's cursor on. Level 88 and 66 entries are set aside in that pass and filled in after
 * the last frame has closed, because the sizes they copy are final only then.
 */
#include "engine/model/record_layout.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace datehunt {
namespace {

// A quarter of the range, so that two sizes already held to it can be added without wrapping.
constexpr uint64_t kMaxSize = UINT64_MAX / 4;

uint64_t Times(uint64_t a, uint64_t b) {
  if (a != 0 && b > kMaxSize / a) return kMaxSize;
  return a * b;
}

uint64_t Plus(uint64_t a, uint64_t b) {
  return a > kMaxSize - std::min(b, kMaxSize) ? kMaxSize : a + b;
}

uint64_t Occurrences(const DataItem& item) {
  return item.occurs.max == 0 ? 1 : item.occurs.max;
}

void Note(DataItem& item, std::string_view text) {
  if (!item.not_understood.empty()) item.not_understood += "; ";
  item.not_understood.append(text);
}

// An open item of the record: a group while its subordinates come.
struct Frame {
  size_t item = 0;
  uint32_t level = 0;
  uint64_t cursor = 0;  // where the next subordinate begins, from the item's start
  uint64_t extent = 0;  // the end of the furthest subordinate so far
  // The last subordinate closed, and the last one that redefined nothing (where a REDEFINES of
  // either begins).
  std::string_view last_name;
  // Both names are views into the items, so the vector must not grow while frames are open.
  std::string_view base_name;
  uint64_t base_start = 0;
};

}  // namespace

void LayOutRecord(std::vector<DataItem>& items, const std::vector<EntryFacts>& facts, size_t first,
                  size_t end, Dialect dialect) {
  if (first >= end) return;
  std::vector<Frame> stack;
  std::vector<uint64_t> start(end - first, 0);  // each item's offset within its parent
  std::vector<bool> redefining(end - first, false);
  std::vector<std::pair<size_t, size_t>> conditions;  // a level 88 and its item
  std::vector<size_t> renames;
  size_t last_data = SIZE_MAX;

  const auto close = [&] {
    const Frame f = stack.back();
    stack.pop_back();
    DataItem& item = items[f.item];
    if (item.group) item.size = f.extent;
    if (stack.empty()) return;
    Frame& parent = stack.back();
    const uint64_t s = start[f.item - first];
    // The parent must make room for all occurrences: 5 bytes at 10 with OCCURS 3 stop at 25.
    const uint64_t stop = Plus(s, Times(item.size, Occurrences(item)));
    parent.extent = std::max(parent.extent, stop);
    // A redefinition leaves the cursor alone, so the next item follows the item redefined, though
    // a longer one still widens the extent.
    if (!redefining[f.item - first]) {
      parent.cursor = stop;
      parent.base_name = item.name;
      parent.base_start = s;
    }
    // Set for redefinitions too: after A and B REDEFINES A, an item may name either, and both lead
    // to A's start.
    parent.last_name = item.name;
  };

  for (size_t i = first; i < end; ++i) {
    DataItem& item = items[i];
    if (item.level == 88) {
      if (last_data == SIZE_MAX) {
        Note(item, "a level 88 without an item before it");
        continue;
      }
      conditions.emplace_back(i, last_data);
      continue;
    }
    if (item.level == 66) {
      renames.push_back(i);
      continue;
    }
    last_data = i;
    // Level 0 keeps the first entry, 01 or 77, on the stack for any later level from 1 up.
    const uint32_t level = i == first ? 0 : item.level;
    while (!stack.empty() && stack.back().level >= level && i != first) close();
    if (!stack.empty()) {
      Frame& parent = stack.back();
      DataItem& group = items[parent.item];
      group.group = true;
      // The group took its own usage from above before this, so one given at the top reaches down
      // through several levels.
      if (!facts[i - first].usage_given) {
        item.usage = group.usage;
        item.usage_text = group.usage_text;
      }
      if (!facts[i - first].sign_given) {
        item.sign_leading = group.sign_leading;
        item.sign_separate = group.sign_separate;
      }
      item.qualifiers.reserve(group.qualifiers.size() + 1);
      if (group.name != "FILLER") item.qualifiers.push_back(group.name);
      item.qualifiers.insert(item.qualifiers.end(), group.qualifiers.begin(),
                             group.qualifiers.end());
      uint64_t s = parent.cursor;
      if (!item.redefines.empty()) {
        if (item.redefines == parent.last_name || item.redefines == parent.base_name) {
          s = parent.base_start;
          redefining[i - first] = true;
        } else {
          Note(item, "REDEFINES names no item just before it");
        }
      }
      start[i - first] = s;
      item.offset = Plus(group.offset, s);
    } else {
      item.offset = 0;
    }
    const uint32_t fixed = facts[i - first].fixed_bytes;
    // Whether subordinates follow is not known yet; for a group this size gives way to the extent
    // on closing.
    item.size = ElementarySize(item.picture, item.usage, fixed, item.sign_separate, dialect);
    stack.push_back({i, level, 0, 0, {}, {}, 0});
  }
  while (!stack.empty()) close();

  for (const auto& [condition, owner] : conditions) {
    DataItem& c = items[condition];
    const DataItem& o = items[owner];
    c.offset = o.offset;
    c.size = o.size;
    c.qualifiers.clear();
    c.qualifiers.reserve(o.qualifiers.size() + 1);
    if (o.name != "FILLER") c.qualifiers.push_back(o.name);
    c.qualifiers.insert(c.qualifiers.end(), o.qualifiers.begin(), o.qualifiers.end());
  }
  if (renames.empty()) return;
  std::unordered_map<std::string_view, size_t> by_name;
  for (size_t i = first; i < end; ++i) {
    const DataItem& item = items[i];
    if (item.level == 66 || item.level == 88 || item.name == "FILLER") continue;
    // emplace keeps the first of two items with the same name.
    by_name.emplace(item.name, i);
  }
  for (size_t r : renames) {
    DataItem& item = items[r];
    if (items[first].name != "FILLER") item.qualifiers = {items[first].name};
    const auto from = by_name.find(item.renames);
    if (from == by_name.end()) {
      Note(item, "RENAMES names no item of the record");
      continue;
    }
    const DataItem& a = items[from->second];
    item.offset = a.offset;
    item.size = Times(a.size, Occurrences(a));
    item.picture = a.group ? Picture{} : a.picture;
    item.usage = a.usage;
    if (item.renames_thru.empty()) continue;
    const auto thru = by_name.find(item.renames_thru);
    if (thru == by_name.end()) {
      Note(item, "RENAMES ... THRU names no item of the record");
      continue;
    }
    const DataItem& b = items[thru->second];
    const uint64_t stop = Plus(b.offset, Times(b.size, Occurrences(b)));
    // With the first item at 2 and a THRU item of 4 bytes at 5, OCCURS 2, stop is 13 and the size
    // 11. A THRU item that ends before the first one begins would wrap the subtraction, hence 0.
    item.size = stop > a.offset ? stop - a.offset : 0;
    item.picture = Picture{};
  }
}

}  // namespace datehunt
