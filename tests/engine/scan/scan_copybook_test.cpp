// A scan that follows COPY statements: each copybook scanned once as a file of its own, in the
// context of its first COPY; REPLACING; copyprt.txt and copyprt.csv; bad copybooks.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scan/hit_stream.h"
#include "engine/scan/scan_run.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;

class Lines : public ScanObserver {
 public:
  void Progress(std::string_view line) override { progress.emplace_back(line); }
  std::vector<std::string> progress;
  std::vector<std::string> Warnings() const {
    std::vector<std::string> w;
    for (const std::string& l : progress) {
      if (l.rfind(kCopyWarningPrefix, 0) == 0) w.push_back(l.substr(kCopyWarningPrefix.size()));
    }
    return w;
  }
};

class ScanCopybookTest : public ::testing::Test {
 protected:
  ScanCopybookTest() {
    request.data_dir = (dir_.path() / "data").string();
    fs::create_directory(request.data_dir);
    test::WriteFile(fs::path(request.data_dir) / "user.txt", "DATE\nYYMMDD\n");
    fs::create_directory(dir_.path() / "books");
    request.copybooks.folders = {Book("")};
  }
  std::string Prog(const std::string& name, const std::string& text) {
    const std::string p = (dir_.path() / name).string();
    test::WriteFile(p, text);
    return p;
  }
  std::string Book(const std::string& name, const std::string& text = "") {
    const fs::path p = dir_.path() / "books" / name;
    if (!name.empty()) test::WriteFile(p, text);
    return name.empty() ? p.parent_path().string() : p.string();
  }
  ScanEnd Run(std::vector<std::string> files) {
    request.files = std::move(files);
    lines = Lines();
    return ScanRun(request, lines);
  }
  std::string Data(const char* name) { return ReadFile(fs::path(request.data_dir) / name); }
  // The names of the files in scanprt.txt, in order.
  std::vector<std::string> Reported() {
    std::vector<std::string> names;
    for (const std::string& l : SplitLines(Data("scanprt.txt"))) {
      if (l.rfind("Report for ", 0) == 0) names.push_back(fs::path(l.substr(11)).filename());
    }
    return names;
  }
  // The copyprt.txt lines that begin with PREFIX, with the folder of every name left out.
  std::vector<std::string> CopyLines(const std::string& prefix) {
    std::vector<std::string> out;
    const std::string folder = dir_.path().string() + "/";
    for (std::string l : SplitLines(Data("copyprt.txt"))) {
      if (l.rfind(prefix, 0) != 0) continue;
      for (size_t at; (at = l.find(folder)) != std::string::npos;) l.erase(at, folder.size());
      for (size_t at; (at = l.find("books/")) != std::string::npos;) l.erase(at, 6);
      out.push_back(l);
    }
    return out;
  }

  test::TempDir dir_;
  ScanRequest request;
  Lines lines;
};

TEST_F(ScanCopybookTest, EachCopybookIsScannedOnceAndItsHitsReachEveryProgram) {
  Book("OUTER.cpy", "       01 WS-REC.\n           COPY INNER.\n");
  Book("INNER.cpy", "       05 WS-DATE PIC X(8).\n       05 WS-YYMMDD PIC 9(6).\n");
  const std::string p1 = Prog("P1.cbl", "       COPY OUTER.\n       MOVE DATE-1 TO X.\n");
  const std::string p2 = Prog("P2.cbl", "       COPY INNER.\n       COPY OUTER.\n");
  // OUTER is listed too: it is scanned once, as a copybook, after the files that include it.
  const std::string outer = Book("OUTER.cpy", "       01 WS-REC.\n           COPY INNER.\n");
  for (unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    request.jobs = jobs;
    ASSERT_EQ(Run({p1, outer, p2}), ScanEnd::kNormal);
    EXPECT_EQ(Reported(), (std::vector<std::string>{"P1.cbl", "P2.cbl", "OUTER.cpy", "INNER.cpy"}));
    EXPECT_EQ(SplitLines(Data("scanstat.txt")).size(), 4u);
    EXPECT_TRUE(lines.Warnings().empty());
    EXPECT_EQ(CopyLines("Copybook "),
              (std::vector<std::string>{"Copybook OUTER.cpy", "Copybook INNER.cpy"}));
    EXPECT_EQ(CopyLines("Included by "),
              (std::vector<std::string>{"Included by P1.cbl", "Included by P2.cbl",
                                        "Included by P1.cbl", "Included by P2.cbl"}));
    EXPECT_EQ(CopyLines("0000"), (std::vector<std::string>{"000001  DATE", "000002  YYMMDD"}));
    EXPECT_EQ(CopyLines("Own hits"),
              (std::vector<std::string>{
                  "Own hits: 0000001  Copybook hits: 0000002  Replaced hits: 0000000",
                  "Own hits: 0000000  Copybook hits: 0000002  Replaced hits: 0000000"}));
    EXPECT_EQ(CopyLines("From "),
              (std::vector<std::string>{"From OUTER.cpy: 0000000", "From INNER.cpy: 0000002",
                                        "From INNER.cpy: 0000002", "From OUTER.cpy: 0000000"}));
    EXPECT_EQ(SplitLines(Data("copyprt.csv")).size(), 1u + 2 * 2);
  }
  const std::string once = Data("copyprt.txt") + Data("copyprt.csv") + Data("scanprt.txt");
  request.jobs = 1;
  ASSERT_EQ(Run({p1, outer, p2}), ScanEnd::kNormal);
  EXPECT_EQ(Data("copyprt.txt") + Data("copyprt.csv") + Data("scanprt.txt"), once);
}

