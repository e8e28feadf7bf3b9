/*
 * Writes the result of a field analysis as text, either as JSON lines or as one SARIF document.
 * FieldRecords clears the totals and picks the format; JsonLines and Sarif then walk the analysis
 * in its own order, append to a single string and count as they go. Both use a Marker, which makes
 * the fingerprints, compares them with the optional baseline and keeps the new, unchanged and
 * absent counts. For a record that carries a fingerprint the order is Next, then State, and Close
 * follows the last record, since the absent count is only known then. JsonLines writes fields,
 * uses, risks, exits and a summary, while Sarif writes only the risks as results.
 */
#include "engine/fieldout/field_records.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "engine/fieldout/field_report.h"
#include "engine/formats/json_writer.h"
#include "engine/scan/fingerprint.h"
#include "engine/scan/hit_stream.h"

namespace datehunt {
namespace {

void AppendNumber(std::string& o, uint64_t n) {
  o.append(std::to_string(n));
}

// The pieces of one record shared by both formats: where it is, its fingerprint and its state.
class Marker {
 public:
  // SETTINGS and TOTALS are kept by reference and must outlive the marker. The counts are added to
  // TOTALS as they stand, so they have to start at zero, which FieldRecords sees to.
  Marker(const FieldRecordSettings& settings, FieldRecordTotals& totals)
      : settings_(settings), totals_(totals), root_(SourceRootOf(settings.source_root)) {
    // A SARIF baseline holds only risks: the date items and their uses have nothing to be
    // compared with there.
    const Baseline* b = settings.baseline;
    // The first hit speaks for the whole baseline. The size is tested first because an empty
    // baseline has no hit 0; in that case fields and uses are compared too and come out as new.
    risks_only_ = b != nullptr && b->size() > 0 && b->hit(0).from_sarif;
  }

  // The fingerprint of the next record of ENTRY and TEXT in FILE.
  std::string Next(const std::string& file, std::string_view entry, std::string_view text) {
    // One FileFingerprints is made at a file's first record and kept under the file's name, so the
    // same object answers for its later records even when other files come between them.
    auto it = files_.find(file);
    if (it == files_.end()) {
      it = files_.emplace(file, FileFingerprints(FingerprintPath(root_, file))).first;
    }
    return it->second.Next(entry, text);
  }
  // "new" or "unchanged" against the baseline; empty without one.
  std::string_view State(const std::string& fingerprint, bool risk) {
    // This counts as well as answers, so call it once for a record. With a SARIF baseline, fields
    // and uses get no state and do not enter the counts.
    if (settings_.baseline == nullptr || (risks_only_ && !risk)) return {};
    const int64_t found = settings_.baseline->Find(fingerprint);
    if (found >= 0) {
      // A baseline hit is counted the first time it is found: two records that find the same hit
      // both read "unchanged" but add 1. This keeps unchanged plus absent equal to the baseline's
      // size.
      if (matched_.insert(static_cast<size_t>(found)).second) ++totals_.unchanged;
      return "unchanged";
    }
    ++totals_.new_records;
    if (risk) ++totals_.new_risks;
    return "new";
  }
  // Call after the last State and before the totals are read. With 10 baseline hits of which 7
  // were found, absent becomes 3.
  void Close() {
    if (settings_.baseline != nullptr) {
      totals_.absent = settings_.baseline->size() - matched_.size();
    }
  }
  const std::string& root() const { return root_; }

