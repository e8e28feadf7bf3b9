#include "engine/scan/term_noise.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "engine/scan/line_matcher.h"
#include "engine/scan/matcher.h"
#include "engine/scan/phrase.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

namespace {

bool IsWordCharacter(char c) {
  c = AsciiUpper(c);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Where the scan tests WORD in PREPARED (the upper-case line): its first occurrence, when that
// passes the checks.
std::optional<size_t> TestedOccurrence(std::string_view word, std::string_view prepared,
                                       const FuzzyBoxes& boxes) {
  if (word.empty()) return std::nullopt;
  size_t start = prepared.find(word);
  if (start == std::string_view::npos || !ApplyWordChecks(prepared, start, word.size(), boxes)) {
    return std::nullopt;
  }
  return start;
}

// Whether the hit of a phrase stands inside longer words only: every word of it that matched
// the line does, and at least one did.
bool PhraseHitInside(const CompiledPhrase& phrase, std::string_view prepared,
                     const FuzzyBoxes& boxes) {
  bool any = false;
  for (const auto& clause : phrase.clauses) {
    for (const PhraseLiteral& literal : clause) {
      if (literal.negated) continue;
      std::optional<size_t> at = TestedOccurrence(literal.word, prepared, boxes);
      if (!at) continue;
      if (!InsideLongerWord(prepared, *at, literal.word.size())) return false;
      any = true;
    }
  }
  return any;
}

}  // namespace

bool InsideLongerWord(std::string_view line, size_t start, size_t length) {
  if (start == 0 || start + length >= line.size()) return false;
  return IsWordCharacter(line[start - 1]) && IsWordCharacter(line[start + length]);
}

NoiseTable MeasureTermNoise(const NoiseRequest& request) {
  NoiseTable result;
  const TermTable& table = request.table;
  std::vector<size_t> row_of(table.entries.size(), SIZE_MAX);
  std::vector<CompiledPhrase> phrases(table.entries.size());
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const std::string& entry = table.entries[i];
    if (table.boolean_mode) {
      if (IsMarkerEntry(entry)) continue;
      phrases[i] = CompilePhrase(entry);
    }
    row_of[i] = result.rows.size();
    result.rows.push_back({entry, 0, 0});
  }
  LineMatcher matcher(table, request.fuzzy);
  std::vector<uint32_t> hits;
  std::string prepared;
  for (const std::string& name : request.files) {
    LineReader reader(name);
    if (name.find('\n') != std::string::npos || !reader.ok()) {
      ++result.files_missing;
      continue;
    }
    ++result.files_read;
    std::string_view line;
    while (reader.Next(line, kMaxSourceLine)) {
      if (request.cancel != nullptr && request.cancel->load(std::memory_order_relaxed)) {
        result.cancelled = true;
        return result;
      }
      ++result.lines;
      matcher.Match(line, hits);
      if (hits.empty()) continue;
      prepared = AsciiUpper(line);
      for (uint32_t entry : hits) {
        EntryNoise& row = result.rows[row_of[entry]];
        ++row.hits;
        bool inside = false;
        if (table.boolean_mode) {
          inside = PhraseHitInside(phrases[entry], prepared, request.fuzzy);
        } else {
          std::string_view word = SearchWord(table.entries[entry]);
          std::optional<size_t> at = TestedOccurrence(word, prepared, request.fuzzy);
          inside = at && InsideLongerWord(prepared, *at, word.size());
        }
        if (inside) ++row.inside;
      }
    }
  }
  return result;
}

std::string InsideShare(const EntryNoise& row) {
  if (row.hits == 0) return "-";
  // Tenths of a percent, rounded half up.
  uint64_t tenths = (row.inside * 2000 + row.hits) / (row.hits * 2);
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%llu%%", static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::vector<std::string> FormatNoiseTable(const NoiseTable& table) {
  size_t width = 4;  // "TERM"
  for (const EntryNoise& row : table.rows) width = std::max(width, row.entry.size());
  auto line = [&](std::string_view term, const std::string& hits, const std::string& inside,
                  const std::string& share) {
    char text[80];
    std::snprintf(text, sizeof text, " %10s %10s %7s", hits.c_str(), inside.c_str(), share.c_str());
    return Fit(term, width) + text;
  };
  std::vector<std::string> lines;
  lines.push_back(line("TERM", "HITS", "INSIDE", "SHARE"));
  EntryNoise total{"TOTAL", 0, 0};
  for (const EntryNoise& row : table.rows) {
    lines.push_back(
        line(row.entry, std::to_string(row.hits), std::to_string(row.inside), InsideShare(row)));
    total.hits += row.hits;
    total.inside += row.inside;
  }
  lines.push_back(line(total.entry, std::to_string(total.hits), std::to_string(total.inside),
                       InsideShare(total)));
  return lines;
}

}  // namespace datehunt
