// A data item of a COBOL program as the data division declares it: its level, name and the
// groups above it, its PICTURE as written and normalised, its USAGE, where it lies in its 01
// record, and its REDEFINES, RENAMES, OCCURS, VALUE and condition-name values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt {

// Where a line of the model stands in the sources: the file and line as the scan reports them
// (a line of a copybook is the copybook's line), and the copybook's name as the COPY statement
// wrote it when the line came from one.
struct SourcePlace {
  std::string file;
  uint64_t line = 0;
  std::string copybook;  // empty: the line is the program's own

  bool operator==(const SourcePlace&) const = default;
};

// The section of the data division an item is declared in.
enum class DataSection { kFile, kWorkingStorage, kLocalStorage, kLinkage };

// The category of data a PICTURE describes; kNone for an item without one (a group, an index).
enum class PictureClass {
  kNone,
  kNumeric,             // 9, S, V, P
  kAlphabetic,          // A
  kAlphanumeric,        // X, or 9 A X mixed
  kNumericEdited,       // Z * + - . , CR DB B 0 / $ with 9
  kAlphanumericEdited,  // A or X with B 0 /
  kNational,            // N
  kBoolean,             // 1
};

// A PICTURE string as written and what it describes.
struct Picture {
  std::string text;  // as written, the repeat counts unexpanded: "S9(7)V99"; empty: none
  PictureClass kind = PictureClass::kNone;
  uint32_t digits = 0;   // numeric and numeric-edited: the digit positions (9, Z, *, P, ...)
  int32_t scale = 0;     // digits right of the decimal point; negative for P on the right
  bool sign = false;     // S, or an editing sign (+ - CR DB)
  uint32_t length = 0;   // character positions (S and V and P count none)
  uint32_t scaling = 0;  // of the digits, the P positions, which take no storage
  bool valid = true;     // false: the string is not a picture this reader understands
};

// The USAGE of an item, inherited from the group above it when it gives none.
enum class Usage {
  kDisplay,
  kBinary,   // BINARY, COMP, COMP-4, COMPUTATIONAL(-4)
  kComp5,    // COMP-5: native binary, the full capacity of its bytes
  kPacked,   // COMP-3, PACKED-DECIMAL
  kComp1,    // COMP-1, FLOAT-SHORT: 4 bytes
  kComp2,    // COMP-2, FLOAT-LONG: 8 bytes
  kPointer,  // POINTER, PROGRAM-POINTER, FUNCTION-POINTER
  kIndex,    // INDEX
  kNational,
};

// One value, or a THRU range, of a level 88 (or of a VALUE clause): literals as written.
struct ItemValue {
  std::string from;
  std::string thru;  // empty: a single value
};

struct OccursClause {
  uint32_t min = 0;       // the lower bound of OCCURS m TO n; equal to max without TO
  uint32_t max = 0;       // 0: the item does not occur
  std::string depending;  // DEPENDING ON, as written ("N OF GRP"); empty: none
  std::vector<std::string> indexed_by;
};

struct DataItem {
  uint32_t level = 0;  // 1-49, 66, 77, 88
  std::string name;    // upper case; "FILLER" for FILLER and an unnamed item
  // The names of the groups above the item, the nearest first (for the qualification
  // "NAME OF GROUP OF RECORD").
  std::vector<std::string> qualifiers;
  DataSection section = DataSection::kWorkingStorage;
  Picture picture;
  Usage usage = Usage::kDisplay;
  std::string usage_text;  // the USAGE as written ("COMP-3"), inherited or not; empty: none
  bool group = false;      // has subordinate items (other than 88s)
  // Byte offset within its 01 (or 77) record, and its size in bytes (of one occurrence when it
  // occurs; a group of OCCURS DEPENDING ON at its maximum). 88 and 66 items: those of what they
  // name.
  uint64_t offset = 0;
  uint64_t size = 0;
  std::string redefines;     // the item it redefines; empty: none
  std::string renames;       // level 66: the first item renamed
  std::string renames_thru;  // level 66: the last, after THRU; empty: one item
  OccursClause occurs;
  bool sign_separate = false;  // SIGN ... SEPARATE: the sign takes a byte of its own
  bool sign_leading = false;
  bool justified = false;
  bool blank_when_zero = false;
  bool external = false;
  bool global = false;
  std::string value;              // VALUE of an item other than 88, as written
  std::vector<ItemValue> values;  // level 88: the values and ranges
  SourcePlace defined;            // the line of its level number
  // Why the entry is only partly understood (a clause not read, a REDEFINES of an item that is
  // not there); empty when the whole entry was read.
  std::string not_understood;
};

// "FILE", "WORKING-STORAGE", "LOCAL-STORAGE", "LINKAGE".
std::string_view NameOf(DataSection section);
// "numeric", "alphanumeric", "numeric-edited" ...; "" for kNone.
std::string_view NameOf(PictureClass kind);
// "display", "binary", "comp-5", "packed-decimal", "comp-1", "comp-2", "pointer", "index",
// "national".
std::string_view NameOf(Usage usage);

}  // namespace datehunt
