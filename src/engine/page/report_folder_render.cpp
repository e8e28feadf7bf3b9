/*
 * Builds the text of the report folder's pages as strings and touches no file itself.
 * RenderReportIndex works from the assessment's outline: it collects the entries found per program
 * once, appends the sections in page order, and ends with a JSON block and the script that draws
 * the program table from it. RenderProgramPage needs the program's hit lines and their context
 * loaded beforehand. Both take names, which runs parallel to a.programs, and the position in that
 * list is a program's identity in links and data. Programs whose source was not found get no page,
 * so they are left out or shown without a link.
 */
#include "engine/page/report_folder_render.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/formats/json_writer.h"
#include "engine/page/html_sections.h"
#include "engine/page/html_text.h"
#include "engine/page/report_folder_assets.h"
#include "engine/scan/term_table.h"
#include "engine/shell/utf8.h"

namespace datehunt {

namespace {

// The head of a page of the folder, ROOT the way from the page to the folder ("" or "../").
void AppendHead(std::string& out, std::string_view title, std::string_view root) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // The folder's own files only: a page opened from file:// may read the style sheet and the
  // script beside it, and nothing else.
  out +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'self'; script-src 'self'; img-src data:\">\n";
  // The title can hold a file name, so it is escaped; root is one of the two fixed prefixes and
  // goes in as it is.
  out += "<title>";
  AppendHtml(out, title);
  out += "</title>\n<link rel=\"stylesheet\" href=\"" + std::string(root) +
         std::string(kReportStyleFile) + "\">\n</head>\n";
}

// The entries P's hit lines hold, each once, in order.
std::vector<uint32_t> EntriesOf(const ProgramView& p) {
  if (p.hit_lines.empty()) return p.hit_entries;  // an outline's
  std::set<uint32_t> seen;
  // The set drops repeats across lines and sorts: lines with entries {3, 1} and {1} give {1, 3}.
  // The term index counts programs from these lists and relies on an entry coming once in each.
  for (const HitLineView& h : p.hit_lines) seen.insert(h.entries.begin(), h.entries.end());
  return {seen.begin(), seen.end()};
}

// The program table: its heading row; the script draws the rows in sight from the index's data.
void AppendProgramTable(std::string& out, const Assessment& a) {
  out +=
      "<section id=\"programs\" aria-labelledby=\"programs-h\">\n<h2 id=\"programs-h\">"
      "Programs</h2>\n<p class=\"muted\">A click on a heading sorts by its column (a number "
      "column from the largest first); the name is the shortest end of the path that no other "
      "program of the run has, the whole path in its tooltip.</p>\n"
      "<div class=\"vt\" id=\"programs-box\" role=\"region\" aria-label=\"Table of programs\" "
      "tabindex=\"0\"><table id=\"programs-table\"><thead><tr>";
  // The position k goes into data-k, and the script looks it up in its FIELD list. Moving or
  // adding a column here means changing FIELD too.
  const char* const columns[] = {"File",           "Lines",          "Hits",
                                 "Distinct lines", "Share",          "Estimate",
                                 "Copybook hits",  "Copybook lines", "With copybooks"};
  // The last three columns exist only with copybooks. The script counts the heading cells to learn
  // how many cells to draw, so it needs no switch of its own.
  const int column_count = a.has_copybooks ? 9 : 6;
  for (int k = 0; k < column_count; ++k) {
    out += std::string("<th scope=\"col\" aria-sort=\"none\"") + (k > 0 ? " class=\"n\"" : "") +
           "><button type=\"button\" data-k=\"" + std::to_string(k) + "\">" + columns[k] +
           "</button></th>";
  }
  out +=
      "</tr></thead><tbody></tbody></table></div>\n<noscript><p>The table of programs needs "
      "the page's script; every program's page is in the folder programs.</p></noscript>\n";
  out += "</section>\n";
}

// With a baseline: the new and absent hits, in all and by program.
void AppendBaselineTable(std::string& out, const Assessment& a,
                         const std::vector<std::string>& names) {
  if (!a.has_baseline) return;
  // Unchanged is the hits less the new ones: 10 hits with 3 new leave 7. The min keeps the
  // unsigned subtraction from wrapping round to a huge number should new exceed the hits.
  out +=
      "<section id=\"baseline\" aria-labelledby=\"baseline-h\">\n<h2 id=\"baseline-h\">"
      "Since the baseline</h2>\n<p id=\"baseline-totals\">" +
      Grouped(a.baseline_new) + " new, " + Grouped(a.hits - std::min(a.hits, a.baseline_new)) +
      " unchanged, " + Grouped(a.baseline_absent) + " absent.</p>\n";
  out +=
      "<div class=\"box\" role=\"region\" aria-label=\"Hits since the baseline\" tabindex=\"0\">"
      "<table id=\"baseline-table\"><thead><tr><th scope=\"col\">File</th><th scope=\"col\" "
      "class=\"n\">New hits</th><th scope=\"col\" class=\"n\">Absent hits</th></tr></thead>"
      "<tbody>\n";
  for (size_t i = 0; i < a.programs.size(); ++i) {
    const ProgramView& p = a.programs[i];
    // Only programs where something changed get a row; the totals above still cover the whole run.
    if (p.new_hits == 0 && p.absent_hits == 0) continue;
    out += "<tr><td>";
    // A program that was not found has no page to link to, so its whole path stands there as plain
    // text.
    if (p.state != SourceState::kNotFound) {
      out += "<a href=\"" + ProgramPagePath(i) + "\" title=\"";
      AppendHtml(out, p.name);
      out += "\">";
      AppendHtml(out, names[i]);
      out += "</a>";
    } else {
      AppendHtml(out, p.name);
    }
    out += "</td><td class=\"n\">" + Grouped(p.new_hits) + "</td><td class=\"n\">" +
           Grouped(p.absent_hits) + "</td></tr>\n";
  }
  out += "</tbody></table></div>\n</section>\n";
}

// The programs without hits, listed together.
void AppendWithoutHits(std::string& out, const Assessment& a,
                       const std::vector<std::string>& names) {
  std::vector<size_t> none;
  for (size_t i = 0; i < a.programs.size(); ++i) {
    // A program whose source was not found is passed over: it has no page for the list to link to.
    if (a.programs[i].state != SourceState::kNotFound && a.programs[i].hits == 0) none.push_back(i);
  }
  out +=
      "<section id=\"no-hits\" aria-labelledby=\"no-hits-h\">\n<h2 id=\"no-hits-h\">Programs "
      "without hits</h2>\n";
  if (none.empty()) {
    out += "<p>Every program has hits.</p>\n</section>\n";
    return;
  }
  out += "<p>" + Grouped(none.size()) + (none.size() == 1 ? " program" : " programs") +
         " without hits:</p>\n<ul class=\"plain-list\">";
  for (size_t i : none) {
    out += "<li><a href=\"" + ProgramPagePath(i) + "\" title=\"";
    AppendHtml(out, a.programs[i].name);
    out += "\">";
    AppendHtml(out, names[i]);
    out += "</a></li>";
  }
  out += "</ul>\n</section>\n";
}

// The term index: each entry with its hits, the programs it hits, how it is searched when that
// is not as a plain word, and a button that narrows the program table to it.
void AppendTermIndex(std::string& out, const Assessment& a,
                     const std::vector<std::vector<uint32_t>>& entries_of) {
  // One counter per entry, raised once for each program that holds it. The numbers in entries_of
  // are used as indexes unchecked, so they must lie below a.entries.size().
  std::vector<uint64_t> programs(a.entries.size(), 0);
  for (const std::vector<uint32_t>& es : entries_of) {
    for (uint32_t e : es) ++programs[e];
  }
  out +=
      "<section id=\"terms\" aria-labelledby=\"terms-h\">\n<h2 id=\"terms-h\">Term index</h2>\n"
      "<div class=\"box\" role=\"region\" aria-label=\"Term index table\" tabindex=\"0\">"
      "<table id=\"terms-table\"><thead><tr><th scope=\"col\">Entry</th><th scope=\"col\">How "
      "it is searched</th><th scope=\"col\" class=\"n\">Hits</th><th scope=\"col\" "
      "class=\"n\">Programs</th><th scope=\"col\"><span class=\"sr\">Narrow the table</span>"
      "</th></tr></thead><tbody>\n";
  for (size_t i = 0; i < a.entries.size(); ++i) {
    // The id is the target of the "#t-N" links that RenderReportIndex hands to the charts. The
    // button's data-e is the value the script puts into the entry filter, so both must be the
    // entry's index.
    out += "<tr id=\"t-" + std::to_string(i) + "\" data-e=\"" + std::to_string(i) +
           "\"><th scope=\"row\">";
    AppendHtml(out, a.entries[i]);
    out += "</th><td>";
    // An empty note means a plain word with nothing to explain, which the table shows as "as
    // written".
    const std::string note = EntryExplanation(a.entries[i], a.run.boolean_mode);
    if (note.empty()) {
      out += "as written";
    } else {
      AppendHtml(out, note);
    }
    out += "</td><td class=\"n\">" + Grouped(a.entry_hits[i]) + "</td><td class=\"n\">" +
           Grouped(programs[i]) + "</td><td><button type=\"button\" class=\"noprint\" data-e=\"" +
           std::to_string(i) + "\">Its programs</button></td></tr>\n";
  }
  out += "</tbody></table></div>\n</section>\n";
}

// The index's data: the entries, and a row of the program table for each program found.
void AppendIndexData(std::string& out, const Assessment& a, const std::vector<std::string>& names,
                     const std::vector<std::vector<uint32_t>>& entries_of) {
  // The type application/json makes this a data block that the browser does not run, so the page's
  // policy against inline scripts does not stop it; the index script parses its text.
  out += "<script type=\"application/json\" id=\"dh-index\">{\"copybooks\":";
  out += a.has_copybooks ? "true" : "false";
  out += ",\"rows\":[";
  bool first = true;
  for (size_t i = 0; i < a.programs.size(); ++i) {
    const ProgramView& p = a.programs[i];
    // Leaving a program out shifts the rows that follow, so a row's position is not the program's
    // index. That is why the index is written as field 0, from which the script builds the page
    // link.
    if (p.state == SourceState::kNotFound) continue;
    if (!first) out.push_back(',');
    first = false;
    const uint64_t cost = Estimate(p.lines, p.hits, a.factors).total_cost;
    // The share in millionths, a whole number the script can sort by: 25 of 200 lines gives
    // 125000. A program of no lines gets 0 instead of a division by zero. The text for the reader
    // follows as a field of its own.
    const uint64_t share = p.lines == 0 ? 0 : p.distinct_lines() * 1000000 / p.lines;
    out += "[" + std::to_string(i) + ",";
    // The path stands inside a script element, where a raw closing tag in the text would end the
    // block early; hence the kScript form of escaping.
    AppendJsonString(out, p.name, JsonEscaping::kScript);
    out.push_back(',');
    AppendJsonString(out, names[i], JsonEscaping::kScript);
    out += "," + std::to_string(p.lines) + "," + std::to_string(p.hits) + "," +
           std::to_string(p.distinct_lines()) + "," + std::to_string(share) + ",";
    AppendJsonString(out, Percent(p.distinct_lines(), p.lines), JsonEscaping::kScript);
    out += "," + std::to_string(cost);
    // A copybook has no figures of this kind. The script shows the first -1 as "copybook" and the
    // other two as dashes, and a sort by number puts them below 0.
    if (a.has_copybooks && p.copybook) {
      out += ",-1,-1,-1";
    } else if (a.has_copybooks) {
      // The same line count as in the first estimate, with the hits from copybooks added to the
      // program's own.
      const uint64_t with =
          Estimate(p.lines, p.hits + p.hits_from_copybooks(), a.factors).total_cost;
      out += "," + std::to_string(p.hits_from_copybooks()) + "," +
             std::to_string(p.copybook_lines) + "," + std::to_string(with);
    } else {
      // Zeros hold the three places so that the entry list stays field 12, where the filter looks
      // for it. Their columns are not drawn.
      out += ",0,0,0";
    }
    out += ",[";
    for (size_t k = 0; k < entries_of[i].size(); ++k) {
      if (k > 0) out.push_back(',');
      out += std::to_string(entries_of[i][k]);
    }
    out += "]]";
  }
  out += "]}</script>\n";
}

// A line of a program's code block: its number and TEXT, the MARKS (bytes of TEXT) marked.
void AppendCodeLine(std::string& out, uint64_t number, std::string_view text,
                    const std::vector<WordRange>& marks, bool hit) {
  std::string n = std::to_string(number);
  // Pads to six digits: 42 becomes 000042. A longer number is kept whole, and the test also keeps
  // 6 - n.size() from wrapping.
  if (n.size() < 6) n.insert(0, 6 - n.size(), '0');
  out += hit ? "<span class=\"hit\">" : "<span class=\"ctx\">";
  out += "<span class=\"no\">" + n + "  </span>";
  size_t at = 0;
  for (const WordRange& m : marks) {
    // The marks must come in order of their start. One that begins inside the mark before it, or
    // runs past the text, is left out: after bytes 0 to 3, at is 4 and a mark starting at 2 is
    // skipped. That keeps text from being written twice and substr in range.
    if (m.start < at || m.start + m.length > text.size()) continue;
    AppendHtml(out, text.substr(at, m.start - at));
    out += "<mark>";
    AppendHtml(out, text.substr(m.start, m.length));
    out += "</mark>";
    // A mark may start right where the last one ended; the text between them is then empty.
    at = m.start + m.length;
  }
  AppendHtml(out, text.substr(at));
  out += "</span>\n";
}

}  // namespace

