// Operands resolved to the data items of their program: qualification, subscripts and
// reference modification, index names, special registers, names of no item or of several.
#include "engine/model/statement_resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/model_reader.h"
#include "engine/model/procedure_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

constexpr const char* kProgram =
    "IDENTIFICATION DIVISION.\n"
    "PROGRAM-ID. RES.\n"
    "DATA DIVISION.\n"
    "WORKING-STORAGE SECTION.\n"
    "01 WS-REC.\n"
    "   05 WS-DATE.\n"
    "      10 WS-YY PIC 99.\n"
    "      10 WS-MM PIC 99.\n"
    "   05 WS-OLD.\n"
    "      10 WS-YY PIC 99.\n"
    "01 WS-TBL.\n"
    "   05 TBL-DATE PIC X(8) OCCURS 12 INDEXED BY TX.\n"
    "01 WS-FLAG PIC X.\n"
    "   88 DATE-OK VALUE 'Y'.\n"
    "PROCEDURE DIVISION.\n";

struct Case {
  const char* statement;  // the first operand of its first statement is looked at
  Reference::Resolved resolved;
  const char* item;  // the name and the groups of the item, "NAME<GROUP<RECORD"
};

std::string ItemPath(const DataItem& item) {
  std::string path = item.name;
  for (const std::string& q : item.qualifiers) path += "<" + q;
  return path;
}

TEST(StatementResolveTest, OperandsNameTheirItems) {
  const std::vector<Case> cases = {
      {"MOVE WS-MM TO X.", Reference::Resolved::kItem, "WS-MM<WS-DATE<WS-REC"},
      {"MOVE WS-YY OF WS-DATE TO X.", Reference::Resolved::kItem, "WS-YY<WS-DATE<WS-REC"},
      {"MOVE WS-YY IN WS-OLD OF WS-REC TO X.", Reference::Resolved::kItem, "WS-YY<WS-OLD<WS-REC"},
      {"MOVE WS-YY OF WS-REC TO X.", Reference::Resolved::kAmbiguous, ""},
      {"MOVE WS-YY TO X.", Reference::Resolved::kAmbiguous, ""},
      {"MOVE WS-YY OF WS-TBL TO X.", Reference::Resolved::kUnresolved, ""},
      {"MOVE WS-DATE(1:2) TO X.", Reference::Resolved::kItem, "WS-DATE<WS-REC"},
      {"MOVE TBL-DATE(TX) TO X.", Reference::Resolved::kItem, "TBL-DATE<WS-TBL"},
      {"SET TX TO 1.", Reference::Resolved::kIndex, "TBL-DATE<WS-TBL"},
      {"IF DATE-OK CONTINUE.", Reference::Resolved::kItem, "DATE-OK<WS-FLAG"},
      {"MOVE RETURN-CODE TO X.", Reference::Resolved::kRegister, ""},
      {"MOVE NO-SUCH-ITEM TO X.", Reference::Resolved::kUnresolved, ""},
      {"MOVE 'LIT' TO X.", Reference::Resolved::kNotAName, ""},
      // Without FUNCTION (REPOSITORY. FUNCTION ALL INTRINSIC), a function's name is its call.
      {"MOVE INTEGER-OF-DATE(WS-DATE) TO X.", Reference::Resolved::kNotAName, ""},
      // A function's name written without arguments stays a name (and as a target, E in
      // StatementReaderTest.MovesAndReferences).
      {"MOVE SUM TO X.", Reference::Resolved::kUnresolved, ""},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir / "res.cbl";
    test::WriteFile(path, std::string(kProgram) + "    " + c.statement + "\n");
    ModelOptions options;
    options.source.format = SourceFormat::kFree;
    options.procedures = MakeStatementReader;
    CopybookFinder finder(CopybookOptions{});
    std::vector<ProgramModel> programs;
    ASSERT_TRUE(ModelFile(path, options, finder, [&](ProgramModel&& m) {
                  programs.push_back(std::move(m));
                }).ok());
    ASSERT_EQ(programs.size(), 1U) << c.statement;
    const ProgramModel& p = programs[0];
    ASSERT_FALSE(p.statements.empty()) << c.statement;
    ASSERT_FALSE(p.statements[0].operands.empty()) << c.statement;
    const Reference& ref = p.statements[0].operands[0].ref;
    EXPECT_EQ(ref.resolved, c.resolved) << c.statement;
    if (ref.name == "INTEGER-OF-DATE") {
      EXPECT_EQ(ref.kind, Reference::Kind::kFunction);
      ASSERT_EQ(ref.arguments.size(), 1U);
      EXPECT_EQ(ref.arguments[0].resolved, Reference::Resolved::kItem);
    }
    if (ref.resolved == Reference::Resolved::kItem || ref.resolved == Reference::Resolved::kIndex) {
      ASSERT_LT(ref.item, p.items.size());
      EXPECT_EQ(ItemPath(p.items[ref.item]), c.item) << c.statement;
    }
  }
}

// A condition-name after an abbreviated relation is a condition of its own: IF WS-MM = 1 OR
// DATE-OK compares WS-MM with 1 alone; a name of no item keeps the written-out relation.
TEST(StatementResolveTest, ConditionNamesStandInNoRelation) {
  test::TempDir dir;
  const std::string path = dir / "res.cbl";
  test::WriteFile(path, std::string(kProgram) + "    IF WS-MM = 1 OR DATE-OK OR OTHER-NAME\n" +
                            "       CONTINUE.\n");
  ModelOptions options;
  options.source.format = SourceFormat::kFree;
  options.procedures = MakeStatementReader;
  CopybookFinder finder(CopybookOptions{});
  std::vector<ProgramModel> programs;
  ASSERT_TRUE(ModelFile(path, options, finder, [&](ProgramModel&& m) {
                programs.push_back(std::move(m));
              }).ok());
  ASSERT_EQ(programs.size(), 1U);
  ASSERT_EQ(programs[0].statements.size(), 1U);
  const Statement& s = programs[0].statements[0];
  ASSERT_EQ(s.operands.size(), 4U);
  ASSERT_EQ(s.comparisons.size(), 2U);
  EXPECT_EQ(s.comparisons[0].right_begin, 1U);
  EXPECT_EQ(s.comparisons[1].right_begin, 3U);
}

// A function's arguments are resolved too.
TEST(StatementResolveTest, FunctionArguments) {
  ProgramModel model;
  DataItem item;
  item.name = "WS-DATE";
  model.items.push_back(item);
  Statement s;
  Reference f;
  f.kind = Reference::Kind::kFunction;
  f.name = "INTEGER-OF-DATE";
  Reference a;
  a.name = "WS-DATE";
  f.arguments.push_back(a);
  s.operands.push_back({OperandRole::kSource, f, "", 1});
  model.statements.push_back(s);
  ResolveOperands(model);
  const Reference& r = model.statements[0].operands[0].ref;
  EXPECT_EQ(r.resolved, Reference::Resolved::kNotAName);
  ASSERT_EQ(r.arguments.size(), 1U);
  EXPECT_EQ(r.arguments[0].resolved, Reference::Resolved::kItem);
  EXPECT_EQ(r.arguments[0].item, 0U);
}

}  // namespace
}  // namespace datehunt
