#include "engine/reports/map_sort.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/formats/map_layout.h"
#include "engine/formats/whole_names.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

namespace {

// The most threads the sort of the records takes.
constexpr size_t kSortThreads = 8;

// The packing of the keys is SortedMap's (kRankBits, kLineBits, kLineMask, kRankMask).
static_assert(map_record::kLineWidth == 7);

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
  // through char_traits<char>, that is as unsigned characters: the order of the keys. Values
  // whose first TIE_AT characters are alike are ordered by TIE (a strict order over two values,
  // or none) before the rest of the value decides.
  using Tie = std::function<int(const std::string&, const std::string&)>;
  std::vector<uint32_t> Ranks(std::vector<std::string>& sorted_values, size_t tie_at = 0,
                              const Tie& tie = {}) const {
    std::vector<uint32_t> by_rank(values_.size());
    std::iota(by_rank.begin(), by_rank.end(), 0u);
    std::sort(by_rank.begin(), by_rank.end(), [&](uint32_t a, uint32_t b) {
      const std::string& x = values_[a];
      const std::string& y = values_[b];
      if (tie) {
        if (const int head = x.compare(0, tie_at, y, 0, tie_at); head != 0) return head < 0;
        if (const int tied = tie(x, y); tied != 0) return tied < 0;
      }
      return x < y;
    });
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

// A file's key: its padded name, then its number as kNumberWidth digits, so that files of one
// name sort by number.
constexpr size_t kNumberWidth = 10;
constexpr size_t kFileKeyWidth = map_record::kFileWidth + kNumberWidth;

std::string FileKey(std::string_view file, uint64_t number) {
  std::string key(file);
  key.append(Digits(number, kNumberWidth));
  return key;
}

uint64_t NumberOfKey(std::string_view file_key) {
  uint64_t n = 0;
  for (char c : file_key.substr(map_record::kFileWidth))
    n = n * 10 + static_cast<uint64_t>(c - '0');
  return n;
}

std::string WideKey(std::string_view reference, std::string_view file_key, std::string_view line) {
  std::string key;
  key.reserve(map_record::kReferenceWidth + kFileKeyWidth + map_record::kLineWidth);
  key.append(reference).append(file_key).append(line);
  return key;
}

// Sorts each range [START[i], START[i+1]) of KEYS, the ranges side by side on a few threads, the
// largest first; in turn where no thread is to be had.
void SortRanges(std::vector<uint64_t>& keys, const std::vector<uint64_t>& start) {
  const size_t ranges = start.empty() ? 0 : start.size() - 1;
  std::vector<size_t> order;
  order.reserve(ranges);
  for (size_t r = 0; r < ranges; ++r) {
    if (start[r + 1] - start[r] > 1) order.push_back(r);
  }
  std::sort(order.begin(), order.end(), [&start](size_t a, size_t b) {
    return start[a + 1] - start[a] > start[b + 1] - start[b];
  });
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t n = next++; n < order.size(); n = next++) {
      auto first = keys.begin() + static_cast<std::ptrdiff_t>(start[order[n]]);
      auto last = keys.begin() + static_cast<std::ptrdiff_t>(start[order[n] + 1]);
      if (!std::is_sorted(first, last)) std::sort(first, last);
    }
  };
  // A few thousand records are sorted sooner than a thread is started.
  constexpr uint64_t kPerThread = 1 << 16;
  const uint64_t records = keys.size();
  size_t helpers = std::min<size_t>(std::thread::hardware_concurrency(), kSortThreads);
  helpers = std::min<size_t>(helpers, static_cast<size_t>(records / kPerThread));
  helpers = std::min(helpers, order.size());
  std::vector<std::jthread> threads;
  threads.reserve(helpers);
  for (size_t i = 1; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads had so far, and this one, do the rest
    }
  }
  work();
}

}  // namespace

struct SortedMap::Builder::State {
  Pool references{map_record::kReferenceWidth};
  Pool files{kFileKeyWidth};
  // Reference id, file id and line number of each record, the ids in order of appearance; they
  // become ranks once every name is known.
  std::vector<uint64_t> keys;
  bool keep_added_order = false;
  SortedMap map;
};

SortedMap::Builder::Builder() : state_(std::make_unique<State>()) {}
SortedMap::Builder::~Builder() = default;

uint32_t SortedMap::Builder::ReferenceId(std::string_view reference) {
  return state_->references.Id(reference);
}

