/*
 * Renders an assessment as one HTML document in a string, with its style, script and data inline.
 * RenderAssessmentHtml calls the Append functions in page order, and each adds its part to the end
 * of the same string, so one may leave an element open for a later one to close. The tables and
 * headings are written here as HTML, while the hit lines go out as JSON for the script to show.
 * The index of a program or entry in the assessment ties rows, sections, links and data together,
 * so it must stay the same in all of them.
 */
#include "engine/page/html_render.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/formats/json_writer.h"
#include "engine/page/html_assets.h"
#include "engine/page/html_chart.h"
#include "engine/page/html_sections.h"
#include "engine/page/html_text.h"
#include "engine/scan/term_table.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/utf8.h"

namespace datehunt {

namespace {

// Bars of the two program charts.
constexpr size_t kChartPrograms = 20;
// Bars of the entry chart.
constexpr size_t kChartEntries = 30;

}  // namespace

namespace page_parts {

// The note for a program's section, empty when the source is unchanged so that the caller can
// leave the warning out. The texts go into the page as they stand, so they must stay free of
// characters that HTML gives a meaning.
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

}  // namespace page_parts

namespace {

using page_parts::StateNote;

void AppendFact(std::string& out, std::string_view term, std::string_view value) {
  out += "<dt>";
  AppendHtml(out, term);
  out += "</dt><dd>";
  AppendHtml(out, value);
  out += "</dd>\n";
}

// Tells the scan's options in one line. Each fuzzy level is added with a trailing ", " and the
// last one is cut off: constrained and 75% give "fuzzy search constrained, 75%". With no level set
// the cut is not reached, which matters as size() - 2 would wrap on an empty string.
std::string OptionsText(const ScanRunRecord& r) {
  std::string fuzzy;
  if (r.constrained) fuzzy += "constrained, ";
  if (r.pct75) fuzzy += "75%, ";
  if (r.pct50) fuzzy += "50%, ";
  if (r.pct25) fuzzy += "25%, ";
  std::string out =
      fuzzy.empty() ? "no fuzzy search" : "fuzzy search " + fuzzy.substr(0, fuzzy.size() - 2);
  // Column 0 means that no comment lines were bypassed.
  if (r.comment_column > 0) {
    out += "; comment lines bypassed (column " + std::to_string(r.comment_column) + ", code \"" +
           std::string(TrimRight(r.comment_code)) + "\")";
  }
  if (r.from_environment_division) out += "; from the ENVIRONMENT DIVISION on";
  out += r.boolean_mode ? "; boolean phrases" : "; plain terms";
  return out;
}

// The document up to the page's title heading: its head with the style sheet.
void AppendDocumentStart(std::string& out, const Assessment& a) {
  // Leaves the header and the body open: AppendHeader closes the one, RenderAssessmentHtml the
  // other.
  const ScanRunRecord& r = a.run;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // The policy lets inline style and script run and images come from data URLs, and forbids the
  // rest. A later addition that needs an outside file, font or request would be blocked by the
  // browser.
  out +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n";
  out += "<title>DATEHUNT assessment, " + RunDate(r.run_time) + "</title>\n<style>";
  out += html_assets::kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>DATEHUNT assessment</h1>\n";
}

}  // namespace

namespace page_parts {

namespace {

// NAME as a link to its section, when it has one.
void AppendFileLink(std::string& out, const std::string& name, const ProgramsByName& sections,
                    const std::function<std::string(size_t)>& href) {
  // A name without a section is written as plain text. The iterator is tested twice so that the
  // link is closed only when it was opened.
  auto it = sections.find(name);
  if (it != sections.end()) out += "<a href=\"" + href(it->second) + "\">";
  AppendHtml(out, name);
  if (it != sections.end()) out += "</a>";
}

// The line under a section's heading that tells what a program gets from its copybooks, or
// which programs a copybook's hits reach.
}  // namespace

// Writes one paragraph in one of three forms: a copybook with the programs that include it, a
// program without copybooks, or a program with its copybooks' hits and their cost. The first two
// return early, so each form closes the paragraph itself. HREF turns an index found in SECTIONS
// into a link, so the text does not depend on how the page names its sections.
void AppendCopybookNote(std::string& out, const Assessment& a, const ProgramView& p,
                        const ProgramsByName& sections,
                        const std::function<std::string(size_t)>& href) {
  out += "<p class=\"muted copybooks\">";
  if (p.copybook) {
    out += "A copybook";
    if (!p.included_by.empty()) {
      out += ", included by ";
      for (size_t i = 0; i < p.included_by.size(); ++i) {
        if (i > 0) out += ", ";
        AppendFileLink(out, p.included_by[i], sections, href);
      }
    }
    out += ".</p>";
    return;
  }
  if (p.copybooks.empty()) {
    out += "No copybooks.</p>";
    return;
  }
  // Only the hits grow; the lines stay the program's own. With 10 own hits, 4 from copybooks and 1
  // only under REPLACING, 15 hits are costed here against 10 without copybooks.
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
    AppendFileLink(out, p.copybooks[i].first, sections, href);
    out += " (" + Grouped(p.copybooks[i].second) + ")";
  }
  out += ".</p>";
}

// Writes the facts of the run, then the warnings and the files not found when there are any, and
// closes the header that AppendDocumentStart opened, so it has to follow that call directly.
void AppendHeader(std::string& out, const Assessment& a) {
  const ScanRunRecord& r = a.run;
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
  // Counts what passes the filter below, so a table of nothing but marker and blank entries shows
  // "none" and not an empty list.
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
  out += "</header>\n";
}

// The estimate of the cost, each hit counted and each hit line once, and with the copybooks' hits
// when the scan followed COPY statements.
void AppendEstimate(std::string& out, const Assessment& a, bool hits_not_lines) {
  const ScanRunRecord& r = a.run;
  // The two estimates differ only in the count: 40 hits on 30 distinct lines are costed as 40
  // lines to change here and as 30 in the next.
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
  if (hits_not_lines) {
    out += "<div class=\"box\" role=\"region\" aria-label=\"Estimate table\" tabindex=\"0\">";
  }
  out += std::string(
             "<table id=\"estimate-table\"><thead><tr><th scope=\"col\">Counted</th><th "
             "scope=\"col\" class=\"n\">") +
         (hits_not_lines ? "Costed as lines to change" : "Lines to change") +
         "</th><th scope=\"col\" class=\"n\">Cost</th>"
         "<th scope=\"col\" class=\"n\">Hours</th><th scope=\"col\" class=\"n\">Man-years</th>"
         "</tr></thead><tbody>\n";
  // Adds a row of the estimate table. LABEL, ID and UNIT are written as they are, so they must be
  // fixed text and not a name from the scan. The hours are held in hundredths and the man-years in
  // ten-thousandths, hence the 2 and the 4 passed to Fixed.
  auto estimate_row = [&](std::string_view label, const StatisticsFigures& f, std::string_view id,
                          std::string_view unit = {}) {
    out += "<tr id=\"" + std::string(id) + "\"><th scope=\"row\">" + std::string(label) +
           "</th><td class=\"n\">" + Grouped(f.date_refs) + std::string(unit) +
           "</td><td class=\"n\">" + Money(f.total_cost) + "</td><td class=\"n\">" +
           Fixed(f.job_hours_hundredths, 2) + "</td><td class=\"n\">" + Fixed(f.man_years_e4, 4) +
           "</td></tr>\n";
  };
  if (hits_not_lines) {
    estimate_row("Every hit, each costed as a line (the statistics report's figures)", on_hits,
                 "estimate-hits", a.hits == 1 ? " hit" : " hits");
    estimate_row("Each hit line once", on_lines, "estimate-lines",
                 a.distinct_lines == 1 ? " line" : " lines");
  } else {
    estimate_row("Every hit (the statistics report's figures)", on_hits, "estimate-hits");
    estimate_row("Each hit line once", on_lines, "estimate-lines");
  }
  uint64_t own_hits = 0;
  uint64_t with_copybooks = 0;
  if (a.has_copybooks) {
    for (const ProgramView& p : a.programs) {
      // Copybooks are skipped as their hits come in through the programs that include them. Two
      // programs with 3 and 2 hits of their own that share a copybook with 4 give own_hits 5 and
      // with_copybooks 5 + 4 + 4 = 13, so the sentence below tells of 8 hits from copybooks.
      if (p.copybook || p.state == SourceState::kNotFound) continue;
      own_hits += p.hits;
      with_copybooks += p.hits + p.hits_from_copybooks();
    }
    const std::string_view unit = hits_not_lines ? " hits" : "";
    estimate_row("The programs' own hits, copybooks left out",
                 Estimate(r.lines, own_hits, a.factors), "estimate-own", unit);
    estimate_row("Each program with the hits of its copybooks",
                 Estimate(r.lines, with_copybooks, a.factors), "estimate-with-copybooks", unit);
  }
  out += "</tbody></table>\n";
  if (hits_not_lines) out += "</div>\n";
  out += "<p id=\"estimate-sentence\">";
  // With equal counts both estimates are the same and there is no saving to tell. Otherwise the
  // saving is the cost by hits less the cost by lines, as a share of the first.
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
}

namespace {

// The indexes of the programs with hits, in the run's order.
std::vector<size_t> ProgramsWithHits(const Assessment& a) {
  // Both program charts start from this list and sort it by a measure of their own; programs
  // without hits would only add empty bars.
  std::vector<size_t> with_hits;
  for (size_t i = 0; i < a.programs.size(); ++i) {
    if (a.programs[i].hits > 0) with_hits.push_back(i);
  }
  return with_hits;
}

// The entries with most hits.
void AppendEntryChart(std::string& out, const Assessment& a, const ProgramLinks& links) {
  // Indexes are sorted and not the entries themselves, as the index is needed for the link. The
  // sort is stable, so entries with equal hits stay in table order.
  std::vector<size_t> order(a.entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return a.entry_hits[x] > a.entry_hits[y]; });
  std::vector<ChartBar> bars;
  uint64_t max = 0;
  for (size_t k = 0; k < order.size() && k < kChartEntries; ++k) {
    const size_t i = order[k];
    bars.push_back({a.entries[i], a.entry_hits[i], Grouped(a.entry_hits[i]), links.entry_href(i)});
    max = std::max(max, a.entry_hits[i]);
  }
  AppendBarChart(out, "chart-entries",
                 order.size() > kChartEntries
                     ? "Hits by entry (the " + std::to_string(kChartEntries) + " with most)"
                     : std::string("Hits by entry"),
                 "Hits", bars, max, Grouped(max), links.links_beside);
}

// The bar of the program at INDEX of A.
ChartBar ProgramBar(const Assessment& a, size_t index, const ProgramLinks& links, uint64_t value,
                    std::string shown) {
  // With names given, the bar is labelled by the name at the same index and the file's full name
  // goes into the tooltip; without them the base name serves as both. VALUE sets the length and
  // SHOWN the text, so the two may use different units.
  const ProgramView& p = a.programs[index];
  ChartBar bar{links.names != nullptr ? (*links.names)[index] : std::string(BaseName(p.name)),
               value, std::move(shown), links.href(index)};
  if (links.names != nullptr) bar.title = p.name;
  return bar;
}

// The programs with most hits.
void AppendProgramChart(std::string& out, const Assessment& a, const ProgramLinks& links) {
  std::vector<size_t> order = ProgramsWithHits(a);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return a.programs[x].hits > a.programs[y].hits; });
  std::vector<ChartBar> bars;
  uint64_t max = 0;
  for (size_t k = 0; k < order.size() && k < kChartPrograms; ++k) {
    const ProgramView& p = a.programs[order[k]];
    bars.push_back(ProgramBar(a, order[k], links, p.hits, Grouped(p.hits)));
    max = std::max(max, p.hits);
  }
  AppendBarChart(
      out, "chart-programs",
      "The " + std::to_string(std::min(order.size(), kChartPrograms)) + " programs with most hits",
      "Hits", bars, max, Grouped(max), links.links_beside);
}

