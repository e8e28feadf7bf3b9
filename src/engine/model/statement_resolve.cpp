// Operands to data items.
#include "engine/model/statement_resolve.h"

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/model/statement_parser.h"
#include "engine/model/statement_tokens.h"

namespace datehunt {

namespace {

// The special registers and the fields of CICS's EXEC interface block, which no data division
// declares.
bool IsRegister(std::string_view name) {
  // Consulted last, after data items and indexes, so an item a program declares under one of these
  // names, such as DFHCOMMAREA, still resolves to that item.
  static const WordSet kRegisters = {"RETURN-CODE",  "TALLY",          "SORT-RETURN",
                                     "SORT-CONTROL", "SORT-CORE-SIZE", "SORT-FILE-SIZE",
                                     "SORT-MESSAGE", "SORT-MODE-SIZE", "WHEN-COMPILED",
                                     "DEBUG-ITEM",   "LINAGE-COUNTER", "XML-CODE",
                                     "XML-EVENT",    "XML-TEXT",       "XML-NTEXT",
                                     "JSON-CODE",    "JSON-STATUS",    "NUMBER-OF-CALL-PARAMETERS",
                                     "DFHRESP",      "DFHVALUE",       "DFHCOMMAREA",
                                     "DFHEIBLK",     "EIBLK",          "SQLCODE",
                                     "SQLSTATE",     "SQLCA",          "SQLERRM",
                                     "SQLERRD",      "SQLWARN",        "SQLERRMC",
                                     "SQLERRML"};
  // The length test keeps a bare EIB out. Any longer name with this prefix passes, listed or not,
  // but only once no item or index has claimed it.
  if (name.size() > 3 && name.substr(0, 3) == "EIB") return true;  // EIBAID, EIBCALEN ...
  return kRegisters.Has(name);
}

// Whether QUALIFIERS (as written, nearest first) stand in that order among GROUPS (the
// item's groups, nearest first).
bool Qualifies(const std::vector<std::string>& qualifiers, const std::vector<std::string>& groups) {
  // G never moves back, which is what enforces the order. With groups B, C, D (nearest first), the
  // qualifiers B, D match because C is skipped. D, B fail, since finding D uses up the groups and
  // nothing is left for B.
  size_t g = 0;
  for (const std::string& q : qualifiers) {
    while (g < groups.size() && groups[g] != q) ++g;
    if (g == groups.size()) return false;
    // Steps past the group just matched, so that one group cannot satisfy two qualifiers.
    ++g;
  }
  // A reference without qualifiers gets here at once and so fits every item of its name.
  return true;
}

// The intrinsic functions, which a program whose REPOSITORY names FUNCTION ALL INTRINSIC calls
// without the word FUNCTION.
bool IsIntrinsic(std::string_view name) {
  static const WordSet kFunctions = {"ABS",
                                     "ACOS",
                                     "ANNUITY",
                                     "ASIN",
                                     "ATAN",
                                     "BYTE-LENGTH",
                                     "CHAR",
                                     "COMBINED-DATETIME",
                                     "CONCATENATE",
                                     "COS",
                                     "CURRENT-DATE",
                                     "DATE-OF-INTEGER",
                                     "DATE-TO-YYYYMMDD",
                                     "DAY-OF-INTEGER",
                                     "DAY-TO-YYYYDDD",
                                     "E",
                                     "EXCEPTION-STATUS",
                                     "EXP",
                                     "EXP10",
                                     "FACTORIAL",
                                     "FORMATTED-CURRENT-DATE",
                                     "FORMATTED-DATE",
                                     "FORMATTED-DATETIME",
                                     "FORMATTED-TIME",
                                     "FRACTION-PART",
                                     "INTEGER",
                                     "INTEGER-OF-DATE",
                                     "INTEGER-OF-DAY",
                                     "INTEGER-OF-FORMATTED-DATE",
                                     "INTEGER-PART",
                                     "LENGTH",
                                     "LOCALE-DATE",
                                     "LOCALE-TIME",
                                     "LOG",
                                     "LOG10",
                                     "LOWER-CASE",
                                     "MAX",
                                     "MEAN",
                                     "MEDIAN",
                                     "MIDRANGE",
                                     "MIN",
                                     "MOD",
                                     "NUMVAL",
                                     "NUMVAL-C",
                                     "NUMVAL-F",
                                     "ORD",
                                     "ORD-MAX",
                                     "ORD-MIN",
                                     "PI",
                                     "PRESENT-VALUE",
                                     "RANDOM",
                                     "RANGE",
                                     "REM",
                                     "REVERSE",
                                     "SECONDS-FROM-FORMATTED-TIME",
                                     "SECONDS-PAST-MIDNIGHT",
                                     "SIGN",
                                     "SIN",
                                     "SQRT",
                                     "STANDARD-DEVIATION",
                                     "SUBSTITUTE",
                                     "SUM",
                                     "TAN",
                                     "TEST-DATE-YYYYMMDD",
                                     "TEST-DAY-YYYYDDD",
                                     "TEST-FORMATTED-DATETIME",
                                     "TEST-NUMVAL",
                                     "TRIM",
                                     "UPPER-CASE",
                                     "VARIANCE",
                                     "WHEN-COMPILED",
                                     "YEAR-TO-YYYY"};
  return kFunctions.Has(name);
}

// REF, a name of no item that is an intrinsic function's, made the call it is: its subscripts
// are the function's arguments.
void MakeFunction(Reference& ref) {
  ref.kind = Reference::Kind::kFunction;
  // The subscripts are kept as text, so they are tokenized again, all into one list, and parsed as
  // expressions. The number of arguments therefore comes from the parser and need not equal the
  // number of subscripts.
  std::vector<StatementToken> tokens;
  StatementTokenizer tokenizer;
  for (const std::string& argument : ref.subscripts) tokenizer.Line(argument, 0, 0, tokens);
  // The text now lives on as tokens. Leaving it here too would make the reference look both
  // subscripted and called with arguments.
  ref.subscripts.clear();
  Statement arguments;
  StatementParser parser(tokens, arguments);
  while (!parser.AtEnd()) {
    // What does not read as an expression is skipped, so that the rest of the arguments are still
    // parsed.
    if (!parser.Expression(OperandRole::kArgument)) parser.Skip();
  }
  // Only the references are kept, not the operands' roles. They are still unresolved names at this
  // point, and Resolve goes through them right after this call.
  for (Operand& o : arguments.operands) ref.arguments.push_back(std::move(o.ref));
}

// Looks names up in two maps built once per program, from item name and from index name to
// positions in the program's items. It keeps a reference to those items, so the program must
// outlive it and its items must not change while it is in use.
class Resolver {
 public:
  explicit Resolver(const ProgramModel& program) : items_(program.items) {
    for (uint32_t i = 0; i < items_.size(); ++i) {
      const DataItem& item = items_[i];
      // FILLER is no name a statement can refer to, so it gets no entry. The indexes of a FILLER
      // table are still recorded below, as statements do name those.
      if (item.name != "FILLER") by_name_[item.name].push_back(i);
      for (const std::string& index : item.occurs.indexed_by) indexes_[index].push_back(i);
    }
  }

