// AnalyseFields on small programs written in the test: windows and their pivots, and the inputs
// that could make a propagation run away (a cycle, a long chain, calls that lead nowhere or to
// two programs of one name, a long seed list), each bounded.
#include "engine/fields/field_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/model_reader.h"
#include "engine/model/procedure_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// A fixed-format program: WORKING-STORAGE entries, then PROCEDURE DIVISION lines (from column
// 12); USING, when given, follows PROCEDURE DIVISION and puts the entries in LINKAGE.
std::string Program(const std::string& id, const std::vector<std::string>& entries,
                    const std::vector<std::string>& lines, const std::string& using_ = {}) {
  // Seven spaces put division headers and entries in column 8, where area A of fixed-format COBOL
  // begins; an entry's own leading spaces then move subordinate levels to column 12 and beyond.
  std::string text = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. " + id +
                     ".\n       DATA DIVISION.\n       " +
                     (using_.empty() ? "WORKING-STORAGE" : "LINKAGE") + " SECTION.\n";
  for (const std::string& e : entries) text += "       " + e + "\n";
  text += "       PROCEDURE DIVISION" + (using_.empty() ? "" : " USING " + using_) + ".\n";
  for (const std::string& l : lines) text += "           " + l + "\n";
  // The lines are written without periods, so the statements run on as one sentence up to GOBACK.
  // END PROGRAM closes the program by name, which lets a test join several of these texts into one
  // source file, as the CALL test does.
  text += "           GOBACK.\n       END PROGRAM " + id + ".\n";
  return text;
}

// Writes TEXT to a file and returns the programs modelled from it in the order ModelFile hands
// them over. Tests rely on that order when they index the result: in the CALL test MAIN is 0 and
// the two SUBs are 1 and 2.
std::vector<ProgramModel> Model(const std::string& text) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "T.cbl", text);
  ModelOptions options;
  // The analysis follows dates through statements such as MOVE, ACCEPT and CALL, so the procedure
  // division has to be read as well as the data items.
  options.procedures = MakeStatementReader;
  CopybookOptions copybooks;
  CopybookFinder finder(copybooks);
  std::vector<ProgramModel> programs;
  Status s = ModelFile((dir.path() / "T.cbl").string(), options, finder,
                       [&](ProgramModel&& p) { programs.push_back(std::move(p)); });
  // A function that returns a value cannot use ASSERT, so a failed read is recorded here and the
  // programs gathered so far are still returned. Several callers then assert the count before they
  // index.
  EXPECT_TRUE(s.ok()) << s.error().message;
  return programs;
}

// The names of the date items of PROGRAMS found by ANALYSIS, "PROGRAM:NAME".
std::vector<std::string> DateNames(const std::vector<ProgramModel>& programs,
                                   const FieldAnalysis& analysis) {
  std::vector<std::string> names;
  // A field holds indices, not names: f.program picks the program and f.item the item within it.
  // The names keep the order of analysis.fields, so comparing the result checks order and
  // duplicates as well as membership.
  for (const DateField& f : analysis.fields) {
    names.push_back(programs[f.program].program_id + ":" + programs[f.program].items[f.item].name);
  }
  return names;
}

// The options of a run with the shipped date words.
FieldOptions ShippedWords() {
  const std::string data = (test::SourceDir() / "data").string();
  auto words = LoadDateWords(data + "/" + std::string(kDateWordsFile),
                             data + "/" + std::string(kDateShortWordsFile));
  EXPECT_TRUE(words.ok());
  FieldOptions options;
  // When the word files cannot be read the test is already marked failed, and the options go back
  // without words instead of dereferencing an error.
  if (words.ok()) options.words = *words;
  return options;
}

// Returns the first field whose item has NAME, in whichever program, or null. The pointer leads
// into ANALYSIS, so ANALYSIS must outlive it, and callers check for null before use.
const DateField* FieldNamed(const std::vector<ProgramModel>& programs,
                            const FieldAnalysis& analysis, const std::string& name) {
  for (const DateField& f : analysis.fields) {
    if (programs[f.program].items[f.item].name == name) return &f;
  }
  return nullptr;
}

