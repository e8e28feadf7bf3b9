// The data items of programs as ModelFile reads them: their places in their records, the
// clauses, the sections, the places through COPY, programs and copybooks, and the entries it
// does not understand.
#include "engine/model/model_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

// TEXT's lines in fixed format: each one after the sequence and indicator columns.
std::string Fixed(const std::vector<std::string>& lines) {
  // Seven blanks put the text in column 8. Each string becomes one line, so a string's position in
  // the list, counted from 1, is the line number the tests expect in defined.line.
  std::string out;
  for (const std::string& l : lines) out += "       " + l + "\n";
  return out;
}

class ModelReaderTest : public ::testing::Test {
 protected:
  // Writes TEXT as NAME in the test's folder, models it and returns the programs in the order
  // ModelFile hands them over. A failed read is recorded with its message but does not stop the
  // test, so callers assert the number of programs before they index the result.
  std::vector<ProgramModel> Model(const std::string& name, const std::string& text,
                                  Dialect dialect = Dialect::kIbm,
                                  SourceFormat format = SourceFormat::kFixed) {
    test::WriteFile(dir_.path() / name, text);
    ModelOptions options;
    options.source.format = format;
    options.dialect = dialect;
    CopybookOptions copybooks;
    // Copybooks are looked for in the same folder, so a test writes its copybook there before it
    // calls Model.
    copybooks.folders = {dir_.path().string()};
    CopybookFinder finder(copybooks);
    std::vector<ProgramModel> programs;
    // warnings_ holds what the latest call reported; a test that cares about them has to look
    // before it calls Model again.
    warnings_.clear();
    Status s = ModelFile(
        dir_ / name, options, finder, [&](ProgramModel&& p) { programs.push_back(std::move(p)); },
        [&](const CopyWarning& w) { warnings_.push_back(w.Text()); });
    EXPECT_TRUE(s.ok()) << s.error().message;
    return programs;
  }

  // Returns the first item of that name, so a name used twice in a program has to be checked by
  // index instead. The reference points into P and is good only as long as P is.
  static const DataItem& Item(const ProgramModel& p, const std::string& name) {
    for (const DataItem& i : p.items) {
      if (i.name == name) return i;
    }
    ADD_FAILURE() << "no item " << name;
    // Static, so that the reference outlives the call: after the failure is recorded the caller
    // goes on to compare against an empty item instead of a dangling one.
    static const DataItem none;
    return none;
  }

  test::TempDir dir_;
  std::vector<std::string> warnings_;
};