  // READABLE: the operand is only read, so that it may be a function's call.
  void Resolve(Reference& ref, bool readable) const {
    // Arguments come first because the next line returns for whatever is not a plain name,
    // including a call already recognized as a function, whose arguments still need resolving.
    for (Reference& argument : ref.arguments) Resolve(argument, true);
    if (ref.kind != Reference::Kind::kName) return;
    // The order of the lookups is the precedence: data item, intrinsic function, index, register.
    // A program's own item named LENGTH or SUM thus wins over the function.
    const auto found = by_name_.find(ref.name);
    if (found != by_name_.end()) {
      uint32_t match = 0;
      size_t matches = 0;
      for (uint32_t i : found->second) {
        if (!Qualifies(ref.qualifiers, items_[i].qualifiers)) continue;
        // The first match is kept, but counting goes on to detect a second. With WS-DATE declared
        // in both REC-A and REC-B, plain WS-DATE counts two and is ambiguous, while WS-DATE OF
        // REC-B counts one and resolves.
        if (matches == 0) match = i;
        ++matches;
      }
      if (matches == 1) {
        ref.resolved = Reference::Resolved::kItem;
        ref.item = match;
        return;
      }
      // No candidate is picked here, so ref.item is left unset and must not be read for an
      // ambiguous reference.
      if (matches > 1) {
        ref.resolved = Reference::Resolved::kAmbiguous;
        return;
      }
    }
    // Only a call written as one: with arguments, or CURRENT-DATE; never a target.
    if (found == by_name_.end() && ref.qualifiers.empty() && readable &&
        (!ref.subscripts.empty() || ref.name == "CURRENT-DATE") && IsIntrinsic(ref.name)) {
      // Turns the kind into kFunction and leaves ref.resolved as it was. The arguments it creates
      // did not exist when the loop at the top ran, hence the second loop.
      MakeFunction(ref);
      for (Reference& argument : ref.arguments) Resolve(argument, true);
      return;
    }
    const auto index = indexes_.find(ref.name);
    if (index != indexes_.end() && ref.qualifiers.empty()) {
      ref.resolved = Reference::Resolved::kIndex;
      // An index has no item of its own, so this is the table whose OCCURS declares it, the first
      // one if several use the same index name.
      ref.item = index->second.front();
      return;
    }
    // Qualifiers play no part in this test, so SQLCODE OF SQLCA counts as a register when no
    // declared item fits it.
    ref.resolved =
        IsRegister(ref.name) ? Reference::Resolved::kRegister : Reference::Resolved::kUnresolved;
  }

