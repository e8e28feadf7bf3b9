// Building the graph of the date-field analysis from the data items and statements of a run.
#include "engine/fields/field_graph.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/fields/date_shape.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace {

// Turns the data items and statements of a run into one directed graph. The items of all programs
// are numbered as a single sequence of nodes, and out-edges, parents, parts and sizes sit in
// tables indexed by that number. BuildFieldGraph takes each program in turn: node tables, group
// nesting, shared bytes, then statements. CALLs are only collected on the way and joined to
// parameters in a last pass, since a callee may come later in the run. Add is the one place that
// appends edges; Carries and DescribeEdge then read an edge by its index.
constexpr uint32_t kNone = 0xffffffffu;
// The pairs of items compared for each REDEFINES or RENAMES, or matched by offset for each
// statement that moves a group to a group.
constexpr size_t kMaxPairs = 4096;

// ITEMS[INDEX] and the items under it (not the 66s and 88s).
std::vector<uint32_t> Subtree(const std::vector<DataItem>& items, uint32_t index) {
  std::vector<uint32_t> out = {index};
  const uint32_t level = items[index].level;
  for (uint32_t i = index + 1; i < items.size(); ++i) {
    const uint32_t l = items[i].level;
    if (l == 88) continue;
    // 66 and 77 are numerically deeper than a group but not inside it, so the level comparison
    // alone would take them for children. From 05 A, 10 B, 88 C, 10 D, 05 E the subtree of A is A,
    // B, D.
    if (l == 66 || l == 77 || l == 1 || l <= level) break;
    out.push_back(i);
  }
  return out;
}

bool Within(const DataItem& inner, const DataItem& outer) {
  // An item of size zero lies in nothing. Two equal ranges lie within each other, so an item and
  // an equally long overlay get an edge each way.
  return inner.size > 0 && inner.offset >= outer.offset &&
         inner.offset + inner.size <= outer.offset + outer.size;
}

// A part that holds the length of a varying string beside its text, not the date.
bool IsLengthPart(const DataItem& item) {
  for (std::string_view part : NameParts(item.name)) {
    if (part == "LENGTH" || part == "LEN" || part == "LTH") return true;
  }
  return false;
}

// A register of an item, such as its LENGTH, does not hold the item's own value and so gives no
// node. The check against COUNT lets callers index the items with the result.
std::optional<uint32_t> ItemOfRef(const Reference& ref, size_t count) {
  if (ref.kind != Reference::Kind::kName || ref.resolved != Reference::Resolved::kItem ||
      !ref.register_of.empty() || ref.item >= count) {
    return std::nullopt;
  }
  return ref.item;
}

std::string Unquoted(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
      text.back() == text.front()) {
    return std::string(text.substr(1, text.size() - 2));
  }
  return std::string(text);
}

bool MovesValue(std::string_view verb) {
  return verb == "MOVE" || verb == "COMPUTE" || verb == "ADD" || verb == "SUBTRACT" ||
         verb == "MULTIPLY" || verb == "DIVIDE" || verb == "STRING" || verb == "UNSTRING" ||
         verb == "READ" || verb == "WRITE" || verb == "REWRITE" || verb == "RETURN" ||
         verb == "RELEASE";
}

// The verbs of MovesValue whose target ends up with the source's own value, which is what
// justifies a back edge and the matching of group parts; arithmetic and STRING change it. A verb
// added here has no effect unless MovesValue accepts it too.
bool CopiesValue(std::string_view verb) {
  return verb == "MOVE" || verb == "READ" || verb == "WRITE" || verb == "REWRITE" ||
         verb == "RETURN" || verb == "RELEASE";
}

// A CALL with a literal callee, kept until every program's parameters are known. An argument that
// is no data item stays in the list as kNone, because arguments and parameters are paired by
// position.
struct Call {
  uint32_t program = 0;
  uint32_t statement = 0;
  std::string callee;
  std::vector<std::pair<uint32_t, uint32_t>> arguments;  // node (kNone: no item), line
};

}  // namespace

void FieldGraph::Add(uint32_t from, uint32_t to, EdgeKind kind, uint32_t program,
                     uint32_t statement, uint32_t line) {
  // An edge from an item to itself is dropped, so a caller that goes on to change the last edge
  // must first make sure that FROM and TO differ.
  if (from == to) return;
  const uint32_t e = static_cast<uint32_t>(edges_.size());
  edges_.push_back(FieldEdge{to, kind, program, statement, line});
  arithmetic_of_edge_.push_back(kNone);
  out_[from].push_back(e);
  if (kind == EdgeKind::kFlow) flow_in_[to].push_back(from);
}