TEST(FieldAnalysisTest, WindowsAreFoundOncePerPivotWithTheLastYearTheyHold) {
  struct Case {
    std::string condition;
    std::vector<uint32_t> last_years;  // of the windows found, in order
  };
  // The last year comes from where the comparison splits 00 to 99, not from which branch moves 20.
  // "< 50" and the mirrored "50 >" leave 00 to 49 below the split, so 2049; "> 69" leaves 00 to
  // 69, so 2069, although its true branch serves the high years; ">= 30" gives 2029.
  const std::vector<Case> cases = {
      {"IF WS-YY < 50", {2049}},     {"IF WS-YY > 69", {2069}},
      {"IF 50 > WS-YY", {2049}},     {"IF WS-YY >= 30", {2029}},
      {"IF WS-YY NOT < 40", {2039}}, {"IF WS-YY = 50", {}},  // an equality chooses no century
      {"IF WS-MM < 7", {}},                                  // a month is no year
      {"IF WS-COUNT < 50", {}},                              // no date at all
  };
  for (const Case& c : cases) {
    // The same condition is written twice, once with an ELSE and once without. A window is told
    // once per pivot, so the two IFs must still give a single entry.
    const std::vector<ProgramModel> programs = Model(
        Program("W",
                {"01  WS-TODAY.", "    05  WS-YY PIC 99.", "    05  WS-MM PIC 99.",
                 "    05  WS-DD PIC 99.", "01  WS-CC PIC 99.", "01  WS-COUNT PIC 99."},
                {"ACCEPT WS-TODAY FROM DATE", c.condition, "    MOVE 20 TO WS-CC", "ELSE",
                 "    MOVE 19 TO WS-CC", "END-IF", c.condition, "    MOVE 20 TO WS-CC", "END-IF"}));
    ASSERT_EQ(programs.size(), 1u);
    const FieldAnalysis analysis = AnalyseFields(programs, ShippedWords());
    std::vector<uint32_t> windows;
    // Each program moves a century three times, 20 and 19 in the first IF and 20 in the second.
    // That is the 3 expected below when the condition makes no window.
    size_t centuries = 0;
    for (const FieldRisk& r : analysis.risks) {
      if (r.kind == RiskKind::kWindow) {
        windows.push_back(r.break_year);
        // The break is the first day the window gets wrong: a window whose last year is 2049
        // breaks on 2050-01-01.
        EXPECT_EQ(r.breaks, (CivilDate{static_cast<int32_t>(r.break_year) + 1, 1, 1}));
      }
      if (r.kind == RiskKind::kCentury) ++centuries;
    }
    EXPECT_EQ(windows, c.last_years) << c.condition;
    // The century moves inside a window are part of it; outside one each is a risk.
    EXPECT_EQ(centuries, c.last_years.empty() ? 3u : 0u) << c.condition;
  }
}

TEST(FieldAnalysisTest, CenturiesWrittenIntoTheProgramBreakWhenTheyStopBeingRight) {
  struct Case {
    std::string statement;
    std::vector<uint32_t> breaks;  // the century risks' break years
  };
  // A literal 19 is right until 2000 and a literal 20 until 2100. Position matters under reference
  // modification: (1:2) of a CCYYMMDD item is its century, while (3:2) is the year within the
  // century, so the same kind of move is no risk there. WS-COUNT is no date, so a 19 moved to it
  // means nothing.
  const std::vector<Case> cases = {
      {"MOVE 19 TO WS-CC", {2000}},
      {"MOVE '20' TO WS-CC", {2100}},
      {"STRING '19' WS-YY DELIMITED BY SIZE INTO WS-OUT", {2000}},
      {"COMPUTE WS-CCYY = 1900 + WS-YY", {2000}},
      {"MOVE 20 TO WS-CCYYMMDD (1:2)", {2100}},
      {"MOVE 19 TO WS-COUNT", {}},
      {"MOVE 19 TO WS-CCYYMMDD (3:2)", {}},
  };
  for (const Case& c : cases) {
    const std::vector<ProgramModel> programs = Model(Program(
        "C",
        {"01  WS-TODAY.", "    05  WS-YY PIC 99.", "    05  WS-MMDD PIC 9(4).", "01  WS-CC PIC 99.",
         "01  WS-CCYY PIC 9(4).", "01  WS-CCYYMMDD PIC 9(8).", "01  WS-OUT PIC X(4).",
         "01  WS-COUNT PIC 99."},
        {"ACCEPT WS-TODAY FROM DATE", "ACCEPT WS-CCYYMMDD FROM DATE YYYYMMDD", c.statement}));
    ASSERT_EQ(programs.size(), 1u);
    const FieldAnalysis analysis = AnalyseFields(programs, ShippedWords());
    std::vector<uint32_t> breaks;
    for (const FieldRisk& r : analysis.risks) {
      // Other kinds of risk are passed over. Comparing the whole list means that a statement told
      // twice fails as surely as one that is missed.
      if (r.kind == RiskKind::kCentury) breaks.push_back(r.break_year);
    }
    EXPECT_EQ(breaks, c.breaks) << c.statement;
  }
}

