// The sort of the cross-reference: map records ascending by reference, file name and line
// number. Files whose names share the characters that a record keeps are ordered by their whole
// names, when the sort is given them, and then told apart by their number in scan order. A
// file's number is that of the first file of its whole name, so within one whole name the line
// number decides before it. Records are kept as 8-byte keys
// over the distinct references and file names, so memory follows the number of records and not
// their width; a record is rebuilt from its key on output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/shell/result.h"

namespace datehunt {

class WholeNames;

class SortedMap {
 public:
  // Collects records one at a time; Finish sorts them.
  class Builder {
   public:
    Builder();
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Adds one record given its fields padded to full width: reference (80 characters), line
    // number (7), file name (120), of a file whose number is not known.
    void Add(std::string_view reference, std::string_view line, std::string_view file);
    // The same in two steps, for a caller that sees each reference and file name once for many
    // records: the ids of the padded fields, then a record of them with a 7-digit line number.
    // FILE_NUMBER is the file's number in scan order, or kNoNumber.
    uint32_t ReferenceId(std::string_view reference);
    uint32_t FileId(std::string_view file, uint64_t file_number);
    void Add(uint32_t reference_id, uint32_t file_id, std::string_view line);
    // The same with the line number's value (below 10,000,000, as 7 digits hold).
    void Add(uint32_t reference_id, uint32_t file_id, uint32_t line);
    // Whether the records are kept as whole keys: too many distinct names to pack, or a line
    // number that is not 7 digits. Their order of addition is then not kept.
    bool wide() const;
    // Makes Finish keep the records also in the order they were added, for TakeAddedOrder.
    void KeepAddedOrder();
    // Adds the count record, given its 7-digit count. It comes first in the order whatever the
    // other records hold, so that a reader of the sorted file always finds it there: a hit with
    // a blank reference or a reference below a space would otherwise sort before it.
    void AddCount(std::string_view count);
    // NAMES, when given, are the whole names of the files by number, for the files whose
    // records keep alike names.
    SortedMap Finish(const WholeNames* names = nullptr);

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

  // Reads and sorts the map records of PATH; its last record is the count record when its
  // reference and file name are blank. The error names the file when it cannot be read;
  // std::bad_alloc passes through.
  static Result<SortedMap> Load(const std::string& path);

  static constexpr size_t kNoRank = SIZE_MAX;
  static constexpr uint64_t kNoNumber = 9'999'999'999;

  // One sorted record: its fields padded to full width, and the ranks of its reference and file
  // name in references() and files() (kNoRank for records kept as whole keys).
  struct Entry {
    std::string_view reference;  // 80 characters
    std::string_view line;       // 7 characters
    std::string_view file;       // 120 characters
    size_t reference_rank = kNoRank;
    size_t file_rank = kNoRank;
    uint64_t file_number = kNoNumber;  // the file's number in scan order
  };

  // Calls VISIT for every record in order, the count record first. Safe to call from several
  // threads at once.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    Entry entry;
    if (!count_.empty()) {
      CountEntry(entry);
      visit(entry);
    }
    if (wide_) {
      for (const std::string& k : wide_keys_) {
        WideEntry(k, entry);
        visit(entry);
      }
      return;
    }
    VisitKeys(keys_, entry, visit);
  }

  // The records in the order they were added, when the builder kept it (KeepAddedOrder, and
  // the records packed); else empty. Once only: the map gives the keys away.
  std::vector<uint64_t> TakeAddedOrder() { return std::move(added_keys_); }
  // Calls VISIT for every record of KEYS (from TakeAddedOrder) in that order, the count record
  // last, as the first stage writes them.
  template <typename Visit>
  void ForEachAdded(const std::vector<uint64_t>& keys, Visit&& visit) const {
    Entry entry;
    VisitKeys(keys, entry, visit);
    if (!count_.empty()) {
      entry = Entry{};
      CountEntry(entry);
      visit(entry);
    }
  }

  uint64_t records() const { return records_; }
  // The distinct references padded to 80 characters in sort order, with their record counts.
  const std::vector<std::string>& references() const { return references_; }
  const std::vector<uint64_t>& reference_counts() const { return reference_counts_; }
  // The distinct files in sort order (empty for whole keys): their names padded to 120
  // characters and their numbers in scan order.
  const std::vector<std::string>& files() const { return files_; }
  const std::vector<uint64_t>& file_numbers() const { return file_numbers_; }

 private:
  uint64_t records_ = 0;
  std::string count_;                    // the count record's 7 characters; empty when none
  std::vector<std::string> references_;  // by rank
  std::vector<uint64_t> reference_counts_;
  std::vector<std::string> files_;      // by rank
  std::vector<uint64_t> file_numbers_;  // by rank
  // Packed keys: reference rank (20 bits), file rank (20 bits), line number (24 bits).
  static constexpr unsigned kRankBits = 20;
  static constexpr unsigned kLineBits = 24;
  static constexpr uint64_t kLineMask = (uint64_t{1} << kLineBits) - 1;
  static constexpr uint64_t kRankMask = (uint64_t{1} << kRankBits) - 1;
  static constexpr size_t kLineDigits = 7;  // of a record's line number
  std::vector<uint64_t> keys_;
  std::vector<uint64_t> added_keys_;  // the same in the order of addition, when kept
  // Used instead of keys_ for records whose line number is not 7 digits, or when there are too
  // many distinct names to pack: reference, file name, file number (10 digits) and line number,
  // 217 characters each.
  std::vector<std::string> wide_keys_;
  bool wide_ = false;

  template <typename Visit>
  void VisitKeys(const std::vector<uint64_t>& keys, Entry& entry, Visit& visit) const {
    char number[kLineDigits] = {};
    entry.line = std::string_view(number, kLineDigits);
    for (uint64_t k : keys) {
      uint64_t value = k & kLineMask;
      for (size_t i = kLineDigits; i > 0; --i) {
        number[i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
      }
      entry.reference_rank = k >> (kRankBits + kLineBits);
      entry.file_rank = (k >> kLineBits) & kRankMask;
      entry.reference = references_[entry.reference_rank];
      entry.file = files_[entry.file_rank];
      entry.file_number = file_numbers_[entry.file_rank];
      visit(entry);
    }
  }

  // ENTRY as the count record, or as the record of the whole key KEY.
  void CountEntry(Entry& entry) const;
  static void WideEntry(const std::string& key, Entry& entry);
};

}  // namespace datehunt
