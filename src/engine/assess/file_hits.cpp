/*
 * Finds out from the last scan report which lines of one source file were hit and by which
 * entries, and marks the words on those lines that caused the hits. ReportedHitLines reads the
 * report from top to bottom and gives the hits by line. A WordMarker built from them sets up a
 * matcher like that of the scan, and Marks runs it on the text of a line, keeping only words of
 * entries the report names for that line.
 */
#include "engine/assess/file_hits.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/formats/run_record.h"
#include "engine/formats/scan_report_layout.h"
#include "engine/formats/whole_names.h"
#include "engine/reports/scan_report.h"
#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace sr = scan_report;

std::vector<FileHitLine> ReportedHitLines(const DataDir& dir, std::string_view file_name) {
  ScanReportReader reader(dir.Input(kScanReportFile));
  if (!reader.ok()) return {};
  const WholeNames names = WholeNames::Load(dir.root().string());
  // Keyed by line number, so that hits of several entries on one line are gathered together and
  // the result comes out in ascending order, whatever their order in the report.
  std::map<uint64_t, std::vector<std::string>> lines;
  ScanReportLine line;
  size_t number = 0;  // of the next file heading
  bool in_file = false;
  std::string entry;
  while (reader.Next(line)) {
    switch (line.kind) {
      case ScanLineKind::kFileHeading: {
        // A heading may hold a name cut to the width of its column. When a list of whole names
        // exists, the heading's number and the cut name together find the full one, so number must
        // go up at every heading, including those of other files.
        const std::string cut = HeadingFileName(line.text);
        const std::string_view whole =
            names.size() > 0 ? names.Resolve(number, cut, sr::kFileNameWidth) : TrimRight(cut);
        in_file = whole == file_name;
        ++number;
        entry.clear();
        break;
      }
      case ScanLineKind::kFound:
        // Holds for all hits that follow, until the next found line or file heading.
        entry = std::string(TrimRight(FoundEntryView(line.text)));
        break;
      case ScanLineKind::kHit: {
        if (!in_file) break;
        const std::string_view digits = HitLineDigits(line.text);
        const uint64_t at = std::stoull(std::string(digits));
        std::vector<std::string>& found = lines[at];
        if (!entry.empty() && std::find(found.begin(), found.end(), entry) == found.end()) {
          found.push_back(entry);
        }
        break;
      }
      default:
        // A new run starts its file headings from zero again, and the numbers must stay in step
        // with that for Resolve.
        if (line.text.starts_with(sr::kRunTitle)) number = 0;
        break;
    }
  }
  std::vector<FileHitLine> hits;
  hits.reserve(lines.size());
  for (auto& [at, entries] : lines) {
    // Hits with line number 0 are dropped, as they point to no line.
    if (at > 0) hits.push_back({at, std::move(entries)});
  }
  return hits;
}

WordMarker::WordMarker(const DataDir& dir, const std::vector<FileHitLine>& hits) {
  TermTable table;
  FuzzyBoxes boxes;
  // The record of the run is preferred because it holds the fuzzy settings too. Without it the
  // entries are taken from the hits, each once in order of first appearance, and the boxes keep
  // their initial values.
  if (std::optional<ScanRunRecord> run = ReadScanRunRecord(dir)) {
    table.entries = run->entries;
    table.boolean_mode = run->boolean_mode;
    boxes = FuzzyBoxes{run->constrained, run->pct75, run->pct50, run->pct25};
  } else {
    std::set<std::string> seen;
    std::vector<std::string> lines;
    for (const FileHitLine& hit : hits) {
      for (const std::string& e : hit.entries) {
        if (seen.insert(e).second) lines.push_back(e);
      }
    }
    table = TermTableOfLines(lines);
  }
  // Leaves matcher_ empty, and Marks then returns no words.
  if (table.entries.empty()) return;
  // Must stay in the order of table.entries, as Marks looks entries up by the index in a Hit. They
  // are trimmed like those from the report, or the comparison there would fail on trailing blanks.
  for (const std::string& e : table.entries) entries_.emplace_back(TrimRight(e));
  matcher_.emplace(table, boxes);
}

std::vector<WordRange> WordMarker::Marks(std::string_view line, const FileHitLine& hit) {
  if (!matcher_) return {};
  matcher_->Match(line.substr(0, std::min(line.size(), kMaxSourceLine)), found_);
  std::vector<WordRange> words;
  for (const Hit& h : found_) {
    const std::string& entry = entries_[h.entry];
    if (std::find(hit.entries.begin(), hit.entries.end(), entry) == hit.entries.end()) continue;
    for (uint32_t w = 0; w < h.word_count; ++w) {
      // Skips empty words and any range that would reach past the end of the line.
      if (h.words[w].length > 0 && h.words[w].start + h.words[w].length <= line.size()) {
        words.push_back(h.words[w]);
      }
    }
  }
  std::sort(words.begin(), words.end(), [](WordRange x, WordRange y) { return x.start < y.start; });
  std::vector<WordRange> joined;
  for (const WordRange& w : words) {
    // Joins ranges that overlap or touch, which works only because they are sorted by start. Start
    // 3 with length 4 ends at 7; a next range with start 5 and length 6 ends at 11, so the two
    // become start 3 with length 8.
    if (!joined.empty() && w.start <= joined.back().start + joined.back().length) {
      WordRange& last = joined.back();
      last.length = std::max(last.start + last.length, w.start + w.length) - last.start;
    } else {
      joined.push_back(w);
    }
  }
  return joined;
}

}  // namespace datehunt