// One record mixes the clauses that move offsets, so an error in one entry shows up in the places
// of those after it. The IBM layout is 8 (WS-DATE) + 7 (WS-PACKED) + 21 (WS-TBL) + 2 (WS-BIN) + 6
// (WS-SGN) + 1 (WS-FLAG) = 45. The two REDEFINES add nothing, as both start again at 0.
TEST_F(ModelReaderTest, OffsetsAndSizesAccountForRedefinesOccursAndUsage) {
  const auto programs = Model("P.cbl", Fixed({
                                           "IDENTIFICATION DIVISION.",
                                           "PROGRAM-ID. P.",
                                           "DATA DIVISION.",
                                           "WORKING-STORAGE SECTION.",
                                           "01  WS-REC.",
                                           "    05  WS-DATE         PIC 9(8).",
                                           "    05  WS-DATE-R REDEFINES WS-DATE.",
                                           "        10  WS-YY       PIC 9(4).",
                                           "        10  WS-MMDD     PIC 9(4).",
                                           "    05  WS-DATE-X REDEFINES WS-DATE PIC X(8).",
                                           "    05  WS-PACKED COMP-3.",
                                           "        10  WS-P1       PIC S9(7)V99.",
                                           "        10  WS-P2       PIC 9(3).",
                                           "    05  WS-TBL OCCURS 3 TIMES INDEXED BY TX.",
                                           "        10  WS-ROW OCCURS 2.",
                                           "            15  WS-CELL PIC X(3).",
                                           "        10  FILLER      PIC X.",
                                           "    05  WS-BIN          PIC S9(2) COMP.",
                                           "    05  WS-SGN          PIC S9(5) SIGN LEADING",
                                           "                        SEPARATE.",
                                           "        88  WS-SGN-ZERO VALUE 0.",
                                           "    05  WS-FLAG         PIC X VALUE 'Y'.",
                                           "        88  WS-YES      VALUES 'Y' 'y'",
                                           "                               'A' THRU 'C'.",
                                           "66  WS-PARTS RENAMES WS-DATE THRU WS-PACKED.",
                                           "77  WS-COUNT            PIC 9(4) COMP VALUE ZERO.",
                                       }));
  ASSERT_EQ(programs.size(), 1u);
  const ProgramModel& p = programs[0];
  EXPECT_EQ(p.program_id, "P");
  struct Want {
    std::string name;
    uint32_t level;
    uint64_t offset;
    uint64_t size;
  };
  // WS-TBL: 3 x (2 x 3 + 1) bytes after 8 + 7.
  const std::vector<Want> wants = {
      {"WS-REC", 1, 0, 45},       {"WS-DATE", 5, 0, 8},   {"WS-DATE-R", 5, 0, 8},
      {"WS-YY", 10, 0, 4},        {"WS-MMDD", 10, 4, 4},  {"WS-DATE-X", 5, 0, 8},
      {"WS-PACKED", 5, 8, 7},     {"WS-P1", 10, 8, 5},    {"WS-P2", 10, 13, 2},
      {"WS-TBL", 5, 15, 7},       {"WS-ROW", 10, 15, 3},  {"WS-CELL", 15, 15, 3},
      {"FILLER", 10, 21, 1},      {"WS-BIN", 5, 36, 2},   {"WS-SGN", 5, 38, 6},
      {"WS-SGN-ZERO", 88, 38, 6}, {"WS-FLAG", 5, 44, 1},  {"WS-YES", 88, 44, 1},
      {"WS-PARTS", 66, 0, 15},    {"WS-COUNT", 77, 0, 2},
  };
  ASSERT_EQ(p.items.size(), wants.size());
  // Compared by position, so the order of the source is checked too, with the 88, 66 and 77 levels
  // among the other items.
  for (size_t i = 0; i < wants.size(); ++i) {
    const DataItem& item = p.items[i];
    EXPECT_EQ(item.name, wants[i].name) << i;
    EXPECT_EQ(item.level, wants[i].level) << item.name;
    EXPECT_EQ(item.offset, wants[i].offset) << item.name;
    EXPECT_EQ(item.size, wants[i].size) << item.name;
    EXPECT_EQ(item.not_understood, "") << item.name;
  }
  // WS-P2 has no USAGE of its own; COMP-3 comes down from the group WS-PACKED, and with it the
  // packed size of 2 bytes for 3 digits.
  EXPECT_EQ(Item(p, "WS-P2").usage, Usage::kPacked);
  EXPECT_EQ(Item(p, "WS-P2").usage_text, "COMP-3");
  EXPECT_TRUE(Item(p, "WS-PACKED").group);
  // Qualifiers run from the nearest group outwards to the record.
  EXPECT_EQ(Item(p, "WS-CELL").qualifiers,
            (std::vector<std::string>{"WS-ROW", "WS-TBL", "WS-REC"}));
  EXPECT_EQ(Item(p, "WS-TBL").occurs.max, 3u);
  EXPECT_EQ(Item(p, "WS-TBL").occurs.indexed_by, std::vector<std::string>{"TX"});
  EXPECT_EQ(Item(p, "WS-DATE-X").redefines, "WS-DATE");
  EXPECT_TRUE(Item(p, "WS-SGN").sign_leading && Item(p, "WS-SGN").sign_separate);
  // Values are kept as they are written: a literal with its quotes, a figurative constant as its
  // word.
  EXPECT_EQ(Item(p, "WS-FLAG").value, "'Y'");
  EXPECT_EQ(Item(p, "WS-COUNT").value, "ZERO");
  const DataItem& yes = Item(p, "WS-YES");
  // 'Y' and 'y' are an entry each, and 'A' THRU 'C' is a single third entry with both ends filled
  // in.
  ASSERT_EQ(yes.values.size(), 3u);
  EXPECT_EQ(yes.values[2].from, "'A'");
  EXPECT_EQ(yes.values[2].thru, "'C'");
  // The item that a condition name tests comes first among its qualifiers, ahead of the groups
  // around it.
  EXPECT_EQ(yes.qualifiers, (std::vector<std::string>{"WS-FLAG", "WS-REC"}));
  EXPECT_EQ(Item(p, "WS-PARTS").renames_thru, "WS-PACKED");
  EXPECT_EQ(Item(p, "WS-SGN").defined.line, 19u);

  // The default dialect sizes binary items as cobc's default does.
  const auto gnu = Model("P.cbl", test::ReadFile(dir_.path() / "P.cbl"), Dialect::kDefault);
  ASSERT_EQ(gnu.size(), 1u);
  EXPECT_EQ(Item(gnu[0], "WS-BIN").size, 1u);
  EXPECT_EQ(Item(gnu[0], "WS-REC").size, 44u);
}

