#include "engine/reports/map_sort.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "engine/reports/xref.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

namespace {

constexpr unsigned kRankBits = 20;
constexpr unsigned kLineBits = 24;
constexpr uint64_t kMaxRanks = uint64_t{1} << kRankBits;
constexpr uint64_t kLineMask = (uint64_t{1} << kLineBits) - 1;
constexpr uint64_t kRankMask = kMaxRanks - 1;

struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Distinct padded field values, numbered in order of first appearance.
class Pool {
 public:
  explicit Pool(size_t width) : width_(width) {}

  uint32_t Id(std::string_view padded) {
    if (last_id_ != kNone && padded == values_[last_id_]) return last_id_;
    auto it = ids_.find(padded);
    if (it == ids_.end()) {
      it = ids_.emplace(std::string(padded), static_cast<uint32_t>(values_.size())).first;
      values_.emplace_back(padded);
    }
    last_id_ = it->second;
    return last_id_;
  }

  size_t size() const { return values_.size(); }
  const std::string& value(uint32_t id) const { return values_[id]; }

  // The rank of every id in ascending order, and the values by rank. std::string compares
  // through char_traits<char>, that is as unsigned characters: the order of the keys.
  std::vector<uint32_t> Ranks(std::vector<std::string>& sorted_values) const {
    std::vector<uint32_t> by_rank(values_.size());
    std::iota(by_rank.begin(), by_rank.end(), 0u);
    std::sort(by_rank.begin(), by_rank.end(),
              [this](uint32_t a, uint32_t b) { return values_[a] < values_[b]; });
    std::vector<uint32_t> rank(values_.size());
    sorted_values.clear();
    sorted_values.reserve(values_.size());
    for (uint32_t r = 0; r < by_rank.size(); ++r) {
      rank[by_rank[r]] = r;
      sorted_values.push_back(values_[by_rank[r]]);
    }
    return rank;
  }

  size_t width() const { return width_; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  size_t width_;
  std::unordered_map<std::string, uint32_t, ViewHash, std::equal_to<>> ids_;
  std::vector<std::string> values_;
  uint32_t last_id_ = kNone;
};

// The padded field [FROM, FROM+WIDTH) of LINE, in SCRATCH when LINE is too short.
std::string_view PaddedField(std::string_view line, size_t from, size_t width,
                             std::string& scratch) {
  if (line.size() >= from + width) return line.substr(from, width);
  scratch = Fit(from < line.size() ? line.substr(from) : std::string_view(), width);
  return scratch;
}

bool SevenDigits(std::string_view field, uint32_t& value) {
  uint32_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  value = v;
  return true;
}

std::string WideKey(std::string_view reference, std::string_view file, std::string_view line) {
  std::string key;
  key.reserve(kMapReferenceWidth + kMapFileWidth + kMapLineWidth);
  key.append(reference).append(file).append(line);
  return key;
}

}  // namespace

Result<SortedMap> SortedMap::Load(const std::string& path) {
  LineReader reader(path);
  if (!reader.ok()) return Error{"Cannot read " + path};
  SortedMap map;
  Pool references(kMapReferenceWidth);
  Pool files(kMapFileWidth);
  // Ids in order of appearance first; they become ranks once every name is known.
  std::vector<uint64_t> keys;
  std::string_view line;
  std::string s1, s2, s3;
  while (reader.Next(line, kMapRecordWidth)) {
    std::string_view reference = PaddedField(line, 0, kMapReferenceWidth, s1);
    std::string_view number = PaddedField(line, kMapLineOffset, kMapLineWidth, s2);
    std::string_view file = PaddedField(line, kMapFileOffset, kMapFileWidth, s3);
    ++map.records_;
    uint32_t value = 0;
    if (!map.wide_ && SevenDigits(number, value)) {
      uint64_t r = references.Id(reference);
      uint64_t f = files.Id(file);
      if (r < kMaxRanks && f < kMaxRanks) {
        keys.push_back(r << (kRankBits + kLineBits) | f << kLineBits | value);
        continue;
      }
    }
    if (!map.wide_) {
      // Fall back to whole keys: rebuild those packed so far from their ids.
      map.wide_ = true;
      map.wide_keys_.reserve(keys.size() + 1);
      for (uint64_t k : keys) {
        const auto r = static_cast<uint32_t>(k >> (kRankBits + kLineBits));
        const auto f = static_cast<uint32_t>((k >> kLineBits) & kRankMask);
        map.wide_keys_.push_back(
            WideKey(references.value(r), files.value(f), Digits(k & kLineMask, kMapLineWidth)));
      }
      std::vector<uint64_t>().swap(keys);
    }
    map.wide_keys_.push_back(WideKey(reference, file, number));
  }

  if (map.wide_) {
    std::sort(map.wide_keys_.begin(), map.wide_keys_.end());
    for (const std::string& k : map.wide_keys_) {
      std::string_view reference = std::string_view(k).substr(0, kMapReferenceWidth);
      if (map.references_.empty() || map.references_.back() != reference) {
        map.references_.emplace_back(reference);
        map.reference_counts_.push_back(0);
      }
      ++map.reference_counts_.back();
    }
    return map;
  }

  std::vector<uint32_t> reference_rank = references.Ranks(map.references_);
  std::vector<uint32_t> file_rank = files.Ranks(map.files_);
  map.reference_counts_.assign(map.references_.size(), 0);
  for (uint64_t& k : keys) {
    const uint64_t r = reference_rank[k >> (kRankBits + kLineBits)];
    const uint64_t f = file_rank[(k >> kLineBits) & kRankMask];
    k = r << (kRankBits + kLineBits) | f << kLineBits | (k & kLineMask);
    ++map.reference_counts_[r];
  }
  std::sort(keys.begin(), keys.end());
  map.keys_ = std::move(keys);
  return map;
}

void SortedMap::ForEach(
    const std::function<void(std::string_view, std::string_view, std::string_view)>& visit) const {
  if (wide_) {
    for (const std::string& k : wide_keys_) {
      std::string_view v = k;
      visit(v.substr(0, kMapReferenceWidth), v.substr(kMapReferenceWidth + kMapFileWidth),
            v.substr(kMapReferenceWidth, kMapFileWidth));
    }
    return;
  }
  char number[kMapLineWidth];
  for (uint64_t k : keys_) {
    uint64_t value = k & kLineMask;
    for (size_t i = kMapLineWidth; i > 0; --i) {
      number[i - 1] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    visit(references_[k >> (kRankBits + kLineBits)], std::string_view(number, kMapLineWidth),
          files_[(k >> kLineBits) & kRankMask]);
  }
}

}  // namespace datehunt
