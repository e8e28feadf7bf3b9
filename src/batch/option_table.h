// Every option of dhbatch as one row: its name, its value, the commands that take it, its
// --help lines and how it fills the request. The parsers, each command's --help and through it
// the manual page read this table; a test holds the shell completions to it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/option_args.h"

namespace datehunt {
struct CostFactors;
}

namespace datehunt::batch {

struct GlobalOptions;
struct ScanOptions;
struct HtmlOptions;

// The places an option is taken at; a row names the set of them.
enum OptionCommand : unsigned {
  kGlobal = 1u << 0,  // before the command, and after it up to "--"
  kAssess = 1u << 1,
  kScan = 1u << 2,
  kExpand = 1u << 3,
  kFilesAdd = 1u << 4,
  kTermsNoise = 1u << 5,
  kXref = 1u << 6,
  kStats = 1u << 7,
  kReport = 1u << 8,
  kModel = 1u << 9,
  kFields = 1u << 10,
};

// The request a row fills; a command parses the groups it holds, each at its time.
enum class Fills { kNone, kGlobal, kScan, kCost, kHtml };

// What the value names, for the shell completions.
enum class ValueKind { kNone, kText, kFile, kFolder };

// What a row's option fills: the parts of the request a command holds (the others null).
struct OptionTarget {
  GlobalOptions* global = nullptr;
  ScanOptions* scan = nullptr;
  CostFactors* cost = nullptr;
  HtmlOptions* html = nullptr;
};

// Applies OPTION (its value given) to TARGET; false with ERROR set on a bad value.
using ApplyOption = bool (*)(const OptionArg& option, OptionTarget& target, std::string& error);

struct OptionRow {
  std::string_view name;     // "--fuzzy"
  std::string_view value;    // its placeholder in --help ("KIND"); empty: a flag
  unsigned commands;         // OptionCommand bits
  Fills fills;               // the part of the request APPLY fills
  std::string_view section;  // the heading of its part of --help; empty: none
  std::string_view help;     // its --help lines, "\n" between them
  std::string_view choices;  // the values the completions offer, blank-separated
  ValueKind kind;
  ApplyOption apply;              // null: the command reads the option itself (--help, --sort-only)
  std::string_view missing = {};  // said when the value is missing; empty: "NAME needs a value"
};

// Every row, in the order --help lists them.
std::span<const OptionRow> OptionTable();

// The row of option NAME for a command of COMMANDS that fills FILLS, or null.
const OptionRow* FindOption(std::string_view name, unsigned commands, Fills fills);

// Parses the option at ARGS[I] (with its value, when it takes one) as the row that FindOption
// gives; a flag given "=value" is no option of the table. I then points at the last argument
// used; ROW, when given, receives the row found.
enum class OptionParse {
  kNotMine,  // ARGS[I] is not an option of these rows; nothing consumed
  kTaken,    // consumed; I points at the last argument used
  kError,    // an option with a missing or bad value; ERROR says which
};
OptionParse ParseOption(const std::vector<std::string>& args, size_t& i, unsigned commands,
                        Fills fills, OptionTarget& target, std::string& error,
                        const OptionRow** row = nullptr);

// The option lines of COMMAND's --help: each row "  NAME VALUE" with its help from column
// COLUMN (two blanks after a longer name), each section's heading after a blank line.
std::string OptionsHelp(OptionCommand command, size_t column = 29);

}  // namespace datehunt::batch