TEST(FieldAnalysisTest, ACycleAndALongChainEndWithEachItemOnceAndABoundedChain) {
  // A to B to A.
  {
    const std::vector<ProgramModel> programs =
        Model(Program("C", {"01  WS-A PIC 9(6).", "01  WS-B PIC 9(6)."},
                      {"ACCEPT WS-A FROM DATE", "MOVE WS-A TO WS-B", "MOVE WS-B TO WS-A",
                       "IF WS-A = WS-B CONTINUE END-IF"}));
    // No date words are loaded, so the ACCEPT is the only seed and WS-B can become a date only
    // through the MOVE.
    const FieldAnalysis analysis = AnalyseFields(programs, FieldOptions{});
    EXPECT_EQ(DateNames(programs, analysis), (std::vector<std::string>{"C:WS-A", "C:WS-B"}));
    const DateField* b = FieldNamed(programs, analysis, "WS-B");
    ASSERT_NE(b, nullptr);
    // The chain runs from the seed to the item: ACCEPT into WS-A, then MOVE to WS-B. Another trip
    // round the cycle would make it longer than two.
    ASSERT_EQ(b->chain.size(), 2u);
    EXPECT_EQ(b->chain[0].kind, DateReason::Kind::kAccept);
    EXPECT_EQ(b->chain[1].kind, DateReason::Kind::kCarried);
    EXPECT_EQ(b->chain[1].word, "MOVE");
  }
  // A chain through 1,000 items.
  {
    std::vector<std::string> entries, lines;
    for (int i = 1; i <= 1000; ++i) {
      entries.push_back("01  X" + std::to_string(i) + " PIC 9(8).");
      if (i > 1) lines.push_back("MOVE X" + std::to_string(i - 1) + " TO X" + std::to_string(i));
    }
    // Goes in front of the 999 MOVEs built above, so X1 is seeded by the first statement and each
    // later item gets its date from the one before it.
    lines.insert(lines.begin(), "ACCEPT X1 FROM DATE YYYYMMDD");
    const std::vector<ProgramModel> programs = Model(Program("L", entries, lines));
    const FieldAnalysis analysis = AnalyseFields(programs, FieldOptions{});
    EXPECT_EQ(analysis.fields.size(), 1000u);
    const DateField* last = FieldNamed(programs, analysis, "X1000");
    ASSERT_NE(last, nullptr);
    // Told in full, the chain of X1000 would hold 1,000 reasons, the ACCEPT and 999 MOVEs. The
    // bound shortens the explanation only; all 1,000 items must still be found.
    EXPECT_LE(last->chain.size(), 32u);
    EXPECT_EQ(last->chain.front().kind, DateReason::Kind::kAccept);  // the seed is kept
    // The newest step is kept too, so whatever is left out lies between the two ends. The last
    // statement in the model is expected to be the MOVE to X1000, although GOBACK follows it in
    // the text.
    EXPECT_EQ(last->chain.back().where.line, programs[0].statements.back().where.line);
  }
}

