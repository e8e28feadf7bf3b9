#include "engine/scan/line_matcher.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <deque>
#include <string>
#include <unordered_map>

#include "engine/scan/matcher.h"
#include "engine/scan/phrase.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {
constexpr uint32_t kNone = UINT32_MAX;
// Lines shorter than twice the overlap of the two walks and this are walked once.
constexpr size_t kTwoWalksMargin = 16;
}  // namespace

struct LineMatcher::Automaton {
  struct Literal {
    uint32_t pattern;
    bool negated;
  };
  using Phrase = BasicPhrase<Literal>;

  std::vector<std::string> patterns;
  std::vector<uint32_t> pattern_length;
  uint32_t longest = 0;  // characters of the longest pattern
  bool boolean_mode = false;
  // Plain mode: the entries that search each pattern, in table order.
  std::vector<std::vector<uint32_t>> pattern_entries;
  // Boolean mode: each entry's compiled phrase; marker entries have none.
  std::vector<std::pair<uint32_t, Phrase>> phrases;

  // Byte automaton. A line byte maps to its class (letters folded to upper case); a state is
  // kept as its row offset in `next`, rows are 1 << shift wide, and every state at or above
  // `first_output` ends at least one pattern.
  std::array<uint32_t, 256> byte_class{};
  uint32_t shift = 0;
  std::vector<uint32_t> next;
  uint32_t first_output = 0;
  std::vector<uint32_t> output_begin;  // per output state, into output_patterns
  std::vector<uint32_t> output_patterns;

  uint32_t PatternOf(const std::string& word, std::unordered_map<std::string, uint32_t>& ids) {
    auto [it, inserted] = ids.emplace(word, static_cast<uint32_t>(patterns.size()));
    if (inserted) patterns.push_back(word);
    return it->second;
  }

  void Build();
};

void LineMatcher::Automaton::Build() {
  pattern_length.clear();
  longest = 0;
  for (const std::string& p : patterns) {
    pattern_length.push_back(static_cast<uint32_t>(p.size()));
    longest = std::max(longest, static_cast<uint32_t>(p.size()));
  }

  // Classes: one per byte that occurs in a pattern, class 0 for every other byte.
  std::array<uint32_t, 256> exact_class{};
  uint32_t classes = 1;
  for (const std::string& p : patterns) {
    for (char c : p) {
      auto b = static_cast<unsigned char>(c);
      if (exact_class[b] == 0) exact_class[b] = classes++;
    }
  }
  for (int b = 0; b < 256; ++b) {
    byte_class[b] = exact_class[static_cast<unsigned char>(AsciiUpper(static_cast<char>(b)))];
  }
  shift = 0;
  while ((1u << shift) < classes) ++shift;
  const uint32_t width = 1u << shift;

  // Trie.
  std::vector<uint32_t> go(width, kNone);
  std::vector<std::vector<uint32_t>> outputs(1);
  for (uint32_t id = 0; id < patterns.size(); ++id) {
    uint32_t s = 0;
    for (char c : patterns[id]) {
      uint32_t cls = exact_class[static_cast<unsigned char>(c)];
      if (go[s * width + cls] == kNone) {
        go[s * width + cls] = static_cast<uint32_t>(outputs.size());
        outputs.emplace_back();
        go.resize(go.size() + width, kNone);
      }
      s = go[s * width + cls];
    }
    outputs[s].push_back(id);
  }
  const auto states = static_cast<uint32_t>(outputs.size());

  // Failure links in breadth-first order turn the trie into a complete automaton.
  std::vector<uint32_t> fail(states, 0);
  std::deque<uint32_t> queue;
  for (uint32_t c = 0; c < width; ++c) {
    uint32_t& t = go[c];
    if (t == kNone) {
      t = 0;
    } else {
      queue.push_back(t);
    }
  }
  while (!queue.empty()) {
    uint32_t s = queue.front();
    queue.pop_front();
    const std::vector<uint32_t>& inherited = outputs[fail[s]];
    outputs[s].insert(outputs[s].end(), inherited.begin(), inherited.end());
    for (uint32_t c = 0; c < width; ++c) {
      uint32_t& t = go[s * width + c];
      uint32_t via_fail = go[fail[s] * width + c];
      if (t == kNone) {
        t = via_fail;
      } else {
        fail[t] = via_fail;
        queue.push_back(t);
      }
    }
  }

  // Number the states that end a pattern last, so one comparison tells them apart.
  std::vector<uint32_t> renumber(states);
  uint32_t n = 0;
  for (uint32_t s = 0; s < states; ++s) {
    if (outputs[s].empty()) renumber[s] = n++;
  }
  first_output = n << shift;
  output_begin.clear();
  output_patterns.clear();
  std::vector<uint32_t> order;
  for (uint32_t s = 0; s < states; ++s) {
    if (!outputs[s].empty()) {
      renumber[s] = n++;
      order.push_back(s);
    }
  }
  for (uint32_t s : order) {
    output_begin.push_back(static_cast<uint32_t>(output_patterns.size()));
    output_patterns.insert(output_patterns.end(), outputs[s].begin(), outputs[s].end());
  }
  output_begin.push_back(static_cast<uint32_t>(output_patterns.size()));
  next.assign(static_cast<size_t>(states) * width, 0);
  for (uint32_t s = 0; s < states; ++s) {
    for (uint32_t c = 0; c < width; ++c) {
      next[(static_cast<size_t>(renumber[s]) << shift) + c] = renumber[go[s * width + c]] << shift;
    }
  }
}

