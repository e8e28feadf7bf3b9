// The date-field analysis: seeds from names, statements and the user; a work list that carries
// date-ness along the edges the statements and the data division make, each item at most once;
// then the uses and the risks of the items found.
#include "engine/fields/field_analysis.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/fields/field_graph.h"
#include "engine/fields/field_risks.h"
#include "engine/fields/name_seeds.h"
#include "engine/fields/name_stops.h"
#include "engine/fields/statement_seeds.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

std::string_view NameOf(DateReason::Kind kind) {
  switch (kind) {
    case DateReason::Kind::kName:
      return "name";
    case DateReason::Kind::kAccept:
      return "accept";
    case DateReason::Kind::kFunction:
      return "function";
    case DateReason::Kind::kCall:
      return "call";
    case DateReason::Kind::kCics:
      return "cics";
    case DateReason::Kind::kSql:
      return "sql";
    case DateReason::Kind::kUser:
      return "user";
    case DateReason::Kind::kCarried:
      return "carried";
  }
  return "";
}

namespace {

constexpr uint32_t kNoNode = std::numeric_limits<uint32_t>::max();

// A seed: the node, why, and what the statement says it holds (kNone: tell it from the item).
struct Seed {
  uint32_t node = 0;
  DateReason reason;
  DateShape shape;
  std::optional<TimeCount> count;
};

std::string Unquoted(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
      text.back() == text.front()) {
    return std::string(text.substr(1, text.size() - 2));
  }
  return std::string(text);
}

// The seeds the statements of program P give: ACCEPT targets, date functions, date routines,
// CICS options.
void StatementSeeds(const FieldGraph& graph, size_t p, const ProgramModel& program,
                    const FieldOptions& options, std::vector<Seed>& seeds) {
  auto add = [&](const Reference& ref, const Statement& s, DateReason::Kind kind, std::string word,
                 DateShape shape, std::optional<TimeCount> count = {}) {
    if (ref.kind != Reference::Kind::kName || ref.resolved != Reference::Resolved::kItem ||
        !ref.register_of.empty() || ref.item >= program.items.size()) {
      return;
    }
    Seed seed;
    seed.node = graph.Node(p, ref.item);
    seed.reason.kind = kind;
    seed.reason.word = std::move(word);
    seed.reason.where = s.where;
    seed.shape = std::move(shape);
    seed.count = count;
    seeds.push_back(std::move(seed));
  };
  for (const Statement& s : program.statements) {
    if (s.verb == "ACCEPT") {
      if (auto shape = AcceptShape(s.detail)) {
        for (const Operand& o : s.operands) {
          if (o.role == OperandRole::kTarget)
            add(o.ref, s, DateReason::Kind::kAccept, s.detail, *shape);
        }
      }
      continue;
    }
    if (s.verb == "EXEC CICS") {
      if (s.detail != "ASKTIME" && s.detail != "FORMATTIME") continue;
      for (const Operand& o : s.operands) {
        if (auto shape = CicsOptionShape(o.mode)) {
          std::optional<TimeCount> count;
          if (o.mode == "ABSTIME") count = TimeCount::kMillisecondsSince1900;
          add(o.ref, s, DateReason::Kind::kCics, o.mode, *shape, count);
        }
      }
      continue;
    }
    if (s.verb == "CALL") {
      std::string routine;
      std::vector<const Operand*> arguments;
      for (const Operand& o : s.operands) {
        if (o.role == OperandRole::kProgram && o.ref.kind == Reference::Kind::kLiteral) {
          routine = AsciiUpper(Unquoted(o.ref.name));
        }
        if (o.role == OperandRole::kArgument) arguments.push_back(&o);
      }
      const bool date_routine =
          std::find(options.date_routines.begin(), options.date_routines.end(), routine) !=
          options.date_routines.end();
      if (!date_routine) continue;
      for (size_t i = 0; i < arguments.size(); ++i) {
        if (RoutineArgumentHoldsDate(routine, i, arguments.size())) {
          add(arguments[i]->ref, s, DateReason::Kind::kCall, routine, DateShape{});
        }
      }
      continue;
    }
    // Date functions anywhere among the operands: their date arguments, and the targets of a
    // statement whose one date function gives a date (two of them make a difference of dates,
    // a count of days).
    std::vector<std::pair<std::string, DateShape>> results;
    std::vector<const Reference*> stack;
    for (const Operand& o : s.operands) stack.push_back(&o.ref);
    while (!stack.empty()) {
      const Reference* ref = stack.back();
      stack.pop_back();
      if (ref->kind != Reference::Kind::kFunction) continue;
      const std::optional<DateFunction> f = DateFunctionNamed(ref->name);
      if (f) {
        if (f->result.kind != DateKind::kNone) results.emplace_back(ref->name, f->result);
        for (size_t i = 0; i < ref->arguments.size() && i < f->arguments.size(); ++i) {
          if (f->arguments[i].kind == DateKind::kNone) continue;
          add(ref->arguments[i], s, DateReason::Kind::kFunction, ref->name, f->arguments[i]);
        }
      }
      for (const Reference& a : ref->arguments) stack.push_back(&a);
    }
    if (results.size() != 1) continue;
    for (const Operand& o : s.operands) {
      if (o.role == OperandRole::kTarget) {
        add(o.ref, s, DateReason::Kind::kFunction, results[0].first, results[0].second);
      }
    }
  }
}