// The programs with the largest share of hit lines.
void AppendShareChart(std::string& out, const Assessment& a, const ProgramLinks& links) {
  std::vector<size_t> order = ProgramsWithHits(a);
  // The share in hundredths of a percent, so that sorting and bar lengths need no fractions: 25
  // hit lines of 1000 give 25 * 10000 / 1000 = 250, that is 2.5%. A program without lines counts
  // as 0, which avoids a division by zero.
  auto share = [&](size_t i) {
    const ProgramView& p = a.programs[i];
    return p.lines == 0 ? 0 : p.distinct_lines() * 10000 / p.lines;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return share(x) > share(y); });
  std::vector<ChartBar> bars;
  uint64_t max = 0;
  std::string max_label = "0.0%";
  for (size_t k = 0; k < order.size() && k < kChartPrograms; ++k) {
    const ProgramView& p = a.programs[order[k]];
    // After the sort the first program has the largest share, so its percentage labels the end of
    // the axis; "0.0%" remains when no program has hits.
    if (k == 0) max_label = Percent(p.distinct_lines(), p.lines);
    bars.push_back(
        ProgramBar(a, order[k], links, share(order[k]), Percent(p.distinct_lines(), p.lines)));
    max = std::max(max, share(order[k]));
  }
  AppendBarChart(out, "chart-share",
                 order.size() > kChartPrograms
                     ? "Hit lines as a share of the program's lines (the " +
                           std::to_string(kChartPrograms) + " highest; all in the table)"
                     : std::string("Hit lines as a share of each program's lines"),
                 "Share of the program's lines that hold a hit", bars, max, max_label,
                 links.links_beside);
}

}  // namespace