TEST_F(ScanCopybookTest, CopybookLinesTakeTheGateAndFormatOfTheirFirstCopy) {
  request.from_environment_division = true;
  request.source.format = SourceFormat::kFixed;
  Book("EARLY.cpy", "       77 WS-DATE PIC X.\n");
  // The sequence area of a fixed-format line is not program text.
  std::string late = "       77 WS-YYMMDD PIC X.";
  late.resize(72, ' ');
  Book("LATE.cpy", "      * DATE in a comment line\n" + late + "DATE0001\n");
  const std::string p = Prog("P.cbl",
                             "       IDENTIFICATION DIVISION.\n"
                             "           COPY EARLY.\n"
                             "       ENVIRONMENT DIVISION.\n"
                             "           COPY LATE.\n");
  // A later program that includes EARLY after its gate does not change how EARLY was read.
  const std::string q = Prog("Q.cbl", "       ENVIRONMENT DIVISION.\n           COPY EARLY.\n");
  ASSERT_EQ(Run({p, q}), ScanEnd::kNormal);
  const std::string copyprt = Data("copyprt.txt");
  EXPECT_NE(copyprt.find("EARLY.cpy\nHits: 0000000"), std::string::npos) << copyprt;
  EXPECT_NE(copyprt.find("LATE.cpy\nHits: 0000001"), std::string::npos) << copyprt;
  EXPECT_EQ(CopyLines("0000"), (std::vector<std::string>{"000002  YYMMDD"}));
}

TEST_F(ScanCopybookTest, AHitOnlyUnderReplacingIsTheIncludingProgramsAtItsCopyLine) {
  Book("CSSETATY.cpy", "           IF FLG-(TESTVAR1)-NOT-OK\n           MOVE WS-DATE TO X.\n");
  Book("NESTED.cpy", "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==YYMMDD==.\n");
  const std::string p = Prog("P.cbl",
                             "       01 X.\n"
                             "           COPY CSSETATY REPLACING\n"
                             "             ==(TESTVAR1)== BY ==OPEN-DATE==.\n"
                             "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==ACCT==.\n");
  // NESTED is scanned in the same round as CSSETATY: its REPLACING is matched afterwards.
  const std::string q = Prog("Q.cbl", "           COPY CSSETATY.\n           COPY NESTED.\n");
  ASSERT_EQ(Run({p, q}), ScanEnd::kNormal);
  EXPECT_EQ(CopyLines("Replaced "),
            (std::vector<std::string>{"Replaced 000002 CSSETATY.cpy:000001 DATE",
                                      "Replaced 000001 CSSETATY.cpy:000001 YYMMDD"}));
  // The pseudo-text of a REPLACING phrase is text of the file that holds it.
  EXPECT_EQ(CopyLines("Own hits"),
            (std::vector<std::string>{
                "Own hits: 0000001  Copybook hits: 0000001  Replaced hits: 0000001",
                "Own hits: 0000000  Copybook hits: 0000002  Replaced hits: 0000001"}));
  const std::vector<std::string> csv = SplitLines(Data("copyprt.csv"));
  ASSERT_EQ(csv.size(), 6u);
  EXPECT_NE(csv[2].find("\"000002\",\"000001\",\"DATE\",\"REPLACED\""), std::string::npos)
      << csv[2];
}

