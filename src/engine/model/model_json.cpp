/*
 * Writes a program model as JSON, one record to a line, appended to a string the caller owns.
 * AppendProgramRecords gives the usual order: the program, then its items, then its statements.
 * Each record repeats the program's name and file, so a line can be read on its own. Statement
 * records go through a StatementWriter, which keeps pieces of finished JSON and copies them when
 * they recur. Those pieces are never renewed, so the model must stay unchanged while a writer is
 * in use.
 */
#include "engine/model/model_json.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/formats/json_writer.h"
#include "engine/model/statement_resolve.h"

namespace datehunt {
namespace {

using std::string_view_literals::operator""sv;

// Source text is Latin-1 as the reader decodes it.
void Str(std::string& out, std::string_view text) {
  // Callers add no quotes of their own around the text.
  AppendJsonString(out, text, JsonEscaping::kLatin1);
}

// A whole number in decimal, without the temporary string of std::to_string.
void Num(std::string& out, uint64_t n) {
  // The largest uint64_t has 20 digits, so 24 characters are enough and the error code of to_chars
  // need not be looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// For fields where empty means absent. A reader of the JSON cannot tell an empty text from a
// missing one.
void StrOrNull(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "null"sv;
  } else {
    Str(out, text);
  }
}

// A null copybook says that the line is the program's own.
void Place(std::string& out, const SourcePlace& place) {
  out += "{\"file\":"sv;
  Str(out, place.file);
  out += ",\"line\":"sv;
  Num(out, place.line);
  out += ",\"copybook\":"sv;
  StrOrNull(out, place.copybook);
  out += '}';
}

}  // namespace

// The item and statement counts are the sizes of the vectors, so they equal the number of records
// AppendProgramRecords writes after this one.
void AppendProgramRecord(std::string& out, const ProgramModel& program) {
  out += "{\"record\":\"program\",\"program\":"sv;
  Str(out, program.program_id);
  out += ",\"file\":"sv;
  Str(out, program.file);
  out += ",\"line\":" + std::to_string(program.line) +
         ",\"items\":" + std::to_string(program.items.size()) +
         ",\"statements\":" + std::to_string(program.statements.size()) +
         ",\"items_not_understood\":" + std::to_string(program.items_not_understood) +
         ",\"statements_not_understood\":" + std::to_string(program.statements_not_understood) +
         ",\"not_understood\":[";
  for (size_t i = 0; i < program.not_understood.size(); ++i) {
    const NotUnderstood& n = program.not_understood[i];
    if (i != 0) out += ',';
    out += "{\"where\":"sv;
    Place(out, n.where);
    out += ",\"text\":"sv;
    Str(out, n.text);
    out += ",\"reason\":"sv;
    Str(out, n.reason);
    out += '}';
  }
  out += "]}\n"sv;
}

// Every key is written for every item, with null, an empty list or false where the item has
// nothing to say, so all item records have the same shape.
void AppendItemRecord(std::string& out, const ProgramModel& program, const DataItem& item) {
  out += "{\"record\":\"item\",\"program\":"sv;
  Str(out, program.program_id);
  out += ",\"file\":"sv;
  Str(out, program.file);
  out += ",\"level\":" + std::to_string(item.level) + ",\"name\":";
  Str(out, item.name);
  out += ",\"qualifiers\":["sv;
  for (size_t i = 0; i < item.qualifiers.size(); ++i) {
    if (i != 0) out += ',';
    Str(out, item.qualifiers[i]);
  }
  out += "],\"section\":\""sv;
  // Goes between the quotes without escaping, so the names NameOf gives for a section must stay
  // free of characters that JSON escapes. The same holds for the usage below.
  out += NameOf(item.section);
  out += "\",\"picture\":"sv;
  if (item.picture.text.empty()) {
    out += "null"sv;
  } else {
    const Picture& p = item.picture;
    out += "{\"text\":"sv;
    Str(out, p.text);
    out += ",\"class\":"sv;
    StrOrNull(out, NameOf(p.kind));
    // The scale can be negative, so it must go through std::to_string: Num takes a uint64_t and
    // would turn -2 into 18446744073709551614.
    out += ",\"digits\":" + std::to_string(p.digits) + ",\"scale\":" + std::to_string(p.scale) +
           ",\"signed\":" + (p.sign ? "true" : "false") +
           ",\"length\":" + std::to_string(p.length) + '}';
  }
  out += ",\"usage\":\""sv;
  out += NameOf(item.usage);
  out += "\",\"usage_text\":"sv;
  StrOrNull(out, item.usage_text);
  out += ",\"group\":"sv;
  out += item.group ? "true" : "false";
  out += ",\"offset\":" + std::to_string(item.offset) + ",\"size\":" + std::to_string(item.size);
  out += ",\"redefines\":"sv;
  StrOrNull(out, item.redefines);
  out += ",\"renames\":"sv;
  // Either null or an object; inside the object a null thru means that a single item is renamed.
  if (item.renames.empty()) {
    out += "null"sv;
  } else {
    out += "{\"from\":"sv;
    Str(out, item.renames);
    out += ",\"thru\":"sv;
    StrOrNull(out, item.renames_thru);
    out += '}';
  }
  out += ",\"occurs\":"sv;
  // A max of 0 marks an item without OCCURS. The entry parser never leaves 0 for a clause it has
  // read, so a real clause is not lost here.
  if (item.occurs.max == 0) {
    out += "null"sv;
  } else {
    out += "{\"min\":" + std::to_string(item.occurs.min) +
           ",\"max\":" + std::to_string(item.occurs.max) + ",\"depending_on\":";
    StrOrNull(out, item.occurs.depending);
    out += ",\"indexed_by\":["sv;
    for (size_t i = 0; i < item.occurs.indexed_by.size(); ++i) {
      if (i != 0) out += ',';
      Str(out, item.occurs.indexed_by[i]);
    }
    out += "]}"sv;
  }
  out += ",\"value\":"sv;
  // Filled for items other than level 88, whose literals go into the values list that follows.
  StrOrNull(out, item.value);
  out += ",\"values\":["sv;
  for (size_t i = 0; i < item.values.size(); ++i) {
    if (i != 0) out += ',';
    out += "{\"from\":"sv;
    Str(out, item.values[i].from);
    out += ",\"thru\":"sv;
    StrOrNull(out, item.values[i].thru);
    out += '}';
  }
  out += "],\"defined\":"sv;
  Place(out, item.defined);
  out += ",\"not_understood\":"sv;
  StrOrNull(out, item.not_understood);
  out += "}\n"sv;
}

namespace {

void Strings(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) out += ',';
    Str(out, texts[i]);
  }
  out += ']';
}