// One group of 20,000 two-digit years, flat or under 47 levels of groups, with and without a
// century at its top: each item's shape and two-digit-year risk are told from its group once,
// so the run ends well inside the test's time limit.
TEST(FieldAnalysisTest, AGroupOfManyDateItemsFlatOrNestedDeeplyIsToldOnce) {
  constexpr int kItems = 20000;
  for (const bool nested : {false, true}) {
    for (const bool century : {false, true}) {
      SCOPED_TRACE(std::string(nested ? "nested" : "flat") + (century ? ", century" : ""));
      std::vector<std::string> entries = {"01  WS-DATES."};
      // The century sits directly under WS-DATES, beside the years when flat and beside WS-L02
      // when nested. In the nested case it must therefore be found from 48 levels above a year.
      if (century) entries.push_back("02  WS-CC PIC 99.");
      std::string level = "02";
      if (nested) {
        // Levels 02 to 48 make 47 groups, each inside the one before. The years then take 49, the
        // highest level number an ordinary COBOL item can have.
        for (int l = 2; l <= 48; ++l) {
          level = (l < 10 ? "0" : "") + std::to_string(l);
          entries.push_back(level + "  WS-L" + level + ".");
        }
        level = "49";
      }
      for (int i = 1; i <= kItems; ++i) {
        entries.push_back(level + "  WS-YY-" + std::to_string(i) + " PIC 99.");
      }
      const std::vector<ProgramModel> programs = Model(Program("G", entries, {"DISPLAY WS-DATES"}));
      const FieldAnalysis analysis = AnalyseFields(programs, ShippedWords());
      size_t years = 0;
      for (const DateField& f : analysis.fields) {
        // Counts the years alone, since the groups and WS-CC may be fields as well.
        if (programs[f.program].items[f.item].name.starts_with("WS-YY-")) ++years;
      }
      EXPECT_EQ(years, static_cast<size_t>(kItems));
      size_t two_digit = 0;
      for (const FieldRisk& r : analysis.risks) {
        if (r.kind == RiskKind::kTwoDigitYear) ++two_digit;
      }
      // Without a century the count is exactly 20,000, so no enclosing group may add a risk of its
      // own; with one at the top it drops to zero for every year below.
      EXPECT_EQ(two_digit, century ? 0u : static_cast<size_t>(kItems));
    }
  }
}

TEST(FieldAnalysisTest, CallsFollowTheRunsProgramsByPositionAndStopAtTheEstatesEdge) {
  // SUB twice with one PROGRAM-ID: each gets the date; NOWHERE is not in the run.
  const std::string text =
      Program("MAIN", {"01  WS-D PIC 9(8).", "01  WS-N PIC 9(4)."},
              {"ACCEPT WS-D FROM DATE YYYYMMDD", "CALL 'sub' USING WS-N WS-D",
               "CALL 'NOWHERE' USING WS-D WS-N"}) +
      Program("SUB", {"01  LK-N PIC 9(4).", "01  LK-ONE PIC 9(8)."}, {"CONTINUE"}, "LK-N LK-ONE") +
      Program("SUB", {"01  LK-N PIC 9(4).", "01  LK-TWO PIC 9(8)."}, {"CONTINUE"}, "LK-N LK-TWO");
  // The lower-case 'sub' must match PROGRAM-ID SUB. WS-D is the second argument, so the date has
  // to reach the second USING item, LK-ONE or LK-TWO, and leave LK-N alone.
  const std::vector<ProgramModel> programs = Model(text);
  ASSERT_EQ(programs.size(), 3u);
  const FieldAnalysis analysis = AnalyseFields(programs, FieldOptions{});
  EXPECT_EQ(DateNames(programs, analysis),
            (std::vector<std::string>{"MAIN:WS-D", "SUB:LK-ONE", "SUB:LK-TWO"}));
  const DateField* one = FieldNamed(programs, analysis, "LK-ONE");
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->chain.size(), 2u);
  EXPECT_EQ(one->chain[1].word, "CALL");
  EXPECT_EQ(one->chain[1].from_program, 0u);
  // Both are told: the dates that leave the run, and the programs that share a name.
  ASSERT_EQ(analysis.exits.size(), 1u);
  EXPECT_EQ(analysis.exits[0].callee, "NOWHERE");
  // WS-D is at 0, both among MAIN's items and among the arguments of this call. WS-N is passed too
  // but holds no date, so it is not listed.
  EXPECT_EQ(analysis.exits[0].items, (std::vector<uint32_t>{0}));
  // The values are positions in PROGRAMS, one inner list for each shared name.
  EXPECT_EQ(analysis.same_ids, (std::vector<std::vector<size_t>>{{1, 2}}));
}