uint32_t SortedMap::Builder::FileId(std::string_view file, uint64_t file_number) {
  return state_->files.Id(FileKey(file, std::min(file_number, kNoNumber)));
}

void SortedMap::Builder::Add(std::string_view reference, std::string_view line,
                             std::string_view file) {
  Add(ReferenceId(reference), FileId(file, kNoNumber), line);
}

void SortedMap::Builder::Add(uint32_t reference_id, uint32_t file_id, std::string_view line) {
  State& s = *state_;
  SortedMap& map = s.map;
  ++map.records_;
  uint32_t value = 0;
  if (!map.wide_ && SevenDigits(line, value) && reference_id <= kRankMask && file_id <= kRankMask) {
    s.keys.push_back(uint64_t{reference_id} << (kRankBits + kLineBits) |
                     uint64_t{file_id} << kLineBits | value);
    return;
  }
  if (!map.wide_) {
    // Fall back to whole keys: rebuild those packed so far from their ids.
    map.wide_ = true;
    map.wide_keys_.reserve(s.keys.size() + 1);
    for (uint64_t k : s.keys) {
      const auto r = static_cast<uint32_t>(k >> (kRankBits + kLineBits));
      const auto f = static_cast<uint32_t>((k >> kLineBits) & kRankMask);
      map.wide_keys_.push_back(WideKey(s.references.value(r), s.files.value(f),
                                       Digits(k & kLineMask, map_record::kLineWidth)));
    }
    std::vector<uint64_t>().swap(s.keys);
  }
  map.wide_keys_.push_back(WideKey(s.references.value(reference_id), s.files.value(file_id), line));
}

void SortedMap::Builder::Add(uint32_t reference_id, uint32_t file_id, uint32_t line) {
  State& s = *state_;
  if (!s.map.wide_ && reference_id <= kRankMask && file_id <= kRankMask) {
    ++s.map.records_;
    s.keys.push_back(uint64_t{reference_id} << (kRankBits + kLineBits) |
                     uint64_t{file_id} << kLineBits | line);
    return;
  }
  Add(reference_id, file_id, Digits(line, map_record::kLineWidth));
}

bool SortedMap::Builder::wide() const {
  return state_->map.wide_;
}

void SortedMap::Builder::KeepAddedOrder() {
  state_->keep_added_order = true;
}

void SortedMap::Builder::AddCount(std::string_view count) {
  ++state_->map.records_;
  state_->map.count_.assign(count);
}

namespace {

// The whole name of the file of the padded name FIELD numbered NUMBER in scan order, as NAMES
// tell it (the field without trailing spaces when they do not).
std::string_view WholeNameOf(const WholeNames& names, std::string_view field, uint64_t number) {
  if (number == SortedMap::kNoNumber) return names.Find(field, map_record::kFileFilled);
  return names.Resolve(number, field, map_record::kFileFilled);
}

}  // namespace

