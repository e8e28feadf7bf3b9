// The sort of the cross-reference: map records ascending by reference, file name and line
// number. Records are kept as 8-byte keys over the distinct references and file names, so memory
// follows the number of records and not their width; a record is rebuilt from its key on output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/result.h"

namespace datehunt {

class SortedMap {
 public:
  // Reads and sorts the map records of PATH. The error names the file when it cannot be read;
  // std::bad_alloc passes through.
  static Result<SortedMap> Load(const std::string& path);

  // Calls VISIT for every record in order with its fields padded to full width: reference (80),
  // line number (7), file name (120).
  void ForEach(const std::function<void(std::string_view reference, std::string_view line,
                                        std::string_view file)>& visit) const;

  uint64_t records() const { return records_; }
  // The distinct references padded to 80 characters in sort order, with their record counts.
  const std::vector<std::string>& references() const { return references_; }
  const std::vector<uint64_t>& reference_counts() const { return reference_counts_; }

 private:
  uint64_t records_ = 0;
  std::vector<std::string> references_;  // by rank
  std::vector<uint64_t> reference_counts_;
  std::vector<std::string> files_;  // by rank
  // Packed keys: reference rank (20 bits), file rank (20 bits), line number (24 bits).
  std::vector<uint64_t> keys_;
  // Used instead of keys_ for records whose line number is not 7 digits, or when there are too
  // many distinct names to pack: reference, file name and line number, 207 characters each.
  std::vector<std::string> wide_keys_;
  bool wide_ = false;
};

}  // namespace datehunt