LineMatcher::LineMatcher(const TermTable& table, const FuzzyBoxes& boxes)
    : boxes_(boxes), checked_(boxes.constrained || boxes.pct75 || boxes.pct50 || boxes.pct25) {
  auto a = std::make_shared<Automaton>();
  std::unordered_map<std::string, uint32_t> ids;
  a->boolean_mode = table.boolean_mode;
  for (uint32_t i = 0; i < table.entries.size(); ++i) {
    const std::string& entry = table.entries[i];
    if (!table.boolean_mode) {
      std::string_view word = SearchWord(entry);
      if (word.empty()) continue;
      uint32_t id = a->PatternOf(std::string(word), ids);
      a->pattern_entries.resize(a->patterns.size());
      a->pattern_entries[id].push_back(i);
      continue;
    }
    if (IsMarkerEntry(entry)) continue;
    CompiledPhrase compiled = CompilePhrase(entry);
    Automaton::Phrase phrase;
    phrase.never = compiled.never;
    for (const auto& clause : compiled.clauses) {
      auto& literals = phrase.clauses.emplace_back();
      for (const PhraseLiteral& literal : clause) {
        literals.push_back({a->PatternOf(literal.word, ids), literal.negated});
      }
    }
    if (!phrase.never) a->phrases.emplace_back(i, std::move(phrase));
  }
  a->pattern_entries.resize(a->patterns.size());
  a->Build();
  size_t n = a->patterns.size();
  found_stamp_.assign(n, 0);
  found_at_.assign(n, 0);
  checked_stamp_.assign(n, 0);
  check_passed_.assign(n, 0);
  automaton_ = std::move(a);
}

bool LineMatcher::empty() const {
  return automaton_->patterns.empty();
}

WordRange LineMatcher::RangeOf(uint32_t pattern) const {
  return {found_at_[pattern], automaton_->pattern_length[pattern]};
}

bool LineMatcher::Found(uint32_t pattern, std::string_view line) {
  if (found_stamp_[pattern] != line_stamp_) return false;
  if (!checked_) return true;
  if (checked_stamp_[pattern] != line_stamp_) {
    checked_stamp_[pattern] = line_stamp_;
    check_passed_[pattern] =
        ApplyWordChecks(line, found_at_[pattern], automaton_->pattern_length[pattern], boxes_);
  }
  return check_passed_[pattern] != 0;
}

void LineMatcher::Match(std::string_view line, std::vector<Hit>& hits) {
  hits.clear();
  if (automaton_->patterns.empty()) return;
  // Two halves walked side by side keep two independent chains of table loads in flight; the
  // second half starts early by the longest pattern less one character, so that every
  // occurrence ending in it is seen whole. Below twice that overlap and a little, one walk is
  // as fast.
  const size_t overlap = automaton_->longest - 1;
  if (line.size() >= 2 * overlap + kTwoWalksMargin) {
    FindTwoWalks(line);
  } else {
    FindOneWalk(line);
  }
  Decide(line, hits);
}

void LineMatcher::MatchOneWalk(std::string_view line, std::vector<Hit>& hits) {
  hits.clear();
  if (automaton_->patterns.empty()) return;
  FindOneWalk(line);
  Decide(line, hits);
}

void LineMatcher::FindOneWalk(std::string_view line) {
  const Automaton& a = *automaton_;
  line_stamp_ += 2;
  found_.clear();

  const uint32_t* next = a.next.data();
  const uint32_t* classes = a.byte_class.data();
  const uint32_t first_output = a.first_output;
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const size_t size = line.size();
  uint32_t state = 0;
  for (size_t i = 0; i < size; ++i) {
    state = next[state + classes[bytes[i]]];
    if (state >= first_output) [[unlikely]] {
      Record(state, i);
    }
  }
}