SortedMap SortedMap::Builder::Finish(const WholeNames* names) {
  State& s = *state_;
  SortedMap map = std::move(s.map);
  // Files whose records keep the same name (the first characters of names that begin alike) are
  // ordered by their whole names; only then by their numbers.
  Pool::Tie by_whole_name;
  if (names != nullptr && names->size() > 0) {
    by_whole_name = [names](const std::string& x, const std::string& y) {
      const std::string_view fx = std::string_view(x).substr(0, map_record::kFileWidth);
      const std::string_view fy = std::string_view(y).substr(0, map_record::kFileWidth);
      const uint64_t nx = NumberOfKey(std::string_view(x).substr(0, kFileKeyWidth));
      const uint64_t ny = NumberOfKey(std::string_view(y).substr(0, kFileKeyWidth));
      if (nx == ny) return 0;
      return WholeNameOf(*names, fx, nx).compare(WholeNameOf(*names, fy, ny));
    };
  }
  if (map.wide_) {
    if (by_whole_name) {
      // A whole key holds the reference, then the file's key: its padded name and its number.
      constexpr size_t kFileKeyAt = map_record::kReferenceWidth;
      constexpr size_t kNameEnd = kFileKeyAt + map_record::kFileWidth;
      std::sort(map.wide_keys_.begin(), map.wide_keys_.end(),
                [&](const std::string& x, const std::string& y) {
                  if (const int head = x.compare(0, kNameEnd, y, 0, kNameEnd); head != 0) {
                    return head < 0;
                  }
                  const int tied = by_whole_name(x.substr(kFileKeyAt, kFileKeyWidth),
                                                 y.substr(kFileKeyAt, kFileKeyWidth));
                  return tied != 0 ? tied < 0 : x < y;
                });
    } else {
      std::sort(map.wide_keys_.begin(), map.wide_keys_.end());
    }
    for (const std::string& k : map.wide_keys_) {
      std::string_view reference = std::string_view(k).substr(0, map_record::kReferenceWidth);
      if (map.references_.empty() || map.references_.back() != reference) {
        map.references_.emplace_back(reference);
        map.reference_counts_.push_back(0);
      }
      ++map.reference_counts_.back();
    }
    return map;
  }

  const std::vector<uint32_t> reference_rank = s.references.Ranks(map.references_);
  const std::vector<uint32_t> file_rank =
      s.files.Ranks(map.files_, map_record::kFileWidth, by_whole_name);
  map.file_numbers_.reserve(map.files_.size());
  for (std::string& f : map.files_) {
    map.file_numbers_.push_back(NumberOfKey(f));
    f.resize(map_record::kFileWidth);
  }
  map.reference_counts_.assign(map.references_.size(), 0);
  for (uint64_t& k : s.keys) {
    const uint64_t r = reference_rank[k >> (kRankBits + kLineBits)];
    const uint64_t f = file_rank[(k >> kLineBits) & kRankMask];
    k = r << (kRankBits + kLineBits) | f << kLineBits | (k & kLineMask);
    ++map.reference_counts_[r];
  }
  // A stable distribution by reference first: within one reference the records then stand in
  // report order, file after file with ascending lines, which is mostly sorted already.
  std::vector<uint64_t> start(map.references_.size() + 1, 0);
  for (size_t r = 0; r < map.references_.size(); ++r) {
    start[r + 1] = start[r] + map.reference_counts_[r];
  }
  map.keys_.resize(s.keys.size());
  {
    std::vector<uint64_t> next(start.begin(), start.end() - 1);
    for (uint64_t k : s.keys) map.keys_[next[k >> (kRankBits + kLineBits)]++] = k;
  }
  if (s.keep_added_order) {
    map.added_keys_ = std::move(s.keys);
  }
  std::vector<uint64_t>().swap(s.keys);
  SortRanges(map.keys_, start);
  return map;
}

Result<SortedMap> SortedMap::Load(const std::string& path) {
  LineReader reader(path);
  if (!reader.ok()) return Error{"Cannot read " + path};
  Builder builder;
  std::string_view line;
  std::string s1, s2, s3;
  // Each record is added once the next one has been read, so that the last one is known.
  std::string pending;
  bool have_pending = false;
  auto add = [&](std::string_view record) {
    builder.Add(PaddedField(record, 0, map_record::kReferenceWidth, s1),
                PaddedField(record, map_record::kLineAt, map_record::kLineWidth, s2),
                PaddedField(record, map_record::kFileAt, map_record::kFileWidth, s3));
  };
  while (reader.Next(line, kRecordWidth)) {
    if (have_pending) add(pending);
    pending.assign(line);
    have_pending = true;
  }
  if (reader.error() != 0) return Error{reader.ErrorText(path) + ". Ending Run."};
  if (have_pending) {
    const std::string_view last = pending;
    if (IsBlank(PaddedField(last, 0, map_record::kReferenceWidth, s1)) &&
        IsBlank(PaddedField(last, map_record::kFileAt, map_record::kFileWidth, s3))) {
      builder.AddCount(PaddedField(last, map_record::kLineAt, map_record::kLineWidth, s2));
    } else {
      add(last);
    }
  }
  return builder.Finish();
}

void SortedMap::CountEntry(Entry& entry) const {
  static const std::string kBlank(map_record::kFileWidth, ' ');
  entry.reference = std::string_view(kBlank).substr(0, map_record::kReferenceWidth);
  entry.line = count_;
  entry.file = kBlank;
}

void SortedMap::WideEntry(const std::string& key, Entry& entry) {
  std::string_view v = key;
  entry.reference = v.substr(0, map_record::kReferenceWidth);
  const std::string_view file_key = v.substr(map_record::kReferenceWidth, kFileKeyWidth);
  entry.file = file_key.substr(0, map_record::kFileWidth);
  entry.file_number = NumberOfKey(file_key);
  entry.line = v.substr(map_record::kReferenceWidth + kFileKeyWidth);
}

}  // namespace datehunt
