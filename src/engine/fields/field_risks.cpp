// The uses and the risks of the date items found by the analysis.
#include "engine/fields/field_risks.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace datehunt {

namespace {

// Lists the lines that name date items and the places where a date will stop working. DATE, SHAPE
// and COUNT are indexed by graph node across the run, so a reference is turned into a node with
// NodeOf before any lookup. FieldUses marks the date items and the groups above them, then
// collects one use for each source line. FieldRisks checks each program's declarations, then its
// comparisons for windows, then its statements for written centuries; the windows must come first
// because a century near one is not reported. Both sort each program's records by place before
// going on to the next.
constexpr uint32_t kNone = 0xffffffffu;
// The lines after a window's comparison that hold its choice of century.
constexpr uint64_t kWindowLines = 10;

// The value of a numeric literal (quoted or not) of at most four digits, or -1.
int LiteralNumber(const Reference& ref) {
  if (ref.kind != Reference::Kind::kLiteral) return -1;
  std::string_view text = ref.name;
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"')) {
    text = text.substr(1, text.size() - 2);
  }
  // The limit counts characters, so '0019' is 19 and 12345 is refused. Callers take any negative
  // result for no number.
  if (text.empty() || text.size() > 4) return -1;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

// The item of program P a reference names (the item a condition name belongs to, for an 88).
uint32_t NodeOf(const FieldGraph& graph, const std::vector<DataItem>& items, size_t p,
                const Reference& ref, bool* condition = nullptr) {
  if (ref.kind != Reference::Kind::kName || ref.resolved != Reference::Resolved::kItem ||
      ref.item >= items.size()) {
    return kNone;
  }
  // LENGTH OF an item still names the item, so it counts as a use here, unlike in the graph, where
  // it passes no date.
  if (!ref.register_of.empty() && ref.register_of != "LENGTH") return kNone;
  uint32_t i = ref.item;
  // An 88 belongs to the nearest item before it that is not one: after 05 CC, 88 C19, 88 C20 the
  // name C20 leads to CC. CONDITION is set but not cleared here, so the caller must start it at
  // false.
  if (items[i].level == 88) {
    while (i > 0 && items[i].level == 88) --i;
    if (condition != nullptr) *condition = true;
  }
  return graph.Node(p, i);
}

bool TwoDigitYear(const DateShape& s) {
  return s.year_digits == 2 &&
         (s.kind == DateKind::kYear || s.kind == DateKind::kDate || s.kind == DateKind::kJulian);
}

// "<" for ">" and so on: the relation read from the other side.
std::string Mirrored(std::string op) {
  std::string negation;
  // NOT is taken off and put back, since it does not change with the side: 50 NOT > YY becomes YY
  // NOT < 50. Relations such as = come back unchanged.
  if (op.rfind("NOT ", 0) == 0) {
    negation = "NOT ";
    op = op.substr(4);
  }
  if (op == "<")
    op = ">";
  else if (op == ">")
    op = "<";
  else if (op == "<=")
    op = ">=";
  else if (op == ">=")
    op = "<=";
  return negation + op;
}

// The last year a window on PIVOT with relation OP (the year on the left) holds: below the pivot
// the years are of the 2000s; at or above it of the 1900s. 0 for a relation that is no window.
uint32_t WindowLastYear(std::string op, int pivot) {
  if (op == "NOT <")
    op = ">=";
  else if (op == "NOT >")
    op = "<=";
  else if (op == "NOT <=")
    op = ">";
  else if (op == "NOT >=")
    op = "<";
  // With pivot 50, YY < 50 keeps 00 to 49 in the 2000s and gives 2049; YY > 50 leaves 50 itself
  // there and gives 2050.
  if (op == "<" || op == ">=") return static_cast<uint32_t>(2000 + pivot - 1);
  if (op == ">" || op == "<=") return static_cast<uint32_t>(2000 + pivot);
  return 0;
}

}  // namespace

