#include "engine/page/html_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <ctime>
#include <set>
#include <unordered_map>

#include "engine/formats/json_writer.h"
#include "engine/formats/utf8.h"
#include "engine/page/html_assets.h"
#include "engine/platform/platform.h"
#include "engine/reports/scan_report.h"
#include "engine/scan/fingerprint.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/source_format.h"
#include "engine/scan/term_table.h"
#include "engine/shell/atomic_file.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/list_file.h"
#include "engine/shell/source_reader.h"

namespace datehunt {

namespace {

// Lines shown before and after a hit line.
constexpr uint64_t kContextLines = 2;
// Bars of the two program charts.
constexpr size_t kChartPrograms = 20;
// Bars of the entry chart.
constexpr size_t kChartEntries = 30;

void AppendHtml(std::string& out, std::string_view text) {
  EachCharacter(text, [&](std::string_view ch) {
    switch (ch[0]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20 && ch[0] != '\t') {
          out += "&#xFFFD;";
        } else {
          out += ch;
        }
    }
  });
}

std::string Grouped(uint64_t v) {
  std::string digits = std::to_string(v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string Fixed(uint64_t scaled, unsigned decimals) {
  uint64_t unit = 1;
  for (unsigned i = 0; i < decimals; ++i) unit *= 10;
  std::string frac = std::to_string(scaled % unit);
  frac.insert(0, decimals - frac.size(), '0');
  return Grouped(scaled / unit) + "." + frac;
}

std::string Money(uint64_t whole) {
  return "$" + Grouped(whole);
}

std::string Percent(uint64_t part, uint64_t whole) {
  if (whole == 0) return "0.0%";
  const uint64_t tenths = (part * 1000 + whole / 2) / whole;
  return Fixed(tenths, 1) + "%";
}

std::string RunDate(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  const std::tm tm = platform::CalendarTime(t, true);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendHtml(out, text);
  return out;
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// ---- The page ----

struct Bar {
  std::string label;
  uint64_t value = 0;
  std::string shown;  // the value as the bar's label says it
  std::string href;
};

// A horizontal bar chart: a title, the bars with their labels, the value axis with its label,
// and a text alternative listing every bar.
void AppendBarChart(std::string& out, std::string_view id, std::string_view title,
                    std::string_view axis, const std::vector<Bar>& bars, uint64_t max_value,
                    std::string_view max_label) {
  constexpr int kLabelWidth = 190;
  constexpr int kPlotWidth = 300;
  constexpr int kBarHeight = 18;
  constexpr int kGap = 4;
  const int height = static_cast<int>(bars.size()) * (kBarHeight + kGap) + 44;
  const int width = kLabelWidth + kPlotWidth + 80;
  out += "<figure><figcaption id=\"" + std::string(id) + "-t\">";
  AppendHtml(out, title);
  out += "</figcaption>\n<svg id=\"" + std::string(id) + "\" role=\"img\" aria-labelledby=\"" +
         std::string(id) + "-t " + std::string(id) + "-d\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">";
  out += "<title>";
  AppendHtml(out, title);
  out += "</title><desc id=\"" + std::string(id) + "-d\">";
  if (bars.empty()) out += "No data.";
  for (size_t i = 0; i < bars.size(); ++i) {
    if (i > 0) out += "; ";
    AppendHtml(out, bars[i].label);
    out += ": ";
    AppendHtml(out, bars[i].shown);
  }
  out += "</desc>";
  const uint64_t top = std::max<uint64_t>(max_value, 1);
  for (size_t i = 0; i < bars.size(); ++i) {
    const int y = static_cast<int>(i) * (kBarHeight + kGap) + 4;
    const int w = static_cast<int>(bars[i].value * kPlotWidth / top);
    std::string label = bars[i].label;
    if (label.size() > 28) label = "\xE2\x80\xA6" + label.substr(label.size() - 27);
    if (!bars[i].href.empty()) out += "<a href=\"" + bars[i].href + "\" class=\"bar-link\">";
    out += "<text x=\"" + std::to_string(kLabelWidth - 6) + "\" y=\"" +
           std::to_string(y + kBarHeight - 5) + "\" text-anchor=\"end\">";
    AppendHtml(out, label);
    out += "</text><rect class=\"bar\" x=\"" + std::to_string(kLabelWidth) + "\" y=\"" +
           std::to_string(y) + "\" width=\"" + std::to_string(std::max(w, 1)) + "\" height=\"" +
           std::to_string(kBarHeight) + "\"><title>";
    AppendHtml(out, bars[i].label + ": " + bars[i].shown);
    out += "</title></rect><text x=\"" + std::to_string(kLabelWidth + std::max(w, 1) + 4) +
           "\" y=\"" + std::to_string(y + kBarHeight - 5) + "\">";
    AppendHtml(out, bars[i].shown);
    out += "</text>";
    if (!bars[i].href.empty()) out += "</a>";
  }
  const int axis_y = static_cast<int>(bars.size()) * (kBarHeight + kGap) + 6;
  out += "<line class=\"axis\" x1=\"" + std::to_string(kLabelWidth) + "\" y1=\"2\" x2=\"" +
         std::to_string(kLabelWidth) + "\" y2=\"" + std::to_string(axis_y) + "\"/>";
  out += "<line class=\"axis\" x1=\"" + std::to_string(kLabelWidth) + "\" y1=\"" +
         std::to_string(axis_y) + "\" x2=\"" + std::to_string(kLabelWidth + kPlotWidth) +
         "\" y2=\"" + std::to_string(axis_y) + "\"/>";
  out += "<text x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(axis_y + 14) +
         "\">0</text>";
  out += "<text x=\"" + std::to_string(kLabelWidth + kPlotWidth) + "\" y=\"" +
         std::to_string(axis_y + 14) + "\" text-anchor=\"end\">";
  AppendHtml(out, max_label);
  out += "</text><text x=\"" + std::to_string(kLabelWidth + kPlotWidth / 2) + "\" y=\"" +
         std::to_string(axis_y + 32) + "\" text-anchor=\"middle\">";
  AppendHtml(out, axis);
  out += "</text></svg></figure>\n";
}

std::string StateNote(SourceState state) {
  switch (state) {
    case SourceState::kUnchanged:
      return "";
    case SourceState::kChanged:
      return "This source has changed since the scan: each hit shows the scan report's text "
             "(upper case, its first 100 characters), without the lines around it.";
    case SourceState::kMissing:
      return "This source is no longer there: each hit shows the scan report's text (upper "
             "case, its first 100 characters), without the lines around it.";
    case SourceState::kNotFound:
      return "The scan could not open this file.";
  }
  return "";
}

void AppendFact(std::string& out, std::string_view term, std::string_view value) {
  out += "<dt>";
  AppendHtml(out, term);
  out += "</dt><dd>";
  AppendHtml(out, value);
  out += "</dd>\n";
}

std::string OptionsText(const ScanRunRecord& r) {
  std::string fuzzy;
  if (r.constrained) fuzzy += "constrained, ";
  if (r.pct75) fuzzy += "75%, ";
  if (r.pct50) fuzzy += "50%, ";
  if (r.pct25) fuzzy += "25%, ";
  std::string out =
      fuzzy.empty() ? "no fuzzy search" : "fuzzy search " + fuzzy.substr(0, fuzzy.size() - 2);
  if (r.comment_column > 0) {
    out += "; comment lines bypassed (column " + std::to_string(r.comment_column) + ", code \"" +
           std::string(TrimRight(r.comment_code)) + "\")";
  }
  if (r.from_environment_division) out += "; from the ENVIRONMENT DIVISION on";
  out += r.boolean_mode ? "; boolean phrases" : "; plain terms";
  return out;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  return Escaped(text);
}

std::string HtmlLimitMessage(uint64_t hits, uint64_t limit, HtmlLimitAdvice advice) {
  const std::string head = "The HTML page was not written: the last scan has " + Grouped(hits) +
                           " hits, more than the limit of " + Grouped(limit);
  if (advice == HtmlLimitAdvice::kWindow) {
    return head +
           ". Narrow the scan to fewer files or fewer entries, or write the page with "
           "dhbatch report --html FILE --html-max-hits N.";
  }
  return head +
         " (--html-max-hits). Narrow the scan with --include or fewer entries, or raise "
         "--html-max-hits.";
}

// The figures of copyprt.txt for the programs and copybooks of A, matched by their names;
// nothing when the report names no copybook (the scan did not follow COPY statements).
void ReadCopyReport(const DataDir& dir, Assessment& a) {
  LineReader reader(dir.Input(kCopyReportFile));
  if (!reader.ok()) return;
  std::unordered_map<std::string, size_t> by_name;
  for (size_t i = 0; i < a.programs.size(); ++i) by_name.emplace(a.programs[i].name, i);
  std::unordered_map<std::string, std::set<uint64_t>> book_lines;  // hit lines by copybook
  struct Program {
    size_t view;
    std::vector<std::string> rests;  // of its "Replaced" lines
  };
  std::vector<Program> programs;
  auto digits = [](std::string_view t, uint64_t& n) {
    size_t k = 0;
    n = 0;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9')
      n = n * 10 + static_cast<uint64_t>(t[k++] - '0');
    return k;
  };
  enum class Group { kNone, kCopybook, kProgram, kUnknown };
  Group group = Group::kNone;
  std::string book;
  ProgramView* view = nullptr;
  std::string_view line;
  bool head = true;  // the title and the blank line after it
  while (reader.Next(line)) {
    if (head) {
      if (line.empty()) head = false;
      continue;
    }
    if (!line.empty() && line.find_first_not_of('-') == std::string_view::npos) {
      group = Group::kNone;
      view = nullptr;
      continue;
    }
    if (group == Group::kNone) {
      auto it = by_name.end();
      if (line.rfind("Copybook ", 0) == 0) {
        group = Group::kCopybook;
        book = std::string(line.substr(9));
        book_lines[book];
        it = by_name.find(book);
      } else if (line.rfind("Program ", 0) == 0) {
        group = Group::kProgram;
        it = by_name.find(std::string(line.substr(8)));
        if (it != by_name.end()) programs.push_back({it->second, {}});
      } else {
        group = Group::kUnknown;
      }
      view = it == by_name.end() ? nullptr : &a.programs[it->second];
      if (view != nullptr && group == Group::kCopybook) view->copybook = true;
      if (group == Group::kProgram && view == nullptr) group = Group::kUnknown;
      continue;
    }
    uint64_t n = 0;
    if (group == Group::kCopybook) {
      if (line.rfind("Included by ", 0) == 0) {
        if (view != nullptr) view->included_by.emplace_back(line.substr(12));
      } else if (size_t k = digits(line, n); k > 0 && line.substr(k, 2) == "  ") {
        book_lines[book].insert(n);
      }
    } else if (group == Group::kProgram) {
      if (line.rfind("From ", 0) == 0) {
        const size_t colon = line.rfind(": ");
        if (colon == std::string_view::npos || colon < 5) continue;
        const std::string_view count = line.substr(colon + 2);
        if (digits(count, n) != count.size() || count.empty()) continue;
        view->copybooks.emplace_back(std::string(line.substr(5, colon - 5)), n);
        view->copybook_hits += n;
      } else if (line.rfind("Replaced ", 0) == 0) {
        const std::string_view rest = line.substr(9);
        const size_t k = digits(rest, n);
        if (k == 0 || k >= rest.size() || rest[k] != ' ') continue;
        ++view->replaced_hits;
        programs.back().rests.emplace_back(rest.substr(k + 1));
      }
    }
  }
  if (book_lines.empty()) return;
  a.has_copybooks = true;
  for (const Program& p : programs) {
    ProgramView& v = a.programs[p.view];
    for (const auto& [name, hits] : v.copybooks) v.copybook_lines += book_lines[name].size();
    // A replaced hit's copybook is one of the program's: the longest name that fits
    // "NAME:MMMMMM " decides where the name ends.
    std::set<std::pair<std::string, uint64_t>> extra;
    for (const std::string& rest : p.rests) {
      const std::pair<std::string, uint64_t>* best = nullptr;
      uint64_t best_line = 0;
      for (const auto& c : v.copybooks) {
        const std::string& name = c.first;
        if (rest.size() <= name.size() + 1 || rest.compare(0, name.size(), name) != 0 ||
            rest[name.size()] != ':')
          continue;
        uint64_t m = 0;
        const size_t k = digits(std::string_view(rest).substr(name.size() + 1), m);
        if (k == 0 || (name.size() + 1 + k < rest.size() && rest[name.size() + 1 + k] != ' '))
          continue;
        if (best == nullptr || name.size() > best->first.size()) {
          best = &c;
          best_line = m;
        }
      }
      if (best != nullptr && book_lines[best->first].count(best_line) == 0) {
        extra.emplace(best->first, best_line);
      }
    }
    v.copybook_lines += extra.size();
  }
}

namespace {

// The hits of the scan report, by program (as Assessment::programs) and in the report's order:
// the line number and the entry (an index into Assessment::entries) of each.
using ReportHits = std::vector<std::vector<std::pair<uint64_t, uint32_t>>>;

// Marks the hits of A new or unchanged against BASELINE by their fingerprints, made as the scan
// makes them: each program is read again as the scan read it (scanfmt.txt), its path taken
// below SOURCE_ROOT (empty: the folder the scan ran in). A source changed since the scan cannot
// be fingerprinted: its hits count as new, and a warning says so. The baseline's hits not found
// are absent, each counted for the program its path names; the hits only under REPLACING, which
// have no line on the page, are left out of the comparison.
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
        for (const auto& hit : hits) texts[hit.first];
        SourceReader reader(path, *reading);
        bool fixed_lines = true;
        std::string_view line;
        uint64_t number = 0;
        auto wanted = texts.begin();
        while (reader.ok() && reader.Next(line, kMaxSourceLine)) {
          ++number;
          if (area == FingerprintArea::kDecidedByLines) {
            fixed_lines = fixed_lines && FixedFormatLine(line);
          } else if (wanted == texts.end()) {
            break;
          }
          if (wanted != texts.end() && wanted->first == number) (wanted++)->second = line;
        }
        read = reader.ok() && reader.error() == 0 && wanted == texts.end();
        if (area == FingerprintArea::kDecidedByLines) fixed = fixed_lines;
      }
    }
    if (!read) ++unread;
    FileFingerprints fingerprints(relative);
    std::string text;
    for (const auto& [number, e] : hits) {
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

}  // namespace

Result<Assessment> LoadAssessment(const std::string& data_dir, const Baseline* baseline,
                                  const std::string& source_root, const std::atomic<bool>* cancel) {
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
  std::vector<size_t> opened;
  for (const SourceRecord& s : a.run.sources) {
    ProgramView p;
    p.name = s.name;
    p.state = s.opened ? SourceState::kUnchanged : SourceState::kNotFound;
    p.lines = s.lines;
    if (s.opened) opened.push_back(a.programs.size());
    a.programs.push_back(std::move(p));
  }

  // The entries in table order; an entry the table no longer holds follows them.
  std::unordered_map<std::string, uint32_t> entry_order;
  for (const std::string& e : a.run.entries) {
    entry_order.emplace(std::string(TrimRight(e)), static_cast<uint32_t>(entry_order.size()));
  }
  std::unordered_map<std::string, uint32_t> entry_index;  // by text, into raw_entries
  std::vector<std::string> raw_entries;
  std::vector<uint64_t> raw_hits;

  size_t headings = 0;
  ProgramView* current = nullptr;
  ReportHits report_hits(a.programs.size());  // the entries still as in raw_entries
  size_t current_at = 0;
  uint32_t entry = 0;
  bool has_entry = false;
  ScanReportLine line;
  while (reader.Next(line)) {
    switch (line.kind) {
      case ScanLineKind::kFileHeading: {
        const std::string name(TrimRight(HeadingFileName(line.text)));
        if (headings < opened.size()) {
          current_at = opened[headings];
        } else {
          current_at = a.programs.size();
          a.programs.emplace_back().name = name;
          report_hits.emplace_back();
        }
        current = &a.programs[current_at];
        ++headings;
        has_entry = false;
        break;
      }
      case ScanLineKind::kFound: {
        const std::string text(TrimRight(FoundEntryView(line.text)));
        auto [it, added] = entry_index.emplace(text, static_cast<uint32_t>(raw_entries.size()));
        if (added) {
          raw_entries.push_back(text);
          raw_hits.push_back(0);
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
        ++current->hits;
        report_hits[current_at].emplace_back(number, entry);
        ++raw_hits[entry];
        ++a.hits;
        has_entry = false;
        break;
      }
      default:
        break;
    }
  }

  // Renumber the entries into table order.
  std::vector<uint32_t> by_order(raw_entries.size());
  for (uint32_t i = 0; i < by_order.size(); ++i) by_order[i] = i;
  auto rank = [&](uint32_t i) {
    auto it = entry_order.find(raw_entries[i]);
    return it == entry_order.end() ? entry_order.size() + i : it->second;
  };
  std::stable_sort(by_order.begin(), by_order.end(),
                   [&](uint32_t x, uint32_t y) { return rank(x) < rank(y); });
  std::vector<uint32_t> renumber(raw_entries.size());
  for (uint32_t k = 0; k < by_order.size(); ++k) {
    renumber[by_order[k]] = k;
    a.entries.push_back(raw_entries[by_order[k]]);
    a.entry_hits.push_back(raw_hits[by_order[k]]);
  }

  // The matcher of the scan, to mark the words in each hit line.
  TermTable table;
  table.entries = a.run.entries;
  table.boolean_mode = a.run.boolean_mode;
  FuzzyBoxes boxes{a.run.constrained, a.run.pct75, a.run.pct50, a.run.pct25};
  LineMatcher matcher(table, boxes);
  std::vector<Hit> found;

  size_t changed = 0;
  size_t missing = 0;
  for (size_t pi = 0; pi < a.programs.size(); ++pi) {
    ProgramView& p = a.programs[pi];
    for (HitLineView& h : p.hit_lines) {
      for (uint32_t& e : h.entries) e = renumber[e];
    }
    for (auto& hit : report_hits[pi]) hit.second = renumber[hit.second];
    a.distinct_lines += p.hit_lines.size();
    if (p.state == SourceState::kNotFound) continue;
    if (cancel != nullptr && cancel->load()) continue;
    const SourceRecord* source = pi < a.run.sources.size() ? &a.run.sources[pi] : nullptr;
    const std::string path = SourcePath(a.run, p.name);
    std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp) {
      p.state = SourceState::kMissing;
    } else if (source == nullptr || stamp->size != source->size ||
               stamp->modified_ns != source->modified_ns) {
      p.state = SourceState::kChanged;
    }
    if (p.state == SourceState::kUnchanged && !p.hit_lines.empty()) {
      LineReader source_reader(path);
      if (!source_reader.ok()) {
        p.state = SourceState::kMissing;
      } else {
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
    }
    if (p.state == SourceState::kChanged) ++changed;
    if (p.state == SourceState::kMissing) ++missing;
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

  ReadCopyReport(dir, a);

  // The reports made from the scan.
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

  if (baseline != nullptr) CompareWithBaseline(dir, *baseline, source_root, report_hits, a);
  return a;
}

namespace {

// NAME as a link to its section, when it has one.
void AppendFileLink(std::string& out, const std::string& name,
                    const std::unordered_map<std::string, size_t>& sections) {
  auto it = sections.find(name);
  if (it != sections.end()) out += "<a href=\"#p-" + std::to_string(it->second) + "\">";
  AppendHtml(out, name);
  if (it != sections.end()) out += "</a>";
}

// The line under a section's heading that tells what a program gets from its copybooks, or
// which programs a copybook's hits reach.
void AppendCopybookNote(std::string& out, const Assessment& a, const ProgramView& p,
                        const std::unordered_map<std::string, size_t>& sections) {
  out += "<p class=\"muted copybooks\">";
  if (p.copybook) {
    out += "A copybook";
    if (!p.included_by.empty()) {
      out += ", included by ";
      for (size_t i = 0; i < p.included_by.size(); ++i) {
        if (i > 0) out += ", ";
        AppendFileLink(out, p.included_by[i], sections);
      }
    }
    out += ".</p>";
    return;
  }
  if (p.copybooks.empty()) {
    out += "No copybooks.</p>";
    return;
  }
  const uint64_t with = Estimate(p.lines, p.hits + p.hits_from_copybooks(), a.factors).total_cost;
  out += "From copybooks: <span class=\"copy-hits\">" + Grouped(p.hits_from_copybooks()) +
         "</span>" + (p.hits_from_copybooks() == 1 ? " hit" : " hits") + " on " +
         Grouped(p.copybook_lines) + " copybook lines";
  if (p.replaced_hits > 0) {
    out += " (" + Grouped(p.replaced_hits) + " only under REPLACING)";
  }
  out += "; with them the estimate is " + Money(with) + " instead of " +
         Money(Estimate(p.lines, p.hits, a.factors).total_cost) + ". Copybooks: ";
  for (size_t i = 0; i < p.copybooks.size(); ++i) {
    if (i > 0) out += ", ";
    AppendFileLink(out, p.copybooks[i].first, sections);
    out += " (" + Grouped(p.copybooks[i].second) + ")";
  }
  out += ".</p>";
}

}  // namespace

std::string RenderAssessmentHtml(const Assessment& a) {
  std::string out;
  out.reserve(1 << 20);
  const ScanRunRecord& r = a.run;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n";
  out += "<title>DATEHUNT assessment, " + RunDate(r.run_time) + "</title>\n<style>";
  out += html_assets::kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>DATEHUNT assessment</h1>\n";

  // The header.
  out += "<dl class=\"facts\" id=\"facts\">\n";
  AppendFact(out, "Run date", RunDate(r.run_time));
  out += "<dt>Files scanned</dt><dd><span id=\"files-scanned\">" + Grouped(r.FilesScanned()) +
         "</span> of <span id=\"files-listed\">" + Grouped(r.sources.size()) + "</span></dd>\n";
  out += "<dt>Lines</dt><dd id=\"lines\">" + Grouped(r.lines) + "</dd>\n";
  out += "<dt>Hits</dt><dd id=\"hits\">" + Grouped(a.hits) + "</dd>\n";
  out += "<dt>Distinct hit lines</dt><dd id=\"distinct-lines\">" + Grouped(a.distinct_lines) +
         "</dd>\n";
  AppendFact(out, "Options", OptionsText(r));
  out += "<dt>Entries used</dt><dd><ul id=\"entries-used\">";
  size_t shown_entries = 0;
  for (const std::string& e : r.entries) {
    if (IsMarkerEntry(e) || TrimRight(e).empty()) continue;
    out += "<li>";
    AppendHtml(out, TrimRight(e));
    out += "</li>";
    ++shown_entries;
  }
  if (shown_entries == 0) out += "<li>none</li>";
  out += "</ul></dd>\n</dl>\n";
  if (!a.warnings.empty()) {
    out +=
        "<div class=\"warn\" role=\"note\" id=\"warnings\"><strong>Out of step with the "
        "scan:</strong><ul>";
    for (const std::string& w : a.warnings) {
      out += "<li>";
      AppendHtml(out, w);
      out += "</li>";
    }
    out += "</ul></div>\n";
  }
  const std::vector<std::pair<size_t, std::string>> not_found = [&] {
    std::vector<std::pair<size_t, std::string>> v;
    for (size_t i = 0; i < a.programs.size(); ++i) {
      if (a.programs[i].state == SourceState::kNotFound) v.emplace_back(i, a.programs[i].name);
    }
    return v;
  }();
  if (!not_found.empty()) {
    out += "<p>Files listed but not found by the scan: ";
    for (size_t i = 0; i < not_found.size(); ++i) {
      if (i > 0) out += ", ";
      AppendHtml(out, not_found[i].second);
    }
    out += ".</p>\n";
  }
  out += "</header>\n<main>\n";

  // The estimate.
  const StatisticsFigures on_hits = Estimate(r.lines, a.hits, a.factors);
  const StatisticsFigures on_lines = Estimate(r.lines, a.distinct_lines, a.factors);
  out +=
      "<section id=\"estimate\" aria-labelledby=\"estimate-h\">\n<h2 id=\"estimate-h\">"
      "Estimate</h2>\n";
  out += "<p class=\"muted\">Cost factors: $" + Fixed(a.factors.cost_per_line_cents, 2) +
         " a line, $" + Grouped(a.factors.hourly_rate) + " an hour, " +
         Grouped(a.factors.hours_per_year) + " hours a year (" +
         (a.factors_from_statistics ? "of the last statistics run"
                                    : "the defaults: no statistics run") +
         ").</p>\n";
  out +=
      "<table id=\"estimate-table\"><thead><tr><th scope=\"col\">Counted</th><th "
      "scope=\"col\" class=\"n\">Lines to change</th><th scope=\"col\" class=\"n\">Cost</th>"
      "<th scope=\"col\" class=\"n\">Hours</th><th scope=\"col\" class=\"n\">Man-years</th>"
      "</tr></thead><tbody>\n";
  auto estimate_row = [&](std::string_view label, const StatisticsFigures& f, std::string_view id) {
    out += "<tr id=\"" + std::string(id) + "\"><th scope=\"row\">" + std::string(label) +
           "</th><td class=\"n\">" + Grouped(f.date_refs) + "</td><td class=\"n\">" +
           Money(f.total_cost) + "</td><td class=\"n\">" + Fixed(f.job_hours_hundredths, 2) +
           "</td><td class=\"n\">" + Fixed(f.man_years_e4, 4) + "</td></tr>\n";
  };
  estimate_row("Every hit (the statistics report's figures)", on_hits, "estimate-hits");
  estimate_row("Each hit line once", on_lines, "estimate-lines");
  uint64_t own_hits = 0;
  uint64_t with_copybooks = 0;
  if (a.has_copybooks) {
    for (const ProgramView& p : a.programs) {
      if (p.copybook || p.state == SourceState::kNotFound) continue;
      own_hits += p.hits;
      with_copybooks += p.hits + p.hits_from_copybooks();
    }
    estimate_row("The programs' own hits, copybooks left out",
                 Estimate(r.lines, own_hits, a.factors), "estimate-own");
    estimate_row("Each program with the hits of its copybooks",
                 Estimate(r.lines, with_copybooks, a.factors), "estimate-with-copybooks");
  }
  out += "</tbody></table>\n<p id=\"estimate-sentence\">";
  if (a.hits == a.distinct_lines) {
    out += "Every hit is on a line of its own, so both ways of counting give the same estimate.";
  } else {
    out +=
        "The statistics report counts each hit, so a line found by several entries is "
        "costed several times; counting each of the " +
        Grouped(a.distinct_lines) + " hit lines once gives " + Money(on_lines.total_cost) +
        " instead of " + Money(on_hits.total_cost) + ", " +
        Percent(on_hits.total_cost - on_lines.total_cost, on_hits.total_cost) + " less.";
  }
  out += "</p>\n";
  if (a.has_copybooks) {
    out +=
        "<p id=\"estimate-copybooks\">A copybook is scanned once and its hits counted once in "
        "the figures above. Counted for every program that includes it, each copybook once a "
        "program (hits only under a COPY's REPLACING included), the programs get " +
        Grouped(with_copybooks - own_hits) + " hits from copybooks besides their own " +
        Grouped(own_hits) + ".</p>\n";
  }
  out += "</section>\n";

  // The charts.
  out +=
      "<section id=\"charts\" aria-labelledby=\"charts-h\">\n<h2 id=\"charts-h\">Charts</h2>\n"
      "<div class=\"charts\">\n";
  {
    std::vector<size_t> order(a.entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return a.entry_hits[x] > a.entry_hits[y]; });
    std::vector<Bar> bars;
    uint64_t max = 0;
    for (size_t k = 0; k < order.size() && k < kChartEntries; ++k) {
      const size_t i = order[k];
      bars.push_back(
          {a.entries[i], a.entry_hits[i], Grouped(a.entry_hits[i]), "#t-" + std::to_string(i)});
      max = std::max(max, a.entry_hits[i]);
    }
    AppendBarChart(out, "chart-entries",
                   order.size() > kChartEntries
                       ? "Hits by entry (the " + std::to_string(kChartEntries) + " with most)"
                       : std::string("Hits by entry"),
                   "Hits", bars, max, Grouped(max));
  }
  std::vector<size_t> with_hits;
  for (size_t i = 0; i < a.programs.size(); ++i) {
    if (a.programs[i].hits > 0) with_hits.push_back(i);
  }
  {
    std::vector<size_t> order = with_hits;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return a.programs[x].hits > a.programs[y].hits; });
    std::vector<Bar> bars;
    uint64_t max = 0;
    for (size_t k = 0; k < order.size() && k < kChartPrograms; ++k) {
      const ProgramView& p = a.programs[order[k]];
      bars.push_back({std::string(BaseName(p.name)), p.hits, Grouped(p.hits),
                      "#p-" + std::to_string(order[k])});
      max = std::max(max, p.hits);
    }
    AppendBarChart(out, "chart-programs",
                   "The " + std::to_string(std::min(order.size(), kChartPrograms)) +
                       " programs with most hits",
                   "Hits", bars, max, Grouped(max));
  }
  {
    std::vector<size_t> order = with_hits;
    auto share = [&](size_t i) {
      const ProgramView& p = a.programs[i];
      return p.lines == 0 ? 0 : p.distinct_lines() * 10000 / p.lines;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return share(x) > share(y); });
    std::vector<Bar> bars;
    uint64_t max = 0;
    std::string max_label = "0.0%";
    for (size_t k = 0; k < order.size() && k < kChartPrograms; ++k) {
      const ProgramView& p = a.programs[order[k]];
      if (k == 0) max_label = Percent(p.distinct_lines(), p.lines);
      bars.push_back({std::string(BaseName(p.name)), share(order[k]),
                      Percent(p.distinct_lines(), p.lines), "#p-" + std::to_string(order[k])});
      max = std::max(max, share(order[k]));
    }
    AppendBarChart(out, "chart-share",
                   order.size() > kChartPrograms
                       ? "Hit lines as a share of the program's lines (the " +
                             std::to_string(kChartPrograms) + " highest; all in the table)"
                       : std::string("Hit lines as a share of each program's lines"),
                   "Share of the program's lines that hold a hit", bars, max, max_label);
  }
  out += "</div>\n</section>\n";

  // The filter box.
  out +=
      "<div class=\"filter noprint\" role=\"search\" id=\"filter\"><label "
      "for=\"filter-program\">Program</label><input id=\"filter-program\" type=\"search\" "
      "placeholder=\"part of the file name\"><label for=\"filter-entry\">Entry</label>"
      "<select id=\"filter-entry\"><option value=\"\">every entry</option>";
  for (size_t i = 0; i < a.entries.size(); ++i) {
    out += "<option value=\"" + std::to_string(i) + "\">";
    AppendHtml(out, a.entries[i]);
    out += "</option>";
  }
  out += "</select><span id=\"filter-status\" aria-live=\"polite\"></span></div>\n";

  // The program table.
  out +=
      "<section id=\"programs\" aria-labelledby=\"programs-h\">\n<h2 id=\"programs-h\">"
      "Programs</h2>\n<table id=\"programs-table\"><thead><tr>";
  const char* const columns[] = {"File",           "Lines",          "Hits",
                                 "Distinct lines", "Share",          "Estimate",
                                 "Copybook hits",  "Copybook lines", "With copybooks"};
  const int column_count = a.has_copybooks ? 9 : 6;
  for (int k = 0; k < column_count; ++k) {
    out += std::string("<th scope=\"col\" aria-sort=\"none\"") + (k > 0 ? " class=\"n\"" : "") +
           "><button type=\"button\" data-k=\"" + std::to_string(k) + "\">" + columns[k] +
           "</button></th>";
  }
  out += "</tr></thead><tbody>\n";
  for (size_t i = 0; i < a.programs.size(); ++i) {
    const ProgramView& p = a.programs[i];
    if (p.state == SourceState::kNotFound) continue;
    const uint64_t cost = Estimate(p.lines, p.hits, a.factors).total_cost;
    const uint64_t share = p.lines == 0 ? 0 : p.distinct_lines() * 1000000 / p.lines;
    out += "<tr data-p=\"" + std::to_string(i) + "\"><td data-v=\"";
    AppendHtml(out, p.name);
    out += "\"><a href=\"#p-" + std::to_string(i) + "\">";
    AppendHtml(out, p.name);
    out += "</a></td><td class=\"n\" data-v=\"" + std::to_string(p.lines) + "\">" +
           Grouped(p.lines) + "</td><td class=\"n\" data-v=\"" + std::to_string(p.hits) + "\">" +
           Grouped(p.hits) + "</td><td class=\"n\" data-v=\"" + std::to_string(p.distinct_lines()) +
           "\">" + Grouped(p.distinct_lines()) + "</td><td class=\"n\" data-v=\"" +
           std::to_string(share) + "\">" + Percent(p.distinct_lines(), p.lines) +
           "</td><td class=\"n\" data-v=\"" + std::to_string(cost) + "\">" + Money(cost) + "</td>";
    if (a.has_copybooks && p.copybook) {
      out +=
          "<td class=\"n\" data-v=\"-1\" title=\"a copybook: its hits count for the programs "
          "that include it\">copybook</td><td class=\"n\" data-v=\"-1\">&#8212;</td>"
          "<td class=\"n\" data-v=\"-1\">&#8212;</td>";
    } else if (a.has_copybooks) {
      const uint64_t with =
          Estimate(p.lines, p.hits + p.hits_from_copybooks(), a.factors).total_cost;
      out += "<td class=\"n\" data-v=\"" + std::to_string(p.hits_from_copybooks()) + "\">" +
             Grouped(p.hits_from_copybooks()) + "</td><td class=\"n\" data-v=\"" +
             std::to_string(p.copybook_lines) + "\">" + Grouped(p.copybook_lines) +
             "</td><td class=\"n\" data-v=\"" + std::to_string(with) + "\">" + Money(with) +
             "</td>";
    }
    out += "</tr>\n";
  }
  out += "</tbody></table>\n</section>\n";

  if (a.has_baseline) {
    out +=
        "<section id=\"baseline\" aria-labelledby=\"baseline-h\">\n<h2 id=\"baseline-h\">"
        "Since the baseline</h2>\n<p id=\"baseline-totals\">" +
        Grouped(a.baseline_new) + " new, " + Grouped(a.hits - std::min(a.hits, a.baseline_new)) +
        " unchanged, " + Grouped(a.baseline_absent) + " absent.</p>\n";
    out +=
        "<table id=\"baseline-table\"><thead><tr><th scope=\"col\">File</th><th "
        "scope=\"col\" class=\"n\">New hits</th><th scope=\"col\" class=\"n\">Absent hits</th>"
        "</tr></thead><tbody>\n";
    for (size_t i = 0; i < a.programs.size(); ++i) {
      const ProgramView& p = a.programs[i];
      if (p.new_hits == 0 && p.absent_hits == 0) continue;
      out += "<tr data-p=\"" + std::to_string(i) + "\"><td>";
      if (p.state != SourceState::kNotFound) out += "<a href=\"#p-" + std::to_string(i) + "\">";
      AppendHtml(out, p.name);
      if (p.state != SourceState::kNotFound) out += "</a>";
      out += "</td><td class=\"n\">" + Grouped(p.new_hits) + "</td><td class=\"n\">" +
             Grouped(p.absent_hits) + "</td></tr>\n";
    }
    out += "</tbody></table>\n</section>\n";
  }

  // The sections, rendered by the script as they come into view.
  std::unordered_map<std::string, size_t> names;  // the sections by file name
  for (size_t i = 0; i < a.programs.size(); ++i) {
    if (a.programs[i].state != SourceState::kNotFound) names.emplace(a.programs[i].name, i);
  }
  out +=
      "<section id=\"sections\" aria-labelledby=\"sections-h\">\n<h2 id=\"sections-h\">Hits "
      "by program</h2>\n";
  for (size_t i = 0; i < a.programs.size(); ++i) {
    const ProgramView& p = a.programs[i];
    if (p.state == SourceState::kNotFound) continue;
    out += "<section class=\"prog\" id=\"p-" + std::to_string(i) + "\" data-p=\"" +
           std::to_string(i) + "\" aria-labelledby=\"p-" + std::to_string(i) + "-h\"><h3 id=\"p-" +
           std::to_string(i) + "-h\">";
    AppendHtml(out, p.name);
    out += "</h3><p class=\"muted\">" + Grouped(p.hits) + (p.hits == 1 ? " hit" : " hits") +
           " on " + Grouped(p.distinct_lines()) + " of " + Grouped(p.lines) + " lines";
    if (a.has_baseline) out += "; " + Grouped(p.new_hits) + " new";
    out += ".</p>";
    if (a.has_copybooks) AppendCopybookNote(out, a, p, names);
    if (const std::string note = StateNote(p.state); !note.empty()) {
      out += "<p class=\"warn\">" + note + "</p>";
    }
    out += "<div class=\"hits\">";
    if (p.hits == 0) out += "<p>No hits.</p>";
    out += "</div></section>\n";
  }
  out += "</section>\n";

  // The term index.
  out +=
      "<section id=\"terms\" aria-labelledby=\"terms-h\">\n<h2 id=\"terms-h\">Term index</h2>\n"
      "<table><thead><tr><th scope=\"col\">Entry and its lines</th><th scope=\"col\" "
      "class=\"n\">Hits</th></tr></thead><tbody>\n";
  for (size_t i = 0; i < a.entries.size(); ++i) {
    out += "<tr id=\"t-" + std::to_string(i) + "\" data-e=\"" + std::to_string(i) +
           "\"><td><details data-e=\"" + std::to_string(i) + "\"><summary>";
    AppendHtml(out, a.entries[i]);
    out += "</summary><ul class=\"refs\"></ul></details></td><td class=\"n\">" +
           Grouped(a.entry_hits[i]) + "</td></tr>\n";
  }
  out += "</tbody></table>\n</section>\n</main>\n";

  // The data of the sections and of the term index.
  out += "<script type=\"application/json\" id=\"dh-data\">{\"entries\":[";
  for (size_t i = 0; i < a.entries.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, a.entries[i], JsonEscaping::kScript);
  }
  out += "],\"programs\":[";
  for (size_t i = 0; i < a.programs.size(); ++i) {
    const ProgramView& p = a.programs[i];
    if (i > 0) out.push_back(',');
    out += "{\"n\":";
    AppendJsonString(out, p.name, JsonEscaping::kScript);
    out += ",\"l\":[";
    bool first = true;
    auto line = [&](uint64_t n, const std::string& text) {
      if (!first) out.push_back(',');
      first = false;
      out += "[" + std::to_string(n) + ",";
      AppendJsonString(out, text, JsonEscaping::kScript);
      out += "]";
    };
    auto ctx = p.context.begin();
    for (const HitLineView& h : p.hit_lines) {
      while (ctx != p.context.end() && ctx->first < h.number) {
        line(ctx->first, ctx->second);
        ++ctx;
      }
      line(h.number, h.text);
    }
    for (; ctx != p.context.end(); ++ctx) line(ctx->first, ctx->second);
    out += "],\"h\":[";
    for (size_t k = 0; k < p.hit_lines.size(); ++k) {
      const HitLineView& h = p.hit_lines[k];
      if (k > 0) out.push_back(',');
      out += "[" + std::to_string(h.number) + ",[";
      for (size_t e = 0; e < h.entries.size(); ++e) {
        out += (e > 0 ? "," : "") + std::to_string(h.entries[e]);
      }
      out += "],[";
      // The marks in UTF-16 units of the text as the page holds it.
      for (size_t m = 0; m < h.marks.size(); ++m) {
        auto units = [&](size_t bytes) {
          size_t n = 0;
          EachCharacter(std::string_view(h.text).substr(0, bytes),
                        [&](std::string_view ch) { n += ch.size() == 4 ? 2 : 1; });
          return n;
        };
        const size_t s = units(h.marks[m].start);
        const size_t e = units(h.marks[m].start + h.marks[m].length);
        out += (m > 0 ? "," : "") + std::to_string(s) + "," + std::to_string(e - s);
      }
      out += "],[";
      for (size_t e = 0; e < h.new_entries.size(); ++e) {
        out += (e > 0 ? "," : "") + std::to_string(h.new_entries[e]);
      }
      out += "]]";
    }
    out += "]}";
  }
  out += "]}</script>\n<script>";
  out += html_assets::kScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

Result<HtmlReportEnd> WriteHtmlReport(const HtmlReportRequest& request) {
  HtmlReportEnd cancelled;
  cancelled.cancelled = true;
  auto stop = [&] { return request.cancel != nullptr && request.cancel->load(); };
  Baseline baseline;
  if (!request.baseline_path.empty()) {
    Status read = baseline.Load(request.baseline_path);
    if (!read.ok()) return read.error();
  }
  if (stop()) return cancelled;
  // The hit count of the run record decides before anything else is read.
  if (std::optional<ScanRunRecord> record = ReadScanRunRecord(DataDir(request.data_dir));
      record && record->hits > request.max_hits) {
    HtmlReportEnd end;
    end.refused = true;
    end.hits = record->hits;
    end.message = HtmlLimitMessage(record->hits, request.max_hits);
    return end;
  }
  Result<Assessment> a =
      LoadAssessment(request.data_dir, request.baseline_path.empty() ? nullptr : &baseline,
                     request.source_root, request.cancel);
  if (!a.ok()) return a.error();
  if (stop()) return cancelled;
  HtmlReportEnd end;
  end.hits = a->hits;
  end.distinct_lines = a->distinct_lines;
  for (const ProgramView& p : a->programs) end.programs += p.state != SourceState::kNotFound;
  if (a->hits > request.max_hits) {
    end.refused = true;
    end.message = HtmlLimitMessage(a->hits, request.max_hits);
    return end;
  }
  Result<AtomicFile> page = AtomicFile::Create(request.output_path);
  if (!page.ok()) return page.error();
  page->Write(RenderAssessmentHtml(*a));
  if (stop()) return cancelled;  // the page is discarded
  Status written = page->Commit();
  if (!written.ok()) return written.error();
  return end;
}

}  // namespace datehunt