// The path from the report folder, for links in the index and for the file written. PageIndex
// reads the "pN.html" part back, and the index script builds the same path by itself, so a change
// of form has to be made in all three.
std::string ProgramPagePath(size_t index) {
  return std::string(kReportProgramsFolder) + "/p" + std::to_string(index) + ".html";
}

std::string_view ReportStyle() {
  return report_folder_assets::kStyle;
}

std::string_view ReportIndexScript() {
  return report_folder_assets::kIndexScript;
}

// CheckReportFolder looks only for the file's existence, so this text can change without making
// older folders unusable.
std::string_view ReportMarkerText() {
  return "DATEHUNT report folder: open index.html in a browser. A later report may replace every "
         "file of this folder.\n";
}

// Returns an empty string when the entry is searched just as it stands. The tests go from the
// special to the general, and the first that fits decides the note.
std::string EntryExplanation(std::string_view entry, bool boolean_mode) {
  if (boolean_mode) {
    // The blanks at both ends let an operator be found at the start or end of the entry too: "NOT
    // DATE" becomes " NOT DATE ". They also keep "ANDY" from matching, as the operator needs a
    // blank on each side.
    const std::string padded = " " + std::string(entry) + " ";
    if (padded.find(" AND ") != std::string::npos || padded.find(" OR ") != std::string::npos ||
        padded.find(" NOT ") != std::string::npos) {
      return "a phrase: a line is hit when its words are found as AND (both), OR (either) and "
             "NOT (not the word after it) join them";
    }
  }
  const std::string_view word = SearchWord(entry);
  if (word.empty()) return "never found: its word is longer than 30 characters";
  std::string note;
  // Plain means capitals and digits only; other characters, a hyphen among them, lead to one of
  // the notes below.
  const bool plain = std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  const std::string w(word);
  // A leading hyphen with no second one: "-DATE" is explained as DATE after a hyphen, with
  // WS-IN-DATE as the example. "-A-B" fails the test and falls through to the note for one word.
  // The size test leaves a lone hyphen out, for which there would be nothing to name.
  if (word.size() > 1 && word.front() == '-' &&
      std::all_of(word.begin() + 1, word.end(), [](char c) { return c != '-'; })) {
    note = "as written, the hyphen included: " + w.substr(1) +
           " where a hyphen comes before it, as the last part of a data name (WS-IN" + w +
           "), not the letters " + w.substr(1) + " inside a word";
  } else if (word.size() > 1 && word.back() == '-') {
    // Other hyphens may come before the last here: "WS-DATE-" is explained as WS-DATE with a
    // hyphen following it.
    note = "as written, the hyphen included: " + w.substr(0, w.size() - 1) +
           " where a hyphen follows it, as the first part of a data name";
  } else if (!plain && word.find('-') != std::string_view::npos) {
    note = "as one word, the hyphens included";
  } else if (!plain) {
    note = "as written, the signs that are no letters or digits included";
  }
  // Outside boolean mode a search word shorter than its entry means the rest is ignored. This is
  // added to a hyphen note, after a semicolon, instead of replacing it.
  if (!boolean_mode && word.size() < entry.size()) {
    if (!note.empty()) note += "; ";
    note += "only " + w + " is searched, the words after it are not";
  }
  return note;
}

