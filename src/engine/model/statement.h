// The statements of a program's procedure division that move or compare data, with the data
// they name: each operand a reference to an item (qualified, subscripted, reference-modified),
// a literal or a figurative constant, or an intrinsic function with its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/data_item.h"

namespace datehunt {

// What an operand names, as written; names are in upper case.
struct Reference {
  enum class Kind {
    kName,        // a data item (or an index, a file record, a special register)
    kLiteral,     // as written, quotes and prefix included ("X'F0'", "1.5")
    kFigurative,  // ZERO, SPACES, HIGH-VALUES, ALL "*", TRUE ... in upper case
    kFunction,    // FUNCTION NAME (ARGUMENTS): the function's name in NAME
  };
  Kind kind = Kind::kName;
  std::string name;
  std::vector<std::string> qualifiers;  // A OF B IN C: B, C
  // Each subscript as written, its words in upper case and one blank between them ("WS-I + 1").
  std::vector<std::string> subscripts;
  // Reference modification (START:LENGTH) as written; LENGTH empty when it runs to the end.
  bool modified = false;
  std::string start;
  std::string length;
  // "LENGTH" or "ADDRESS" for LENGTH OF / ADDRESS OF the item; empty otherwise.
  std::string register_of;
  std::vector<Reference> arguments;  // of a function, each operand of each argument

  // What a name stands for in the program's data division, once resolved.
  enum class Resolved {
    kNotAName,    // a literal, a figurative constant, a function; or not yet resolved
    kItem,        // the data item ITEM
    kIndex,       // an index of the OCCURS of item ITEM (INDEXED BY)
    kRegister,    // a special register (RETURN-CODE, TALLY ...) or a CICS block field
    kUnresolved,  // no item of that name and qualification
    kAmbiguous,   // more than one item of that name and qualification
  };
  Resolved resolved = Resolved::kNotAName;
  uint32_t item = 0;  // kItem, kIndex: the index of the item in the program's items

  // The bytes the reference modification names, counted from 1, when START and LENGTH are
  // whole numbers (FIRST 1-based, COUNT 0 when it runs to the end).
  std::optional<uint64_t> first_byte() const;
  std::optional<uint64_t> byte_count() const;
};

enum class OperandRole {
  kSource,        // read
  kTarget,        // written
  kSourceTarget,  // read and written: ADD A TO B, INSPECT ... REPLACING, a POINTER
  kCompared,      // in a relational, class, sign or condition-name condition
  kArgument,      // passed to a called program or an EXEC CICS command, read or written
  kParameter,     // a parameter of the program's own PROCEDURE DIVISION USING
  kDelimiter,     // a delimiter of STRING or UNSTRING
  kFile,          // the file of READ or RETURN
  kProgram,       // the program CALL names
};
std::string_view NameOf(OperandRole role);

struct Operand {
  OperandRole role = OperandRole::kSource;
  Reference ref;
  // CALL and PROCEDURE DIVISION USING: "REFERENCE", "CONTENT" or "VALUE"; EXEC CICS: the option
  // ("ABSTIME", "YYYYMMDD"); empty otherwise.
  std::string mode;
  uint64_t line = 0;  // the line the operand is written on
};

// One relation of a condition: the operands LEFT_BEGIN to LEFT_END (an expression) stand in
// relation OP ("=", "<", ">=", "<>" ..., with "NOT " before it when negated) to RIGHT_BEGIN to
// RIGHT_END. Abbreviated conditions are written out: IF A = B OR C gives A = B and A = C.
struct Comparison {
  size_t left_begin = 0;
  size_t left_end = 0;
  std::string op;
  size_t right_begin = 0;
  size_t right_end = 0;
};

struct Statement {
  std::string verb;   // MOVE, ADD, IF, WHEN, ACCEPT, EXEC SQL, PROCEDURE DIVISION ...
  SourcePlace where;  // the line of its verb
  // What qualifies the verb: CORRESPONDING, ACCEPT's source (DATE YYYYMMDD, DAY-OF-WEEK ...),
  // the CICS command (ASKTIME), the first SQL word (SELECT); empty otherwise.
  std::string detail;
  std::vector<Operand> operands;
  std::vector<Comparison> comparisons;
};

}  // namespace datehunt