TEST(FieldAnalysisTest, ALongSeedListSeedsTheItemsItNames) {
  FieldOptions options;
  for (int i = 0; i < 10000; ++i) {
    options.user_seeds.push_back("SEED-" + std::to_string(i));
    options.words.words.insert("W" + std::to_string(i));
  }
  // The one seed that names an item comes last, after 10,000 that match nothing, so the whole list
  // has to be taken in. WS-W17 is reached through the word W17 instead, and WS-OTHER through the
  // MOVE.
  options.user_seeds.push_back("WS-EXPIRES");
  const std::vector<ProgramModel> programs = Model(
      Program("U", {"01  WS-EXPIRES PIC 9(8).", "01  WS-OTHER PIC 9(8).", "01  WS-W17 PIC X(4)."},
              {"MOVE WS-EXPIRES TO WS-OTHER"}));
  const FieldAnalysis analysis = AnalyseFields(programs, options);
  EXPECT_EQ(DateNames(programs, analysis),
            (std::vector<std::string>{"U:WS-EXPIRES", "U:WS-OTHER", "U:WS-W17"}));
  ASSERT_FALSE(analysis.fields.empty());
  EXPECT_EQ(analysis.fields[0].chain.at(0).kind, DateReason::Kind::kUser);
}

TEST(FieldAnalysisTest, HostVariablesOfDeclaredSqlDateColumnsAreSeeds) {
  const std::vector<ProgramModel> programs = Model(
      Program("Q",
              {"EXEC SQL DECLARE ORDERS TABLE", "  ( ORDER_NO    CHAR(8)   NOT NULL,",
               "    CREATED_AT  TIMESTAMP NOT NULL,",
               "    SHIP_ON     DATE      WITH DEFAULT CURRENT DATE,",
               "    NOTE        VARCHAR(20) )", "END-EXEC.", "01  HV-ORDER-NO PIC X(8).",
               "01  HV-CREATED-AT PIC X(26).", "01  SHIP-ON PIC X(10).", "01  HV-NOTE PIC X(20)."},
              {"EXEC SQL SELECT CREATED_AT, SHIP_ON INTO :HV-CREATED-AT, :SHIP-ON FROM ORDERS",
               "  WHERE ORDER_NO = :HV-ORDER-NO END-EXEC"}));
  ASSERT_EQ(programs.size(), 1u);
  const FieldAnalysis analysis = AnalyseFields(programs, FieldOptions{});
  // INTO pairs host variables with selected columns by position. HV-ORDER-NO is compared with a
  // CHAR column and HV-NOTE is not used in the statement, so neither is a date.
  EXPECT_EQ(DateNames(programs, analysis),
            (std::vector<std::string>{"Q:HV-CREATED-AT", "Q:SHIP-ON"}));
  for (const DateField& f : analysis.fields) {
    ASSERT_FALSE(f.chain.empty());
    EXPECT_EQ(f.chain[0].kind, DateReason::Kind::kSql);
  }
  ASSERT_EQ(analysis.fields.size(), 2u);
  // The reason names the SQL column, not the host variable, and the shape follows the column's
  // declared type: TIMESTAMP for the first, DATE for the second.
  EXPECT_EQ(analysis.fields[0].chain[0].word, "CREATED_AT");
  EXPECT_EQ(analysis.fields[0].shape.kind, DateKind::kTimestamp);
  EXPECT_EQ(analysis.fields[1].shape.kind, DateKind::kDate);
}

TEST(FieldAnalysisTest, AGeneralWorkItemIsMixedAndCarriesNothingOn) {
  const std::vector<ProgramModel> programs =
      Model(Program("M",
                    {"01  WS-RUN-DATE PIC 9(8).", "01  WS-QTY PIC 9(8).", "01  WS-HOLD PIC X(8).",
                     "01  WS-OUT PIC X(8)."},
                    {"ACCEPT WS-RUN-DATE FROM DATE YYYYMMDD", "MOVE WS-RUN-DATE TO WS-HOLD",
                     "MOVE WS-QTY TO WS-HOLD", "MOVE WS-HOLD TO WS-OUT"}));
  const FieldAnalysis analysis = AnalyseFields(programs, FieldOptions{});
  // WS-HOLD receives a date and then a quantity, so it is reported but marked mixed. WS-OUT is
  // filled from it and must stay out of the list, or one shared work item would spread dates to
  // everything it feeds.
  EXPECT_EQ(DateNames(programs, analysis),
            (std::vector<std::string>{"M:WS-RUN-DATE", "M:WS-HOLD"}));
  const DateField* hold = FieldNamed(programs, analysis, "WS-HOLD");
  ASSERT_NE(hold, nullptr);
  EXPECT_TRUE(hold->mixed);
}

}  // namespace
}  // namespace datehunt
