// The graph the date-ness of an item is carried along: a node for each data item of each program
// of a run, an edge for each way a value passes from one item to another (a statement that moves,
// computes, compares or passes it; a group and its parts; bytes shared by REDEFINES or RENAMES;
// a CALL's argument and the called program's parameter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/program_model.h"

namespace datehunt {

enum class EdgeKind {
  kFlow,       // a statement moves the value from the item to TO (MOVE, COMPUTE, STRING, READ INTO)
  kBack,       // the reverse of a MOVE: the source of a date item holds the same value
  kSame,       // the two hold the same value: a comparison, a CALL parameter, the same bytes
  kPart,       // TO is a part of the date group
  kContained,  // TO lies within the item's bytes (a REDEFINES or RENAMES of them)
};

struct FieldEdge {
  uint32_t to = 0;
  EdgeKind kind = EdgeKind::kFlow;
  uint32_t program = 0;    // the program of the statement
  uint32_t statement = 0;  // its index; kNoStatement for an edge of the data division
  uint32_t line = 0;       // the line the statement names the item on (0: its verb's line)
};

inline constexpr uint32_t kNoStatement = 0xffffffffu;

class FieldGraph {
 public:
  size_t NodeCount() const { return items_.size(); }
  uint32_t Node(size_t program, uint32_t item) const {
    return static_cast<uint32_t>(base_[program] + item);
  }
  std::pair<size_t, uint32_t> ItemOf(uint32_t node) const { return items_[node]; }
  const DataItem& ItemAt(const std::vector<ProgramModel>& programs, uint32_t node) const {
    return programs[items_[node].first].items[items_[node].second];
  }
  const std::vector<uint32_t>& EdgesFrom(uint32_t node) const { return out_[node]; }
  const FieldEdge& edge(uint32_t e) const { return edges_[e]; }
  // The group directly above NODE (kNoNode-like 0xffffffff for none), and whether every named
  // part of GROUP is among REACHED.
  uint32_t Parent(uint32_t node) const { return parent_[node]; }
  bool AllPartsIn(uint32_t group, const std::vector<bool>& reached) const;
  // The items a statement moves into NODE (kFlow edges that end at it).
  const std::vector<uint32_t>& FlowSources(uint32_t node) const { return flow_in_[node]; }
  // Whether EDGE carries a date from FROM given what is REACHED: a general item far larger than
  // the date it receives takes none, nor the target of a difference of two dates.
  bool Carries(uint32_t e, uint32_t from, const std::vector<bool>& reached) const;
  // The CALLs to programs that are not in the run: the calling program, the statement and the
  // nodes of the arguments that are items.
  struct OutsideCall {
    uint32_t program = 0;
    uint32_t statement = 0;
    std::string callee;
    std::vector<uint32_t> arguments;
  };
  const std::vector<OutsideCall>& OutsideCalls() const { return outside_; }
  const std::vector<std::vector<size_t>>& SameIds() const { return same_ids_; }
  // The verb and the place of the statement of edge E ("REDEFINES"/"RENAMES"/"PART" and the
  // item's definition for an edge of the data division).
  void DescribeEdge(const std::vector<ProgramModel>& programs, uint32_t e, std::string& verb,
                    SourcePlace& where) const;

 private:
  friend FieldGraph BuildFieldGraph(const std::vector<ProgramModel>& programs);
  void Add(uint32_t from, uint32_t to, EdgeKind kind, uint32_t program, uint32_t statement,
           uint32_t line);

  std::vector<size_t> base_;
  std::vector<OutsideCall> outside_;
  std::vector<std::vector<size_t>> same_ids_;
  std::vector<std::pair<size_t, uint32_t>> items_;
  std::vector<uint32_t> parent_;
  std::vector<std::vector<uint32_t>> parts_;  // the named parts of each group
  std::vector<std::vector<uint32_t>> out_;
  std::vector<std::vector<uint32_t>> flow_in_;
  std::vector<FieldEdge> edges_;
  std::vector<uint64_t> size_;
  std::vector<bool> one_character_;  // an elementary item of one character: a flag, a separator
  // The item sources of each COMPUTE or SUBTRACT with two or more of them, and for each edge
  // the index of its statement's list (kNoStatement: none): two dates among them make a
  // difference of dates, a count of days.
  std::vector<std::vector<uint32_t>> arithmetic_sources_;
  std::vector<uint32_t> arithmetic_of_edge_;
};

// The graph of PROGRAMS. Bounded: the pairs of items compared for shared bytes and matched by
// offset between two groups are capped for each REDEFINES, RENAMES and statement.
FieldGraph BuildFieldGraph(const std::vector<ProgramModel>& programs);

}  // namespace datehunt