// A copybook line that an entry hits as written is that entry's hit already: the same entry on
// the replaced line is no hit of its own, under a program's COPY or a copybook's (matched
// after its copybook), in copyprt.txt and in the JSON Lines alike.
TEST_F(ScanCopybookTest, AnEntryThatHitsBeforeAndAfterReplacingIsOneHit) {
  Book("CSSETATY.cpy", "           MOVE WS-DATE TO FLG-(TESTVAR1).\n");
  struct Case {
    const char* what;
    std::string by;
    std::vector<std::string> replaced;  // copyprt.txt's "Replaced" lines
  };
  const std::vector<Case> cases = {
      {"the same entry again", "OPEN-DATE", {}},
      {"another entry", "YYMMDD", {"Replaced 000001 CSSETATY.cpy:000001 YYMMDD"}},
      {"both", "DATE-YYMMDD", {"Replaced 000001 CSSETATY.cpy:000001 YYMMDD"}},
  };
  for (const Case& c : cases) {
    const std::string copy =
        "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==" + c.by + "==.\n";
    Book("NESTED.cpy", copy);
    for (bool nested : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (nested ? ", nested" : ""));
      const std::string p =
          Prog("P.cbl", nested ? "           COPY CSSETATY.\n           COPY NESTED.\n" : copy);
      std::string jsonl;
      HitStreamSettings settings;
      settings.elapsed = false;
      HitStream stream(settings, [&](std::string_view b) {
        jsonl.append(b);
        return true;
      });
      request.hit_stream = &stream;
      ASSERT_EQ(Run({p}), ScanEnd::kNormal);
      request.hit_stream = nullptr;
      ScanTotals totals;
      stream.Finish(totals, 0);
      EXPECT_EQ(CopyLines("Replaced "), c.replaced);
      size_t replaced_records = 0;
      for (const std::string& record : SplitLines(jsonl)) {
        if (record.find("\"replaced_from\"") != std::string::npos) ++replaced_records;
      }
      EXPECT_EQ(replaced_records, c.replaced.size()) << jsonl;
    }
  }
}

// A copybook hit that the REPLACING of every inclusion in a program's reach takes away is not
// the program's: not in its copybook hits, its From line or its comma-delimited rows.
TEST_F(ScanCopybookTest, AHitThatReplacingTakesAwayIsNotCountedForTheProgram) {
  Book("BOOK.cpy", "       05 WS-DATE PIC X.\n       05 WS-YYMMDD PIC 9(6).\n");
  Book("MID.cpy", "       COPY BOOK REPLACING ==WS-DATE== BY ==WS-DAY==.\n");
  const std::string p = Prog("P.cbl", "       COPY BOOK REPLACING ==WS-DATE== BY ==WS-DAY==.\n");
  const std::string q = Prog("Q.cbl", "       COPY BOOK.\n");
  const std::string r =
      Prog("R.cbl", "       COPY BOOK REPLACING ==WS-DATE== BY ==WS-DAY==.\n       COPY BOOK.\n");
  const std::string t = Prog("T.cbl", "       COPY MID.\n");
  const std::string u =
      Prog("U.cbl", "       COPY BOOK REPLACING ==WS-DATE== BY ==D== ==WS-YYMMDD== BY ==X==.\n");
  ASSERT_EQ(Run({p, q, r, t, u}), ScanEnd::kNormal);
  // The pseudo-text of each REPLACING is a hit of the file that holds it. T gets BOOK's hits
  // through MID, whose REPLACING takes WS-DATE away, and MID's own.
  EXPECT_EQ(CopyLines("Own hits"),
            (std::vector<std::string>{
                "Own hits: 0000001  Copybook hits: 0000001  Replaced hits: 0000000",
                "Own hits: 0000000  Copybook hits: 0000002  Replaced hits: 0000000",
                "Own hits: 0000001  Copybook hits: 0000002  Replaced hits: 0000000",
                "Own hits: 0000000  Copybook hits: 0000002  Replaced hits: 0000000",
                "Own hits: 0000002  Copybook hits: 0000000  Replaced hits: 0000000"}));
  EXPECT_EQ(CopyLines("From "),
            (std::vector<std::string>{"From BOOK.cpy: 0000001", "From BOOK.cpy: 0000002",
                                      "From BOOK.cpy: 0000002", "From MID.cpy: 0000001",
                                      "From BOOK.cpy: 0000001", "From BOOK.cpy: 0000000"}));
  // The copybook's own section keeps its hits.
  EXPECT_EQ(CopyLines("Hits: "), (std::vector<std::string>{"Hits: 0000002  Programs: 0000005",
                                                           "Hits: 0000001  Programs: 0000001"}));
  size_t rows = 0;
  for (const std::string& l : SplitLines(Data("copyprt.csv"))) {
    rows += l.find(",\"COPYBOOK\",\"\"") != std::string::npos;
  }
  EXPECT_EQ(rows, 1u + 2 + 2 + (1 + 1) + 0) << Data("copyprt.csv");
}