// The placeholder is only part of each name, so :P:-DUE-DATE has to come out as WS-DUE-DATE before
// the item can be found by it.
TEST_F(ModelReaderTest, ItemsOfACopybookAreDefinedThereWithReplacingApplied) {
  test::WriteFile(dir_.path() / "DATEREC.cpy", Fixed({
                                                   "01  :P:-DATES.",
                                                   "    05  :P:-RUN-DATE  PIC 9(8).",
                                                   "    05  :P:-DUE-DATE  PIC 9(8).",
                                               }));
  const auto programs = Model("Q.cbl", Fixed({
                                           "IDENTIFICATION DIVISION.",
                                           "PROGRAM-ID. Q.",
                                           "DATA DIVISION.",
                                           "WORKING-STORAGE SECTION.",
                                           "COPY DATEREC REPLACING ==:P:== BY ==WS==.",
                                           "01  WS-AFTER PIC X.",
                                           "PROCEDURE DIVISION.",
                                           "    STOP RUN.",
                                       }));
  ASSERT_EQ(programs.size(), 1u);
  const ProgramModel& p = programs[0];
  ASSERT_EQ(p.items.size(), 4u);
  const DataItem& due = Item(p, "WS-DUE-DATE");
  EXPECT_EQ(due.offset, 8u);
  EXPECT_EQ(due.defined.line, 3u);
  EXPECT_EQ(due.defined.file, dir_ / "DATEREC.cpy");
  EXPECT_EQ(due.defined.copybook, "DATEREC.cpy");
  const DataItem& after = Item(p, "WS-AFTER");
  EXPECT_EQ(after.defined.file, dir_ / "Q.cbl");
  EXPECT_EQ(after.defined.line, 6u);
  EXPECT_EQ(after.defined.copybook, "");
  EXPECT_TRUE(warnings_.empty());

  // A copybook named by itself is no program.
  EXPECT_TRUE(Model("DATEREC.cpy", test::ReadFile(dir_.path() / "DATEREC.cpy")).empty());
}

