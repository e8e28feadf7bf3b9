// The outputs of a date-field analysis, from analyses made by hand: the printable and
// comma-delimited reports, the JSON Lines and SARIF records, their fingerprints and their states
// against a baseline of an earlier run.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/fieldout/field_records.h"
#include "engine/fieldout/field_report.h"
#include "engine/fields/program_items.h"
#include "engine/scan/baseline.h"

namespace datehunt {
namespace {

// A program of two records and a date item carried from one to the other, the first at line
// FIRST_LINE of src/T.cbl: WS-YY, a name seed; WS-EXP-X, carried by a MOVE; WS-COUNT, no date.
struct Example {
  std::vector<ProgramModel> programs;
  // The analysis names a program by its index in programs and an item by its index in that
  // program's items. Reordering either one after the analysis is filled would make its entries
  // point at something else.
  FieldAnalysis analysis;
};

Example MakeExample(uint64_t first_line = 5) {
  Example e;
  ProgramModel p;
  p.program_id = "T";
  p.file = "src/T.cbl";
  p.line = 1;
  p.items = test::ItemsOf({
      "01  WS-TODAY.",
      "    05  WS-YY            PIC 99.",
      "    05  WS-MM            PIC 99.",
      "01  WS-EXP-X             PIC XX.",
      "01  WS-COUNT             PIC 9(4) COMP.",
  });
  for (size_t i = 0; i < p.items.size(); ++i)
    p.items[i].defined = {"src/T.cbl", first_line + i, ""};
  e.programs.push_back(p);
  const uint32_t yy = static_cast<uint32_t>(test::IndexOf(p.items, "WS-YY"));
  const uint32_t exp = static_cast<uint32_t>(test::IndexOf(p.items, "WS-EXP-X"));
  const uint32_t today = static_cast<uint32_t>(test::IndexOf(p.items, "WS-TODAY"));
  const uint64_t move_line = first_line + 10;
  DateField f_today{0,
                    today,
                    {DateKind::kGroup, 0, ""},
                    false,
                    {{DateReason::Kind::kName, "YY", p.items[yy].defined, 0, 0}}};
  DateField f_yy{0,
                 yy,
                 {DateKind::kYear, 2, "YY"},
                 false,
                 {{DateReason::Kind::kName, "YY", p.items[yy].defined, 0, 0}}};
  // The reasons form a chain from the seed to this item: first the name YY, then the MOVE, whose
  // last two numbers are the program and item the date came from. The true before them marks the
  // item as mixed use.
  DateField f_exp{0,
                  exp,
                  {DateKind::kYear, 2, ""},
                  true,
                  {{DateReason::Kind::kName, "YY", p.items[yy].defined, 0, 0},
                   {DateReason::Kind::kCarried, "MOVE", {"src/T.cbl", move_line, ""}, 0, yy}}};
  e.analysis.fields = {f_today, f_yy, f_exp};
  // The MOVE names both items and the IF only WS-YY, so WS-YY is used on 15 and 16, WS-EXP-X on 15
  // and the group nowhere.
  e.analysis.uses = {{0, {"src/T.cbl", move_line, ""}, "MOVE", {yy, exp}},
                     {0, {"src/T.cbl", move_line + 1, ""}, "IF", {yy}}};
  // This risk is placed at the definition of WS-YY, and its date lies before every as-of date used
  // here, so it counts as already broken.
  FieldRisk two{0, yy, p.items[yy].defined, RiskKind::kTwoDigitYear, {2000, 1, 1}, 2000, ""};
  // A pivot of 50 reads 00 to 49 as 2000 to 2049, so 2049 is the year reported and 2050-01-01 the
  // first day that fails. The place is the line of the IF, not the definition of WS-EXP-X, and the
  // report shows it as "at 16".
  FieldRisk over{0,    exp, {"src/T.cbl", move_line + 1, ""}, RiskKind::kWindow, {2050, 1, 1},
                 2049, "50"};
  e.analysis.risks = {two, over};
  return e;
}

// The run date is a fixed text, independent of AS_OF, so the heading stays the same when a test
// moves the as-of date.
FieldReportInput InputOf(const Example& e, CivilDate as_of = {2027, 1, 4}) {
  return FieldReportInput{e.programs, e.analysis, Horizon{as_of, 10}, "270104"};
}

// Only items with an entry in analysis.fields are printed, so WS-MM and WS-COUNT are absent. Ten
// years from 2027-01-04 end in January 2037: the risk of 2000 gets its "!", the window that fails
// in 2050 does not.
TEST(FieldReport, PrintsEachDateItemWithItsShapeRisksReasonAndUses) {
  const Example e = MakeExample();
  EXPECT_EQ(FieldPrintText(InputOf(e)),
            " RUN DATE  270104                         DATEHUNT DATE FIELDS REPORT\n"
            " AS OF 2027-01-04, HORIZON 10 YEARS: ! MARKS A RISK THAT BREAKS WITHIN IT OR HAS "
            "BROKEN\n"
            "\n"
            " PROGRAM T  src/T.cbl  3 DATE ITEMS, 2 RISKS\n"
            " LVL  NAME                                     PICTURE         KIND       YR  "
            "DEFINED AT\n"
            " 01  WS-TODAY                                 -               group      -   5\n"
            "      REASON  name YY (src/T.cbl:6)\n"
            "      USES    none\n"
            " 05  WS-YY OF WS-TODAY                        99              year       2   6\n"
            "      LAYOUT  YY\n"
            "      RISK    two-digit-year 2000 !\n"
            "      REASON  name YY (src/T.cbl:6)\n"
            "      USES    15 16\n"
            " 01  WS-EXP-X                                 XX              year       2   8\n"
            "      LAYOUT  -  MIXED USE: ALSO TAKES VALUES THAT ARE NO DATES\n"
            "      RISK    window 2049 (pivot 50) at 16\n"
            "      REASON  name YY (src/T.cbl:6) > MOVE src/T.cbl:15 from WS-YY OF WS-TODAY\n"
            "      USES    15\n");
}

// Two programs of one PROGRAM-ID name each other; a CALL that passes dates out of the run is told
// under its program, and as an "exit" record.
TEST(FieldReport, SharedProgramIdsAndDatesLeavingTheRunAreTold) {
  Example e = MakeExample();
  // The twin is a full copy with the same items, but every field in the analysis belongs to
  // program 0. It is therefore printed with 0 date items and 0 risks, and only the shared
  // PROGRAM-ID ties it to the first.
  ProgramModel twin = e.programs[0];
  twin.file = "src/T2.cbl";
  twin.line = 3;
  e.programs.push_back(twin);
  e.analysis.same_ids = {{0, 1}};
  // Items 1 and 3 are WS-YY and WS-EXP-X, counted from 0 in the order MakeExample lists them.
  e.analysis.exits = {{0, {"src/T.cbl", 17, ""}, "PAYDAYS", {1, 3}}};
  const std::string text = FieldPrintText(InputOf(e));
  EXPECT_NE(text.find(" PROGRAM T  src/T.cbl  3 DATE ITEMS, 2 RISKS\n"
                      " PROGRAM-ID ALSO OF src/T2.cbl:3\n"
                      " DATES LEAVE THE RUN: CALL PAYDAYS at 17 passes WS-YY OF WS-TODAY, "
                      "WS-EXP-X\n"
                      " LVL  NAME"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" PROGRAM T  src/T2.cbl  0 DATE ITEMS, 0 RISKS\n"
                      " PROGRAM-ID ALSO OF src/T.cbl:1\n"),
            std::string::npos)
      << text;
  // The expected text runs on into the summary, which pins the exit record as the last one before
  // it.
  const std::string records = FieldRecords(e.programs, e.analysis, FieldRecordSettings{});
  EXPECT_NE(records.find("{\"type\":\"exit\",\"data\":{\"path\":{\"text\":\"src/T.cbl\"},"
                         "\"line_number\":17,\"program\":{\"text\":\"T\"},\"callee\":{"
                         "\"text\":\"PAYDAYS\"},\"items\":[{\"text\":\"WS-YY OF WS-TODAY\"},{"
                         "\"text\":\"WS-EXP-X\"}]}}\n{\"type\":\"summary\""),
            std::string::npos)
      << records;
}

TEST(FieldReport, ImpactListsEachLineOnceWithItsVerbAndItems) {
  const Example e = MakeExample();
  const std::string text = ImpactPrintText(InputOf(e));
  // The verb and the items are padded to 82 columns, where the seven-digit line number begins. The
  // heading ends its LINE NUMBER at column 89, flush with the last digit. The closing line holds
  // the number of lines listed, 2, in the same column.
  std::string move_line = " MOVE      WS-YY OF WS-TODAY, WS-EXP-X";
  move_line.resize(82, ' ');
  std::string if_line = " IF        WS-YY OF WS-TODAY";
  if_line.resize(82, ' ');
  EXPECT_EQ(text, " RUN DATE  270104                         DATEHUNT DATE FIELD IMPACT REPORT\n" +
                      std::string(" VERB      DATE ITEMS") + std::string(57, ' ') +
                      "LINE NUMBER  FILE NAME\n" + move_line + "0000015 src/T.cbl\n" + if_line +
                      "0000016 src/T.cbl\n" + std::string(82, ' ') + "0000002\n");
  EXPECT_EQ(ImpactPrintCsv(InputOf(e)),
            "\"PROGRAM\",\"FILE\",\"LINE\",\"VERB\",\"DATE ITEMS\",\"\"\n"
            "\"T\",\"src/T.cbl\",\"15\",\"MOVE\",\"WS-YY OF WS-TODAY, WS-EXP-X\",\"\"\n"
            "\"T\",\"src/T.cbl\",\"16\",\"IF\",\"WS-YY OF WS-TODAY\",\"\"\n");
}

TEST(FieldReport, CsvHasARowPerDateItem) {
  const Example e = MakeExample();
  const std::string csv = FieldPrintCsv(InputOf(e));
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "\"PROGRAM\",\"FILE\",\"LINE\",\"LEVEL\",\"NAME\",\"PICTURE\",\"USAGE\",\"KIND\","
            "\"YEAR DIGITS\",\"LAYOUT\",\"MIXED\",\"RISK\",\"REASON\",\"USES\",\"\"");
  EXPECT_NE(csv.find("\n\"T\",\"src/T.cbl\",\"6\",\"5\",\"WS-YY OF WS-TODAY\",\"99\",\"\",\"year\","
                     "\"2\",\"YY\",\"\",\"two-digit-year 2000 !\",\"name YY (src/T.cbl:6)\","
                     "\"15 16\",\"\"\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(csv.find("\"WS-COUNT\""), std::string::npos);
  // One heading row and one row for each of the three date items.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
}

// Whether a risk is marked as breaking within the horizon, by the as-of date the run counts from.
TEST(FieldReport, TheHorizonCountsFromTheAsOfDate) {
  struct Case {
    CivilDate as_of;
    bool within;  // the window that fails on 2050-01-01 within 10 years
  };
  // The limit itself counts as within: ten years from 2040-01-01 reach 2050-01-01, and from one
  // day earlier they stop at 2049-12-31. An as-of date after the failure, as in the last row, is
  // marked too.
  for (const Case& c : std::vector<Case>{{{2027, 1, 4}, false},
                                         {{2040, 1, 1}, true},
                                         {{2039, 12, 31}, false},
                                         {{2051, 6, 1}, true}}) {
    const Example e = MakeExample();
    const std::string text = RiskText(e.analysis.risks[1], Horizon{c.as_of, 10});
    EXPECT_EQ(text.ends_with(" !"), c.within) << IsoText(c.as_of) << ": " << text;
  }
}

// Splits text in which each line ends in a newline, the last one included, because the next search
// starts just after the newline found. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Returns the raw JSON text of the first member called KEY, or an empty string if there is none. A
// string keeps its quotes, so "unchanged" is compared with them. This is a plain text search, not
// a parser: an object ends at its first closing brace and a string at its next quote, so it suits
// flat values and not arrays, nested objects or escaped quotes.
std::string Member(const std::string& record, const std::string& key) {
  const std::string open = "\"" + key + "\":";
  size_t at = record.find(open);
  if (at == std::string::npos) return {};
  at += open.size();
  // A number, true, false or null runs up to the next comma or brace. The two lines below replace
  // this end for objects and strings, whose own text may hold a comma.
  size_t end = record.find_first_of(",}", at);
  if (record[at] == '{') end = record.find('}', at) + 1;
  if (record[at] == '"') end = record.find('"', at + 1) + 1;
  return record.substr(at, end - at);
}

TEST(FieldRecords, JsonLinesGiveTheMembersTheScorerReads) {
  const Example e = MakeExample();
  FieldRecordSettings settings;
  settings.horizon = Horizon{{2027, 1, 4}, 10};
  FieldRecordTotals totals;
  const std::vector<std::string> lines =
      Lines(FieldRecords(e.programs, e.analysis, settings, &totals));
  ASSERT_EQ(lines.size(), 3u + 2u + 2u + 1u);
  EXPECT_EQ(totals.fields, 3u);
  EXPECT_EQ(totals.uses, 2u);
  EXPECT_EQ(totals.risks, 2u);
  const std::string& yy = lines[1];
  EXPECT_TRUE(
      yy.starts_with("{\"type\":\"field\",\"data\":{\"path\":{\"text\":\"src/T.cbl\"},"
                     "\"line_number\":6,\"qualified_name\":{\"text\":\"WS-YY OF "
                     "WS-TODAY\"},\"level\":5,\"kind\":\"year\",\"year_digits\":2,"))
      << yy;
  EXPECT_NE(yy.find("\"reason\":[{\"seed\":\"name\",\"word\":\"YY\"}]"), std::string::npos) << yy;
  // The group's 0 year digits are written as null, not as 0.
  EXPECT_EQ(Member(lines[0], "year_digits"), "null");
  EXPECT_NE(lines[2].find("\"mixed\":true"), std::string::npos);
  EXPECT_NE(lines[2].find("{\"path\":{\"text\":\"src/T.cbl\"},\"line_number\":15,\"verb\":"
                          "\"MOVE\",\"from\":{\"text\":\"WS-YY OF WS-TODAY\"}"),
            std::string::npos)
      << lines[2];
  EXPECT_TRUE(
      lines[3].starts_with("{\"type\":\"use\",\"data\":{\"path\":{\"text\":\"src/T.cbl\"},"
                           "\"line_number\":15,\"verb\":\"MOVE\""))
      << lines[3];
  EXPECT_NE(lines[3].find("\"items\":[{\"text\":\"WS-YY OF WS-TODAY\"},{\"text\":\"WS-EXP-X\"}]"),
            std::string::npos);
  EXPECT_TRUE(
      lines[6].starts_with("{\"type\":\"risk\",\"data\":{\"path\":{\"text\":\"src/T.cbl\"},"
                           "\"line_number\":16,\"kind\":\"window\",\"break_year\":"
                           "2049,"))
      << lines[6];
  // The pivot is held as text in the risk but written as a bare number, so no quotes are expected.
  EXPECT_EQ(Member(lines[6], "pivot"), "50");
  EXPECT_EQ(Member(lines[6], "within_horizon"), "false");
  EXPECT_EQ(Member(lines[5], "within_horizon"), "true");
  EXPECT_TRUE(lines[7].starts_with("{\"type\":\"summary\""));
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // A fingerprint is 32 characters and the two quotes that Member keeps. The summary is not
    // checked, so the loop stops one line early.
    EXPECT_EQ(Member(lines[i], "fingerprint").size(), 34u) << lines[i];
  }
}