// The REPLACE statements in force at a COPY apply to the copybook's lines after its REPLACING,
// as cobc applies them to the text after COPY: a hit only under them is the program's.
TEST_F(ScanCopybookTest, TheReplaceStatementsInForceAtACopyApplyToItsCopybook) {
  request.source.format = SourceFormat::kFixed;
  Book("TAGS.cpy", "           MOVE (P)-X TO :T:-Y.\n");
  const std::string p = Prog("P.cbl",
                             "       REPLACE ==(P)== BY ==TODAY== ==TODAY== BY ==NONE==.\n"
                             "           COPY TAGS.\n"
                             "       REPLACE ALSO ==:T:== BY ==DATE==.\n"
                             "           COPY TAGS REPLACING ==(P)== BY ==YYMMDD==.\n"
                             "       REPLACE OFF.\n"
                             "           COPY TAGS.\n");
  ASSERT_EQ(Run({p}), ScanEnd::kNormal);
  EXPECT_TRUE(lines.Warnings().empty());
  // The first COPY gives nothing (TODAY-X); the second gives YYMMDD (REPLACING, untouched by
  // the REPLACE of (P)) and DATE (the tag, by ALSO); the third, after OFF, nothing.
  EXPECT_EQ(CopyLines("Replaced "),
            (std::vector<std::string>{"Replaced 000004 TAGS.cpy:000001 DATE",
                                      "Replaced 000004 TAGS.cpy:000001 YYMMDD"}));
}

// Copybooks of one round that include the same copybook under different REPLACING: that
// copybook is read once more for all of them, and each inclusion's hits are its own.
TEST_F(ScanCopybookTest, EveryLateReplacingOfACopybookIsMatchedInOneReading) {
  Book("CSSETATY.cpy", "           IF FLG-(TESTVAR1)-NOT-OK\n");
  Book("N1.cpy", "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==YYMMDD==.\n");
  Book("N2.cpy", "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==OPEN-DATE==.\n");
  Book("N3.cpy", "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==ACCT==.\n");
  const std::string q =
      Prog("Q.cbl", "       COPY CSSETATY.\n       COPY N1.\n       COPY N2.\n       COPY N3.\n");
  ASSERT_EQ(Run({q}), ScanEnd::kNormal);
  EXPECT_EQ(CopyLines("Replaced "),
            (std::vector<std::string>{"Replaced 000001 CSSETATY.cpy:000001 YYMMDD",
                                      "Replaced 000001 CSSETATY.cpy:000001 DATE"}));
  EXPECT_EQ(CopyLines("Own hits"),
            (std::vector<std::string>{
                "Own hits: 0000000  Copybook hits: 0000002  Replaced hits: 0000002"}));
}