// OUTER contains INNER, and each must keep its own items although OUTER's END PROGRAM comes last.
// The source also holds things that must not become items: the screen entries, and a literal in
// the PROCEDURE DIVISION that looks like a data entry.
TEST_F(ModelReaderTest, SectionsFilesAndProgramsAreEachTheirOwn) {
  const auto programs = Model("R.cbl", Fixed({
                                           "ID DIVISION.",
                                           "PROGRAM-ID. OUTER.",
                                           "ENVIRONMENT DIVISION.",
                                           "CONFIGURATION SECTION.",
                                           "SPECIAL-NAMES. DECIMAL-POINT IS COMMA.",
                                           "DATA DIVISION.",
                                           "FILE SECTION.",
                                           "FD  IN-FILE RECORD CONTAINS 80 CHARACTERS.",
                                           "01  IN-REC      PIC X(80).",
                                           "01  IN-HDR.",
                                           "    05 IN-TYPE  PIC X.",
                                           "    05 IN-AMT   PIC ZZ.ZZ9,99.",
                                           "SD  SORT-FILE.",
                                           "01  SORT-REC    PIC X(20).",
                                           "WORKING-STORAGE SECTION.",
                                           "01  WS-A        PIC X.",
                                           "LOCAL-STORAGE SECTION.",
                                           "01  LS-A        PIC X(2).",
                                           "LINKAGE SECTION.",
                                           "01  LK-A        PIC X(3).",
                                           "SCREEN SECTION.",
                                           "01  SC-A.",
                                           "    05 LINE 1 COLUMN 1 VALUE 'HELLO'.",
                                           "PROCEDURE DIVISION USING LK-A.",
                                           "    DISPLAY '01 NOT-AN-ITEM PIC X.'.",
                                           "IDENTIFICATION DIVISION.",
                                           "PROGRAM-ID. 'INNER'.",
                                           "DATA DIVISION.",
                                           "WORKING-STORAGE SECTION.",
                                           "01  IN-A        PIC 9.",
                                           "PROCEDURE DIVISION.",
                                           "    GOBACK.",
                                           "END PROGRAM INNER.",
                                           "END PROGRAM OUTER.",
                                       }));
  ASSERT_EQ(programs.size(), 2u);
  const ProgramModel& outer = programs[0];
  EXPECT_EQ(outer.program_id, "OUTER");
  std::vector<std::string> names;
  for (const DataItem& i : outer.items) names.push_back(i.name);
  // The full list in source order. SC-A is absent, as is NOT-AN-ITEM from the DISPLAY literal, and
  // IN-A belongs to the second program.
  EXPECT_EQ(names, (std::vector<std::string>{"IN-REC", "IN-HDR", "IN-TYPE", "IN-AMT", "SORT-REC",
                                             "WS-A", "LS-A", "LK-A"}));
  EXPECT_EQ(Item(outer, "IN-HDR").section, DataSection::kFile);
  // IN-HDR is a second record of IN-FILE and counts its offsets from 0 again, so IN-AMT follows
  // the one byte of IN-TYPE and not the 80 of IN-REC.
  EXPECT_EQ(Item(outer, "IN-AMT").offset, 1u);
  // DECIMAL-POINT IS COMMA has to reach the picture: the comma in ZZ.ZZ9,99 then marks the
  // decimals and leaves 2 digits after it. Read the usual way, the point would leave 5.
  EXPECT_EQ(Item(outer, "IN-AMT").picture.scale, 2);
  EXPECT_EQ(Item(outer, "LS-A").section, DataSection::kLocalStorage);
  EXPECT_EQ(Item(outer, "LK-A").section, DataSection::kLinkage);
  EXPECT_EQ(outer.items_not_understood, 0u);
  ASSERT_EQ(programs[1].items.size(), 1u);
  // The name is written as a literal in the source and reported without its quotes.
  EXPECT_EQ(programs[1].program_id, "INNER");
  EXPECT_EQ(programs[1].items[0].name, "IN-A");
}

// A program that names its DATA DIVISION twice: the records after the second header are laid
// out with what their own entries said.
TEST_F(ModelReaderTest, ASecondDataDivisionHeaderGoesOnWithTheItems) {
  const auto programs = Model("D.cbl", Fixed({
                                           "IDENTIFICATION DIVISION.",
                                           "PROGRAM-ID. D.",
                                           "DATA DIVISION.",
                                           "WORKING-STORAGE SECTION.",
                                           "01  A1 PIC X(3).",
                                           "01  A2 PIC X(3).",
                                           "01  A3 PIC X(3).",
                                           "ENVIRONMENT DIVISION.",
                                           "DATA DIVISION.",
                                           "WORKING-STORAGE SECTION.",
                                           "01  B1 BINARY-LONG.",
                                           "01  B2.",
                                           "    05 B3 PIC S9(4) COMP.",
                                           "    05 B4 PIC X.",
                                       }));
  ASSERT_EQ(programs.size(), 1u);
  const ProgramModel& p = programs[0];
  ASSERT_EQ(p.items.size(), 7u);
  // A1 to A3 are 3 bytes of PIC X each, so a 4 here can come only from B1's own BINARY-LONG. B2's
  // 3 (2 + 1) would look the same as theirs, which is why B3's usage is checked as well.
  EXPECT_EQ(Item(p, "B1").size, 4u);
  EXPECT_EQ(Item(p, "B2").size, 3u);
  EXPECT_EQ(Item(p, "B3").usage, Usage::kBinary);
}