// Keeps an unknown number apart from zero: no value gives null, while 0 gives 0.
void Count(std::string& out, const std::optional<uint64_t>& n) {
  if (n) {
    Num(out, *n);
  } else {
    out += "null"sv;
  }
}

// The statement records of one program. What every record repeats (the program's name and
// file) and what every reference to an item repeats (its name, qualifiers, place, offset and
// size) is escaped once and copied from then on.
class StatementWriter {
 public:
  // Prepares the text shared by all statement records, ending just before the verb's value, and
  // one empty cache slot for each item. Only a reference to the program is kept, so the program
  // must outlive the writer.
  explicit StatementWriter(const ProgramModel& program)
      : program_(program), item_json_(program.items.size()), name_json_(program.items.size()) {
    head_ = "{\"record\":\"statement\",\"program\":";
    Str(head_, program.program_id);
    head_ += ",\"file\":"sv;
    Str(head_, program.file);
    head_ += ",\"verb\":"sv;
  }

  void Record(std::string& out, const Statement& statement) {
    out += head_;
    Str(out, statement.verb);
    out += ",\"detail\":"sv;
    StrOrNull(out, statement.detail);
    out += ",\"where\":"sv;
    Where(out, statement.where);
    out += ",\"operands\":["sv;
    for (size_t i = 0; i < statement.operands.size(); ++i) {
      const Operand& o = statement.operands[i];
      if (i != 0) out += ',';
      // An operand without a mode starts with a text that depends on its role alone, so it comes
      // from the cache. A mode is free text and is escaped each time.
      if (o.mode.empty()) {
        out += RoleHead(o.role);
      } else {
        out += "{\"role\":\""sv;
        out += NameOf(o.role);
        out += "\",\"mode\":"sv;
        Str(out, o.mode);
      }
      out += ",\"line\":"sv;
      Num(out, o.line);
      out += ",\"reference\":"sv;
      Reference(out, o.ref);
      out += '}';
    }
    out += "],\"comparisons\":["sv;
    for (size_t i = 0; i < statement.comparisons.size(); ++i) {
      const Comparison& c = statement.comparisons[i];
      if (i != 0) out += ',';
      // Each side is written as a pair of numbers, its begin and its end.
      out += "{\"left\":["sv;
      Num(out, c.left_begin);
      out += ',';
      Num(out, c.left_end);
      out += "],\"op\":"sv;
      Str(out, c.op);
      out += ",\"right\":["sv;
      Num(out, c.right_begin);
      out += ',';
      Num(out, c.right_end);
      out += "]}"sv;
    }
    out += "]}\n"sv;
  }

