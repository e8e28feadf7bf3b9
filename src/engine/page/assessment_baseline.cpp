/*
 * Compares the hits of a scan with an earlier run's by fingerprint and writes the outcome into the
 * assessment. A first pass takes the programs in turn, reads a source again for the text of its
 * hit lines and looks their fingerprints up in the baseline: a hit without a match is new. The
 * matches mark the baseline's hits as found, so a second pass over the baseline can count the
 * unmarked ones as absent. That pass needs the marks and paths of the whole first one.
 */
#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/page/assessment_readers.h"
#include "engine/scan/fingerprint.h"
#include "engine/scan/matcher.h"
#include "engine/shell/list_file.h"
#include "engine/source/source_format.h"
#include "engine/source/source_reader.h"

namespace datehunt {

void CompareWithBaseline(const DataDir& dir, const Baseline& baseline,
                         const std::string& source_root, const ReportHits& report_hits,
                         Assessment& a) {
  a.has_baseline = true;
  const std::string root = SourceRootOf(source_root.empty() ? a.run.folder : source_root);
  const std::vector<std::string> formats = ReadListFile(dir.File(kScanFormatFile));
  std::vector<bool> found(baseline.size(), false);
  std::unordered_map<std::string, size_t> program_at;  // by fingerprint path
  size_t unread = 0;
  for (size_t pi = 0; pi < a.programs.size(); ++pi) {
    ProgramView& p = a.programs[pi];
    if (p.state == SourceState::kNotFound) continue;
    const std::string path = SourcePath(a.run, p.name);
    const std::string relative = FingerprintPath(root, path);
    // Recorded before programs without hits are skipped, so that a program whose hits are all gone
    // still gets its absent hits below.
    program_at.emplace(relative, pi);
    const auto& hits = pi < report_hits.size() ? report_hits[pi] : ReportHits::value_type();
    if (hits.empty()) continue;
    // The lines of the hits, as the scan read them, and which part of them counts.
    std::map<uint64_t, std::string> texts;
    bool fixed = false;
    bool read = false;
    if (p.state == SourceState::kUnchanged) {
      const ScannedReading how = FindScannedReading(formats, p.name).value_or(ScannedReading{});
      Result<SourceReading> reading = SourceReading::Prepare(how.encoding, how.record_length);
      const FingerprintArea area = FingerprintAreaOf(how.format);
      fixed = area == FingerprintArea::kColumns7To72;
      if (reading.ok()) {
        // Makes an empty text for each hit line, sorted and without duplicates, so one forward
        // pass over the source can fill them all.
        for (const auto& hit : hits) texts[hit.first];
        SourceReader reader(path, *reading);
        bool fixed_lines = true;
        std::string_view line;
        uint64_t number = 0;
        auto wanted = texts.begin();
        while (reader.ok() && reader.Next(line, kMaxSourceLine)) {
          ++number;
          // Here a single line that is not fixed format decides for the whole file, so it is read
          // to its end; otherwise reading stops after the last wanted line.
          if (area == FingerprintArea::kDecidedByLines) {
            fixed_lines = fixed_lines && FixedFormatLine(line);
          } else if (wanted == texts.end()) {
            break;
          }
          if (wanted != texts.end() && wanted->first == number) (wanted++)->second = line;
        }
        // A source that ends before the last hit line, or fails on the way, counts as unread.
        read = reader.ok() && reader.error() == 0 && wanted == texts.end();
        if (area == FingerprintArea::kDecidedByLines) fixed = fixed_lines;
      }
    }
    if (!read) ++unread;
    FileFingerprints fingerprints(relative);
    std::string text;
    for (const auto& [number, e] : hits) {
      // Stays -1 for an unread source, so its hits all fall through to the new ones.
      int64_t at = -1;
      if (read) {
        FingerprintText(texts[number], fixed, text);
        at = baseline.Find(fingerprints.Next(a.entries[e], text));
      }
      if (at >= 0) {
        found[static_cast<size_t>(at)] = true;
        continue;
      }
      auto h = std::find_if(p.hit_lines.begin(), p.hit_lines.end(),
                            [n = number](const HitLineView& v) { return v.number == n; });
      if (h != p.hit_lines.end()) h->new_entries.push_back(e);
      ++p.new_hits;
      ++a.baseline_new;
    }
  }
  for (size_t i = 0; i < baseline.size(); ++i) {
    const Baseline::Hit& b = baseline.hit(i);
    if (found[i] || b.replaced) continue;
    ++a.baseline_absent;
    // JSON Lines name a file as their scan did, from the folder it ran in; SARIF below the
    // source root, or by its whole path.
    std::string path = Baseline::PathOfUri(b.path);
    if (!b.from_sarif) path = FingerprintPath(root, SourcePath(a.run, b.path));
    if (auto it = program_at.find(path); it != program_at.end()) {
      ++a.programs[it->second].absent_hits;
    }
  }
  if (unread > 0) {
    a.warnings.push_back(std::to_string(unread) + (unread == 1 ? " source" : " sources") +
                         " cannot be read as the scan read it: " +
                         (unread == 1 ? "its hits are" : "their hits are") +
                         " counted as new against the baseline.");
  }
}

}  // namespace datehunt
