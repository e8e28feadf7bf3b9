#include "engine/scan/copy_report.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "engine/formats/copyprt_layout.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

// The files each file includes, directly or not, in the order first reached; a cycle stops
// where it closes. SEEN, one flag a file, is all false before and after: only the flags of the
// files reached are set and cleared, so that a run of many files stays linear.
std::vector<size_t> Reached(size_t from, const std::vector<std::vector<size_t>>& includes,
                            std::vector<bool>& seen) {
  std::vector<size_t> reached;
  seen[from] = true;
  // Pushed in reverse so that the first include is popped first. If A includes B and C, and B
  // includes C, the result for A is B, C.
  std::vector<size_t> stack(includes[from].rbegin(), includes[from].rend());
  while (!stack.empty()) {
    size_t f = stack.back();
    stack.pop_back();
    // A file can be on the stack more than once before it is visited, so the check belongs here
    // and not at the push. FROM is flagged from the start, which keeps it out of its own list in a
    // cycle.
    if (seen[f]) continue;
    seen[f] = true;
    reached.push_back(f);
    stack.insert(stack.end(), includes[f].rbegin(), includes[f].rend());
  }
  seen[from] = false;
  for (size_t f : reached) seen[f] = false;
  return reached;
}

std::string Count(uint64_t n) {
  return Digits(n, copyprt::kCountDigits);
}

std::string LineNumber(uint64_t n) {
  return Digits(n, copyprt::kLineDigits);
}

// Appends the line made of PARTS without its trailing spaces.
template <typename... Parts>
void Line(std::string& out, const Parts&... parts) {
  (out.append(std::string_view(parts)), ...);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // The newline also bounds the trimming of the next line: it stops there, so an empty line stays
  // empty and earlier lines are untouched.
  out.push_back('\n');
}

// The hits that the REPLACING of inclusions takes away, by copybook.
class Deletions {
 public:
  explicit Deletions(const CopyAttribution& a) : a_(a), inclusions_of_(a.files.size()) {
    for (const DeletedHit& d : a.deleted) deleted_.emplace(d.inclusion, d.line, d.entry);
    for (const DeletedHit& d : a.deleted) {
      std::vector<size_t>& list = inclusions_of_[a.inclusions[d.inclusion].copybook];
      if (list.empty()) {
        for (size_t i = 0; i < a.inclusions.size(); ++i) {
          if (a.inclusions[i].copybook == a.inclusions[d.inclusion].copybook) list.push_back(i);
        }
      }
    }
  }

  // The hit lines of copybook BOOK that program PROGRAM gets: all of them but those that every
  // inclusion of BOOK by the program or by a copybook it reaches takes away.
  std::vector<CopyHit> Kept(const CopyReach& reach, size_t program, size_t book) const {
    const std::vector<CopyHit>& hits = a_.files[book].hit_lines;
    if (inclusions_of_[book].empty()) return hits;
    const std::vector<size_t>& reached = reach.reached[program];
    std::vector<size_t> inclusions;
    for (size_t i : inclusions_of_[book]) {
      const size_t includer = a_.inclusions[i].includer;
      if (includer == program ||
          std::find(reached.begin(), reached.end(), includer) != reached.end()) {
        inclusions.push_back(i);
      }
    }
    if (inclusions.empty()) return hits;
    std::vector<CopyHit> kept;
    for (const CopyHit& h : hits) {
      bool everywhere = true;
      for (size_t i : inclusions) {
        everywhere = everywhere && deleted_.count({i, h.line, h.entry}) > 0;
      }
      if (!everywhere) kept.push_back(h);
    }
    return kept;
  }

  // The hits of BOOK that PROGRAM gets, of KEPT, its hit lines that it gets.
  uint64_t Hits(size_t book, const std::vector<CopyHit>& kept) const {
    const ScannedFile& f = a_.files[book];
    return f.hits - (f.hit_lines.size() - kept.size());
  }

 private:
  const CopyAttribution& a_;
  std::set<std::tuple<size_t, uint64_t, uint32_t>> deleted_;
  std::vector<std::vector<size_t>> inclusions_of_;  // of each copybook with deletions
};

}  // namespace

// Both indexes of an inclusion must lie within the file list; they are used unchecked. Programs
// are visited in ascending order and reach a file at most once, so each programs_of list is
// ascending and free of duplicates.
CopyReach ReachOf(const CopyAttribution& a) {
  const size_t n = a.files.size();
  std::vector<std::vector<size_t>> includes(n);
  for (const Inclusion& inc : a.inclusions) {
    std::vector<size_t>& list = includes[inc.includer];
    bool known = false;
    for (size_t c : list) known = known || c == inc.copybook;
    if (!known) list.push_back(inc.copybook);
  }
  CopyReach r;
  r.reached.resize(n);
  r.programs_of.resize(n);
  std::vector<bool> seen(n, false);
  for (size_t f = 0; f < n; ++f) {
    if (a.files[f].copybook) continue;
    r.reached[f] = Reached(f, includes, seen);
    for (size_t c : r.reached[f]) r.programs_of[c].push_back(f);
  }
  return r;
}