 private:
  // PLACE, its file and copybook escaped once for as long as they stay the same.
  void Where(std::string& out, const SourcePlace& place) {
    // The flag is needed for the first call: a place with an empty file and copybook would equal
    // the initial members, and the record would get a bare line number with no object around it.
    // Later statements from the same source differ only in the line, so only the number is written
    // anew.
    if (!where_set_ || place.file != where_file_ || place.copybook != where_copybook_) {
      where_set_ = true;
      where_file_ = place.file;
      where_copybook_ = place.copybook;
      where_head_ = "{\"file\":";
      Str(where_head_, place.file);
      where_head_ += ",\"line\":"sv;
      where_tail_ = ",\"copybook\":";
      StrOrNull(where_tail_, place.copybook);
      where_tail_ += '}';
    }
    out += where_head_;
    Num(out, place.line);
    out += where_tail_;
  }

  // The operand's record up to its line, for ROLE without a mode.
  const std::string& RoleHead(OperandRole role) {
    // The role is used directly as an index, so no role may have a value above kProgram, which
    // sets the size of the array.
    std::string& head = role_head_[static_cast<size_t>(role)];
    if (head.empty()) {
      head = "{\"role\":\"";
      head += NameOf(role);
      head += "\",\"mode\":null"sv;
    }
    return head;
  }

  // A reference of an operand (or a function's argument) with what it resolved to.
  void Reference(std::string& out, const datehunt::Reference& ref) {
    using Resolved = datehunt::Reference::Resolved;
    // A name alone that names an item, the most common by far, is the same text each time.
    if (ref.kind == datehunt::Reference::Kind::kName && ref.resolved == Resolved::kItem &&
        ref.item < program_.items.size() && ref.qualifiers.empty() && ref.subscripts.empty() &&
        !ref.modified && ref.register_of.empty() && ref.arguments.empty() &&
        ref.name == program_.items[ref.item].name) {
      // The cache is keyed by the item alone, so whatever else could change the text has to be
      // ruled out by the condition above. A field added to ReferenceText must be tested there too,
      // or one reference would be given the text of another.
      std::string& json = name_json_[ref.item];
      if (json.empty()) ReferenceText(json, ref);
      out += json;
      return;
    }
    ReferenceText(out, ref);
  }