 private:
  const std::vector<DataItem>& items_;
  std::unordered_map<std::string, std::vector<uint32_t>> by_name_;
  std::unordered_map<std::string, std::vector<uint32_t>> indexes_;
};

}  // namespace

namespace {

// Whether the operands FROM to TO are one condition-name (level 88), which no relation takes:
// IF A = B OR DATE-OK reads DATE-OK as a condition of its own, not as A = DATE-OK.
bool ConditionName(const ProgramModel& program, const Statement& s, size_t from, size_t to) {
  // The range is half open, so one operand means TO is FROM + 1. A side of several operands is an
  // expression and never a condition-name, and an empty range leaves here before an operand is
  // read.
  if (to != from + 1) return false;
  const Reference& ref = s.operands[from].ref;
  // ref.item means something only when the reference resolved to an item, so that is tested first.
  // An ambiguous or unresolved name does not count as a condition-name, and its comparison stays.
  return ref.resolved == Reference::Resolved::kItem && ref.item < program.items.size() &&
         program.items[ref.item].level == 88;
}

}  // namespace

// Fills in the references of the program's statements in place, then drops comparisons that the
// resolved items show to be none. It needs the data items complete beforehand, as the lookup maps
// are built from them at the start.
void ResolveOperands(ProgramModel& program) {
  const Resolver resolver(program);
  for (Statement& s : program.statements) {
    for (Operand& o : s.operands) {
      // A file is no data item; CALL's literal names a program.
      if (o.role == OperandRole::kFile) continue;
      // A name that is written to, even if also read, cannot be a function call, so it keeps its
      // subscripts and is looked up only as an item, index or register.
      resolver.Resolve(o.ref,
                       o.role != OperandRole::kTarget && o.role != OperandRole::kSourceTarget);
    }
    // Has to follow the loop over the operands, since level 88 is known only once a name is tied
    // to its item. The operands themselves stay, so the positions held by the remaining
    // comparisons are still right.
    std::erase_if(s.comparisons, [&](const Comparison& c) {
      return ConditionName(program, s, c.left_begin, c.left_end) ||
             ConditionName(program, s, c.right_begin, c.right_end);
    });
  }
}

// Returns views of string literals, which stay valid for the whole run. Empty text stands for a
// reference that is not a name.
std::string_view NameOf(Reference::Resolved resolved) {
  switch (resolved) {
    case Reference::Resolved::kNotAName:
      return "";
    case Reference::Resolved::kItem:
      return "item";
    case Reference::Resolved::kIndex:
      return "index";
    case Reference::Resolved::kRegister:
      return "register";
    case Reference::Resolved::kUnresolved:
      return "unresolved";
    case Reference::Resolved::kAmbiguous:
      return "ambiguous";
  }
  // Reached only by a value outside the enumeration. With no default label in the switch,
  // compilers can warn when a new enumerator is not handled.
  return "";
}

}  // namespace datehunt
