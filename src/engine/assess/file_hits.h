// The hits of one file as the last scan reported them, and the words that made each of its lines
// hit, found again by the scan's own matcher: what the file viewer marks and walks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/hit.h"
#include "engine/scan/line_matcher.h"
#include "engine/shell/data_dir.h"

namespace datehunt {

struct FileHitLine {
  uint64_t number = 0;               // the line's number in the file, from 1
  std::vector<std::string> entries;  // the entries the report found on it, as it holds them
};

// The hit lines of FILE_NAME (the whole name) in the scan report of DIR, in line order, each
// once: the hits under every file heading that names that file (by its whole name in
// scannames.txt, else by the name the heading holds). None when the report is missing.
std::vector<FileHitLine> ReportedHitLines(const DataDir& dir, std::string_view file_name);

// Finds the words of a hit line with the search table and fuzzy boxes of the last scan (its run
// record); without a run record, with the entries the report names and no box on.
class WordMarker {
 public:
  WordMarker(const DataDir& dir, const std::vector<FileHitLine>& hits);

  // The byte ranges of LINE (as the scan read it) of the words that made the entries of HIT
  // match, in order of their start; ranges that overlap or touch are joined.
  std::vector<WordRange> Marks(std::string_view line, const FileHitLine& hit);

 private:
  std::vector<std::string> entries_;  // the table's entries, to tell a hit's entry
  std::optional<LineMatcher> matcher_;
  std::vector<Hit> found_;
};

}  // namespace datehunt