std::string RenderReportIndex(const Assessment& a, const std::vector<std::string>& names) {
  // Worked out once and shared by the term index and the table data, so the program counts shown
  // and the rows the entry filter keeps come from the same lists.
  std::vector<std::vector<uint32_t>> entries_of(a.programs.size());
  for (size_t i = 0; i < a.programs.size(); ++i) entries_of[i] = EntriesOf(a.programs[i]);
  std::string out;
  // Starts at 1 MiB to save regrowing while the many small pieces are appended; a larger index
  // still grows past it.
  out.reserve(1 << 20);
  AppendHead(out, "DATEHUNT assessment, " + RunDate(a.run.run_time), "");
  out += "<body class=\"folder\">\n<header>\n<h1>DATEHUNT assessment</h1>\n";
  page_parts::AppendHeader(out, a);
  out += "<main>\n";
  page_parts::AppendEstimate(out, a, true);
  page_parts::ProgramLinks links;
  links.href = [](size_t i) { return ProgramPagePath(i); };
  links.entry_href = [](size_t i) { return "#t-" + std::to_string(i); };
  // Only a pointer to the caller's names is kept, which is enough because links is used within
  // this call.
  links.names = &names;
  links.links_beside = true;
  page_parts::AppendCharts(out, a, links);
  // The program table is filtered by part of the path.
  page_parts::AppendFilter(out, a, "part of the path");
  AppendProgramTable(out, a);
  AppendBaselineTable(out, a, names);
  AppendWithoutHits(out, a, names);
  AppendTermIndex(out, a, entries_of);
  out += "</main>\n";
  // Comes after main and before the script tag: the script looks up the table, the filters and
  // this block as soon as it runs, with no wait for the page to finish loading.
  AppendIndexData(out, a, names, entries_of);
  out += "<script src=\"" + std::string(kReportScriptFile) + "\"></script>\n</body>\n</html>\n";
  return out;
}