bool FieldGraph::AllPartsIn(uint32_t group, const std::vector<bool>& reached) const {
  const std::vector<uint32_t>& parts = parts_[group];
  // A node without listed parts does not count as complete; the empty loop below would otherwise
  // answer true.
  if (parts.empty()) return false;
  for (uint32_t part : parts) {
    if (!reached[part]) return false;
  }
  return true;
}

bool FieldGraph::Carries(uint32_t e, uint32_t from, const std::vector<bool>& reached) const {
  const FieldEdge& edge = edges_[e];
  // A part of one character of a date group is its separator, or a flag beside it.
  if (edge.kind == EdgeKind::kPart || edge.kind == EdgeKind::kContained) {
    return !one_character_[edge.to];
  }
  // A general item far larger than the date: a record or a buffer the bytes pass through.
  const uint64_t limit = std::max<uint64_t>(2 * size_[from], 32);
  // The floor of 32 gives short dates some room: an 8-byte date may enter an item of up to 32
  // bytes but not an 80-byte record, while a 20-byte one may enter up to 40.
  if (size_[edge.to] > limit) return false;
  // With COMPUTE N = A - B the edge from A carries while A alone is reached, and stops once B is
  // reached too. The answer depends on REACHED at the moment of the call and can turn from true to
  // false as that set grows.
  if (arithmetic_of_edge_[e] != kNone) {
    size_t dates = 0;
    for (uint32_t source : arithmetic_sources_[arithmetic_of_edge_[e]]) {
      if (reached[source]) ++dates;
    }
    if (dates >= 2) return false;
  }
  return true;
}

void FieldGraph::DescribeEdge(const std::vector<ProgramModel>& programs, uint32_t e,
                              std::string& verb, SourcePlace& where) const {
  const FieldEdge& edge = edges_[e];
  if (edge.statement == kNoStatement) {
    verb = edge.kind == EdgeKind::kPart ? "PART" : "SAME-BYTES";
    const auto [p, i] = items_[edge.to];
    where = programs[p].items[i].defined;
    return;
  }
  const Statement& s = programs[edge.program].statements[edge.statement];
  verb = s.verb;
  where = s.where;
  if (edge.line != 0) where.line = edge.line;
}