std::vector<ProgramCopyFigures> ProgramFigures(const CopyAttribution& a, const CopyReach& reach) {
  const Deletions deletions(a);
  auto distinct = [](const std::vector<CopyHit>& hits) {
    uint64_t lines = 0;
    uint64_t last = 0;
    for (const CopyHit& h : hits) {
      if (h.line != last) ++lines;
      last = h.line;
    }
    return lines;
  };
  // The replaced hits by the file of their COPY statement, each marked when its copybook line
  // holds no hit of its own (the hit lines of a file are in line order).
  std::vector<std::vector<std::pair<const ReplacedHit*, bool>>> replaced_in(a.files.size());
  for (const ReplacedHit& h : a.replaced) {
    const Inclusion& inc = a.inclusions[h.inclusion];
    const std::vector<CopyHit>& book = a.files[inc.copybook].hit_lines;
    const bool line_of_its_own =
        !std::binary_search(book.begin(), book.end(), CopyHit{h.line, 0},
                            [](const CopyHit& x, const CopyHit& y) { return x.line < y.line; });
    replaced_in[inc.includer].emplace_back(&h, line_of_its_own);
  }
  std::vector<ProgramCopyFigures> figures;
  for (size_t p = 0; p < a.files.size(); ++p) {
    const ScannedFile& program = a.files[p];
    if (program.copybook) continue;
    ProgramCopyFigures& f = figures.emplace_back();
    f.file = p;
    f.hits = program.hits;
    f.distinct_lines = distinct(program.hit_lines);
    std::set<std::pair<size_t, uint64_t>> replaced_lines;
    auto add_replaced = [&](size_t includer) {
      for (const auto& [h, own_line] : replaced_in[includer]) {
        ++f.replaced_hits;
        if (own_line) replaced_lines.emplace(a.inclusions[h->inclusion].copybook, h->line);
      }
    };
    add_replaced(p);
    for (size_t c : reach.reached[p]) {
      const std::vector<CopyHit> kept = deletions.Kept(reach, p, c);
      f.copybook_hits += deletions.Hits(c, kept);
      f.copybook_distinct_lines += distinct(kept);
      add_replaced(c);
    }
    f.copybook_distinct_lines += replaced_lines.size();
  }
  return figures;
}

CopyReport MakeCopyReport(const CopyAttribution& a, const std::vector<std::string>& entries) {
  const size_t n = a.files.size();
  const CopyReach reach = ReachOf(a);
  const Deletions deletions(a);
  const std::vector<std::vector<size_t>>& reached = reach.reached;
  const std::vector<std::vector<size_t>>& programs_of = reach.programs_of;
  auto entry = [&](uint32_t e) -> std::string_view {
    return e < entries.size() ? std::string_view(entries[e]) : std::string_view();
  };
  const std::string separator(copyprt::kSeparatorWidth, '-');

  CopyReport r;
  Line(r.text, copyprt::kTitle);
  Line(r.text, "");
  for (size_t c = 0; c < n; ++c) {
    const ScannedFile& book = a.files[c];
    if (!book.copybook) continue;
    Line(r.text, "Copybook ", book.name);
    Line(r.text, "Hits: ", Count(book.hits), "  Programs: ", Count(programs_of[c].size()));
    for (size_t p : programs_of[c]) Line(r.text, "Included by ", a.files[p].name);
    for (const CopyHit& h : book.hit_lines) {
      Line(r.text, LineNumber(h.line), "  ", entry(h.entry));
    }
    Line(r.text, separator);
  }

  r.csv.append(copyprt::kCsvHeading);
  r.csv.push_back('\n');
  // The program and the copybooks it reaches; all false again after each program.
  std::vector<bool> in_reach(n, false);
  for (size_t p = 0; p < n; ++p) {
    const ScannedFile& program = a.files[p];
    if (program.copybook) continue;
    in_reach[p] = true;
    uint64_t copybook_hits = 0;
    std::vector<std::vector<CopyHit>> kept;  // for each copybook reached
    for (size_t c : reached[p]) {
      in_reach[c] = true;
      kept.push_back(deletions.Kept(reach, p, c));
      copybook_hits += deletions.Hits(c, kept.back());
    }
    std::vector<const ReplacedHit*> replaced;
    for (const ReplacedHit& h : a.replaced) {
      if (in_reach[a.inclusions[h.inclusion].includer]) replaced.push_back(&h);
    }
    in_reach[p] = false;
    for (size_t c : reached[p]) in_reach[c] = false;
    Line(r.text, "Program ", program.name);
    Line(r.text, "Own hits: ", Count(program.hits), "  Copybook hits: ", Count(copybook_hits),
         "  Replaced hits: ", Count(replaced.size()));
    for (size_t k = 0; k < reached[p].size(); ++k) {
      const size_t c = reached[p][k];
      Line(r.text, "From ", a.files[c].name, ": ", Count(deletions.Hits(c, kept[k])));
      for (const CopyHit& h : kept[k]) {
        r.csv += CsvRow(
            {program.name, a.files[c].name, "", LineNumber(h.line), entry(h.entry), "COPYBOOK"});
        r.csv.push_back('\n');
      }
    }
    for (const ReplacedHit* h : replaced) {
      const Inclusion& inc = a.inclusions[h->inclusion];
      const std::string& book = a.files[inc.copybook].name;
      Line(r.text, "Replaced ", LineNumber(inc.line), " ", book, ":", LineNumber(h->line), " ",
           entry(h->entry));
      r.csv += CsvRow({program.name, book, LineNumber(inc.line), LineNumber(h->line),
                       entry(h->entry), "REPLACED"});
      r.csv.push_back('\n');
    }
    Line(r.text, separator);
  }
  return r;
}

}  // namespace datehunt