std::vector<FieldUse> FieldUses(const std::vector<ProgramModel>& programs, const FieldGraph& graph,
                                const std::vector<bool>& date) {
  std::vector<FieldUse> uses;
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::vector<DataItem>& items = programs[p].items;
    // The date items and every group above one.
    std::vector<bool> touches(items.size(), false);
    for (uint32_t i = 0; i < items.size(); ++i) {
      uint32_t node = graph.Node(p, i);
      if (!date[node]) continue;
      while (node != kNone) {
        const uint32_t item = graph.ItemOf(node).second;
        // A group marked by an earlier walk has all its parents marked too, so the climb can stop
        // there.
        if (touches[item] && item != i) break;
        touches[item] = true;
        node = graph.Parent(node);
      }
    }
    // Holds indexes, not pointers, because USES can reallocate as it grows. They stay valid only
    // until the sort at the end of the program.
    std::map<std::pair<std::string, uint64_t>, size_t> at;  // file, line -> the use
    const size_t first = uses.size();
    for (const Statement& s : programs[p].statements) {
      std::vector<std::pair<const Reference*, uint64_t>> stack;
      for (const Operand& o : s.operands) {
        if (o.role == OperandRole::kFile || o.role == OperandRole::kProgram) continue;
        stack.emplace_back(&o.ref, o.line ? o.line : s.where.line);
      }
      // Nested references are walked with a stack, and each takes the line of the operand it
      // stands in. The last operand is popped first, so the items of a line are listed from the
      // end of the statement.
      while (!stack.empty()) {
        const auto [ref, line] = stack.back();
        stack.pop_back();
        for (const Reference& a : ref->arguments) stack.emplace_back(&a, line);
        const uint32_t node = NodeOf(graph, items, p, *ref);
        if (node == kNone) continue;
        const uint32_t item = graph.ItemOf(node).second;
        if (!touches[item]) continue;
        // Statements that share a line share one use, which keeps the verb of the first of them
        // that names a marked item.
        const auto key = std::make_pair(s.where.file, line);
        auto found = at.find(key);
        if (found == at.end()) {
          FieldUse use;
          use.program = p;
          use.where = s.where;
          use.where.line = line;
          use.verb = s.verb;
          found = at.emplace(key, uses.size()).first;
          uses.push_back(std::move(use));
        }
        std::vector<uint32_t>& named = uses[found->second].items;
        if (std::find(named.begin(), named.end(), item) == named.end()) named.push_back(item);
      }
    }
    // Sorts this program's records alone, which keeps the programs in run order. File and line are
    // unique among them, so no ties arise.
    std::sort(uses.begin() + static_cast<std::ptrdiff_t>(first), uses.end(),
              [](const FieldUse& a, const FieldUse& b) {
                return std::tie(a.where.file, a.where.line) < std::tie(b.where.file, b.where.line);
              });
  }
  return uses;
}

