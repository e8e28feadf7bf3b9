#include "engine/model/model_json.h"

#include "engine/formats/json_writer.h"

namespace datehunt {
namespace {

// Source text is Latin-1 as the reader decodes it.
void Str(std::string& out, std::string_view text) {
  AppendJsonString(out, text, JsonEscaping::kLatin1);
}

void StrOrNull(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "null";
  } else {
    Str(out, text);
  }
}

void Place(std::string& out, const SourcePlace& place) {
  out += "{\"file\":";
  Str(out, place.file);
  out += ",\"line\":" + std::to_string(place.line) + ",\"copybook\":";
  StrOrNull(out, place.copybook);
  out += '}';
}

}  // namespace

void AppendProgramRecord(std::string& out, const ProgramModel& program) {
  out += "{\"record\":\"program\",\"program\":";
  Str(out, program.program_id);
  out += ",\"file\":";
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
    out += "{\"where\":";
    Place(out, n.where);
    out += ",\"text\":";
    Str(out, n.text);
    out += ",\"reason\":";
    Str(out, n.reason);
    out += '}';
  }
  out += "]}\n";
}

void AppendItemRecord(std::string& out, const ProgramModel& program, const DataItem& item) {
  out += "{\"record\":\"item\",\"program\":";
  Str(out, program.program_id);
  out += ",\"file\":";
  Str(out, program.file);
  out += ",\"level\":" + std::to_string(item.level) + ",\"name\":";
  Str(out, item.name);
  out += ",\"qualifiers\":[";
  for (size_t i = 0; i < item.qualifiers.size(); ++i) {
    if (i != 0) out += ',';
    Str(out, item.qualifiers[i]);
  }
  out += "],\"section\":\"";
  out += NameOf(item.section);
  out += "\",\"picture\":";
  if (item.picture.text.empty()) {
    out += "null";
  } else {
    const Picture& p = item.picture;
    out += "{\"text\":";
    Str(out, p.text);
    out += ",\"class\":";
    StrOrNull(out, NameOf(p.kind));
    out += ",\"digits\":" + std::to_string(p.digits) + ",\"scale\":" + std::to_string(p.scale) +
           ",\"signed\":" + (p.sign ? "true" : "false") +
           ",\"length\":" + std::to_string(p.length) + '}';
  }
  out += ",\"usage\":\"";
  out += NameOf(item.usage);
  out += "\",\"usage_text\":";
  StrOrNull(out, item.usage_text);
  out += ",\"group\":";
  out += item.group ? "true" : "false";
  out += ",\"offset\":" + std::to_string(item.offset) + ",\"size\":" + std::to_string(item.size);
  out += ",\"redefines\":";
  StrOrNull(out, item.redefines);
  out += ",\"renames\":";
  if (item.renames.empty()) {
    out += "null";
  } else {
    out += "{\"from\":";
    Str(out, item.renames);
    out += ",\"thru\":";
    StrOrNull(out, item.renames_thru);
    out += '}';
  }
  out += ",\"occurs\":";
  if (item.occurs.max == 0) {
    out += "null";
  } else {
    out += "{\"min\":" + std::to_string(item.occurs.min) +
           ",\"max\":" + std::to_string(item.occurs.max) + ",\"depending_on\":";
    StrOrNull(out, item.occurs.depending);
    out += ",\"indexed_by\":[";
    for (size_t i = 0; i < item.occurs.indexed_by.size(); ++i) {
      if (i != 0) out += ',';
      Str(out, item.occurs.indexed_by[i]);
    }
    out += "]}";
  }
  out += ",\"value\":";
  StrOrNull(out, item.value);
  out += ",\"values\":[";
  for (size_t i = 0; i < item.values.size(); ++i) {
    if (i != 0) out += ',';
    out += "{\"from\":";
    Str(out, item.values[i].from);
    out += ",\"thru\":";
    StrOrNull(out, item.values[i].thru);
    out += '}';
  }
  out += "],\"defined\":";
  Place(out, item.defined);
  out += ",\"not_understood\":";
  StrOrNull(out, item.not_understood);
  out += "}\n";
}

void AppendProgramRecords(std::string& out, const ProgramModel& program) {
  AppendProgramRecord(out, program);
  for (const DataItem& item : program.items) AppendItemRecord(out, program, item);
}

}  // namespace datehunt
