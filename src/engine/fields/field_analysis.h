// What the date-field analysis finds in the programs of a run: the date items with the chain of
// reasons that made each one, the statement lines that touch them, and the risks with the date
// each breaks. The outputs (the fields reports, JSON Lines and SARIF records) are written from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields/civil_date.h"
#include "engine/fields/date_shape.h"
#include "engine/fields/date_words.h"
#include "engine/fields/item_risk.h"
#include "engine/model/program_model.h"

namespace datehunt {

// One link of the chain that made an item a date item. The first is its seed; each later one a
// statement that carried the date-ness to it from the item before.
struct DateReason {
  enum class Kind {
    kName,      // a part of its name is a date word (WORD)
    kAccept,    // the target of ACCEPT ... FROM DATE/DAY/TIME (WORD: DATE, DAY YYYYDDD ...)
    kFunction,  // the result or an argument of a date intrinsic function (WORD: its name)
    kCall,      // a parameter of a call to a date routine (WORD: the routine)
    kCics,      // a date option of EXEC CICS ASKTIME/FORMATTIME (WORD: the option)
    kSql,       // a host variable of an SQL DATE/TIME/TIMESTAMP column (WORD: the column)
    kUser,      // named by the user's own seeds
    kCarried,   // carried by the statement at WHERE (WORD: its verb) from item FROM
  };
  Kind kind = Kind::kName;
  std::string word;
  SourcePlace where;  // the statement; for kName and kUser the item's definition
  size_t from_program = 0;
  uint32_t from_item = 0;  // kCarried: the item it came from
};

// "name", "accept", "function", "call", "cics", "sql", "user", "carried".
std::string_view NameOf(DateReason::Kind kind);

struct DateField {
  size_t program = 0;  // the index of the program in the run's programs
  uint32_t item = 0;   // the index of the item in that program's items
  DateShape shape;
  bool mixed = false;  // a general work item: it takes other values too, and carries nothing on
  std::vector<DateReason> chain;
};

// A statement line that names date items, once per line.
struct FieldUse {
  size_t program = 0;
  SourcePlace where;
  std::string verb;
  std::vector<uint32_t> items;  // the date items (and groups holding one) the line names
};

struct FieldRisk {
  size_t program = 0;
  uint32_t item = 0;
  SourcePlace where;  // the definition (two-digit year, time overflow) or the statement
  RiskKind kind{};
  CivilDate breaks;         // the first day it fails (a window: the first day past its last year)
  uint32_t break_year = 0;  // as the labels count it: a window's last year, else breaks.year
  std::string pivot;        // a window: the literal compared with
};

// A CALL that passes date items to a program that is not in the run: where the dates leave the
// estate.
struct FieldExit {
  size_t program = 0;
  SourcePlace where;
  std::string callee;           // as the CALL names it, in upper case
  std::vector<uint32_t> items;  // the date items passed, in order
};

struct FieldOptions {
  DateWords words;
  std::vector<std::string> user_seeds;  // data names, upper case
  std::vector<std::string> date_routines = {"CEEDAYS", "CEEDATE", "CEESECS", "CEELOCT",
                                            "CEEDYWK", "CEEGMT",  "CEEISEC", "CEESECI"};
  Truncation truncation = Truncation::kStandard;
};

struct FieldAnalysis {
  std::vector<DateField> fields;  // by program, then item
  std::vector<FieldUse> uses;     // by program, then place
  std::vector<FieldRisk> risks;   // by program, then place
  std::vector<FieldExit> exits;   // by program, then place
  // The programs that share a PROGRAM-ID, each set in the order of the run (a CALL of that name
  // is followed into each of them).
  std::vector<std::vector<size_t>> same_ids;
};

// Seeds, propagates and judges the date items of PROGRAMS (an estate: CALL USING is followed to
// the PROCEDURE DIVISION USING of a called program of the run, by position). Bounded: every item
// is carried at most once, so a cycle or a long chain ends.
FieldAnalysis AnalyseFields(const std::vector<ProgramModel>& programs, const FieldOptions& options);

}  // namespace datehunt