void LineMatcher::Record(uint32_t state, size_t end) {
  const Automaton& a = *automaton_;
  uint32_t k = (state - a.first_output) >> a.shift;
  for (uint32_t o = a.output_begin[k]; o < a.output_begin[k + 1]; ++o) {
    uint32_t p = a.output_patterns[o];
    // The first end of a pattern is its first occurrence: all its occurrences are as long.
    if (found_stamp_[p] != line_stamp_) {
      // A pattern the second half found first has its place in found_ already.
      if (found_stamp_[p] != line_stamp_ + 1) found_.push_back(p);
      found_stamp_[p] = line_stamp_;
      found_at_[p] = static_cast<uint32_t>(end + 1 - a.pattern_length[p]);
    }
  }
}

void LineMatcher::RecordLate(uint32_t state, size_t end) {
  const Automaton& a = *automaton_;
  uint32_t k = (state - a.first_output) >> a.shift;
  for (uint32_t o = a.output_begin[k]; o < a.output_begin[k + 1]; ++o) {
    uint32_t p = a.output_patterns[o];
    // Marked one past the line's stamp: an occurrence in the first half, found later in the
    // walk, still takes its place.
    if (found_stamp_[p] != line_stamp_ && found_stamp_[p] != line_stamp_ + 1) {
      found_stamp_[p] = line_stamp_ + 1;
      found_at_[p] = static_cast<uint32_t>(end + 1 - a.pattern_length[p]);
      found_.push_back(p);
    }
  }
}

void LineMatcher::FindTwoWalks(std::string_view line) {
  const Automaton& a = *automaton_;
  line_stamp_ += 2;
  found_.clear();

  const uint32_t* next = a.next.data();
  const uint32_t* classes = a.byte_class.data();
  const uint32_t first_output = a.first_output;
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const size_t size = line.size();
  const size_t overlap = a.longest - 1;
  // The first walk covers the ends [0, middle), the second the ends [middle, size) from
  // middle - overlap on; the first is as long as the second or one byte longer.
  const size_t middle = (size + overlap + 1) / 2;
  const size_t second = middle - overlap;
  const size_t steps = size - second;
  uint32_t first_state = 0;
  uint32_t second_state = 0;
  for (size_t i = 0; i < steps; ++i) {
    first_state = next[first_state + classes[bytes[i]]];
    second_state = next[second_state + classes[bytes[second + i]]];
    if ((first_state >= first_output) | (second_state >= first_output)) [[unlikely]] {
      if (first_state >= first_output) Record(first_state, i);
      // Ends before the middle belong to the first walk, which sees them too.
      if (second_state >= first_output && second + i >= middle) {
        RecordLate(second_state, second + i);
      }
    }
  }
  if (steps < middle) {
    first_state = next[first_state + classes[bytes[steps]]];
    if (first_state >= first_output) Record(first_state, steps);
  }
  for (uint32_t p : found_) found_stamp_[p] = line_stamp_;
}

void LineMatcher::Decide(std::string_view line, std::vector<Hit>& hits) {
  const Automaton& a = *automaton_;
  if (found_.empty()) return;

  if (!a.boolean_mode) {
    size_t contributing = 0;
    for (uint32_t p : found_) {
      if (!Found(p, line)) continue;
      for (uint32_t entry : a.pattern_entries[p]) {
        Hit& hit = hits.emplace_back();
        hit.entry = entry;
        hit.word_count = 0;
        hit.AddWord(RangeOf(p));
      }
      ++contributing;
    }
    if (contributing > 1) {
      std::sort(hits.begin(), hits.end(),
                [](const Hit& x, const Hit& y) { return x.entry < y.entry; });
    }
    return;
  }
  for (const auto& entry_phrase : a.phrases) {
    // Not a structured binding: clang before 16 cannot capture one in the lambda below.
    const auto& phrase = entry_phrase.second;
    const auto entry = entry_phrase.first;
    Hit* hit = nullptr;
    [[maybe_unused]] const bool holds = EvaluateCompiled(
        phrase, [&](const Automaton::Literal& literal) { return Found(literal.pattern, line); },
        [&](const Automaton::Literal& literal) {
          if (hit == nullptr) {
            hit = &hits.emplace_back();
            hit->entry = entry;
            hit->word_count = 0;
          }
          hit->AddWord(RangeOf(literal.pattern));
        });
    // The first clause of a phrase holds only through a positive word, so a phrase that
    // holds has counted at least one word and has its hit.
    assert(!holds || hit != nullptr);
  }
}

}  // namespace datehunt
