#include "engine/page/assessment.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/page/assessment_readers.h"
#include "engine/platform/platform.h"
#include "engine/reports/scan_report.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/term_table.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/source/source_reader.h"

namespace datehunt {

namespace {

// Lines shown before and after a hit line.
constexpr uint64_t kContextLines = 2;

// The entries of the scan report in the order the report first names them, with their hits.
struct ReportEntries {
  std::vector<std::string> texts;
  std::vector<uint64_t> hits;
};

// One program of A for each source of the run record, in its order; the indexes of those the
// scan opened, which the report's file headings name in turn.
std::vector<size_t> ProgramsOfTheRun(Assessment& a) {
  std::vector<size_t> opened;
  for (const SourceRecord& s : a.run.sources) {
    ProgramView p;
    p.name = s.name;
    p.state = s.opened ? SourceState::kUnchanged : SourceState::kNotFound;
    p.lines = s.lines;
    if (s.opened) opened.push_back(a.programs.size());
    a.programs.push_back(std::move(p));
  }
  return opened;
}

// How ReadScanReport reads the report.
struct ReportPass {
  // The second reading of an outline: the programs are there already and counted; only their
  // hit lines are given back.
  bool again = false;
  // Called with the index of each program once its part of the report is read; null for none.
  const std::function<void(size_t)>* section_done = nullptr;
  // Whether the hits are kept by program (ReportHits), for a baseline's comparison.
  bool keep_hits = true;
};

// The hits of the scan report into the programs of A (a heading past the OPENED programs adds
// one), with the report's text of each hit line; the entries as ENTRIES numbers them.
ReportHits ReadScanReport(ScanReportReader& reader, const std::vector<size_t>& opened,
                          Assessment& a, ReportEntries& entries, const ReportPass& pass = {}) {
  std::unordered_map<std::string, uint32_t> entry_index;  // by text, into entries
  size_t headings = 0;
  ProgramView* current = nullptr;
  ReportHits report_hits(pass.keep_hits ? a.programs.size() : 0);
  size_t current_at = 0;
  uint32_t entry = 0;
  bool has_entry = false;
  auto done = [&] {
    if (current != nullptr && pass.section_done != nullptr) (*pass.section_done)(current_at);
  };
  ScanReportLine line;
  while (reader.Next(line)) {
    switch (line.kind) {
      case ScanLineKind::kFileHeading: {
        done();
        const std::string name(TrimRight(HeadingFileName(line.text)));
        if (headings < opened.size()) {
          current_at = opened[headings];
        } else if (pass.again) {
          current_at = a.run.sources.size() + (headings - opened.size());
          if (current_at >= a.programs.size()) return report_hits;  // not the outline's report
        } else {
          current_at = a.programs.size();
          a.programs.emplace_back().name = name;
          if (pass.keep_hits) report_hits.emplace_back();
        }
        current = &a.programs[current_at];
        ++headings;
        has_entry = false;
        break;
      }
      case ScanLineKind::kFound: {
        const std::string text(TrimRight(FoundEntryView(line.text)));
        auto [it, added] = entry_index.emplace(text, static_cast<uint32_t>(entries.texts.size()));
        if (added) {
          entries.texts.push_back(text);
          entries.hits.push_back(0);
        }
        entry = it->second;
        has_entry = true;
        break;
      }
      case ScanLineKind::kHit: {
        if (current == nullptr || !has_entry) break;
        uint64_t number = 0;
        for (char c : HitLineDigits(line.text))
          number = number * 10 + static_cast<uint64_t>(c - '0');
        if (current->hit_lines.empty() || current->hit_lines.back().number != number) {
          HitLineView& h = current->hit_lines.emplace_back();
          h.number = number;
          h.text = std::string(TrimRight(HitTextView(line.text)));
        }
        HitLineView& h = current->hit_lines.back();
        if (std::find(h.entries.begin(), h.entries.end(), entry) == h.entries.end()) {
          h.entries.push_back(entry);
        }
        if (!pass.again) {
          ++current->hits;
          if (pass.keep_hits) report_hits[current_at].emplace_back(number, entry);
          ++entries.hits[entry];
          ++a.hits;
        }
        has_entry = false;
        break;
      }
      default:
        break;
    }
  }
  done();
  return report_hits;
}

// Puts ENTRIES into A in the order of the run's table, an entry the table no longer holds after
// them; the new number of each entry, by its number in ENTRIES.
std::vector<uint32_t> PutEntriesInTableOrder(const ReportEntries& entries, Assessment& a) {
  std::unordered_map<std::string, uint32_t> entry_order;
  for (const std::string& e : a.run.entries) {
    entry_order.emplace(std::string(TrimRight(e)), static_cast<uint32_t>(entry_order.size()));
  }
  std::vector<uint32_t> by_order(entries.texts.size());
  for (uint32_t i = 0; i < by_order.size(); ++i) by_order[i] = i;
  auto rank = [&](uint32_t i) {
    auto it = entry_order.find(entries.texts[i]);
    return it == entry_order.end() ? entry_order.size() + i : it->second;
  };
  std::stable_sort(by_order.begin(), by_order.end(),
                   [&](uint32_t x, uint32_t y) { return rank(x) < rank(y); });
  std::vector<uint32_t> renumber(entries.texts.size());
  for (uint32_t k = 0; k < by_order.size(); ++k) {
    renumber[by_order[k]] = k;
    a.entries.push_back(entries.texts[by_order[k]]);
    a.entry_hits.push_back(entries.hits[by_order[k]]);
  }
  return renumber;
}

// The state of P's source at PATH against SOURCE, the scan's record of it (null when it has
// none), by its size and modification time.
void CheckSourceStamp(const std::string& path, const SourceRecord* source, ProgramView& p) {
  std::optional<FileStamp> stamp = StampOf(path);
  if (!stamp) {
    p.state = SourceState::kMissing;
  } else if (source == nullptr || stamp->size != source->size ||
             stamp->modified_ns != source->modified_ns) {
    p.state = SourceState::kChanged;
  }
}

// When P's source at PATH is unchanged, the source's text of each hit line and the lines around
// them.
void ReadContextLines(const std::string& path, ProgramView& p) {
  if (p.state != SourceState::kUnchanged || p.hit_lines.empty()) return;
  LineReader source_reader(path);
  if (!source_reader.ok()) {
    p.state = SourceState::kMissing;
    return;
  }
  std::set<uint64_t> wanted;
  for (const HitLineView& h : p.hit_lines) {
    for (uint64_t n = h.number > kContextLines ? h.number - kContextLines : 1;
         n <= h.number + kContextLines; ++n)
      wanted.insert(n);
  }
  std::string_view text;
  uint64_t number = 0;
  auto hit = p.hit_lines.begin();
  while (!wanted.empty() && source_reader.Next(text, kMaxSourceLine)) {
    ++number;
    if (number > *wanted.rbegin()) break;
    if (!wanted.count(number)) continue;
    while (hit != p.hit_lines.end() && hit->number < number) ++hit;
    std::string kept(TrimRight(text));
    if (hit != p.hit_lines.end() && hit->number == number) {
      hit->text = std::move(kept);
    } else {
      p.context.emplace(number, std::move(kept));
    }
  }
}

// The words of each hit line of P that its entries match, as MATCHER (the scan's) finds them:
// sorted, the overlapping ones joined. FOUND is scratch space.
void MarkWords(const Assessment& a, LineMatcher& matcher, std::vector<Hit>& found, ProgramView& p) {
  for (HitLineView& h : p.hit_lines) {
    matcher.Match(h.text, found);
    std::vector<WordRange> marks;
    for (const Hit& hit : found) {
      const std::string_view e = TrimRight(a.run.entries[hit.entry]);
      bool wanted = false;
      for (uint32_t k : h.entries) wanted = wanted || a.entries[k] == e;
      if (!wanted) continue;
      for (uint32_t w = 0; w < hit.word_count; ++w) marks.push_back(hit.words[w]);
    }
    std::sort(marks.begin(), marks.end(),
              [](WordRange x, WordRange y) { return x.start < y.start; });
    for (const WordRange& m : marks) {
      if (m.start + m.length > h.text.size()) continue;
      if (!h.marks.empty() && m.start < h.marks.back().start + h.marks.back().length) {
        WordRange& last = h.marks.back();
        last.length = std::max(last.start + last.length, m.start + m.length) - last.start;
      } else {
        h.marks.push_back(m);
      }
    }
  }
}

// The warnings of the reports made from another scan than A's, or from none, then those of
// CHANGED and MISSING sources and of a report that does not hold the run's hits.
void WarnOutOfStep(const DataDir& dir, size_t changed, size_t missing, Assessment& a) {
  const std::string id = a.run.Id();
  const std::pair<std::string_view, std::string_view> reports[] = {
      {kMapRunFile, "cross reference"}, {kSummaryRunFile, "summary"}, {kStatRunFile, "statistics"}};
  for (const auto& [file, label] : reports) {
    std::optional<ReportRunRecord> r = ReadReportRunRecord(dir, file);
    if (file == kStatRunFile && r && r->has_factors) {
      a.factors = {r->cost_per_line_cents, r->hourly_rate, r->hours_per_year};
      a.factors_from_statistics = true;
    }
    const std::string name(label);
    if (!r) {
      a.warnings.push_back("No " + name + " has been made from this scan.");
    } else if (r->scan_id != id) {
      a.warnings.push_back(r->run_time < a.run.run_time
                               ? "The " + name +
                                     " is older than this scan: it was made from an earlier one."
                               : "The " + name + " was made from another scan than this one.");
    }
  }
  if (changed > 0) {
    a.warnings.push_back(std::to_string(changed) +
                         (changed == 1 ? " source has" : " sources have") +
                         " changed since the scan: their hits are shown as the scan report holds "
                         "them, without the lines around them.");
  }
  if (missing > 0) {
    a.warnings.push_back(std::to_string(missing) + (missing == 1 ? " source is" : " sources are") +
                         " no longer there or cannot be read.");
  }
  if (a.hits != a.run.hits) {
    a.warnings.push_back("The scan report holds " + std::to_string(a.hits) +
                         " hits but the scan's run record " + std::to_string(a.run.hits) +
                         ": the report was changed after the scan.");
  }
}

// The matcher of the scan of RUN, to mark the words in each hit line.
LineMatcher ScanMatcher(const ScanRunRecord& run) {
  TermTable table;
  table.entries = run.entries;
  table.boolean_mode = run.boolean_mode;
  return LineMatcher(table, FuzzyBoxes{run.constrained, run.pct75, run.pct50, run.pct25});
}

// LoadAssessment, the source lines read when WITH_LINES.
Result<Assessment> Load(const std::string& data_dir, const Baseline* baseline,
                        const std::string& source_root, const std::atomic<bool>* cancel,
                        bool with_lines) {
  const DataDir dir(data_dir);
  std::optional<ScanRunRecord> record = ReadScanRunRecord(dir);
  if (!record) {
    return Error{std::string(kScanRunFile) +
                 " is missing or unreadable: the last scan left no run record. Scan again to "
                 "make the page."};
  }
  ScanReportReader reader(dir.Input(kScanReportFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};

  Assessment a;
  a.run = std::move(*record);
  const std::vector<size_t> opened = ProgramsOfTheRun(a);
  ReportEntries entries;
  // An outline without a baseline lets each program's hit lines go once its part of the report
  // is read, keeping what the index shows of them.
  const bool release = !with_lines && baseline == nullptr;
  const std::function<void(size_t)> let_go = [&a](size_t index) {
    ProgramView& p = a.programs[index];
    std::set<uint32_t> seen;
    for (const HitLineView& h : p.hit_lines) seen.insert(h.entries.begin(), h.entries.end());
    p.hit_entries.assign(seen.begin(), seen.end());
    p.released_lines = p.hit_lines.size();
    std::vector<HitLineView>().swap(p.hit_lines);
  };
  ReportPass pass;
  if (release) {
    pass.section_done = &let_go;
    pass.keep_hits = false;
  }
  ReportHits report_hits = ReadScanReport(reader, opened, a, entries, pass);
  report_hits.resize(a.programs.size());
  const std::vector<uint32_t> renumber = PutEntriesInTableOrder(entries, a);

  LineMatcher matcher = ScanMatcher(a.run);
  std::vector<Hit> found;

  size_t changed = 0;
  size_t missing = 0;
  for (size_t pi = 0; pi < a.programs.size(); ++pi) {
    ProgramView& p = a.programs[pi];
    for (HitLineView& h : p.hit_lines) {
      for (uint32_t& e : h.entries) e = renumber[e];
    }
    for (uint32_t& e : p.hit_entries) e = renumber[e];
    std::sort(p.hit_entries.begin(), p.hit_entries.end());
    for (auto& hit : report_hits[pi]) hit.second = renumber[hit.second];
    a.distinct_lines += p.distinct_lines();
    if (p.state == SourceState::kNotFound) continue;
    if (cancel != nullptr && cancel->load()) continue;
    const SourceRecord* source = pi < a.run.sources.size() ? &a.run.sources[pi] : nullptr;
    const std::string path = SourcePath(a.run, p.name);
    CheckSourceStamp(path, source, p);
    if (with_lines) {
      ReadContextLines(path, p);
      MarkWords(a, matcher, found, p);
    }
    if (p.state == SourceState::kChanged) ++changed;
    if (p.state == SourceState::kMissing) ++missing;
  }

  ReadCopyReport(dir, a);
  WarnOutOfStep(dir, changed, missing, a);
  if (baseline != nullptr) CompareWithBaseline(dir, *baseline, source_root, report_hits, a);
  return a;
}

}  // namespace

Result<Assessment> LoadAssessment(const std::string& data_dir, const Baseline* baseline,
                                  const std::string& source_root, const std::atomic<bool>* cancel) {
  return Load(data_dir, baseline, source_root, cancel, true);
}

Result<Assessment> LoadAssessmentOutline(const std::string& data_dir, const Baseline* baseline,
                                         const std::string& source_root,
                                         const std::atomic<bool>* cancel) {
  return Load(data_dir, baseline, source_root, cancel, false);
}

Status ReadProgramHits(const std::string& data_dir, Assessment& a,
                       const std::function<void(size_t)>& each) {
  bool released = false;
  for (const ProgramView& p : a.programs) released = released || p.released_lines > 0;
  if (!released) {
    for (size_t i = 0; i < a.programs.size(); ++i) each(i);
    return {};
  }
  const DataDir dir(data_dir);
  ScanReportReader reader(dir.Input(kScanReportFile));
  if (!reader.ok()) return Error{std::string(kScanReportMissing)};
  std::vector<size_t> opened;
  for (size_t i = 0; i < a.run.sources.size(); ++i) {
    if (a.run.sources[i].opened) opened.push_back(i);
  }
  std::unordered_map<std::string_view, uint32_t> by_text;  // into a.entries
  for (uint32_t i = 0; i < a.entries.size(); ++i) by_text.emplace(a.entries[i], i);
  ReportEntries entries;
  size_t next = 0;  // the programs before it have been given
  const std::function<void(size_t)> give = [&](size_t index) {
    ProgramView& p = a.programs[index];
    for (HitLineView& h : p.hit_lines) {
      for (uint32_t& e : h.entries) {
        auto it = by_text.find(entries.texts[e]);
        e = it == by_text.end() ? 0 : it->second;
      }
    }
    for (; next <= index; ++next) each(next);
    std::vector<HitLineView>().swap(p.hit_lines);
  };
  ReportPass pass;
  pass.again = true;
  pass.section_done = &give;
  pass.keep_hits = false;
  ReadScanReport(reader, opened, a, entries, pass);
  for (; next < a.programs.size(); ++next) each(next);
  return {};
}

ProgramLines::ProgramLines(const Assessment& a) : matcher_(ScanMatcher(a.run)) {}

void ProgramLines::Read(const Assessment& a, ProgramView& p) {
  if (p.state != SourceState::kUnchanged) return;
  ReadContextLines(SourcePath(a.run, p.name), p);
  MarkWords(a, matcher_, found_, p);
}

void ProgramLines::Drop(ProgramView& p) {
  std::map<uint64_t, std::string>().swap(p.context);
  for (HitLineView& h : p.hit_lines) {
    std::string().swap(h.text);
    std::vector<WordRange>().swap(h.marks);
  }
}

}  // namespace datehunt