// Gives one entry per line, the summary included, so its last entry is not that of a field, use or
// risk.
std::vector<std::string> Fingerprints(const std::string& records) {
  std::vector<std::string> prints;
  for (const std::string& line : Lines(records)) prints.push_back(Member(line, "fingerprint"));
  return prints;
}

// The second example stands seven lines lower, which moves every definition, use and risk. Equal
// fingerprints therefore show that line numbers take no part in them, and a baseline depends on
// that to recognise records after an edit.
TEST(FieldRecords, FingerprintsStayWhenLinesMoveAndDifferBetweenRecords) {
  FieldRecordSettings settings;
  const Example before = MakeExample(5);
  const Example after = MakeExample(12);
  const std::vector<std::string> a =
      Fingerprints(FieldRecords(before.programs, before.analysis, settings));
  const std::vector<std::string> b =
      Fingerprints(FieldRecords(after.programs, after.analysis, settings));
  EXPECT_EQ(a, b);
  // The summary's entry is left out, and the seven others must all differ, or two records would be
  // taken for one in a baseline.
  std::set<std::string> distinct(a.begin(), a.end() - 1);
  EXPECT_EQ(distinct.size(), a.size() - 1);
}

TEST(FieldRecords, ABaselineOfAnEarlierRunMarksEachRecordNewOrUnchanged) {
  FieldRecordSettings settings;
  const Example earlier = MakeExample();
  Baseline baseline;
  ASSERT_TRUE(
      baseline.LoadText(FieldRecords(earlier.programs, earlier.analysis, settings), "old.jsonl")
          .ok());
  // Three fields, two uses and two risks; the summary is not an entry.
  EXPECT_EQ(baseline.size(), 7u);

  Example now = MakeExample(20);
  now.analysis.risks.erase(now.analysis.risks.begin());  // the two-digit year was fixed
  // With the first risk erased, risks[0] is the window on WS-EXP-X, so this adds a two-digit-year
  // risk on that item. The baseline knows that kind only on WS-YY, so the record is new although
  // its kind is not.
  now.analysis.risks.push_back({0,
                                now.analysis.risks[0].item,
                                {"src/T.cbl", 40, ""},
                                RiskKind::kTwoDigitYear,
                                {2000, 1, 1},
                                2000,
                                ""});
  settings.baseline = &baseline;
  FieldRecordTotals totals;
  const std::vector<std::string> lines =
      Lines(FieldRecords(now.programs, now.analysis, settings, &totals));
  EXPECT_EQ(Member(lines[0], "baseline_state"), "\"unchanged\"");
  EXPECT_EQ(Member(lines[5], "baseline_state"), "\"unchanged\"");
  EXPECT_EQ(Member(lines[6], "baseline_state"), "\"new\"");
  EXPECT_EQ(totals.new_records, 1u);
  EXPECT_EQ(totals.new_risks, 1u);
  EXPECT_EQ(totals.unchanged, 6u);
  // The erased risk on WS-YY is in the baseline and not in this run. The seven records of now are
  // the 1 new and 6 unchanged.
  EXPECT_EQ(totals.absent, 1u);
  EXPECT_NE(lines.back().find("\"new\":1,\"unchanged\":6,\"absent\":1"), std::string::npos);
}