// Maps a path to its program's index. emplace does not overwrite, so when a path occurs twice the
// first program keeps it.
std::unordered_map<std::string, size_t> ProgramsWithPages(const Assessment& a) {
  std::unordered_map<std::string, size_t> by_name;
  for (size_t i = 0; i < a.programs.size(); ++i) {
    if (a.programs[i].state != SourceState::kNotFound) by_name.emplace(a.programs[i].name, i);
  }
  return by_name;
}

// Expects a.programs[index] to hold its hit lines, their text and the context when called;
// WriteReportFolder fills them just before and drops the lines right after.
std::string RenderProgramPage(const Assessment& a, size_t index,
                              const std::vector<std::string>& names,
                              const std::unordered_map<std::string, size_t>& by_name) {
  const ProgramView& p = a.programs[index];
  std::string out;
  // Program pages lie one level below the folder, so the style sheet is reached through "../".
  AppendHead(out, names[index] + " - DATEHUNT assessment", "../");
  out +=
      "<body class=\"folder program\">\n<nav class=\"crumbs\" aria-label=\"Report\"><a "
      "href=\"../index.html\">Assessment</a> &#8250; <a href=\"../index.html#programs\">"
      "Programs</a></nav>\n<main>\n<h1>";
  AppendHtml(out, p.name);
  out += "</h1>\n<p class=\"muted\">" + Grouped(p.hits) + (p.hits == 1 ? " hit" : " hits") +
         " on " + Grouped(p.distinct_lines()) + " of " + Grouped(p.lines) + " lines";
  if (a.has_baseline) out += "; " + Grouped(p.new_hits) + " new";
  out += "; estimate " + Money(Estimate(p.lines, p.hits, a.factors).total_cost) + ".</p>\n";
  if (a.has_copybooks) {
    // Links between program pages carry no folder name, as both ends lie in the same folder;
    // ProgramPagePath would add it a second time.
    page_parts::AppendCopybookNote(out, a, p, by_name,
                                   [](size_t k) { return "p" + std::to_string(k) + ".html"; });
    out += "\n";
  }
  if (const std::string note = page_parts::StateNote(p.state); !note.empty()) {
    out += "<p class=\"warn\">" + note + "</p>\n";
  }
  if (p.hits == 0) {
    out += "<p class=\"no-hits\">No hits.</p>\n";
  } else {
    out +=
        "<div class=\"hits\" role=\"region\" aria-label=\"Hits with the lines around them\" "
        "tabindex=\"0\">\n";
    // Hit lines by number, so that one lying near another hit can be shown among its surroundings.
    // The pointers stay valid because p.hit_lines does not change during the rendering.
    std::map<uint64_t, const HitLineView*> hits;
    for (const HitLineView& h : p.hit_lines) hits.emplace(h.number, &h);
    for (const HitLineView& h : p.hit_lines) {
      out += "<div class=\"hitline\" id=\"l" + std::to_string(h.number) +
             "\"><h2 class=\"hl-head\">Line " + std::to_string(h.number);
      for (uint32_t e : h.entries) {
        // Newness is decided per entry: a line may hold an entry known from the baseline beside
        // one that is new.
        const bool fresh =
            std::find(h.new_entries.begin(), h.new_entries.end(), e) != h.new_entries.end();
        out += fresh ? "<span class=\"tag new\" title=\"new since the baseline\">"
                     : "<span class=\"tag\">";
        AppendHtml(out, a.entries[e]);
        out += "</span>";
      }
      if (!h.new_entries.empty()) out += "<span class=\"tag new\">new</span>";
      out += "</h2><pre class=\"src\">";
      // The lines around a hit line as the source has them, the other hit lines among them.
      for (uint64_t n = h.number > 2 ? h.number - 2 : 1; n <= h.number + 2; ++n) {
        // A number found in none of the three places, such as one past the end of the source,
        // simply gives no line.
        if (n == h.number) {
          AppendCodeLine(out, n, h.text, h.marks, true);
        } else if (auto c = p.context.find(n); c != p.context.end()) {
          AppendCodeLine(out, n, c->second, {}, false);
        } else if (auto o = hits.find(n); o != hits.end()) {
          // A neighbouring hit line appears here as ordinary context, without marks; its own block
          // shows them.
          AppendCodeLine(out, n, o->second->text, {}, false);
        }
      }
      out += "</pre></div>\n";
    }
    out += "</div>\n";
  }
  out +=
      "<p class=\"noprint\"><a href=\"../index.html#programs\">Back to the table of "
      "programs</a></p>\n</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace datehunt