  // Writes the reference in full: its kind and name, the parts written with it, then what it
  // resolved to. The short cuts below must give exactly the same text as the longer path would.
  void ReferenceText(std::string& out, const datehunt::Reference& ref) {
    using Resolved = datehunt::Reference::Resolved;
    // Indexed by the value of ref.kind, so the order here has to follow the enumerators of Kind.
    static constexpr std::string_view kKinds[] = {
        "{\"kind\":\"name\",\"name\":", "{\"kind\":\"literal\",\"name\":",
        "{\"kind\":\"figurative\",\"name\":", "{\"kind\":\"function\",\"name\":"};
    out += kKinds[static_cast<size_t>(ref.kind)];
    Str(out, ref.name);
    // Each run of fields that stand empty goes in as one text.
    if (ref.qualifiers.empty() && ref.subscripts.empty() && !ref.modified &&
        ref.register_of.empty()) {
      out += ",\"qualifiers\":[],\"subscripts\":[],\"refmod\":null,\"register_of\":null"sv;
    } else {
      out += ",\"qualifiers\":"sv;
      Strings(out, ref.qualifiers);
      out += ",\"subscripts\":"sv;
      Strings(out, ref.subscripts);
      out += ",\"refmod\":"sv;
      if (ref.modified) {
        // Start and length are written as strings, the two byte fields as numbers or null.
        out += "{\"start\":"sv;
        Str(out, ref.start);
        out += ",\"length\":"sv;
        StrOrNull(out, ref.length);
        out += ",\"first_byte\":"sv;
        Count(out, ref.first_byte());
        out += ",\"byte_count\":"sv;
        const std::optional<uint64_t> count = ref.byte_count();
        // A count of zero is written as null, the same as a count that is not known.
        Count(out, count && *count != 0 ? count : std::nullopt);
        out += '}';
      } else {
        out += "null"sv;
      }
      out += ",\"register_of\":"sv;
      StrOrNull(out, ref.register_of);
    }
    const bool named = ref.resolved == Resolved::kItem || ref.resolved == Resolved::kIndex;
    // With no item and no arguments the rest of the record is constant, so it is added in one
    // piece. Other outcomes leave the switch and take the general path.
    if (!named && ref.arguments.empty()) {
      switch (ref.resolved) {
        case Resolved::kNotAName:
          out += ",\"resolved\":null,\"item\":null,\"arguments\":[]}"sv;
          return;
        case Resolved::kAmbiguous:
          out += ",\"resolved\":\"ambiguous\",\"item\":null,\"arguments\":[]}"sv;
          return;
        case Resolved::kUnresolved:
          out += ",\"resolved\":\"unresolved\",\"item\":null,\"arguments\":[]}"sv;
          return;
        default:
          break;
      }
    }
    out += ",\"resolved\":"sv;
    StrOrNull(out, NameOf(ref.resolved));
    out += ",\"item\":"sv;
    // The index is checked before use; a reference whose index lies outside the program's items
    // gets a null item.
    if (named && ref.item < program_.items.size()) {
      out += ItemJson(ref.item);
    } else {
      out += "null"sv;
    }
    out += ",\"arguments\":["sv;
    for (size_t i = 0; i < ref.arguments.size(); ++i) {
      if (i != 0) out += ',';
      // An argument is a reference itself and may have arguments of its own, so the calls nest as
      // deeply as the functions in the source.
      Reference(out, ref.arguments[i]);
    }
    out += "]}"sv;
  }

  // The item a reference resolved to, as the reference gives it.
  const std::string& ItemJson(uint32_t index) {
    // The vector is sized once in the constructor and never grows, so the returned reference stays
    // valid while other slots are filled.
    std::string& json = item_json_[index];
    if (json.empty()) {
      const DataItem& item = program_.items[index];
      json += "{\"name\":"sv;
      Str(json, item.name);
      json += ",\"qualifiers\":"sv;
      Strings(json, item.qualifiers);
      json += ",\"defined\":"sv;
      Place(json, item.defined);
      json += ",\"offset\":"sv;
      Num(json, item.offset);
      json += ",\"size\":"sv;
      Num(json, item.size);
      json += '}';
    }
    return json;
  }

  const ProgramModel& program_;
  std::string head_;                    // the record up to the verb's value
  std::vector<std::string> item_json_;  // by item, empty until first referred to
  std::vector<std::string> name_json_;  // by item: a reference by its name alone
  bool where_set_ = false;
  std::string where_file_;  // the place Where last wrote, and its text about the line
  std::string where_copybook_;
  std::string where_head_;
  std::string where_tail_;
  std::string role_head_[static_cast<size_t>(OperandRole::kProgram) + 1];
};

}  // namespace

void AppendStatementRecord(std::string& out, const ProgramModel& program,
                           const Statement& statement) {
  // Builds a writer for one record, with cache slots for all the items of the program. For many
  // statements it is cheaper to share one writer, as AppendProgramRecords does.
  StatementWriter(program).Record(out, statement);
}

void AppendProgramRecords(std::string& out, const ProgramModel& program) {
  AppendProgramRecord(out, program);
  for (const DataItem& item : program.items) AppendItemRecord(out, program, item);
  // One writer serves all the statements, so what the first ones cached is reused by those that
  // follow.
  StatementWriter statements(program);
  for (const Statement& statement : program.statements) statements.Record(out, statement);
}

}  // namespace datehunt