// The machine-readable copy of a run that follows COPY: a hit only under REPLACING is a match
// record of the file that holds the COPY statement, at its line, naming the copybook and the
// copybook's line, after the last file; the summary gives every program's figures with and
// without its copybooks, each copybook once a program. The same bytes for every --jobs.
TEST_F(ScanCopybookTest, MachineOutputsCarryTheReplacedHitsAndEachProgramsFigures) {
  Book("CSSETATY.cpy", "           IF FLG-(TESTVAR1)-NOT-OK\n           MOVE WS-DATE TO X.\n");
  Book("NESTED.cpy", "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==YYMMDD==.\n");
  const std::string p = Prog("P.cbl",
                             "       01 X.\n"
                             "           COPY CSSETATY REPLACING\n"
                             "             ==(TESTVAR1)== BY ==OPEN-DATE==.\n"
                             "           COPY CSSETATY REPLACING ==(TESTVAR1)== BY ==ACCT==.\n");
  const std::string q = Prog("Q.cbl", "           COPY CSSETATY.\n           COPY NESTED.\n");
  const std::string r = Prog("R.cbl", "       MOVE DATE TO X. MOVE YYMMDD TO Y.\n       DATE.\n");
  const std::string books = dir_.path().string() + "/books/";
  auto run = [&](HitFormat format, unsigned jobs) {
    HitStreamSettings settings;
    settings.format = format;
    settings.source_root = dir_.path().string();
    settings.elapsed = false;
    std::string out;
    HitStream stream(settings, [&](std::string_view b) {
      out.append(b);
      return true;
    });
    request.hit_stream = &stream;
    request.jobs = jobs;
    EXPECT_EQ(Run({p, q, r}), ScanEnd::kNormal);
    ScanTotals totals;
    totals.files_listed = 5;
    totals.files_scanned = 5;
    stream.Finish(totals, 0);
    request.hit_stream = nullptr;
    return out;
  };
  const std::string jsonl = run(HitFormat::kJsonLines, 1);
  EXPECT_EQ(run(HitFormat::kJsonLines, 4), jsonl);
  std::vector<std::string> records = SplitLines(jsonl);
  ASSERT_GE(records.size(), 3u);
  // The replaced hits stand between the last file's end and the summary, in the order of the
  // files that hold their COPY statements.
  std::vector<std::string> replaced;
  size_t last_end = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].find("\"replaced_from\"") != std::string::npos) replaced.push_back(records[i]);
    if (records[i].rfind("{\"type\":\"end\"", 0) == 0) last_end = i;
  }
  const std::vector<std::string> expected = {
      "{\"type\":\"match\",\"data\":{\"path\":{\"text\":\"" + p +
          "\"},\"line_number\":2,\"entry\":{\"text\":\"DATE\"},\"submatches\":[{\"match\":{"
          "\"text\":\"DATE\"},\"start\":23,\"end\":27}],\"line\":{\"text\":\"           IF "
          "FLG-OPEN-DATE-NOT-OK\"},\"fingerprint\":\"",
      "{\"type\":\"match\",\"data\":{\"path\":{\"text\":\"" + books +
          "NESTED.cpy\"},\"line_number\":1,\"entry\":{\"text\":\"YYMMDD\"},\"submatches\":[{"
          "\"match\":{\"text\":\"YYMMDD\"},\"start\":18,\"end\":24}],\"line\":{\"text\":\""
          "           IF FLG-YYMMDD-NOT-OK\"},\"fingerprint\":\""};
  const std::vector<std::string> tails = {
      "\",\"replaced_from\":{\"copybook\":{\"text\":\"" + books +
          "CSSETATY.cpy\"},\"line_number\":1}}}",
      "\",\"replaced_from\":{\"copybook\":{\"text\":\"" + books +
          "CSSETATY.cpy\"},\"line_number\":1},\"included_by\":[{\"text\":\"" + q + "\"}]}}"};
  ASSERT_EQ(replaced.size(), expected.size()) << jsonl;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(replaced[i].substr(0, expected[i].size()), expected[i]) << replaced[i];
    EXPECT_EQ(
        replaced[i].substr(replaced[i].size() - std::min(replaced[i].size(), tails[i].size())),
        tails[i])
        << replaced[i];
  }
  EXPECT_EQ(records.size() - 1 - replaced.size(), last_end + 1) << jsonl;
  // The summary: each program's own figures and what it gets from copybooks. P includes
  // CSSETATY twice and gets its one hit once; Q gets NESTED's own hit (in its pseudo-text) and
  // CSSETATY's; a replaced hit on a line without a hit of its own adds a copybook line.
  struct Figures {
    std::string program;
    int hits, lines, copybook_hits, replaced_hits, copybook_lines;
  };
  const std::vector<Figures> figures = {
      {p, 1, 1, 1, 1, 2},
      {q, 0, 0, 2, 1, 3},
      {r, 3, 2, 0, 0, 0},
  };
  std::string programs = "\"replaced_hits\":2,\"programs\":[";
  for (const Figures& f : figures) {
    if (&f != &figures.front()) programs += ",";
    programs += "{\"path\":{\"text\":\"" + f.program + "\"},\"hits\":" + std::to_string(f.hits) +
                ",\"distinct_lines\":" + std::to_string(f.lines) +
                ",\"copybook_hits\":" + std::to_string(f.copybook_hits) +
                ",\"replaced_hits\":" + std::to_string(f.replaced_hits) +
                ",\"copybook_distinct_lines\":" + std::to_string(f.copybook_lines) + "}";
  }
  EXPECT_NE(records.back().find(programs + "]}}"), std::string::npos) << records.back();
  EXPECT_EQ(records.back().rfind("{\"type\":\"summary\",\"data\":{\"files\":5,", 0), 0u);

  // SARIF: a result at the COPY statement's line whose related location is the copybook line.
  const std::string sarif = run(HitFormat::kSarif, 1);
  EXPECT_NE(sarif.find("\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":"
                       "\"P.cbl\",\"uriBaseId\":\"%SRCROOT%\"},\"region\":{\"startLine\":2}}}],"
                       "\"relatedLocations\":[{\"id\":0,\"physicalLocation\":{"
                       "\"artifactLocation\":{\"uri\":\"books/CSSETATY.cpy\",\"uriBaseId\":"
                       "\"%SRCROOT%\"},\"region\":{\"startLine\":1}},\"message\":{\"text\":\"The "
                       "copybook line, as replaced:            IF FLG-OPEN-DATE-NOT-OK\"}}]"),
            std::string::npos)
      << sarif;
}