// The host variables of the SQL date columns the program declares: items named like the column,
// its underscores written as hyphens, alone or after a prefix (ORDER_TS: ORDER-TS, HV-ORDER-TS).
void SqlSeeds(const FieldGraph& graph, size_t p, const ProgramModel& program,
              std::vector<Seed>& seeds) {
  if (program.sql_date_columns.empty()) return;
  std::map<std::string, std::string, std::less<>> columns;  // name with hyphens -> type
  for (const auto& [column, type] : program.sql_date_columns) {
    std::string name = column;
    std::replace(name.begin(), name.end(), '_', '-');
    columns.emplace(std::move(name), type);
  }
  for (uint32_t i = 0; i < program.items.size(); ++i) {
    const DataItem& item = program.items[i];
    if (item.level == 88 || item.level == 66) continue;
    const std::string_view name = item.name;
    for (size_t at = 0; at != std::string_view::npos; at = name.find('-', at + 1)) {
      const std::string_view tail = at == 0 ? name : name.substr(at + 1);
      const auto found = columns.find(tail);
      if (found == columns.end()) continue;
      Seed seed;
      seed.node = graph.Node(p, i);
      seed.reason.kind = DateReason::Kind::kSql;
      seed.reason.word = found->first;
      std::replace(seed.reason.word.begin(), seed.reason.word.end(), '-', '_');
      seed.reason.where = item.defined;
      if (found->second == "DATE") seed.shape = DateShape{DateKind::kDate, 4, "CCYY-MM-DD"};
      if (found->second == "TIME") seed.shape = DateShape{DateKind::kTime, 0, "HH.MM.SS"};
      if (found->second == "TIMESTAMP") seed.shape = DateShape{DateKind::kTimestamp, 4, ""};
      seeds.push_back(std::move(seed));
      break;
    }
  }
}

// Whether ITEM is a flag by its declaration: one character, or a name seed of one byte.
bool IsOneByte(const DataItem& item) {
  return !item.group && item.size == 1;
}

}  // namespace

