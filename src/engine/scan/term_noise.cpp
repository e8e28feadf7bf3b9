/*
 * Counts how often each search entry hits in a set of files and how many of those hits lie wholly
 * inside longer words, then lays the counts out as a table. MeasureTermNoise runs each line
 * through a LineMatcher and judges a hit by the characters beside its words. Counts gather per
 * file and join the result after the last line, so a read error or a cancel leaves no half-counted
 * file in it.
 */
#include "engine/scan/term_noise.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/scan/hit.h"
#include "engine/scan/line_matcher.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"

namespace datehunt {

namespace {

bool IsWordCharacter(char c) {
  c = AsciiUpper(c);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether every word that made HIT stand inside a longer word of LINE.
bool HitInside(const Hit& hit, std::string_view line) {
  // Without this, a hit with no words would pass the loop untested and count as inside.
  if (hit.word_count == 0) return false;
  for (uint32_t i = 0; i < hit.word_count; ++i) {
    if (!InsideLongerWord(line, hit.words[i].start, hit.words[i].length)) return false;
  }
  return true;
}

}  // namespace

bool InsideLongerWord(std::string_view line, size_t start, size_t length) {
  // A word at either end of LINE lacks a neighbour, and the test keeps both indexes in range. DATE
  // at 2 stands inside "UPDATED", but in "UPDATE" 2 + 4 reaches the size 6.
  if (start == 0 || start + length >= line.size()) return false;
  return IsWordCharacter(line[start - 1]) && IsWordCharacter(line[start + length]);
}

NoiseTable MeasureTermNoise(const NoiseRequest& request) {
  NoiseTable result;
  const TermTable& table = request.table;
  // Maps an entry to its row, as skipped marker lines shift the rows. A skipped entry keeps
  // SIZE_MAX, so no hit may name one.
  std::vector<size_t> row_of(table.entries.size(), SIZE_MAX);
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const std::string& entry = table.entries[i];
    if (table.boolean_mode && IsMarkerEntry(entry)) continue;
    row_of[i] = result.rows.size();
    result.rows.push_back({entry, 0, 0});
  }
  LineMatcher matcher(table, request.fuzzy);
  std::vector<Hit> hits;
  // One file's counts, added to the table only once the file has been read to its end.
  std::vector<EntryNoise> file_rows(result.rows.size());
  for (const std::string& name : request.files) {
    LineReader reader(name);
    if (name.find('\n') != std::string::npos || !reader.ok()) {
      ++result.files_missing;
      continue;
    }
    for (EntryNoise& row : file_rows) row.hits = row.inside = 0;
    uint64_t lines = 0;
    std::string_view line;
    while (reader.Next(line, kMaxSourceLine)) {
      if (request.cancel != nullptr && request.cancel->load(std::memory_order_relaxed)) {
        result.cancelled = true;
        return result;
      }
      ++lines;
      matcher.Match(line, hits);
      for (const Hit& hit : hits) {
        EntryNoise& row = file_rows[row_of[hit.entry]];
        ++row.hits;
        if (HitInside(hit, line)) ++row.inside;
      }
    }
    // Next ends the loop on a failed read as well as at the end of the file, so the two are told
    // apart here.
    if (reader.error() != 0) {
      result.read_errors.push_back(reader.ErrorText(name));
      continue;
    }
    ++result.files_read;
    result.lines += lines;
    for (size_t i = 0; i < file_rows.size(); ++i) {
      result.rows[i].hits += file_rows[i].hits;
      result.rows[i].inside += file_rows[i].inside;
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
  size_t width = 5;  // "TOTAL"
  for (const EntryNoise& row : table.rows) width = std::max(width, row.entry.size());
  auto line = [&](std::string_view term, const std::string& hits, const std::string& inside,
                  const std::string& share) {
    char text[80];
    std::snprintf(text, sizeof text, " %10s %10s %7s", hits.c_str(), inside.c_str(), share.c_str());
    return Fit(term, width) + text;
  };
  std::vector<std::string> lines;
  lines.push_back(line("TERM", "HITS", "INSIDE", "SHARE"));
  // The total share comes from the summed counts, not the shares: 1 of 1 and 0 of 3 give 25.0%.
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