// The bad inputs of copybooks: each is a warning naming the file, line and copybook, or is
// scanned; the run always ends normally.
TEST_F(ScanCopybookTest, BadCopybooksAreWarningsOrScannedNeverAFailedRun) {
  std::string huge;
  for (int i = 0; i < 100000; ++i) huge += "       05 F" + std::to_string(i) + " PIC X.\n";
  huge += "       05 WS-DATE PIC X.\n";
  std::string binary;
  for (int i = 0; i < 30000; ++i) binary.push_back(static_cast<char>((i * 7919 + 13) % 256));
  binary += "\n DATE\n";
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::pair<std::string, std::string>> books;
    std::vector<std::string> warnings;  // after "P.cbl:"
    std::string hit_line;               // a copybook hit expected in copyprt.txt, or empty
    size_t reported;                    // files in scanprt.txt
  };
  const std::vector<Case> cases = {
      {"split over lines",
       "       COPY\n           SPLIT\n           .\n",
       {{"SPLIT.cpy", " DATE\n"}},
       {},
       "000001  DATE",
       2},
      {"name in quotes",
       "       COPY 'QUOTED.cpy'.\n",
       {{"QUOTED.cpy", " DATE\n"}},
       {},
       "000001  DATE",
       2},
      {"library not found: the copybook is found under its name alone, as cobc does",
       "       COPY X OF NOLIB.\n",
       {{"X.cpy", " DATE\n"}},
       {":1: COPY X OF NOLIB: copybook not found in library NOLIB; library name ignored"},
       "000001  DATE",
       2},
      {"library and copybook not found",
       "       COPY Y OF NOLIB.\n",
       {{"X.cpy", " DATE\n"}},
       {":1: COPY Y OF NOLIB: library not found"},
       "",
       1},
      {"REPLACING by a subscripted and a qualified operand",
       "       COPY SUB REPLACING ==X== BY WS-TBL (1)\n           Y BY A IN B.\n",
       {{"SUB.cpy", " X DATE Y\n"}},
       {},
       "000001  DATE",
       2},
      {"REPLACING not understood",
       "       COPY SUB REPLACING X BY FUNCTION CURRENT-DATE.\n",
       {{"SUB.cpy", " X DATE Y\n"}},
       {":1: COPY SUB: REPLACING not understood; not followed"},
       "",
       1},
      {"REPLACING left open at the end of the file",
       "       COPY SUB REPLACING ==X\n",
       {{"SUB.cpy", " X DATE Y\n"}},
       {":1: COPY SUB: REPLACING not understood; not followed"},
       "",
       1},
      {"copybook not found",
       "       COPY NOWHERE.\n",
       {},
       {":1: COPY NOWHERE: copybook not found"},
       "",
       1},
      {"copies itself",
       "       COPY SELF.\n",
       {{"SELF.cpy", " DATE\n COPY SELF.\n"}},
       {"SELF.cpy:2: COPY SELF: the copybook includes itself; not followed"},
       "000001  DATE",
       2},
      {"100,000 lines",
       "       COPY HUGE.\n       COPY HUGE.\n",
       {{"HUGE.cpy", huge}},
       {},
       "100001  DATE",
       2},
      {"binary file", "       COPY BIN.\n", {{"BIN.cpy", binary}}, {}, "  DATE", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, text] : c.books) Book(name, text);
    const std::string p = Prog("P.cbl", c.program);
    ASSERT_EQ(Run({p}), ScanEnd::kNormal);
    std::vector<std::string> warnings = lines.Warnings();
    for (std::string& w : warnings) {
      for (const std::string& folder :
           {dir_.path().string() + "/books/", dir_.path().string() + "/P.cbl"}) {
        if (w.rfind(folder, 0) == 0) w.erase(0, folder.size());
      }
    }
    EXPECT_EQ(warnings, c.warnings);
    const std::string copyprt = Data("copyprt.txt");
    if (!c.hit_line.empty()) {
      EXPECT_NE(copyprt.find(c.hit_line + "\n"), std::string::npos);
    }
    EXPECT_EQ(Reported().size(), c.reported);
    for (const auto& [name, text] : c.books) fs::remove(dir_.path() / "books" / name);
  }
}