// The format is left to kAuto, which has to recognise free format from the text. The source is in
// lower case, has a comment after an entry and puts two entries on one line.
TEST_F(ModelReaderTest, FreeFormatIsReadAsFree) {
  const auto programs = Model("F.cob",
                              "identification division.\n"
                              "program-id. f.\n"
                              "data division.\n"
                              "working-storage section.\n"
                              "01 ws-rec. *> a comment\n"
                              "  05 ws-a pic x(4). 05 ws-b pic 9(2) comp.\n"
                              "procedure division.\n",
                              Dialect::kIbm, SourceFormat::kAuto);
  ASSERT_EQ(programs.size(), 1u);
  ASSERT_EQ(programs[0].items.size(), 3u);
  // Names come out in upper case whatever the source uses.
  EXPECT_EQ(programs[0].items[2].name, "WS-B");
  EXPECT_EQ(programs[0].items[2].offset, 4u);
  // 4 bytes for ws-a and 2 for ws-b, whose 2 COMP digits take a halfword in the IBM dialect.
  EXPECT_EQ(programs[0].items[0].size, 6u);
}

// Trouble is reported at two levels. An entry that still yields an item carries the reason in its
// own not_understood (WS-C, WS-D, WS-H); a sentence that cannot be taken as an entry goes to the
// program's not_understood list and its count.
TEST_F(ModelReaderTest, EntriesItCannotReadAreNamedAndTheRestIsModelled) {
  const auto programs = Model("B.cbl", Fixed({
                                           "IDENTIFICATION DIVISION.",
                                           "PROGRAM-ID. B.",
                                           "DATA DIVISION.",
                                           "WORKING-STORAGE SECTION.",
                                           "01  WS-A.",
                                           "    05  WS-B  PIC X(2).",
                                           "    05  WS-C  REDEFINES WS-MISSING PIC X(2).",
                                           "    05  WS-D  PIC X(2) FROBNICATE.",
                                           "    05  WS-E  PIC X(2)",
                                           "    05  WS-F  PIC X(2).",
                                           "NONSENSE HERE.",
                                           "    10  WS-G  PIC X.",
                                           "01  WS-H REDEFINES WS-NONE PIC X.",
                                           "01  WS-I  PIC X(2).",
                                       }));
  ASSERT_EQ(programs.size(), 1u);
  const ProgramModel& p = programs[0];
  // With no target found, WS-C is placed after WS-B as if it had no REDEFINES.
  EXPECT_EQ(Item(p, "WS-C").offset, 2u);
  EXPECT_EQ(Item(p, "WS-C").not_understood, "REDEFINES names no item just before it");
  EXPECT_EQ(Item(p, "WS-D").not_understood, "not understood: FROBNICATE");
  // WS-B, WS-C and WS-D account for these 6 bytes at 2 each, so WS-E, whose period is missing,
  // takes no room in the record.
  EXPECT_EQ(Item(p, "WS-F").offset, 6u);
  // A level 01 gets a reason of its own, since what it redefines is an earlier record and not an
  // item beside it.
  EXPECT_EQ(Item(p, "WS-H").not_understood, "REDEFINES names no record before it");
  EXPECT_EQ(Item(p, "WS-I").size, 2u);
  // WS-E's missing period and the sentence without a level number; the record goes on after.
  EXPECT_EQ(p.items_not_understood, 2u);
  ASSERT_EQ(p.not_understood.size(), 2u);
  EXPECT_EQ(p.not_understood[0].reason, "no period before the next entry");
  // The place is WS-E's line, where the period is missing, not that of WS-F, where it is noticed.
  EXPECT_EQ(p.not_understood[0].where.line, 9u);
  EXPECT_EQ(p.not_understood[1].text, "NONSENSE HERE");
  EXPECT_EQ(p.not_understood[1].reason, "no level number");
  // The nonsense between them does not close the record: level 10 still falls under the 05 before
  // it.
  EXPECT_EQ(Item(p, "WS-G").qualifiers, (std::vector<std::string>{"WS-F", "WS-A"}));
}

}  // namespace
}  // namespace datehunt