 private:
  const FieldRecordSettings& settings_;
  FieldRecordTotals& totals_;
  std::string root_;
  std::map<std::string, FileFingerprints> files_;
  // The indexes of the baseline hits found so far, each held once however many records find it.
  std::unordered_set<size_t> matched_;
  bool risks_only_ = false;
};

// The verb MOVE with items named X and Y gives "MOVE X Y"; an index outside the program is passed
// over. Use fingerprints are made from this text, so changing its form changes what a baseline is
// compared with.
std::string ItemsKey(const ProgramModel& program, const FieldUse& use) {
  std::string key = use.verb;
  for (uint32_t item : use.items) {
    if (item < program.items.size()) key.append(" ").append(QualifiedName(program.items[item]));
  }
  return key;
}

// Null when either index is out of range, which callers take as a sign to leave the record or
// member out. The pointer leads into PROGRAMS and holds only while that vector is unchanged.
const DataItem* ItemOf(const std::vector<ProgramModel>& programs, size_t program, uint32_t item) {
  if (program >= programs.size() || item >= programs[program].items.size()) return nullptr;
  return &programs[program].items[item];
}

// KEY and STATE go in without escaping, so they must be plain words as Marker::State gives them.
// An empty state leaves the whole member out.
void AppendState(std::string& o, std::string_view key, std::string_view state) {
  if (state.empty()) return;
  o.append(",\"").append(key).append("\":\"").append(state).push_back('"');
}

// The member of a seed that names what made it: a name seed's word, a function's name ...
// ,"items":[...] : the qualified names of those of ITEMS that name an item of PROGRAM.
void AppendItemNames(std::string& o, const ProgramModel& program,
                     const std::vector<uint32_t>& items) {
  o.append(",\"items\":[");
  // A flag rather than the loop index places the commas, since skipped items would otherwise leave
  // a stray one. With no usable item the array is still written, as [].
  bool first = true;
  for (uint32_t item : items) {
    if (item >= program.items.size()) continue;
    if (!first) o.push_back(',');
    first = false;
    AppendJsonData(o, QualifiedName(program.items[item]));
  }
  o.push_back(']');
}

std::string_view SeedWordKey(DateReason::Kind kind) {
  switch (kind) {
    case DateReason::Kind::kName:
    case DateReason::Kind::kAccept:
      return "word";
    case DateReason::Kind::kFunction:
    case DateReason::Kind::kUser:
      return "name";
    case DateReason::Kind::kCall:
      return "routine";
    case DateReason::Kind::kCics:
      return "option";
    case DateReason::Kind::kSql:
      return "column";
    // Listed to keep the switch complete: AppendReason writes the verb of a carried reason itself
    // and does not ask for its key.
    case DateReason::Kind::kCarried:
      return "verb";
  }
  return "word";
}

// A reason takes one of two shapes. A carried one tells the statement that passed the date on and
// the item it came from; the others tell the seed, its word if there is one, and its place.
void AppendReason(std::string& o, const std::vector<ProgramModel>& programs, const DateReason& r) {
  o.push_back('{');
  if (r.kind == DateReason::Kind::kCarried) {
    o.append("\"path\":");
    AppendJsonData(o, r.where.file);
    o.append(",\"line_number\":");
    AppendNumber(o, r.where.line);
    o.append(",\"verb\":");
    AppendJsonString(o, r.word, JsonEscaping::kLatin1);
    // When the source item cannot be found, both "from" members are left out. When it is found,
    // ItemOf has already checked from_program, so it can index PROGRAMS below.
    if (const DataItem* from = ItemOf(programs, r.from_program, r.from_item)) {
      o.append(",\"from\":");
      AppendJsonData(o, QualifiedName(*from));
      o.append(",\"from_program\":");
      AppendJsonData(o, programs[r.from_program].program_id);
    }
  } else {
    o.append("\"seed\":\"").append(NameOf(r.kind)).push_back('"');
    if (!r.word.empty()) {
      o.append(",\"").append(SeedWordKey(r.kind)).append("\":");
      AppendJsonString(o, r.word, JsonEscaping::kLatin1);
    }
    if (r.where.line != 0 && r.kind != DateReason::Kind::kName &&
        r.kind != DateReason::Kind::kUser) {
      o.append(",\"path\":");
      AppendJsonData(o, r.where.file);
      o.append(",\"line_number\":");
      AppendNumber(o, r.where.line);
    }
  }
  o.push_back('}');
}

std::string PivotJson(const std::string& pivot) {
  // JSON allows no leading zeros, so "50" and "0" are written as numbers while "05" stays a string
  // and keeps its zero. The limit of 9 digits keeps a number below 1,000,000,000, which fits a
  // 32-bit integer; a longer one is written as a string.
  const bool number = !pivot.empty() &&
                      pivot.find_first_not_of("0123456789") == std::string::npos &&
                      pivot.size() < 10 && (pivot.size() == 1 || pivot[0] != '0');
  if (number) return pivot;
  std::string o;
  AppendJsonData(o, pivot);
  return o;
}

// Each record is one JSON object on its own line, with a type and its data. Records whose program
// or item index leads nowhere are skipped before they take a fingerprint or count towards the
// totals.
std::string JsonLines(const std::vector<ProgramModel>& programs, const FieldAnalysis& analysis,
                      const FieldRecordSettings& settings, FieldRecordTotals& totals) {
  Marker marker(settings, totals);
  std::string o;
  for (const DateField& field : analysis.fields) {
    const DataItem* item = ItemOf(programs, field.program, field.item);
    if (item == nullptr) continue;
    const ProgramModel& program = programs[field.program];
    const std::string name = QualifiedName(*item);
    // The program's id is part of the text, so items of the same name in two programs of one file
    // are told apart.
    const std::string fingerprint =
        marker.Next(item->defined.file, "field", name + " " + program.program_id);
    ++totals.fields;
    o.append("{\"type\":\"field\",\"data\":{\"path\":");
    AppendJsonData(o, item->defined.file);
    o.append(",\"line_number\":");
    AppendNumber(o, item->defined.line);
    o.append(",\"qualified_name\":");
    AppendJsonData(o, name);
    o.append(",\"level\":");
    AppendNumber(o, item->level);
    o.append(",\"kind\":");
    const std::string_view kind = NameOf(field.shape.kind);
    // An unknown kind or year width is written as null, so these two members are present in every
    // field record; picture, usage, layout and mixed are left out when they have nothing to say.
    if (kind.empty()) {
      o.append("null");
    } else {
      AppendJsonString(o, kind);
    }
    o.append(",\"year_digits\":");
    if (field.shape.year_digits == 0) {
      o.append("null");
    } else {
      AppendNumber(o, field.shape.year_digits);
    }
    o.append(",\"program\":");
    AppendJsonData(o, program.program_id);
    if (!item->picture.text.empty()) {
      o.append(",\"picture\":");
      AppendJsonData(o, item->picture.text);
    }
    if (!item->usage_text.empty()) {
      o.append(",\"usage\":");
      AppendJsonData(o, item->usage_text);
    }
    o.append(",\"offset\":");
    AppendNumber(o, item->offset);
    o.append(",\"size\":");
    AppendNumber(o, item->size);
    if (!field.shape.layout.empty()) {
      o.append(",\"layout\":");
      AppendJsonData(o, field.shape.layout);
    }
    if (field.mixed) o.append(",\"mixed\":true");
    o.append(",\"reason\":[");
    for (size_t i = 0; i < field.chain.size(); ++i) {
      if (i > 0) o.push_back(',');
      AppendReason(o, programs, field.chain[i]);
    }
    o.append("],\"fingerprint\":\"").append(fingerprint).push_back('"');
    AppendState(o, "baseline_state", marker.State(fingerprint, false));
    o.append("}}\n");
  }
  for (const FieldUse& use : analysis.uses) {
    if (use.program >= programs.size()) continue;
    const ProgramModel& program = programs[use.program];
    const std::string fingerprint = marker.Next(use.where.file, "use", ItemsKey(program, use));
    ++totals.uses;
    o.append("{\"type\":\"use\",\"data\":{\"path\":");
    AppendJsonData(o, use.where.file);
    o.append(",\"line_number\":");
    AppendNumber(o, use.where.line);
    o.append(",\"verb\":");
    AppendJsonString(o, use.verb, JsonEscaping::kLatin1);
    o.append(",\"program\":");
    AppendJsonData(o, program.program_id);
    AppendItemNames(o, program, use.items);
    o.append(",\"fingerprint\":\"").append(fingerprint).push_back('"');
    AppendState(o, "baseline_state", marker.State(fingerprint, false));
    o.append("}}\n");
  }
  for (const FieldRisk& risk : analysis.risks) {
    const DataItem* item = ItemOf(programs, risk.program, risk.item);
    if (item == nullptr) continue;
    const std::string name = QualifiedName(*item);
    const std::string kind(NameOf(risk.kind));
    // Sarif builds the same entry and text for a risk. Keep the two alike, or a risk written in
    // one format could not be found in a baseline of the other.
    const std::string fingerprint =
        marker.Next(risk.where.file, "risk:" + kind, name + " " + risk.pivot);
    ++totals.risks;
    o.append("{\"type\":\"risk\",\"data\":{\"path\":");
    AppendJsonData(o, risk.where.file);
    o.append(",\"line_number\":");
    AppendNumber(o, risk.where.line);
    o.append(",\"kind\":");
    AppendJsonString(o, kind);
    o.append(",\"break_year\":");
    // Without a break year of its own, the risk takes the year of its break date. A negative year
    // is raised to 0 first, since the cast would turn -1 into 4294967295.
    AppendNumber(o, risk.break_year != 0 ? risk.break_year
                                         : static_cast<uint32_t>(std::max(risk.breaks.year, 0)));
    o.append(",\"breaks\":\"").append(IsoText(risk.breaks)).push_back('"');
    o.append(",\"item\":");
    AppendJsonData(o, name);
    o.append(",\"program\":");
    AppendJsonData(o, programs[risk.program].program_id);
    if (!risk.pivot.empty()) {
      // The same field is called a pivot for a window risk and a literal for the other kinds.
      o.append(risk.kind == RiskKind::kWindow ? ",\"pivot\":" : ",\"literal\":");
      o.append(PivotJson(risk.pivot));
    }
    o.append(",\"within_horizon\":");
    o.append(BreaksWithinHorizon(risk.breaks, settings.horizon) ? "true" : "false");
    o.append(",\"fingerprint\":\"").append(fingerprint).push_back('"');
    AppendState(o, "baseline_state", marker.State(fingerprint, true));
    o.append("}}\n");
  }
  // Exits take no fingerprint and no baseline state, so they change neither the baseline counts
  // nor the summary.
  for (const FieldExit& exit : analysis.exits) {
    if (exit.program >= programs.size()) continue;
    const ProgramModel& program = programs[exit.program];
    o.append("{\"type\":\"exit\",\"data\":{\"path\":");
    AppendJsonData(o, exit.where.file);
    o.append(",\"line_number\":");
    AppendNumber(o, exit.where.line);
    o.append(",\"program\":");
    AppendJsonData(o, program.program_id);
    o.append(",\"callee\":");
    AppendJsonData(o, exit.callee);
    AppendItemNames(o, program, exit.items);
    o.append("}}\n");
  }
  // The summary below prints the absent count, which Close works out.
  marker.Close();
  o.append("{\"type\":\"summary\",\"data\":{\"programs\":");
  AppendNumber(o, programs.size());
  o.append(",\"fields\":");
  AppendNumber(o, totals.fields);
  o.append(",\"uses\":");
  AppendNumber(o, totals.uses);
  o.append(",\"risks\":");
  AppendNumber(o, totals.risks);
  o.append(",\"as_of\":\"").append(IsoText(settings.horizon.as_of)).push_back('"');
  o.append(",\"horizon_years\":");
  AppendNumber(o, settings.horizon.years);
  // Without a baseline these counts would all be 0 and say nothing, so they are left out. With a
  // SARIF baseline they cover the risks alone.
  if (settings.baseline != nullptr) {
    o.append(",\"new\":");
    AppendNumber(o, totals.new_records);
    o.append(",\"unchanged\":");
    AppendNumber(o, totals.unchanged);
    o.append(",\"absent\":");
    AppendNumber(o, totals.absent);
  }
  o.append("}}\n");
  return o;
}

// The last line serves a kind that Sarif adds to its rules beyond the four known here.
std::string_view RuleDescription(std::string_view kind) {
  if (kind == "two-digit-year") return "A year of two digits with no century beside it";
  if (kind == "window") return "A two-digit year compared with a pivot to choose its century";
  if (kind == "century") return "A century written into the code beside a two-digit year";
  if (kind == "time-overflow") return "A count of time in an item too small to hold it";
  return "A date item at risk";
}

// "two-digit-year" becomes "TwoDigitYear". The arithmetic holds only for a to z, so a kind needs a
// lower-case letter at its start and after each hyphen.
std::string RuleName(std::string_view kind) {
  std::string name;
  bool upper = true;
  for (char c : kind) {
    if (c == '-') {
      upper = true;
      continue;
    }
    name.push_back(upper ? static_cast<char>(c - 'a' + 'A') : c);
    upper = false;
  }
  return name;
}

// Where file NAME stands in SARIF: relative to %SRCROOT% when below it, else a file: URI.
void AppendArtifact(std::string& o, const std::string& root, const std::string& name) {
  bool relative = false;
  const std::string path = FingerprintPath(root, name, &relative);
  o.append("{\"uri\":");
  if (relative) {
    // The relative path as a URI reference: percent-encoded as FileUri encodes, without scheme.
    std::string uri = FileUri("/" + path);
    const std::string_view prefix = "file:///";
    AppendJsonString(o, uri.rfind(prefix, 0) == 0 ? uri.substr(prefix.size()) : uri);
    o.append(",\"uriBaseId\":\"%SRCROOT%\"");
  } else {
    AppendJsonString(o, FileUri(path));
  }
  o.push_back('}');
}

std::string Sarif(const std::vector<ProgramModel>& programs, const FieldAnalysis& analysis,
                  const FieldRecordSettings& settings, FieldRecordTotals& totals) {
  Marker marker(settings, totals);
  // A copy, so that kinds added below do not get into the shared list. They go at the end, which
  // keeps the known rules at their indexes, "window" at 1 for example.
  std::vector<std::string> rules = FieldRiskRules();
  for (const FieldRisk& r : analysis.risks) {
    const std::string kind(NameOf(r.kind));
    if (std::find(rules.begin(), rules.end(), kind) == rules.end()) rules.push_back(kind);
  }
  std::string o =
      "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
      "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"DATEHUNT\",\"version\":";
  AppendJsonString(o, settings.tool_version);
  o.append(",\"rules\":[");
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i > 0) o.push_back(',');
    o.append("\n{\"id\":");
    AppendJsonString(o, rules[i]);
    o.append(",\"name\":");
    AppendJsonString(o, RuleName(rules[i]));
    o.append(",\"shortDescription\":{\"text\":");
    AppendJsonString(o, RuleDescription(rules[i]));
    o.append("}}");
  }
  o.append("]}},\"originalUriBaseIds\":{\"%SRCROOT%\":{\"uri\":");
  // This is the base that the relative URIs of AppendArtifact are resolved against, so the name
  // %SRCROOT% must be the same in both places.
  AppendJsonString(o, FileUri(marker.root()), JsonEscaping::kLatin1);
  o.append("}},\"results\":[");
  bool first = true;
  for (const FieldRisk& risk : analysis.risks) {
    const DataItem* item = ItemOf(programs, risk.program, risk.item);
    if (item == nullptr) continue;
    const std::string name = QualifiedName(*item);
    const std::string kind(NameOf(risk.kind));
    const std::string fingerprint =
        marker.Next(risk.where.file, "risk:" + kind, name + " " + risk.pivot);
    ++totals.risks;
    // The find succeeds because the loop above has put the kind of every risk into the rules; the
    // index must match the order in which they were written.
    const size_t rule =
        static_cast<size_t>(std::find(rules.begin(), rules.end(), kind) - rules.begin());
    const bool within = BreaksWithinHorizon(risk.breaks, settings.horizon);
    o.append(first ? "\n" : ",\n");
    first = false;
    o.append("{\"ruleId\":");
    AppendJsonString(o, kind);
    o.append(",\"ruleIndex\":");
    AppendNumber(o, rule);
    // A risk that breaks within the horizon is a warning, a later one only a note.
    o.append(within ? ",\"level\":\"warning\"" : ",\"level\":\"note\"");
    std::string message = name + " of " + programs[risk.program].program_id + ": " + kind +
                          ", fails from " + IsoText(risk.breaks);
    if (!risk.pivot.empty()) {
      message += (risk.kind == RiskKind::kWindow ? " (pivot " : " (literal ") + risk.pivot + ")";
    }
    o.append(",\"message\":{\"text\":");
    AppendJsonString(o, message, JsonEscaping::kLatin1);
    o.append("},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":");
    AppendArtifact(o, marker.root(), risk.where.file);
    o.append(",\"region\":{\"startLine\":");
    AppendNumber(o, std::max<uint64_t>(risk.where.line, 1));
    o.append("}}}],\"partialFingerprints\":{\"");
    o.append(kSarifFingerprintKey).append("\":\"").append(fingerprint).append("\"}");
    // SARIF's own spelling of the member, unlike the baseline_state of the JSON lines.
    AppendState(o, "baselineState", marker.State(fingerprint, true));
    o.append(",\"properties\":{\"breakYear\":");
    AppendNumber(o, risk.break_year != 0 ? risk.break_year
                                         : static_cast<uint32_t>(std::max(risk.breaks.year, 0)));
    o.append(",\"withinHorizon\":");
    o.append(within ? "true" : "false");
    o.append("}}");
  }
  marker.Close();
  o.append("\n],\"invocations\":[{\"executionSuccessful\":true}]}]}\n");
  // Fields do not appear as results, but the caller's totals still count them, with the same item
  // test that JsonLines uses to skip.
  for (const DateField& f : analysis.fields)
    totals.fields += ItemOf(programs, f.program, f.item) ? 1 : 0;
  totals.uses = analysis.uses.size();
  return o;
}

}  // namespace

const std::vector<std::string>& FieldRiskRules() {
  // Built at the first call and kept for the rest of the run, so the returned reference stays
  // valid. The order here sets the rule indexes in SARIF.
  static const std::vector<std::string> rules = {"two-digit-year", "window", "century",
                                                 "time-overflow"};
  return rules;
}

std::string FieldRecords(const std::vector<ProgramModel>& programs, const FieldAnalysis& analysis,
                         const FieldRecordSettings& settings, FieldRecordTotals* totals) {
  FieldRecordTotals local;
  FieldRecordTotals& t = totals != nullptr ? *totals : local;
  // The caller's totals are cleared before writing, so a struct used for an earlier call does not
  // add to this one. A null TOTALS just sends the counts to the local one.
  t = {};
  return settings.format == FieldFormat::kSarif ? Sarif(programs, analysis, settings, t)
                                                : JsonLines(programs, analysis, settings, t);
}

}  // namespace datehunt