// The ids of the charts are fixed, so this can go into a page once. LINKS decides for all three
// where a bar leads and whether the links stand in the drawing or in a table after it.
void AppendCharts(std::string& out, const Assessment& a, const ProgramLinks& links) {
  out +=
      "<section id=\"charts\" aria-labelledby=\"charts-h\">\n<h2 id=\"charts-h\">Charts</h2>\n"
      "<div class=\"charts\">\n";
  AppendEntryChart(out, a, links);
  AppendProgramChart(out, a, links);
  AppendShareChart(out, a, links);
  out += "</div>\n</section>\n";
}

// Gives the script a text field, a choice of entry and a live region for its status. An option's
// value is the entry's index, the number by which the page's data names it too; the empty value
// stands for every entry. PLACEHOLDER is written as it is, so pass fixed text.
void AppendFilter(std::string& out, const Assessment& a, std::string_view placeholder) {
  out +=
      "<div class=\"filter noprint\" role=\"search\" id=\"filter\"><label "
      "for=\"filter-program\">Program</label><input id=\"filter-program\" type=\"search\" "
      "placeholder=\"";
  out += placeholder;
  out +=
      "\"><label for=\"filter-entry\">Entry</label>"
      "<select id=\"filter-entry\"><option value=\"\">every entry</option>";
  for (size_t i = 0; i < a.entries.size(); ++i) {
    out += "<option value=\"" + std::to_string(i) + "\">";
    AppendHtml(out, a.entries[i]);
    out += "</option>";
  }
  out += "</select><span id=\"filter-status\" aria-live=\"polite\"></span></div>\n";
}

}  // namespace page_parts