std::vector<FieldRisk> FieldRisks(const std::vector<ProgramModel>& programs,
                                  const FieldGraph& graph, const std::vector<bool>& date,
                                  const std::vector<DateShape>& shape,
                                  const std::vector<std::optional<TimeCount>>& count,
                                  Truncation truncation) {
  std::vector<FieldRisk> risks;
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::vector<DataItem>& items = programs[p].items;
    const size_t first = risks.size();
    // The test for kNone has to come first, as that value would index far past the end of DATE.
    auto is_date = [&](uint32_t node) { return node != kNone && date[node]; };
    std::vector<bool> century_beside;  // told once, when the first item asks
    // The declarations.
    for (uint32_t i = 0; i < items.size(); ++i) {
      const uint32_t node = graph.Node(p, i);
      if (!date[node]) continue;
      std::vector<ItemRisk> found;
      if (shape[node].year_digits == 2 && century_beside.empty()) {
        century_beside = CenturiesBeside(items);
      }
      // The short circuit relies on the step above: CENTURY_BESIDE is indexed only for a two-digit
      // year, and by then it has been filled.
      if (auto r =
              TwoDigitYearRisk(shape[node].year_digits == 2 && century_beside[i], shape[node])) {
        found.push_back(*r);
      }
      if (count[node]) {
        if (auto r = TimeOverflowRisk(items[i], *count[node], truncation)) found.push_back(*r);
      }
      for (const ItemRisk& r : found) {
        FieldRisk risk;
        risk.program = p;
        risk.item = i;
        risk.where = items[i].defined;
        risk.kind = r.kind;
        risk.breaks = r.breaks;
        risk.break_year = static_cast<uint32_t>(r.breaks.year);
        risks.push_back(std::move(risk));
      }
    }
    // Windows: a two-digit year compared with a literal pivot, once per pivot.
    std::set<int> pivots;
    std::vector<std::pair<std::string, uint64_t>> windows;  // file, line of each comparison
    for (const Statement& s : programs[p].statements) {
      for (const Comparison& c : s.comparisons) {
        if (c.left_end != c.left_begin + 1 || c.right_end != c.right_begin + 1 ||
            c.right_begin >= s.operands.size() || c.left_begin >= s.operands.size()) {
          continue;
        }
        const Operand& left = s.operands[c.left_begin];
        const Operand& right = s.operands[c.right_begin];
        uint32_t node = NodeOf(graph, items, p, left.ref);
        int pivot = LiteralNumber(right.ref);
        std::string op = c.op;
        const Operand* year = &left;
        // If the left side is no item or the right no number, the sides are swapped: 50 > YY is
        // read as YY < 50.
        if (node == kNone || pivot < 0) {
          node = NodeOf(graph, items, p, right.ref);
          pivot = LiteralNumber(left.ref);
          op = Mirrored(op);
          year = &right;
        }
        // This also drops the -1 of a missing number. With a pivot from 1 to 99 the last year
        // falls between 2000 and 2099, so 0 stays free to mean no window.
        if (!is_date(node) || pivot <= 0 || pivot >= 100) continue;
        const DateShape& s_year = shape[node];
        const DataItem& year_item = items[graph.ItemOf(node).second];
        // The year must stand alone: a two-digit year item, a 2-byte year with no digit count, or
        // a 2-byte slice of a date with a two-digit year. A whole YYMMDD date compared with 50
        // does not count.
        const bool two_digits =
            (s_year.kind == DateKind::kYear &&
             (s_year.year_digits == 2 || (s_year.year_digits == 0 && year_item.size == 2))) ||
            (year->ref.modified && year->ref.byte_count() == 2u && TwoDigitYear(s_year));
        if (!two_digits) continue;
        const uint32_t last = WindowLastYear(op, pivot);
        if (last == 0) continue;
        // Recorded before the check for repeated pivots, so a second comparison with the same
        // pivot still covers the centuries after it although it adds no risk.
        windows.emplace_back(s.where.file, left.line ? left.line : s.where.line);
        if (!pivots.insert(pivot).second) continue;
        FieldRisk risk;
        risk.program = p;
        risk.item = graph.ItemOf(node).second;
        risk.where = s.where;
        risk.where.line = left.line ? left.line : s.where.line;
        risk.kind = RiskKind::kWindow;
        risk.breaks = CivilDate{static_cast<int32_t>(last) + 1, 1, 1};
        risk.break_year = last;
        risk.pivot = std::to_string(pivot);
        risks.push_back(std::move(risk));
      }
    }
    auto in_window = [&](const SourcePlace& where) {
      for (const auto& [file, line] : windows) {
        if (file == where.file && where.line >= line && where.line <= line + kWindowLines) {
          return true;
        }
      }
      return false;
    };
    // Centuries written into the program.
    for (const Statement& s : programs[p].statements) {
      int century = -1;
      uint32_t item = kNone;
      if (s.verb == "MOVE" || s.verb == "STRING" || s.verb == "COMPUTE" || s.verb == "ADD") {
        int literal = -1;
        bool two_digit_year = false;
        bool century_target = false;
        for (const Operand& o : s.operands) {
          const uint32_t node = NodeOf(graph, items, p, o.ref);
          if (o.role == OperandRole::kSource || o.role == OperandRole::kSourceTarget) {
            const int value = LiteralNumber(o.ref);
            if (value >= 0) literal = value;
            if (is_date(node) && TwoDigitYear(shape[node])) {
              two_digit_year = true;
              item = graph.ItemOf(node).second;
            }
          }
          // A century item, or the first two bytes of a four-digit year or date.
          const bool first_two = o.ref.modified && o.ref.first_byte() == 1u &&
                                 o.ref.byte_count() == 2u && node != kNone &&
                                 shape[node].year_digits == 4;
          // MOVE 20 TO a century item counts, and so does moving it to bytes 1 and 2 of a
          // four-digit year.
          if (o.role == OperandRole::kTarget && is_date(node) &&
              (shape[node].kind == DateKind::kCentury || first_two)) {
            century_target = true;
            item = graph.ItemOf(node).second;
          }
        }
        if (s.verb == "MOVE" && century_target && (literal == 19 || literal == 20)) {
          century = literal;
        } else if (s.verb == "STRING" && two_digit_year && (literal == 19 || literal == 20)) {
          century = literal;
        } else if ((s.verb == "COMPUTE" || s.verb == "ADD") && two_digit_year &&
                   (literal == 1900 || literal == 2000)) {
          // The three forms end up on one scale: MOVE 19 and STRING '19' give 19 directly, COMPUTE
          // with 1900 gives 1900 / 100 = 19.
          century = literal / 100;
        }
      } else if (!s.comparisons.empty() || s.verb == "IF" || s.verb == "WHEN") {
        // Condition names of a century whose values are all centuries written in the program.
        bool only_centuries = false;
        for (const Operand& o : s.operands) {
          if (o.role != OperandRole::kCompared || o.ref.kind != Reference::Kind::kName ||
              o.ref.resolved != Reference::Resolved::kItem || o.ref.item >= items.size() ||
              items[o.ref.item].level != 88) {
            continue;
          }
          bool condition = false;
          const uint32_t node = NodeOf(graph, items, p, o.ref, &condition);
          if (!is_date(node) || shape[node].kind != DateKind::kCentury) continue;
          const DataItem& name = items[o.ref.item];
          // A name without values, with a THRU range or with a value other than 19 and 20 does not
          // fix a century and is not reported.
          bool all = !name.values.empty();
          for (const ItemValue& v : name.values) {
            Reference literal;
            literal.kind = Reference::Kind::kLiteral;
            literal.name = v.from;
            const int value = LiteralNumber(literal);
            if (!v.thru.empty() || (value != 19 && value != 20)) all = false;
            // The latest century decides: values 19 and 20 give 20, which lasts until 2100.
            century = std::max(century, value);
          }
          if (!all) century = -1;
          only_centuries = all;
          item = graph.ItemOf(node).second;
          if (!only_centuries) break;
        }
        // One condition name that fails ends the loop, and this clears any century gathered from
        // earlier names.
        if (!only_centuries) century = -1;
      }
      if (century < 0 || in_window(s.where)) continue;
      FieldRisk risk;
      risk.program = p;
      risk.item = item == kNone ? 0 : item;
      risk.where = s.where;
      risk.kind = RiskKind::kCentury;
      // A written 19 fails from 2000, a written 20 from 2100.
      risk.break_year = century == 19 ? 2000u : 2100u;
      risk.breaks = CivilDate{static_cast<int32_t>(risk.break_year), 1, 1};
      risk.pivot = std::to_string(century);
      risks.push_back(std::move(risk));
    }
    std::sort(risks.begin() + static_cast<std::ptrdiff_t>(first), risks.end(),
              [](const FieldRisk& a, const FieldRisk& b) {
                return std::tie(a.where.file, a.where.line) < std::tie(b.where.file, b.where.line);
              });
  }
  return risks;
}

}  // namespace datehunt
