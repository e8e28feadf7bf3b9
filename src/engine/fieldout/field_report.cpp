/*
 * Turns a finished date-field analysis into four texts: a print report and a CSV of the date
 * items, and a print report and a CSV of the statements that use them. The item reports first
 * index risks and uses by program and item, then look up each field in those indexes. Print and
 * CSV share the helpers that word risks, reasons and uses, so both describe an item alike.
 * Everything is built in strings from a const input; nothing is stored between calls.
 */
#include "engine/fieldout/field_report.h"

#include <algorithm>
#include <map>

#include "engine/formats/listing_layout.h"
#include "engine/shell/csv_field.h"

namespace datehunt {
namespace {

// TEXT padded with spaces to WIDTH, and one space after it when it is as wide or wider.
void AppendColumn(std::string& out, std::string_view text, size_t width) {
  // Text that is too wide is not cut, so the rest of the line moves right: a 45-character name in
  // a 41-wide column takes 46 places.
  out.append(text);
  out.append(text.size() < width ? width - text.size() : 1, ' ');
}

std::string Place(const SourcePlace& where) {
  return where.file + ":" + std::to_string(where.line);
}

// A place as a program's report names it: the line alone in the program's own file.
std::string PlaceIn(const ProgramModel& program, const SourcePlace& where) {
  return where.file == program.file ? std::to_string(where.line) : Place(where);
}

const DataItem* ItemOf(const std::vector<ProgramModel>& programs, size_t program, uint32_t item) {
  // The program index is tested first because the item index can only be checked against that
  // program's items.
  if (program >= programs.size() || item >= programs[program].items.size()) return nullptr;
  return &programs[program].items[item];
}

// The risks of each (program, item), in the order of the analysis.
using RiskIndex = std::map<std::pair<size_t, uint32_t>, std::vector<const FieldRisk*>>;
// The index holds pointers into analysis.risks, so it is valid only while that vector lives and
// does not change.
RiskIndex RisksByItem(const FieldAnalysis& analysis) {
  RiskIndex index;
  for (const FieldRisk& r : analysis.risks) index[{r.program, r.item}].push_back(&r);
  return index;
}

// The lines that name each (program, item), in the order of the analysis.
using UseIndex = std::map<std::pair<size_t, uint32_t>, std::vector<const FieldUse*>>;
UseIndex UsesByItem(const FieldAnalysis& analysis) {
  UseIndex index;
  for (const FieldUse& u : analysis.uses) {
    // A use that names several items is filed under each of them, so one statement can show up in
    // the USES of several fields.
    for (uint32_t item : u.items) index[{u.program, item}].push_back(&u);
  }
  return index;
}

std::string RisksText(const ProgramModel& program, const std::vector<const FieldRisk*>& risks,
                      const Horizon& horizon) {
  std::string text;
  for (const FieldRisk* r : risks) {
    if (!text.empty()) text.append("; ");
    text.append(RiskText(*r, horizon));
    // The place is left out when the risk sits on the item's own definition, which the reports
    // already show. The index r->item is not checked here: callers pass only risks found under an
    // item they have already checked against this program.
    if (r->where != program.items[r->item].defined)
      text.append(" at " + PlaceIn(program, r->where));
  }
  return text;
}

std::string UsesText(const ProgramModel& program, const std::vector<const FieldUse*>& uses) {
  std::string text;
  for (const FieldUse* u : uses) {
    if (!text.empty()) text.push_back(' ');
    text.append(PlaceIn(program, u->where));
  }
  return text;
}

std::string ItemsText(const ProgramModel& program, const FieldUse& use) {
  std::string text;
  for (uint32_t item : use.items) {
    if (item >= program.items.size()) continue;
    if (!text.empty()) text.append(", ");
    text.append(QualifiedName(program.items[item]));
  }
  return text;
}

// The CALLs of program P that pass date items to programs outside the run.
void AppendExits(std::string& out, const ProgramModel& program, size_t p,
                 const FieldAnalysis& analysis) {
  for (const FieldExit& e : analysis.exits) {
    if (e.program != p) continue;
    std::string names;
    for (uint32_t item : e.items) {
      if (item >= program.items.size()) continue;
      if (!names.empty()) names.append(", ");
      names.append(QualifiedName(program.items[item]));
    }
    out.append(" DATES LEAVE THE RUN: CALL " + e.callee + " at " + PlaceIn(program, e.where) +
               " passes " + names + "\n");
  }
}

std::string YearDigits(const DateShape& shape) {
  // Zero digits becomes empty text, which leaves the CSV cell blank and lets the print report put
  // a dash.
  return shape.year_digits == 0 ? std::string() : std::to_string(shape.year_digits);
}

}  // namespace

std::string QualifiedName(const DataItem& item) {
  std::string name = item.name;
  for (const std::string& q : item.qualifiers) name.append(" OF ").append(q);
  return name;
}

std::string RiskText(const FieldRisk& risk, const Horizon& horizon) {
  std::string text(NameOf(risk.kind));
  text.push_back(' ');
  // A non-zero break_year takes precedence; zero means the year is taken from the breaks date.
  text.append(std::to_string(risk.break_year != 0 ? risk.break_year
                                                  : static_cast<uint32_t>(risk.breaks.year)));
  // A window's literal is its pivot; a hard-coded century's, the century written.
  if (!risk.pivot.empty()) {
    text.append(risk.kind == RiskKind::kWindow ? " (pivot " : " (literal ");
    text.append(risk.pivot + ")");
  }
  // The mark is decided from the full breaks date even when the printed year came from break_year.
  if (BreaksWithinHorizon(risk.breaks, horizon)) text.append(" !");
  return text;
}

std::string ReasonText(const FieldReportInput& in, const DateField& field) {
  std::string text;
  for (const DateReason& r : field.chain) {
    if (!text.empty()) text.append(" > ");
    // A carried step reads like "MOVE a.cbl:120 from X OF Y", with the source item left out when
    // its indexes are out of range. The source's program is named only when it differs from the
    // field's own. Other steps give their kind, then the word and the place if they have them.
    if (r.kind == DateReason::Kind::kCarried) {
      text.append(r.word.empty() ? "carried" : r.word);
      text.append(" " + Place(r.where));
      if (const DataItem* from = ItemOf(in.programs, r.from_program, r.from_item)) {
        text.append(" from " + QualifiedName(*from));
        if (r.from_program != field.program) {
          text.append(" of " + in.programs[r.from_program].program_id);
        }
      }
      continue;
    }
    text.append(NameOf(r.kind));
    if (!r.word.empty()) text.append(" " + r.word);
    if (r.where.line != 0) text.append(" (" + Place(r.where) + ")");
  }
  return text;
}

std::string FieldPrintText(const FieldReportInput& in) {
  // Both indexes are built once, before the loops, so that a field's risks and uses are found
  // without scanning the analysis again.
  const RiskIndex risks = RisksByItem(in.analysis);
  const UseIndex uses = UsesByItem(in.analysis);
  std::string out = listing::TitleLine("DATEHUNT DATE FIELDS REPORT", in.run_date);
  out.append("\n AS OF " + IsoText(in.horizon.as_of) + ", HORIZON " +
             std::to_string(in.horizon.years) +
             " YEARS: ! MARKS A RISK THAT BREAKS WITHIN IT OR HAS BROKEN\n");
  // This cursor only moves forward through the fields, so they must be grouped by program in
  // ascending program order. With two fields of program 0 and three of program 1, program 0 takes
  // [0, 2) and program 1 takes [2, 5).
  size_t at = 0;
  const std::vector<DateField>& fields = in.analysis.fields;
  for (size_t p = 0; p < in.programs.size(); ++p) {
    const ProgramModel& program = in.programs[p];
    const size_t begin = at;
    while (at < fields.size() && fields[at].program == p) ++at;
    size_t risk_count = 0;
    for (const FieldRisk& r : in.analysis.risks) risk_count += r.program == p ? 1 : 0;
    out.append("\n PROGRAM " + program.program_id + "  " + program.file + "  " +
               std::to_string(at - begin) + " DATE ITEMS, " + std::to_string(risk_count) +
               " RISKS\n");
    // The other programs of the same PROGRAM-ID, into each of which a CALL of it is followed.
    for (const std::vector<size_t>& same : in.analysis.same_ids) {
      if (std::find(same.begin(), same.end(), p) == same.end()) continue;
      for (size_t other : same) {
        if (other == p || other >= in.programs.size()) continue;
        out.append(" PROGRAM-ID ALSO OF " + in.programs[other].file + ":" +
                   std::to_string(in.programs[other].line) + "\n");
      }
    }
    AppendExits(out, program, p, in.analysis);
    // A program without date items still gets its heading, its PROGRAM-ID notes and its exits, but
    // no table.
    if (at == begin) continue;
    out.append(
        " LVL  NAME                                     PICTURE         KIND       YR  "
        "DEFINED AT\n");
    for (size_t f = begin; f < at; ++f) {
      const DateField& field = fields[f];
      if (field.item >= program.items.size()) continue;
      const DataItem& item = program.items[field.item];
      std::string line = " ";
      std::string level = std::to_string(item.level);
      // Levels are printed with two digits, so 1 becomes 01 while 77 stays as it is.
      if (level.size() < 2) level.insert(0, 1, '0');
      AppendColumn(line, level, 4);
      AppendColumn(line, QualifiedName(item), 41);
      AppendColumn(line, item.picture.text.empty() ? "-" : item.picture.text, 16);
      AppendColumn(line, NameOf(field.shape.kind).empty() ? "-" : NameOf(field.shape.kind), 11);
      const std::string digits = YearDigits(field.shape);
      AppendColumn(line, digits.empty() ? "-" : digits, 4);
      line.append(PlaceIn(program, item.defined));
      out.append(line).push_back('\n');
      // The line appears for a mixed field even without a layout; a dash then fills the layout's
      // place.
      if (!field.shape.layout.empty() || field.mixed) {
        out.append("      LAYOUT  ");
        out.append(field.shape.layout.empty() ? "-" : field.shape.layout);
        if (field.mixed) out.append("  MIXED USE: ALSO TAKES VALUES THAT ARE NO DATES");
        out.push_back('\n');
      }
      auto r = risks.find({p, field.item});
      if (r != risks.end())
        out.append("      RISK    " + RisksText(program, r->second, in.horizon) + "\n");
      // REASON and USES are printed for every listed field, with "none" when no use was found,
      // whereas RISK appears only when there is one.
      out.append("      REASON  " + ReasonText(in, field) + "\n");
      auto u = uses.find({p, field.item});
      out.append("      USES    ");
      out.append(u == uses.end() ? "none" : UsesText(program, u->second));
      out.push_back('\n');
    }
  }
  return out;
}

std::string FieldPrintCsv(const FieldReportInput& in) {
  const RiskIndex risks = RisksByItem(in.analysis);
  const UseIndex uses = UsesByItem(in.analysis);
  std::string out = CsvRow({"PROGRAM", "FILE", "LINE", "LEVEL", "NAME", "PICTURE", "USAGE", "KIND",
                            "YEAR DIGITS", "LAYOUT", "MIXED", "RISK", "REASON", "USES"});
  out.push_back('\n');
  // Rows follow the order of the fields directly, with no grouping by program, so this loop does
  // not depend on how they are sorted.
  for (const DateField& field : in.analysis.fields) {
    const DataItem* item = ItemOf(in.programs, field.program, field.item);
    if (item == nullptr) continue;
    const ProgramModel& program = in.programs[field.program];
    auto r = risks.find({field.program, field.item});
    auto u = uses.find({field.program, field.item});
    const std::string line = std::to_string(item->defined.line);
    const std::string level = std::to_string(item->level);
    const std::string name = QualifiedName(*item);
    const std::string digits = YearDigits(field.shape);
    const std::string risk =
        r == risks.end() ? std::string() : RisksText(program, r->second, in.horizon);
    const std::string reason = ReasonText(in, field);
    const std::string use_text = u == uses.end() ? std::string() : UsesText(program, u->second);
    // FILE is the file that defines the item, which can differ from the program's own file. A bare
    // number in the RISK or USES cell is still a line of program.file, because those places are
    // shortened against the program.
    out.append(CsvRow({program.program_id, item->defined.file, line, level, name,
                       item->picture.text, item->usage_text, NameOf(field.shape.kind), digits,
                       field.shape.layout, field.mixed ? "MIXED" : "", risk, reason, use_text}));
    out.push_back('\n');
  }
  return out;
}

std::string ImpactPrintText(const FieldReportInput& in) {
  std::string out = listing::TitleLine("DATEHUNT DATE FIELD IMPACT REPORT", in.run_date);
  out.push_back('\n');
  out.append(listing::HeadingLine(" VERB      DATE ITEMS"));
  out.push_back('\n');
  for (const FieldUse& use : in.analysis.uses) {
    if (use.program >= in.programs.size()) continue;
    std::string text = " ";
    AppendColumn(text, use.verb, 10);
    text.append(ItemsText(in.programs[use.program], use));
    // Cutting one short of the number's column and then padding up to it keeps at least one space
    // before the line number. A long list of items therefore loses its end here, while the CSV
    // report keeps it whole.
    if (text.size() > listing::kDetailLineAt - 1) text.resize(listing::kDetailLineAt - 1);
    text.resize(listing::kDetailLineAt, ' ');
    std::string number = std::to_string(use.where.line);
    // Line numbers are zero-filled to seven digits, 120 becoming 0000120. The size test matters
    // because 7 - size is unsigned and would wrap for a longer number.
    if (number.size() < 7) number.insert(0, 7 - number.size(), '0');
    out.append(text).append(number).append(" ").append(use.where.file).push_back('\n');
  }
  // The closing line sets the number of uses in the same column as the line numbers, with the same
  // zero fill.
  out.append(std::string(listing::kDetailLineAt, ' '));
  std::string count = std::to_string(in.analysis.uses.size());
  if (count.size() < 7) count.insert(0, 7 - count.size(), '0');
  out.append(count).push_back('\n');
  return out;
}

std::string ImpactPrintCsv(const FieldReportInput& in) {
  std::string out = CsvRow({"PROGRAM", "FILE", "LINE", "VERB", "DATE ITEMS"});
  out.push_back('\n');
  for (const FieldUse& use : in.analysis.uses) {
    if (use.program >= in.programs.size()) continue;
    const ProgramModel& program = in.programs[use.program];
    const std::string line = std::to_string(use.where.line);
    // All items of a statement share one cell, separated by commas, so each use stays one row.
    const std::string items = ItemsText(program, use);
    out.append(CsvRow({program.program_id, use.where.file, line, use.verb, items}));
    out.push_back('\n');
  }
  return out;
}

}  // namespace datehunt