namespace {

// The table of the programs, sortable by each column.
void AppendProgramTable(std::string& out, const Assessment& a) {
  out +=
      "<section id=\"programs\" aria-labelledby=\"programs-h\">\n<h2 id=\"programs-h\">"
      "Programs</h2>\n<table id=\"programs-table\"><thead><tr>";
  const char* const columns[] = {"File",           "Lines",          "Hits",
                                 "Distinct lines", "Share",          "Estimate",
                                 "Copybook hits",  "Copybook lines", "With copybooks"};
  // The last three columns appear only when copybooks were followed; the rows test the same flag,
  // so heads and cells stay in step.
  const int column_count = a.has_copybooks ? 9 : 6;
  for (int k = 0; k < column_count; ++k) {
    out += std::string("<th scope=\"col\" aria-sort=\"none\"") + (k > 0 ? " class=\"n\"" : "") +
           "><button type=\"button\" data-k=\"" + std::to_string(k) + "\">" + columns[k] +
           "</button></th>";
  }
  out += "</tr></thead><tbody>\n";
  for (size_t i = 0; i < a.programs.size(); ++i) {
    const ProgramView& p = a.programs[i];
    // A program that was not found has no section for its link to reach. Leaving it out does not
    // shift the others, as i is the index in the assessment and not the row.
    if (p.state == SourceState::kNotFound) continue;
    const uint64_t cost = Estimate(p.lines, p.hits, a.factors).total_cost;
    // A finer key than the chart's, for sorting: 25 lines of 1000 give 25000, so programs whose
    // percentages look alike can still be told apart.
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
    // The value -1 is below any real figure, so sorted by value the copybooks stay apart from
    // programs with 0 copybook hits.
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
}

// With a baseline: the new and absent hits, in all and by program.
void AppendBaselineTable(std::string& out, const Assessment& a) {
  if (!a.has_baseline) return;
  // The smaller of the two counts is taken away, so the unsigned result cannot wrap below 0: 40
  // hits with 3 new leave 37 unchanged.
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
    // The rows can add up to fewer absent hits than the total above, which also counts those whose
    // path matches no program of this scan.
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

// The section of P, the program at INDEX: its heading, its figures and notes, and the place of
// its hits, which the script fills as the section comes into view. SECTIONS: the sections by
// file name.
void AppendProgramSection(std::string& out, const Assessment& a, const ProgramView& p, size_t index,
                          const page_parts::ProgramsByName& sections) {
  // The index names the section as p-INDEX, the target of the links in the charts, tables and
  // notes; data-p holds the bare number, the program's place in the data that AppendData writes.
  const std::string i = std::to_string(index);
  out += "<section class=\"prog\" id=\"p-" + i + "\" data-p=\"" + i + "\" aria-labelledby=\"p-" +
         i + "-h\"><h3 id=\"p-" + i + "-h\">";
  AppendHtml(out, p.name);
  out += "</h3><p class=\"muted\">" + Grouped(p.hits) + (p.hits == 1 ? " hit" : " hits") + " on " +
         Grouped(p.distinct_lines()) + " of " + Grouped(p.lines) + " lines";
  if (a.has_baseline) out += "; " + Grouped(p.new_hits) + " new";
  out += ".</p>";
  // Left out when no copybook was followed, as "No copybooks" would then claim something the scan
  // did not look into.
  if (a.has_copybooks) {
    page_parts::AppendCopybookNote(out, a, p, sections,
                                   [](size_t k) { return "#p-" + std::to_string(k); });
  }
  if (const std::string note = StateNote(p.state); !note.empty()) {
    out += "<p class=\"warn\">" + note + "</p>";
  }
  out += "<div class=\"hits\">";
  if (p.hits == 0) out += "<p>No hits.</p>";
  out += "</div></section>\n";
}

// A section for each program that the scan found.
void AppendProgramSections(std::string& out, const Assessment& a) {
  // Filled before the first section is written, because a copybook note may link to a program
  // further down.
  page_parts::ProgramsByName sections;  // by file name
  for (size_t i = 0; i < a.programs.size(); ++i) {
    if (a.programs[i].state != SourceState::kNotFound) sections.emplace(a.programs[i].name, i);
  }
  out +=
      "<section id=\"sections\" aria-labelledby=\"sections-h\">\n<h2 id=\"sections-h\">Hits "
      "by program</h2>\n";
  for (size_t i = 0; i < a.programs.size(); ++i) {
    if (a.programs[i].state != SourceState::kNotFound) {
      AppendProgramSection(out, a, a.programs[i], i, sections);
    }
  }
  out += "</section>\n";
}

// The term index: each entry with its hits, its lines listed by the script.
void AppendTermIndex(std::string& out, const Assessment& a) {
  out +=
      "<section id=\"terms\" aria-labelledby=\"terms-h\">\n<h2 id=\"terms-h\">Term index</h2>\n"
      "<table><thead><tr><th scope=\"col\">Entry and its lines</th><th scope=\"col\" "
      "class=\"n\">Hits</th></tr></thead><tbody>\n";
  for (size_t i = 0; i < a.entries.size(); ++i) {
    // The id t-INDEX is what the entry chart links to; data-e tells the script which entry the
    // empty list belongs to.
    out += "<tr id=\"t-" + std::to_string(i) + "\" data-e=\"" + std::to_string(i) +
           "\"><td><details data-e=\"" + std::to_string(i) + "\"><summary>";
    AppendHtml(out, a.entries[i]);
    out += "</summary><ul class=\"refs\"></ul></details></td><td class=\"n\">" +
           Grouped(a.entry_hits[i]) + "</td></tr>\n";
  }
  out += "</tbody></table>\n</section>\n";
}

// The data of P: its name, its lines in order (the hit lines and the lines around them) and, of
// each hit line, its entries, its marks and, with a baseline, its new entries.
void AppendProgramData(std::string& out, const ProgramView& p) {
  // Under "l" stand pairs of line number and text; under "h" stand, for a hit line, its number,
  // entries, marks and new entries. These parts have no names, so their order is the contract with
  // the script.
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
  // Merges two lists that are both sorted by line number: hits on 10 and 13 with context 8, 9, 11,
  // 12 and 14 come out as 8 to 14 in order. A line must be in only one of the lists, or it would
  // be written twice.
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
      // Marks are byte offsets into UTF-8 text, while JavaScript counts UTF-16 units, where a
      // character of 4 bytes takes two and a shorter one takes one. In "é DATE" the word starts at
      // byte 3 and ends before byte 7; these become 2 and 6, so the pair written is 2 and 4.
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
    // Without a baseline this list is empty but still written, so the hit line's array keeps its
    // four parts.
    for (size_t e = 0; e < h.new_entries.size(); ++e) {
      out += (e > 0 ? "," : "") + std::to_string(h.new_entries[e]);
    }
    out += "]]";
  }
  out += "]}";
}

// The data of the program sections and of the term index, as JSON in a script element.
void AppendData(std::string& out, const Assessment& a) {
  // The strings are written with the kScript escaping because they stand inside a script element,
  // where a source line that holds the closing tag would end the data early. The browser does not
  // run the element, as its type is JSON.
  out += "<script type=\"application/json\" id=\"dh-data\">{\"entries\":[";
  for (size_t i = 0; i < a.entries.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, a.entries[i], JsonEscaping::kScript);
  }
  out += "],\"programs\":[";
  // No program is skipped, not even one that the scan could not open: the place in this array is
  // the index used in data-p, and a gap would shift those after it.
  for (size_t i = 0; i < a.programs.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendProgramData(out, a.programs[i]);
  }
  out += "]}</script>\n";
}

// The script that renders the sections and the term index, and filters and sorts.
void AppendScript(std::string& out) {
  // An inline script runs as soon as it is parsed, so it comes after the sections and the data it
  // works on.
  out += "<script>";
  out += html_assets::kScript;
  out += "</script>\n";
}

}  // namespace

std::string RenderAssessmentHtml(const Assessment& a) {
  std::string out;
  // Takes 1 << 20 = 1048576 bytes at once, so that the many short appends seldom have to move the
  // string; a larger page still grows as needed.
  out.reserve(1 << 20);
  AppendDocumentStart(out, a);
  page_parts::AppendHeader(out, a);
  out += "<main>\n";
  page_parts::AppendEstimate(out, a);
  page_parts::ProgramLinks links;
  // These two must give the ids that AppendProgramSection and AppendTermIndex write, or the bars
  // lead nowhere.
  links.href = [](size_t i) { return "#p-" + std::to_string(i); };
  links.entry_href = [](size_t i) { return "#t-" + std::to_string(i); };
  page_parts::AppendCharts(out, a, links);
  // The sections and the term index are filtered by file name.
  page_parts::AppendFilter(out, a, "part of the file name");
  AppendProgramTable(out, a);
  AppendBaselineTable(out, a);
  AppendProgramSections(out, a);
  AppendTermIndex(out, a);
  out += "</main>\n";
  AppendData(out, a);
  AppendScript(out);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace datehunt
