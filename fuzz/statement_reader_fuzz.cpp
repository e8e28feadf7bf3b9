// The statement reader on any procedure-division text, with a few data items to resolve its
// operands to. Every statement lies on a line of the input, in order; every relation of a
// condition names operands of its own statement; a resolved name is that of its item; the
// statements not understood are counted and the first of them kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/procedure_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace datehunt;

void CheckResolved(const Reference& ref, const std::vector<DataItem>& items) {
  for (const Reference& a : ref.arguments) CheckResolved(a, items);
  if (ref.resolved == Reference::Resolved::kItem) {
    fuzz::Check(ref.item < items.size() && items[ref.item].name == ref.name,
                "a name resolved to another item");
  }
}

void CheckProgram(const ProgramModel& p, uint64_t lines) {
  uint64_t last = 0;
  for (const Statement& s : p.statements) {
    fuzz::Check(s.where.line >= 1 && s.where.line <= lines, "a statement on no line");
    fuzz::Check(s.where.line >= last, "statements out of the order of lines");
    last = s.where.line;
    for (const Comparison& c : s.comparisons) {
      fuzz::Check(c.left_begin <= c.left_end && c.right_begin <= c.right_end &&
                      c.left_end <= s.operands.size() && c.right_end <= s.operands.size(),
                  "a relation names operands its statement does not hold");
      fuzz::Check(!c.op.empty(), "a relation without its operator");
    }
    for (const Operand& o : s.operands) {
      // The subject a WHEN compares stands on its EVALUATE's line, before the WHEN.
      fuzz::Check(o.line >= 1 && o.line <= lines, "an operand on no line");
      CheckResolved(o.ref, p.items);
    }
  }
  fuzz::Check(p.not_understood.size() ==
                  std::min<uint64_t>(p.statements_not_understood, kMaxNotUnderstoodKept),
              "the statements not understood are not the ones counted");
  for (const NotUnderstood& n : p.not_understood) {
    fuzz::Check(n.where.line >= 1 && n.where.line <= lines,
                "a statement not understood on no line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  ProgramModel model;
  for (const char* name : {"WS-DATE", "WS-YY", "WS-DATE", "I"}) {
    DataItem item;
    item.name = name;
    if (model.items.size() == 2) item.qualifiers = {"WS-OTHER"};
    model.items.push_back(item);
  }
  ProcedureStatements reader;
  reader.Begin(model);
  uint64_t line = 0;
  for (std::string_view text : fuzz::SplitLines(input)) reader.Line(text, {"f.cbl", ++line, ""});
  reader.End();
  CheckProgram(model, std::max<uint64_t>(line, 1));
  return 0;
}
