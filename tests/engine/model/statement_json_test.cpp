// The statement record of the model's JSON Lines, field by field, for a statement read and
// resolved from source text.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/model_json.h"
#include "engine/model/procedure_reader.h"
#include "engine/model/statement_resolve.h"

namespace datehunt {
namespace {

// Feeds one IF statement line by line through the reader, then compares its whole JSON record with
// the expected text, so a change to any field name, order or null shows up here. The data item is
// in the model before the reader begins, since WS-DATE OF WS-REC is expected to be tied to it and
// to carry its offset and size. Y names no item and comes out unresolved, while a literal and a
// function have a null resolution.
TEST(StatementJsonTest, RecordOfAStatement) {
  ProgramModel program;
  program.program_id = "P";
  program.file = "p.cbl";
  DataItem date;
  date.level = 5;
  date.name = "WS-DATE";
  date.qualifiers = {"WS-REC"};
  date.offset = 2;
  date.size = 8;
  date.defined = {"p.cbl", 7, ""};
  program.items.push_back(date);
  ProcedureStatements reader;
  reader.Begin(program);
  reader.Line("PROCEDURE DIVISION.", {"p.cbl", 20, ""});
  reader.Line("    IF WS-DATE OF WS-REC(1:4) > FUNCTION MAX(Y, 1999)", {"d.cpy", 3, "d.cpy"});
  reader.Line("       CONTINUE.", {"d.cpy", 4, "d.cpy"});
  reader.End();
  // CONTINUE adds no statement, so the IF stands alone. Its comparison refers to operands by
  // half-open index ranges: [0,1] is WS-DATE and [1,2] is the function.
  ASSERT_EQ(program.statements.size(), 1U);
  std::string out;
  AppendStatementRecord(out, program, program.statements[0]);
  EXPECT_EQ(out,
            "{\"record\":\"statement\",\"program\":\"P\",\"file\":\"p.cbl\",\"verb\":\"IF\","
            "\"detail\":null,\"where\":{\"file\":\"d.cpy\",\"line\":3,\"copybook\":\"d.cpy\"},"
            "\"operands\":[{\"role\":\"compared\",\"mode\":null,\"line\":3,\"reference\":{"
            "\"kind\":\"name\",\"name\":\"WS-DATE\",\"qualifiers\":[\"WS-REC\"],\"subscripts\":[],"
            "\"refmod\":{\"start\":\"1\",\"length\":\"4\",\"first_byte\":1,\"byte_count\":4},"
            "\"register_of\":null,\"resolved\":\"item\",\"item\":{\"name\":\"WS-DATE\","
            "\"qualifiers\":[\"WS-REC\"],\"defined\":{\"file\":\"p.cbl\",\"line\":7,"
            "\"copybook\":null},\"offset\":2,\"size\":8},\"arguments\":[]}},"
            "{\"role\":\"compared\",\"mode\":null,\"line\":3,\"reference\":{\"kind\":\"function\","
            "\"name\":\"MAX\",\"qualifiers\":[],\"subscripts\":[],\"refmod\":null,"
            "\"register_of\":null,\"resolved\":null,\"item\":null,\"arguments\":["
            "{\"kind\":\"name\",\"name\":\"Y\",\"qualifiers\":[],\"subscripts\":[],\"refmod\":null,"
            "\"register_of\":null,\"resolved\":\"unresolved\",\"item\":null,\"arguments\":[]},"
            "{\"kind\":\"literal\",\"name\":\"1999\",\"qualifiers\":[],\"subscripts\":[],"
            "\"refmod\":null,\"register_of\":null,\"resolved\":null,\"item\":null,"
            "\"arguments\":[]}]}}],"
            "\"comparisons\":[{\"left\":[0,1],\"op\":\">\",\"right\":[1,2]}]}\n");
}

}  // namespace
}  // namespace datehunt