FieldGraph BuildFieldGraph(const std::vector<ProgramModel>& programs) {
  FieldGraph g;
  size_t total = 0;
  // Programs of 3 and 5 items get bases 0 and 3, so item 1 of the second program is node 4. The
  // tables are sized for the total before the first Add, which indexes them by node.
  for (const ProgramModel& p : programs) {
    g.base_.push_back(total);
    total += p.items.size();
  }
  g.items_.reserve(total);
  g.parent_.assign(total, kNone);
  g.parts_.resize(total);
  g.out_.resize(total);
  g.flow_in_.resize(total);
  g.size_.resize(total);
  g.one_character_.resize(total);
  std::unordered_map<std::string, std::vector<uint32_t>> by_id;
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> parameters(programs.size());
  std::vector<Call> calls;
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::vector<DataItem>& items = programs[p].items;
    const uint32_t base = static_cast<uint32_t>(g.base_[p]);
    by_id[programs[p].program_id].push_back(static_cast<uint32_t>(p));
    for (uint32_t i = 0; i < items.size(); ++i) {
      g.items_.emplace_back(p, i);
      g.size_[base + i] = items[i].size;
      g.one_character_[base + i] = !items[i].group && items[i].size == 1 &&
                                   items[i].occurs.max == 0 &&
                                   (items[i].picture.kind == PictureClass::kAlphanumeric ||
                                    items[i].picture.kind == PictureClass::kAlphabetic);
    }
    // Groups and parts.
    std::vector<uint32_t> stack;
    // STACK holds the groups still open, outermost first. For 01 A, 05 B, 10 C, 05 D the item D
    // pops C and B and finds A as its parent.
    for (uint32_t i = 0; i < items.size(); ++i) {
      const DataItem& item = items[i];
      if (item.level == 88) {
        if (i > 0) g.parent_[base + i] = kNone;
        continue;
      }
      if (item.level == 66 || item.level == 77 || item.level == 1) stack.clear();
      while (!stack.empty() && items[stack.back()].level >= item.level) stack.pop_back();
      if (!stack.empty()) {
        const uint32_t parent = stack.back();
        g.parent_[base + i] = base + parent;
        // FILLER and length parts keep their parent but are not listed as parts, so no part edge
        // leads to them and AllPartsIn does not wait for them.
        if (item.name != "FILLER" && !IsLengthPart(item)) {
          g.parts_[base + parent].push_back(base + i);
          g.Add(base + parent, base + i, EdgeKind::kPart, static_cast<uint32_t>(p), kNoStatement,
                0);
        }
      }
      if (item.level != 66) stack.push_back(i);
    }
    // Shared bytes: a REDEFINES and what it redefines, a RENAMES and its record.
    auto overlay = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
      // Two layouts of 64 items each use up the 4096 pairs exactly; beyond that the rest of this
      // overlay stays unlinked.
      size_t pairs = 0;
      for (uint32_t x : a) {
        for (uint32_t y : b) {
          if (++pairs > kMaxPairs) return;
          if (Within(items[y], items[x])) {
            g.Add(base + x, base + y, EdgeKind::kContained, static_cast<uint32_t>(p), kNoStatement,
                  0);
          }
          if (Within(items[x], items[y])) {
            g.Add(base + y, base + x, EdgeKind::kContained, static_cast<uint32_t>(p), kNoStatement,
                  0);
          }
        }
      }
    };
    uint32_t record = kNone;
    for (uint32_t i = 0; i < items.size(); ++i) {
      const DataItem& item = items[i];
      if (item.level == 1) record = i;
      if (!item.redefines.empty()) {
        // Searches back among the siblings: deeper items are passed over, and a lower level number
        // means the enclosing group has been left. A second REDEFINES of the same item passes the
        // first and links to the original.
        for (uint32_t j = i; j-- > 0;) {
          if (items[j].level == 88) continue;
          if (items[j].level < item.level) break;
          if (items[j].level == item.level && items[j].name == item.redefines) {
            overlay(Subtree(items, j), Subtree(items, i));
            break;
          }
        }
      }
      if (item.level == 66 && record != kNone) {
        std::vector<uint32_t> rest = Subtree(items, record);
        overlay({i}, rest);
      }
    }
    // The statements.
    const std::vector<Statement>& statements = programs[p].statements;
    for (uint32_t si = 0; si < statements.size(); ++si) {
      const Statement& s = statements[si];
      const uint32_t prog = static_cast<uint32_t>(p);
      auto node = [&](const Reference& ref) -> std::optional<uint32_t> {
        if (auto item = ItemOfRef(ref, items.size())) return base + *item;
        return std::nullopt;
      };
      if (s.verb == "PROCEDURE DIVISION") {
        if (!parameters[p].empty()) continue;
        for (const Operand& o : s.operands) {
          if (o.role != OperandRole::kParameter) continue;
          const auto n = node(o.ref);
          parameters[p].emplace_back(n ? *n : kNone, static_cast<uint32_t>(o.line));
        }
        continue;
      }
      if (s.verb == "CALL") {
        Call call;
        call.program = prog;
        call.statement = si;
        for (const Operand& o : s.operands) {
          if (o.role == OperandRole::kProgram && o.ref.kind == Reference::Kind::kLiteral) {
            call.callee = AsciiUpper(Unquoted(o.ref.name));
          }
          if (o.role == OperandRole::kArgument) {
            const auto n = node(o.ref);
            call.arguments.emplace_back(n ? *n : kNone, static_cast<uint32_t>(o.line));
          }
        }
        // A callee named through a data item leaves CALLEE empty, and such a CALL gives neither
        // edges nor an outside call.
        if (!call.callee.empty()) calls.push_back(std::move(call));
        continue;
      }
      for (const Comparison& c : s.comparisons) {
        for (size_t l = c.left_begin; l < c.left_end && l < s.operands.size(); ++l) {
          const auto a = node(s.operands[l].ref);
          if (!a) continue;
          for (size_t r = c.right_begin; r < c.right_end && r < s.operands.size(); ++r) {
            const auto b = node(s.operands[r].ref);
            if (!b) continue;
            g.Add(*a, *b, EdgeKind::kSame, prog, si, static_cast<uint32_t>(s.operands[r].line));
            g.Add(*b, *a, EdgeKind::kSame, prog, si, static_cast<uint32_t>(s.operands[l].line));
          }
        }
      }
      if (!MovesValue(s.verb)) continue;
      std::vector<uint32_t> sources;
      std::vector<std::pair<uint32_t, uint32_t>> targets;  // node, line
      for (const Operand& o : s.operands) {
        const auto n = node(o.ref);
        if (!n) continue;
        if (o.role == OperandRole::kSource || o.role == OperandRole::kSourceTarget) {
          sources.push_back(*n);
        }
        if (o.role == OperandRole::kTarget || o.role == OperandRole::kSourceTarget) {
          targets.emplace_back(*n, static_cast<uint32_t>(o.line));
        }
      }
      if ((s.verb == "READ" || s.verb == "RETURN") && !targets.empty()) {
        // READ ... INTO: the file's record is the source; the model does not tie records to
        // their files, so the file section's records of the same size stand for it.
        for (uint32_t i = 0; i < items.size(); ++i) {
          if (items[i].section == DataSection::kFile && items[i].level == 1 &&
              items[i].size == items[targets[0].first - base].size) {
            sources.push_back(base + i);
          }
        }
      }
      uint32_t arithmetic = kNone;
      if ((s.verb == "COMPUTE" || s.verb == "SUBTRACT") && sources.size() >= 2) {
        arithmetic = static_cast<uint32_t>(g.arithmetic_sources_.size());
        g.arithmetic_sources_.push_back(sources);
      }
      const bool copies = CopiesValue(s.verb);
      for (uint32_t source : sources) {
        for (const auto& [target, line] : targets) {
          if (source == target) continue;
          g.Add(source, target, EdgeKind::kFlow, prog, si, line);
          // This has to follow the flow edge directly, as it marks whichever edge was added last.
          // SOURCE and TARGET differ here, so Add did append one.
          if (arithmetic != kNone && !g.edges_.empty()) {
            g.arithmetic_of_edge_.back() = arithmetic;
          }
          if (copies) g.Add(target, source, EdgeKind::kBack, prog, si, line);
          const DataItem& from_item = items[source - base];
          const DataItem& to_item = items[target - base];
          if (!copies || !from_item.group || !to_item.group) continue;
          // A group moved to a group: the parts at the same offset and size hold the same.
          std::map<std::pair<uint64_t, uint64_t>, std::vector<uint32_t>> at;
          for (uint32_t y : Subtree(items, target - base)) {
            // Keys are offsets relative to the group: a 2-byte part at 14 in a source group at 10
            // and one at 104 in a target group at 100 both give {4, 2}. Redefined parts can share
            // a key, hence the list.
            at[{items[y].offset - to_item.offset, items[y].size}].push_back(y);
          }
          size_t pairs = 0;
          for (uint32_t x : Subtree(items, source - base)) {
            const auto found = at.find({items[x].offset - from_item.offset, items[x].size});
            if (found == at.end()) continue;
            for (uint32_t y : found->second) {
              // The break leaves the inner loop alone, but the count stays above the cap, so later
              // items stop at their first match without adding edges.
              if (++pairs > kMaxPairs) break;
              g.Add(base + x, base + y, EdgeKind::kSame, prog, si, line);
              g.Add(base + y, base + x, EdgeKind::kSame, prog, si, line);
            }
          }
        }
      }
    }
  }
  // CALL USING and the called programs' PROCEDURE DIVISION USING, by position; a program that
  // is not in the run gives no edge, two with the same PROGRAM-ID each get the arguments.
  for (const auto& [id, ids] : by_id) {
    if (ids.size() > 1) g.same_ids_.emplace_back(ids.begin(), ids.end());
  }
  // The hash map has no fixed order, so the sets are sorted to make the result repeatable; within
  // a set the programs already stand in run order.
  std::sort(g.same_ids_.begin(), g.same_ids_.end());
  for (const Call& call : calls) {
    const auto callees = by_id.find(call.callee);
    if (callees == by_id.end()) {
      FieldGraph::OutsideCall outside{call.program, call.statement, call.callee, {}};
      for (const auto& [node, line] : call.arguments) {
        if (node != kNone) outside.arguments.push_back(node);
      }
      g.outside_.push_back(std::move(outside));
      continue;
    }
    for (uint32_t q : callees->second) {
      const auto& params = parameters[q];
      for (size_t k = 0; k < call.arguments.size() && k < params.size(); ++k) {
        const uint32_t a = call.arguments[k].first;
        const uint32_t b = params[k].first;
        if (a == kNone || b == kNone) continue;
        // Both directions name the caller's statement, so a date that comes back out of the callee
        // is also explained by the CALL.
        g.Add(a, b, EdgeKind::kSame, call.program, call.statement, call.arguments[k].second);
        g.Add(b, a, EdgeKind::kSame, call.program, call.statement, call.arguments[k].second);
      }
    }
  }
  return g;
}

}  // namespace datehunt