TEST(FieldRecords, SarifHasARulePerRiskKindAndAResultPerRisk) {
  const Example e = MakeExample();
  FieldRecordSettings settings;
  settings.format = FieldFormat::kSarif;
  settings.horizon = Horizon{{2027, 1, 4}, 10};
  const std::string log = FieldRecords(e.programs, e.analysis, settings);
  // Every rule must be declared in the log, whichever of them the results use.
  for (const std::string& rule : FieldRiskRules()) {
    EXPECT_NE(log.find("{\"id\":\"" + rule + "\""), std::string::npos) << rule;
  }
  // The risk that has already broken is a warning, and the window that fails beyond the ten years
  // is a note.
  EXPECT_NE(log.find("{\"ruleId\":\"two-digit-year\",\"ruleIndex\":0,\"level\":\"warning\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("{\"ruleId\":\"window\",\"ruleIndex\":1,\"level\":\"note\""),
            std::string::npos)
      << log;
  Baseline baseline;
  ASSERT_TRUE(baseline.LoadText(log, "old.sarif").ok());
  // SARIF carries results for the risks only, so this baseline has 2 entries where the JSON Lines
  // of the same example give 7.
  EXPECT_EQ(baseline.size(), 2u);
}

}  // namespace
}  // namespace datehunt
