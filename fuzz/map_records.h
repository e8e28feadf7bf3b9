// The invariant of the cross reference's sort, shared by the targets that run it: the sorted
// file holds the records of the map, as its reader reads them, in the order of the sort.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/map_layout.h"
#include "engine/shell/fixed_text.h"
#include "fuzz/fuzz_support.h"

namespace datehunt::fuzz {

inline constexpr size_t kMapRecordWidth = map_record::kFileAt + map_record::kFileWidth;

// The records of a map file as the sort reads them: split as the readers split lines, one CR
// before LF dropped, padded or cut to the record's fields.
inline std::vector<std::string> MapRecords(std::string_view text) {
  std::vector<std::string> records;
  for (std::string_view line : ReaderLines(text)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string record(line.substr(0, std::min(line.size(), kMapRecordWidth)));
    record.resize(kMapRecordWidth, ' ');
    records.push_back(std::move(record));
  }
  return records;
}

inline bool IsCountRecord(std::string_view r) {
  return IsBlank(r.substr(0, map_record::kReferenceWidth)) &&
         IsBlank(r.substr(map_record::kFileAt, map_record::kFileWidth));
}

// The order of the sort: reference, then file name, then line number, byte by byte.
inline bool SortsBefore(std::string_view a, std::string_view b) {
  auto key = [](std::string_view r) {
    return std::make_tuple(r.substr(0, map_record::kReferenceWidth),
                           r.substr(map_record::kFileAt, map_record::kFileWidth),
                           r.substr(map_record::kLineAt, map_record::kLineWidth));
  };
  return key(a) < key(b);
}

inline void CheckSortedPermutation(std::string_view map_text, std::string_view sorted_text) {
  std::vector<std::string> map = MapRecords(map_text);
  std::vector<std::string> sorted = MapRecords(sorted_text);
  Check(map.size() == sorted.size(), "the sorted file has another number of records");
  if (map.empty()) return;
  size_t first = 0;
  if (IsCountRecord(map.back())) {
    Check(sorted.front() == map.back(), "the count record does not lead the sorted file");
    first = 1;
  }
  for (size_t i = first + 1; i < sorted.size(); ++i) {
    Check(!SortsBefore(sorted[i], sorted[i - 1]), "the sorted file is out of order");
  }
  std::sort(map.begin(), map.end());
  std::sort(sorted.begin(), sorted.end());
  Check(map == sorted, "the sorted file holds other records than the map");
}

}  // namespace datehunt::fuzz