// A listed file that another listed file COPYs is read as a copybook; a COPY on a line that the
// comment bypass skips is no COPY, so the file it names stays a program of its own.
TEST_F(ScanCopybookTest, ACopyOnABypassedCommentLineLeavesTheListedFileAProgram) {
  request.comment_column = 7;
  struct Case {
    const char* what;
    std::array<char, 2> code;
    std::string program;
    std::vector<std::string> copybooks;
  };
  const std::vector<Case> cases = {
      {"one-character code", {'*', ' '}, "      *    COPY SHARED.\n       MOVE 1 TO X.\n", {}},
      {"two-character code", {'*', '>'}, "      *>   COPY SHARED.\n", {}},
      {"not the code", {'*', '>'}, "      *    COPY SHARED.\n", {"Copybook SHARED.cbl"}},
      {"a program line", {'*', ' '}, "           COPY SHARED.\n", {"Copybook SHARED.cbl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request.comment_code = c.code;
    const std::string p = Prog("P.cbl", c.program);
    const std::string shared = Prog("SHARED.cbl", "       MOVE WS-DATE TO X.\n");
    for (unsigned jobs : {1u, 4u}) {
      SCOPED_TRACE(jobs);
      request.jobs = jobs;
      ASSERT_EQ(Run({p, shared}), ScanEnd::kNormal);
      // Scanned once, as a program or as P's copybook after it.
      EXPECT_EQ(Reported(), (std::vector<std::string>{"P.cbl", "SHARED.cbl"}));
      EXPECT_EQ(CopyLines("Copybook "), c.copybooks);
      EXPECT_NE(Data("scanprt.txt").find("MOVE WS-DATE TO X."), std::string::npos);
    }
  }
}

TEST_F(ScanCopybookTest, WithoutCopybookFoldersNothingIsFollowed) {
  request.copybooks.folders.clear();
  Book("BOOK.cpy", " DATE\n");
  const std::string p = Prog("P.cbl", "       COPY BOOK.\n       COPY NOWHERE.\n DATE\n");
  ASSERT_EQ(Run({p}), ScanEnd::kNormal);
  EXPECT_EQ(Reported(), (std::vector<std::string>{"P.cbl"}));
  EXPECT_TRUE(lines.Warnings().empty());
  EXPECT_TRUE(CopyLines("Copybook ").empty());
  EXPECT_EQ(CopyLines("Own hits"),
            (std::vector<std::string>{"Own hits: 0000001  Copybook hits: 0000000  Replaced "
                                      "hits: 0000000"}));
}

}  // namespace
}  // namespace datehunt
