// The statement reader on any procedure text, read as it stands and again after a program
// header. Every statement lies on a line of the input, in order; every relation of a condition
// names operands of its own statement; the statements not understood are counted and the first
// of them kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/procedure_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace datehunt;

void CheckPrograms(const std::vector<ProgramStatements>& programs, uint64_t lines) {
  for (const ProgramStatements& p : programs) {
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
      }
    }
    fuzz::Check(p.first_not_understood.size() ==
                    std::min<uint64_t>(p.not_understood, kMaxNotUnderstoodKept),
                "the statements not understood are not the ones counted");
    for (const NotUnderstood& n : p.first_not_understood) {
      fuzz::Check(n.where.line >= 1 && n.where.line <= lines,
                  "a statement not understood on no line");
    }
  }
}

uint64_t LineCount(std::string_view text) {
  uint64_t n = 1;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  CheckPrograms(ReadProceduresOfText(input, "f.cbl"), LineCount(input));
  const std::string program =
      "IDENTIFICATION DIVISION.\nPROGRAM-ID. F.\nPROCEDURE DIVISION.\n" + std::string(input);
  const std::vector<ProgramStatements> programs = ReadProceduresOfText(program, "f.cbl");
  fuzz::Check(!programs.empty(), "a program header gives no program");
  CheckPrograms(programs, LineCount(program));
  return 0;
}