FieldAnalysis AnalyseFields(const std::vector<ProgramModel>& programs,
                            const FieldOptions& options) {
  FieldAnalysis analysis;
  const FieldGraph graph = BuildFieldGraph(programs);
  const size_t nodes = graph.NodeCount();

  // Seeds: names, the user's, the statements'.
  std::vector<Seed> seeds;
  std::set<std::string, std::less<>> user(options.user_seeds.begin(), options.user_seeds.end());
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::vector<DataItem>& items = programs[p].items;
    for (const NameSeed& n : NameSeeds(items, options.words)) {
      if (IsOneByte(items[n.item])) continue;  // a flag about dates, no date
      Seed seed;
      seed.node = graph.Node(p, static_cast<uint32_t>(n.item));
      seed.reason.kind = DateReason::Kind::kName;
      seed.reason.word = n.word;
      seed.reason.where = items[n.item].defined;
      seeds.push_back(std::move(seed));
    }
    if (!user.empty()) {
      for (uint32_t i = 0; i < items.size(); ++i) {
        if (items[i].level == 88 || user.find(items[i].name) == user.end()) continue;
        Seed seed;
        seed.node = graph.Node(p, i);
        seed.reason.kind = DateReason::Kind::kUser;
        seed.reason.word = items[i].name;
        seed.reason.where = items[i].defined;
        seeds.push_back(std::move(seed));
      }
    }
    StatementSeeds(graph, p, programs[p], options, seeds);
    SqlSeeds(graph, p, programs[p], seeds);
  }
  // The items whose names tell they hold no date take none, unless the user names them.
  std::vector<bool> blocked(nodes, false);
  for (uint32_t x = 0; x < nodes; ++x) {
    blocked[x] = NameTellsNoDate(graph.ItemAt(programs, x).name, options.words);
  }
  std::erase_if(seeds, [&](const Seed& s) {
    return blocked[s.node] && s.reason.kind != DateReason::Kind::kUser;
  });
  for (const Seed& s : seeds) blocked[s.node] = false;
  std::vector<uint32_t> seed_of(nodes, kNoNode);  // the first seed of each node
  for (uint32_t s = 0; s < seeds.size(); ++s) {
    if (seed_of[seeds[s].node] == kNoNode) seed_of[seeds[s].node] = s;
  }

  // Two passes: the first carries only forwards (source to target), and marks as mixed each item
  // reached only by carrying that also takes values from items that are no dates; the second
  // carries both ways too but stops at the mixed items.
  std::vector<uint32_t> from(nodes, kNoNode);  // the node each was carried from
  std::vector<uint32_t> via(nodes, kNoNode);   // the edge it was carried along
  std::vector<uint32_t> root(nodes, kNoNode);  // the seeded node at the start of its chain
  std::vector<uint32_t> order;
  std::vector<bool> mixed(nodes, false);
  std::vector<bool> reached(nodes, false);
  auto run = [&](bool backwards) {
    std::fill(reached.begin(), reached.end(), false);
    std::fill(from.begin(), from.end(), kNoNode);
    std::fill(via.begin(), via.end(), kNoNode);
    std::fill(root.begin(), root.end(), kNoNode);
    order.clear();
    std::deque<uint32_t> work;
    auto reach = [&](uint32_t node, uint32_t parent, uint32_t edge) {
      reached[node] = true;
      from[node] = parent;
      via[node] = edge;
      root[node] = parent == kNoNode ? node : root[parent];
      order.push_back(node);
      work.push_back(node);
    };
    for (const Seed& s : seeds) {
      if (!reached[s.node]) reach(s.node, kNoNode, kNoNode);
    }
    while (!work.empty()) {
      const uint32_t x = work.front();
      work.pop_front();
      if (mixed[x]) continue;
      for (uint32_t e : graph.EdgesFrom(x)) {
        const FieldEdge& edge = graph.edge(e);
        if (reached[edge.to] || blocked[edge.to]) continue;
        if (edge.kind == EdgeKind::kBack && !backwards) continue;
        if (!graph.Carries(e, x, reached)) continue;
        reach(edge.to, x, e);
      }
      // The group above: a date item when all its named parts are.
      const uint32_t group = graph.Parent(x);
      if (group != kNoNode && !reached[group] && !blocked[group] &&
          graph.AllPartsIn(group, reached)) {
        reach(group, x, kNoNode);
      }
    }
  };
  run(false);
  for (uint32_t x = 0; x < nodes; ++x) {
    if (!reached[x] || seed_of[x] != kNoNode) continue;
    for (uint32_t source : graph.FlowSources(x)) {
      if (!reached[source]) {
        mixed[x] = true;
        break;
      }
    }
  }
  run(true);

  // The fields, their shapes and counts of time, in the order they were reached (the item a
  // field came from is done before it).
  std::vector<DateShape> shape(nodes);
  std::vector<std::optional<TimeCount>> count(nodes);
  std::vector<ShapeMemo> memo(programs.size());  // each program's item shapes, told once
  for (uint32_t x : order) {
    const auto [p, i] = graph.ItemOf(x);
    const std::vector<DataItem>& items = programs[p].items;
    DateShape s = ShapeOf(items, i, memo[p]);
    const Seed* seed = seed_of[x] == kNoNode ? nullptr : &seeds[seed_of[x]];
    if (s.kind == DateKind::kNone || s.kind == DateKind::kRedefine) {
      if (seed != nullptr && seed->shape.kind != DateKind::kNone) {
        s = seed->shape;
      } else if (from[x] != kNoNode && shape[from[x]].kind != DateKind::kNone) {
        s = shape[from[x]];
        const DataItem& source = graph.ItemAt(programs, from[x]);
        if (s.kind == DateKind::kDate && items[i].size == 4 && source.size >= 8 &&
            s.year_digits == 4) {
          s = DateShape{DateKind::kYear, 4, "CCYY"};
        }
      } else if (s.kind == DateKind::kNone) {
        s.kind = items[i].group ? DateKind::kGroup : DateKind::kDate;
      }
    }
    shape[x] = s;
    if (seed != nullptr && seed->count) {
      count[x] = seed->count;
    } else if (auto named = TimeCountOfName(items[i].name)) {
      count[x] = named;
    } else if (from[x] != kNoNode && via[x] != kNoNode) {
      count[x] = count[from[x]];
    }
  }

  // The reason chains: the seed, then each carrying statement (at most kMaxChain links: the
  // seed and the last steps).
  constexpr size_t kMaxChain = 32;
  std::vector<uint32_t> sorted(order);
  std::sort(sorted.begin(), sorted.end());
  for (uint32_t x : sorted) {
    const auto [p, i] = graph.ItemOf(x);
    DateField field;
    field.program = p;
    field.item = i;
    field.shape = shape[x];
    field.mixed = mixed[x];
    std::vector<DateReason> steps;
    uint32_t at = x;
    while (from[at] != kNoNode && steps.size() + 1 < kMaxChain) {
      const auto [fp, fi] = graph.ItemOf(from[at]);
      DateReason step;
      step.kind = DateReason::Kind::kCarried;
      step.from_program = fp;
      step.from_item = fi;
      if (via[at] == kNoNode) {
        const auto [gp, gi] = graph.ItemOf(at);
        step.word = "GROUP";
        step.where = programs[gp].items[gi].defined;
      } else {
        graph.DescribeEdge(programs, via[at], step.word, step.where);
      }
      steps.push_back(std::move(step));
      at = from[at];
    }
    // The seed, also at the start of a chain longer than the links kept.
    if (seed_of[root[x]] != kNoNode) field.chain.push_back(seeds[seed_of[root[x]]].reason);
    field.chain.insert(field.chain.end(), steps.rbegin(), steps.rend());
    analysis.fields.push_back(std::move(field));
  }

  for (const FieldGraph::OutsideCall& call : graph.OutsideCalls()) {
    FieldExit exit;
    exit.program = call.program;
    exit.where = programs[call.program].statements[call.statement].where;
    exit.callee = call.callee;
    for (uint32_t node : call.arguments) {
      if (reached[node]) exit.items.push_back(graph.ItemOf(node).second);
    }
    if (!exit.items.empty()) analysis.exits.push_back(std::move(exit));
  }
  for (const std::vector<size_t>& ids : graph.SameIds()) {
    analysis.same_ids.emplace_back(ids.begin(), ids.end());
  }
  analysis.uses = FieldUses(programs, graph, reached);
  analysis.risks = FieldRisks(programs, graph, reached, shape, count, options.truncation);
  return analysis;
}

}  // namespace datehunt
