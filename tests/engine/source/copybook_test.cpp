// COPY statements as they are found in program text, REPLACING, and the expansion of a file
// with its copybooks: nesting, cycles, missing copybooks and libraries, endings, formats.
#include "engine/source/copybook.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/source/copy_statement.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

// The statements and the text that a parser gives for LINES: per statement
// "NAME|LIBRARY|quoted|LINE-END_LINE|pairs" and each pair "FROM WORDS/TO", per unreadable one
// "!NAME|LINE", per line the text of its pieces joined.
struct Parsed {
  // In the order the parser gives them. A readable statement is one entry, and each of its
  // REPLACING pairs follows as an entry of its own.
  std::vector<std::string> statements;
  // Keyed by the line number given to Feed, counted from 1. A piece of text makes a key even when
  // it is empty, so a case that expects no text also checks that the parser gives no empty piece
  // for a line the statement uses up.
  std::map<uint64_t, std::string> text;
};

// Feeds LINES one at a time and flattens the result into strings, so that a case can be compared
// whole. REPLACE statements are looked for only when REPLACE is true; otherwise they come back as
// text.
Parsed Parse(const std::vector<std::string>& lines, bool replace = false) {
  Parsed p;
  CopyParser parser(replace);
  // Writes the words of FROM with one blank between them, so the words "(", "TESTVAR1", ")" with
  // the new text ACCT-STATUS give "( TESTVAR1 )/ACCT-STATUS". This shows how the operand was cut
  // into words. Whether a pair is whole, LEADING or TRAILING does not appear in the string.
  auto pairs = [&](const std::vector<Replacement>& replacing) {
    for (const Replacement& r : replacing) {
      std::string from;
      for (const std::string& w : r.from) from += (from.empty() ? "" : " ") + w;
      p.statements.push_back(from + "/" + r.to);
    }
  };
  // A piece is a REPLACE statement, a COPY statement or, when both pointers are null, plain text
  // with its line number. Text before and after a statement on one line arrives as separate
  // pieces, which += joins again.
  auto take = [&](const std::vector<CopyParser::Piece>& pieces) {
    for (const CopyParser::Piece& piece : pieces) {
      if (piece.replace != nullptr) {
        const ReplaceStatement& r = *piece.replace;
        // Indexed by the numeric value of the kind, so the names must stand in the order of the
        // enumerators.
        static const char* const kKinds[] = {"REPLACE", "ALSO", "LAST OFF", "OFF"};
        p.statements.push_back(std::string(kKinds[static_cast<int>(r.kind)]) + "|" +
                               std::to_string(r.line) + "-" + std::to_string(r.end_line));
        pairs(r.replacing);
        continue;
      }
      if (piece.copy == nullptr) {
        p.text[piece.line] += piece.text;
        continue;
      }
      const CopyStatement& s = *piece.copy;
      if (s.unreadable) {
        p.statements.push_back("!" + s.name + "|" + std::to_string(s.line));
        continue;
      }
      // A missing library and an unquoted name leave their fields empty: "COPY CSDAT01Y." gives
      // "CSDAT01Y|||1-1|0". The last field is the number of pairs, which then follow as entries.
      p.statements.push_back(s.name + "|" + s.library + "|" + (s.quoted ? "q" : "") + "|" +
                             std::to_string(s.line) + "-" + std::to_string(s.end_line) + "|" +
                             std::to_string(s.replacing.size()));
      pairs(s.replacing);
    }
  };
  for (size_t i = 0; i < lines.size(); ++i) take(parser.Feed(i + 1, lines[i]));
  // Must come after the last Feed: it gives back the lines held for a statement whose period never
  // came. Without it a lone COPY on the last line would be missing from the text.
  take(parser.Finish());
  return p;
}

// Each case checks two things at once: what was recognised, and that the other text survives under
// its own line number. "COPY X" followed by "MOVE A TO B." turns out to be no statement, so both
// lines must come back as 1 and 2, although the parser had to hold the first until it saw the
// second.
TEST(CopyParser, FindsStatementsAndGivesBackWhatIsNone) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> statements;
    std::map<uint64_t, std::string> text;
  };
  const std::vector<Case> cases = {
      {"plain", {"       COPY CSDAT01Y."}, {"CSDAT01Y|||1-1|0"}, {{1, "       "}}},
      {"lower case, text after the period",
       {"copy csdat01y. MOVE A TO B."},
       {"csdat01y|||1-1|0"},
       {{1, " MOVE A TO B."}}},
      {"quoted name, period on the next line",
       {"       COPY 'CSSTRPFY'", "           ."},
       {"CSSTRPFY||q|1-2|0"},
       {{1, "       "}}},
      {"double quotes with a dot inside",
       {"COPY \"GC51CALYEAR.CPY\"."},
       {"GC51CALYEAR.CPY||q|1-1|0"},
       {}},
      {"library with OF and IN",
       {"COPY A OF LIB1.", "COPY B IN 'LIB2'."},
       {"A|LIB1||1-1|0", "B|LIB2||2-2|0"},
       {}},
      {"split over lines with REPLACING",
       {"    COPY CSSETATY REPLACING", "      ==(TESTVAR1)== BY ==ACCT-STATUS==",
        "      ==(SCRNVAR2)== BY ==ACSTTUS==", "      ==(MAPNAME3)== BY ==CACTUPA== ."},
       {"CSSETATY|||1-4|3", "( TESTVAR1 )/ACCT-STATUS", "( SCRNVAR2 )/ACSTTUS",
        "( MAPNAME3 )/CACTUPA"},
       {{1, "    "}}},
      {"word forms and LEADING",
       {"COPY X REPLACING A BY B LEADING ==WS-== BY ==LK-==."},
       {"X|||1-1|2", "A/B", "WS-/LK-"},
       {}},
      {"two on one line", {"COPY X. COPY Y."}, {"X|||1-1|0", "Y|||1-1|0"}, {{1, " "}}},
      {"SUPPRESS", {"COPY X SUPPRESS PRINTING."}, {"X|||1-1|0"}, {}},
      {"licence text is no statement",
       {"      * You may obtain a copy of the License at"},
       {},
       {{1, "      * You may obtain a copy of the License at"}}},
      {"a word that begins with COPY",
       {"PERFORM COPY-LAST-TRAN-DATA."},
       {},
       {{1, "PERFORM COPY-LAST-TRAN-DATA."}}},
      {"COPY inside a literal", {"MOVE 'COPY X.' TO Y."}, {}, {{1, "MOVE 'COPY X.' TO Y."}}},
      {"no period: the held lines come back with their numbers",
       {"COPY X", "MOVE A TO B.", "COPY Y."},
       {"Y|||3-3|0"},
       {{1, "COPY X"}, {2, "MOVE A TO B."}}},
      {"a statement begins in held text that was none",
       {"copy of", "COPY Z."},
       {"Z|||2-2|0"},
       {{1, "copy of"}}},
      {"COPY at the end of the file",
       {"MOVE A TO B", "COPY"},
       {},
       {{1, "MOVE A TO B"}, {2, "COPY"}}},
      {"pseudo-text open at the end of the file",
       {"COPY X REPLACING ==A"},
       {"!X|1"},
       {{1, "COPY X REPLACING ==A"}}},
      // The operands of REPLACING as cobc reads them: an identifier with its qualifiers and
      // subscripts, pseudo-text as written.
      {"BY a subscripted operand",
       {"       COPY K REPLACING ==X== BY DATE-TBL (1)."},
       {"K|||1-1|1", "X/DATE-TBL (1)"},
       {{1, "       "}}},
      {"BY a qualified operand, and qualified and subscripted ones",
       {"COPY K REPLACING X BY A IN B", "  Y BY A OF B (I + 1, 2) Z BY A(1:2)."},
       {"K|||1-2|3", "X/A IN B", "Y/A OF B (I + 1 2)", "Z/A (1 : 2)"},
       {}},
      {"a qualified and subscripted operand replaced",
       {"COPY K REPLACING A (1) BY Q A IN B BY R 'LIT' BY 12."},
       {"K|||1-1|3", "A ( 1 )/Q", "A IN B/R", "'LIT'/12"},
       {}},
      {"pseudo-text as written, one blank between its lines",
       {"COPY K REPLACING ==X== BY ==A(1)  ,  B==", "==Y== BY ==C", "  D==."},
       {"K|||1-3|2", "X/A(1)     B", "Y/C D"},
       {}},
      {"an operand left open",
       {"COPY K REPLACING X BY A (1 . MOVE 1 TO B."},
       {"!K|1"},
       {{1, "COPY K REPLACING X BY A (1 . MOVE 1 TO B."}}},
      {"an operand that is none",
       {"COPY K REPLACING X BY FUNCTION CURRENT-DATE."},
       {"!K|1"},
       {{1, "COPY K REPLACING X BY FUNCTION CURRENT-DATE."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p = Parse(c.lines);
    // Vector and map are compared in full, so an extra statement or an extra piece of text fails
    // as well as a missing one.
    EXPECT_EQ(p.statements, c.statements);
    EXPECT_EQ(p.text, c.text);
  }
}

// REPLACE statements are found when asked, in all their forms, and given back as text when
// they are none.
TEST(CopyParser, FindsReplaceStatementsWhenAsked) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> statements;
    std::map<uint64_t, std::string> text;
  };
  // In the first case the text before the statement (seven blanks) and the text after its period
  // (" SHOW X.") join to eight blanks and "SHOW X.". The cases that are no statement must come
  // back unchanged, which matters because the word REPLACE also turns up in remarks and inside
  // longer names.
  const std::vector<Case> cases = {
      {"pseudo-text, text after the period",
       {"       REPLACE ==SHOW== BY ==DISPLAY==. SHOW X."},
       {"REPLACE|1-1", "SHOW/DISPLAY"},
       {{1, "        SHOW X."}}},
      {"ALSO, LEADING and TRAILING over lines",
       {"REPLACE ALSO LEADING ==WS-== BY ==LS-==", "  TRAILING ==-IN== BY ==-OUT==", "  ."},
       {"ALSO|1-3", "WS-/LS-", "-IN/-OUT"},
       {}},
      {"LAST OFF and OFF", {"REPLACE LAST OFF.", "REPLACE OFF."}, {"LAST OFF|1-1", "OFF|2-2"}, {}},
      {"words and literals",
       {"REPLACE ==M== BY M2 ==N== BY 12."},
       {"REPLACE|1-1", "M/M2", "N/12"},
       {}},
      {"a comment that says replace",
       {"REPLACE * WITH LOW-VALUES"},
       {},
       {{1, "REPLACE * WITH LOW-VALUES"}}},
      {"a word that begins with REPLACE",
       {"PERFORM REPLACE-DATE."},
       {},
       {{1, "PERFORM REPLACE-DATE."}}},
      {"COPY and REPLACE on one line",
       {"REPLACE ==A== BY ==B==. COPY X."},
       {"REPLACE|1-1", "A/B", "X|||1-1|0"},
       {{1, " "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p = Parse(c.lines, true);
    EXPECT_EQ(p.statements, c.statements);
    EXPECT_EQ(p.text, c.text);
  }
  // Unasked, a REPLACE statement is text.
  Parsed p = Parse({"REPLACE ==A== BY ==B==."});
  EXPECT_TRUE(p.statements.empty());
  EXPECT_EQ(p.text[1], "REPLACE ==A== BY ==B==.");
}

// The stack of REPLACE statements: REPLACE starts anew, ALSO stacks, LAST OFF takes the last
// off, OFF ends all; the last set is applied first. Each case as cobc -E gives it.
TEST(ReplaceStack, StacksAndAppliesTheSetsAsCobcDoes) {
  using K = ReplaceStatement::Kind;
  using P = Replacement::Part;
  ReplaceStack stack;
  // Handed to each call of Replaced. The lambda copies the result into a string of its own at
  // once, so an expected text does not depend on what a later call does with the same buffers.
  std::vector<std::string> buffers;
  auto replaced = [&](std::string_view text) { return std::string(stack.Replaced(text, buffers)); };
  EXPECT_EQ(replaced("MOVE A B."), "MOVE A B.");
  stack.Apply({K::kReplace, {{P::kWhole, {"A"}, "B"}}, 1, 1});
  EXPECT_EQ(replaced("MOVE A B."), "MOVE B B.");
  stack.Apply({K::kAlso, {{P::kWhole, {"B"}, "C"}}, 2, 2});
  // The set stacked last runs first: B becomes C, giving "MOVE A C.", and then A becomes B, giving
  // "MOVE B C.". In the other order both words would end as C.
  EXPECT_EQ(replaced("MOVE A B."), "MOVE B C.");
  stack.Apply({K::kLastOff, {}, 3, 3});
  // Only the first set is left, so A becomes B again and the B that was there stays.
  EXPECT_EQ(replaced("MOVE A B."), "MOVE B B.");
  stack.Apply({K::kReplace, {{P::kLeading, {"WS-"}, "LS-"}, {P::kWhole, {":T:"}, "Q"}}, 4, 4});
  // The last A stays, which shows that the new REPLACE dropped the set A to B instead of stacking
  // on it. The tag :T: is replaced inside the word :T:-B, while the WS- inside the literal is left
  // alone.
  EXPECT_EQ(replaced("MOVE WS-A :T:-B \"WS-A\" A."), "MOVE LS-A Q-B \"WS-A\" A.");
  stack.Apply({K::kOff, {}, 5, 5});
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(replaced("MOVE WS-A A."), "MOVE WS-A A.");
}

// Where a replaced text came from: each offset of the replaced line maps to the line before,
// a replaced text to the words it stands for.
TEST(ApplyReplacing, TellsWhereEachReplacedTextStood) {
  using P = Replacement::Part;
  std::string out;
  std::vector<ReplacedSpan> spans;
  // Offsets before: D at 5, WS-X from 10 to 14, Y at 16, end at 17. Offsets after: DATE-OF-TODAY
  // from 5 to 18, LS-X from 22 to 26, end at 28. The text after the first replacement is thus
  // shifted by 12.
  const std::string line = "MOVE D TO WS-X, Y";
  ASSERT_EQ(ApplyReplacing(line,
                           {{P::kWhole, {"D"}, "DATE-OF-TODAY"},
                            {P::kLeading, {"WS-"}, "LS-"},
                            {P::kWhole, {"Y"}, ""}},
                           out, &spans),
            "MOVE DATE-OF-TODAY TO LS-X, ");
  // Y is replaced by nothing and still has a span. Without it offset 28 would map to 28 - 12 = 16,
  // the start of Y, and not to 17, the end of the line.
  ASSERT_EQ(spans.size(), 3u);
  struct Case {
    // An offset in the replaced line. END is true when it closes a range, one past its last
    // character.
    size_t at;
    bool end;
    // The offset expected in the line before. One inside a replaced text goes back to the start of
    // the words it stands for (10 gives 5), an end to their end (18 gives 6), and one outside is
    // only shifted (19 gives 7).
    size_t before;
  };
  for (const Case& c : std::vector<Case>{{0, false, 0},
                                         {5, false, 5},
                                         {10, false, 5},
                                         {18, true, 6},
                                         {19, false, 7},
                                         {22, false, 10},
                                         {26, true, 14},
                                         {28, false, 17}}) {
    EXPECT_EQ(OffsetBefore(spans, c.at, c.end), c.before) << c.at << (c.end ? " end" : "");
  }
}

TEST(CopyParser, GivesUpOnAStatementThatNeverEnds) {
  // The pseudo-text opened here is closed only by the last line, after more lines than the parser
  // may hold. A parser without the limit would read everything as one valid statement, so the
  // result "!X|1" shows that it stopped earlier.
  std::vector<std::string> lines = {"COPY X REPLACING ==A"};
  for (size_t i = 0; i < kMaxCopyStatementLines + 10; ++i) lines.push_back("B C D");
  lines.push_back("== BY ==E==.");
  Parsed p = Parse(lines);
  EXPECT_EQ(p.statements, std::vector<std::string>{"!X|1"});
  // The lines held until then come back as text under their own numbers, so nothing of the source
  // is lost.
  EXPECT_EQ(p.text[1], "COPY X REPLACING ==A");
  EXPECT_EQ(p.text[2], "B C D");
}

TEST(ApplyReplacing, PseudoTextWordsLiteralsAndPartsOfWords) {
  using P = Replacement::Part;
  struct Case {
    std::string line;
    std::vector<Replacement> replacing;
    std::string expected;
  };
  // Words match whole and without regard to case, so X does not touch WS-X and "move x" is
  // changed. Literals match only in the same case. Commas and extra blanks between the words of a
  // pair do not hinder a match. Text with delimiters, such as :PFX: or (TESTVAR1), matches inside
  // a longer word too. With an empty replacement the blanks around it stay, so "ADD A  ,  B TO C"
  // leaves two blanks after ADD.
  const std::vector<Case> cases = {
      {"IF (FLG-(TESTVAR1)-NOT-OK",
       {{P::kWhole, {"(", "TESTVAR1", ")"}, {"ACCT-STATUS"}}},
       "IF (FLG-ACCT-STATUS-NOT-OK"},
      {"    (SCRNVAR2)C OF (MAPNAME3)O",
       {{P::kWhole, {"(", "SCRNVAR2", ")"}, {"ACSTTUS"}},
        {P::kWhole, {"(", "MAPNAME3", ")"}, {"CACTUPA"}}},
       "    ACSTTUSC OF CACTUPAO"},
      {"MOVE X TO WS-X.", {{P::kWhole, {"X"}, {"Y"}}}, "MOVE Y TO WS-X."},
      {"move x to z", {{P::kWhole, {"X"}, {"DATE-1"}}}, "move DATE-1 to z"},
      {"MOVE 'ABC' TO ABC", {{P::kWhole, {"'ABC'"}, {"'YYMMDD'"}}}, "MOVE 'YYMMDD' TO ABC"},
      {"MOVE 'abc' TO X", {{P::kWhole, {"'ABC'"}, {"'Q'"}}}, "MOVE 'abc' TO X"},
      {"05 WS-DATE PIC X.", {{P::kLeading, {"WS-"}, {"LK-"}}}, "05 LK-DATE PIC X."},
      {"05 IN-DATE-WS PIC X.", {{P::kTrailing, {"-WS"}, {"-YY"}}}, "05 IN-DATE-YY PIC X."},
      {"ADD A B TO C", {{P::kWhole, {"A", "B"}, {"D"}}}, "ADD D TO C"},
      {"ADD A  ,  B TO C", {{P::kWhole, {"A", "B"}, {}}}, "ADD  TO C"},
      {"NOTHING HERE", {{P::kWhole, {"X"}, {"Y"}}}, "NOTHING HERE"},
      // Partial-word pseudo-text: the tag wherever it stands in a word, outside literals.
      {"01 :PFX:-STAMP PIC X(8).", {{P::kWhole, {":PFX:"}, "DATE"}}, "01 DATE-STAMP PIC X(8)."},
      {"MOVE ':PFX:-X' TO WS-:pfx:-A(1:2) :PFX:-:PFX: X:PFX:Y",
       {{P::kWhole, {":PFX:"}, "DATE"}},
       "MOVE ':PFX:-X' TO WS-DATE-A(1:2) DATE-DATE XDATEY"},
      {"01 :PFX:-B.", {{P::kWhole, {":PFX:"}, ""}}, "01 -B."},
      {"01 :PFX:-:PFX:-N:SFX: :SFX:.",
       {{P::kWhole, {":pfx:"}, "RUN"}, {P::kWhole, {":SFX:"}, "-X"}},
       "01 RUN-RUN-N-X -X."},
      {"01 :PFX:-B :PF.", {{P::kWhole, {":PFX:-B"}, "Z"}, {P::kWhole, {":PF"}, "Q"}}, "01 Z Q."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(ApplyReplacing(c.line, c.replacing, out), c.expected);
  }
}

// The copybook files of a test, in a scratch directory.
class Books {
 public:
  // Creates missing parent folders, so that a test can lay out libraries as "cpy/LIBA/BOOK.cpy".
  // The path it returns is the one the tests expect in #line directives and warnings.
  std::string Put(const std::string& name, const std::string& text) {
    fs::path p = dir_.path() / name;
    fs::create_directories(p.parent_path());
    test::WriteFile(p, text);
    return p.string();
  }
  // Only builds the path; the file or folder need not exist.
  std::string operator/(std::string_view name) const { return dir_ / name; }
  const fs::path& path() const { return dir_.path(); }

 private:
  test::TempDir dir_;
};

// What one expansion gave: the output in one string, the warnings as the text a user reads, in the
// order they came, and the status. Bad COPY statements leave the status ok and show only in the
// warnings.
struct Expanded {
  std::string text;
  std::vector<std::string> warnings;
  Status status;
};

// Runs one expansion with a finder of its own, so no test depends on what another looked up.
Expanded Expand(const std::string& path, const CopybookOptions& options,
                SourceFormat format = SourceFormat::kWhole) {
  Expanded e;
  CopybookFinder finder(options);
  SourceOptions source;
  source.format = format;
  {
    // Both callbacks hold a reference to e, so the inner block ends the life of this object before
    // e is returned.
    ExpansionText text([&](std::string_view s) { e.text.append(s); },
                       [&](const CopyWarning& w) { e.warnings.push_back(w.Text()); });
    e.status = ExpandSource(path, source, finder, text);
  }
  return e;
}

TEST(ExpandSource, NestsCopybooksInPlaceWithTheirPositions) {
  Books b;
  b.Put("lib/A.cpy", "A1\nCOPY B.\nA3\n");
  b.Put("lib/B.CPY", "B1\n");
  const std::string prog = b.Put("src/P.cbl", "P1\nX COPY A. Y\nP3\n");
  CopybookOptions options;
  // Neither the options nor the statements name an ending: A.cpy is found by the default ones, and
  // B.CPY because an ending is also tried in upper case.
  options.folders = {b / "lib"};
  Expanded e = Expand(prog, options);
  ASSERT_TRUE(e.status.ok());
  EXPECT_TRUE(e.warnings.empty());
  const std::string a = (fs::path(b / "lib") / "A.cpy").string();
  const std::string bb = (fs::path(b / "lib") / "B.CPY").string();
  // The line of a COPY statement is written before its copybook (here empty) and after it (the
  // text after the period), as cobc writes it.
  EXPECT_EQ(e.text, "#line 1 \"" + prog + "\"\nP1\nX \n#line 1 \"" + a + "\"\nA1\n\n#line 1 \"" +
                        bb + "\"\nB1\n#line 2 \"" + a + "\"\n\nA3\n#line 2 \"" + prog +
                        "\"\n Y\nP3\n");
}

TEST(ExpandSource, BadCopiesAreWarningsWithFileLineAndName) {
  Books b;
  b.Put("self.cpy", "S1\nCOPY self.\n");
  b.Put("ring1.cpy", "COPY ring2.\n");
  b.Put("ring2.cpy", "COPY ring1.\n");
  b.Put("LIBX/inlib.cpy", "IN LIBRARY\n");
  b.Put("bad.txt", "not with an ending that is tried\n");
  const std::string prog =
      b.Put("P.cbl",
            "COPY MISSING.\nCOPY self.\nCOPY ring1.\nCOPY inlib OF NOLIB.\nCOPY inlib OF LIBX.\n"
            "COPY 'bad.txt'.\nCOPY bad.\nCOPY self REPLACING A BY FUNCTION B.\n");
  CopybookOptions options;
  options.folders = {b.path().string()};
  Expanded e = Expand(prog, options);
  ASSERT_TRUE(e.status.ok());
  const std::string self = b / "self.cpy";
  const std::string ring2 = b / "ring2.cpy";
  EXPECT_EQ(e.warnings, (std::vector<std::string>{
                            prog + ":1: COPY MISSING: copybook not found",
                            self + ":2: COPY self: the copybook includes itself; not followed",
                            ring2 + ":1: COPY ring1: the copybook includes itself; not followed",
                            prog + ":4: COPY inlib OF NOLIB: library not found",
                            prog + ":7: COPY bad: copybook not found",
                            prog + ":8: COPY self: REPLACING not understood; not followed",
                        }));
  EXPECT_NE(e.text.find("IN LIBRARY\n"), std::string::npos);
  // The quoted name is taken with the ending it has. The unquoted COPY bad finds nothing, since
  // .txt is not among the endings tried.
  EXPECT_NE(e.text.find("not with an ending"), std::string::npos);
}

// A copybook that is in no folder of its library is looked for under its name alone, as cobc
// does, and the library named is told; in the library it is found there.
TEST(ExpandSource, ACopybookNotInItsLibraryIsFoundUnderItsNameAlone) {
  Books b;
  b.Put("cpy/LIBA/BOOK.cpy", "IN LIBA\n");
  b.Put("cpy/BOOK.cpy", "ALONE\n");
  b.Put("cpy/BOOK2.cpy", "BOOK2 ALONE\n");
  const std::string prog =
      b.Put("src/P.cbl",
            "COPY BOOK IN LIBA.\nCOPY BOOK IN NOLIB.\nCOPY BOOK2 OF LIBA.\nCOPY NOBOOK IN LIBA.\n"
            "COPY NOBOOK IN NOLIB.\n");
  CopybookOptions options;
  options.folders = {b / "cpy"};
  Expanded e = Expand(prog, options);
  ASSERT_TRUE(e.status.ok());
  EXPECT_EQ(e.warnings,
            (std::vector<std::string>{
                prog + ":2: COPY BOOK OF NOLIB: copybook not found in library NOLIB; library name "
                       "ignored",
                prog + ":3: COPY BOOK2 OF LIBA: copybook not found in library LIBA; library name "
                       "ignored",
                prog + ":4: COPY NOBOOK OF LIBA: copybook not found",
                prog + ":5: COPY NOBOOK OF NOLIB: library not found",
            }));
  std::vector<std::string> text;
  for (const std::string& l : test::SplitLines(e.text)) {
    // The COPY lines come out blank, so dropping blank lines and directives leaves just the
    // copybooks' text. Its order shows which BOOK each statement took.
    if (l.rfind("#line", 0) != 0 && !l.empty()) text.push_back(l);
  }
  EXPECT_EQ(text, (std::vector<std::string>{"IN LIBA", "ALONE", "BOOK2 ALONE"}));
}

TEST(ExpandSource, EndingsAreTriedAsGivenAndInUpperCase) {
  Books b;
  b.Put("ONE.CBL", "ONE\n");
  b.Put("TWO", "TWO\n");
  b.Put("THREE.inc", "THREE\n");
  const std::string prog = b.Put("P.cob", "COPY ONE.\nCOPY TWO.\nCOPY THREE.\n");
  struct Case {
    std::string list;
    std::vector<std::string> found;
  };
  // The list may name endings with or without the dot and with blanks after commas; "none" stands
  // for the bare name. The first list finds ONE.CBL through .cbl in upper case and TWO through
  // none, but not THREE.inc.
  for (const Case& c : std::vector<Case>{{"none,.cpy,.cbl,.cob", {"ONE", "TWO"}},
                                         {"cbl", {"ONE"}},
                                         {".inc, none", {"TWO", "THREE"}}}) {
    SCOPED_TRACE(c.list);
    auto endings = CopybookExtensions(c.list);
    ASSERT_TRUE(endings.ok());
    CopybookOptions options;
    options.folders = {b.path().string()};
    options.extensions = *endings;
    Expanded e = Expand(prog, options);
    for (const std::string word : {"ONE", "TWO", "THREE"}) {
      const bool found = std::find(c.found.begin(), c.found.end(), word) != c.found.end();
      // The word must fill a line of its own, so a file name inside a #line directive is not
      // counted.
      EXPECT_EQ(e.text.find("\n" + std::string(word) + "\n") != std::string::npos, found) << word;
    }
  }
  // A list that names no ending is refused.
  EXPECT_FALSE(CopybookExtensions(" ").ok());
}

TEST(ExpandSource, ReplacingOfEveryEnclosingCopyIsApplied) {
  Books b;
  b.Put("INNER.cpy", "05 (P)-DATE PIC X.\n");
  b.Put("OUTER.cpy", "01 (P)-REC.\nCOPY INNER REPLACING ==(P)== BY ==IN==.\n02 Q PIC 9.\n");
  // The outer COPY mixes pseudo-text and a plain word. Its pairs reach the lines of OUTER itself,
  // (P)-REC and Q, while the (P) in INNER has already become IN through the inner COPY.
  const std::string prog = b.Put("P.cbl", "COPY OUTER REPLACING ==(P)== BY ==OUT== Q BY DAY-1.\n");
  CopybookOptions options;
  options.folders = {b.path().string()};
  Expanded e = Expand(prog, options);
  EXPECT_NE(e.text.find("\n01 OUT-REC.\n"), std::string::npos) << e.text;
  EXPECT_NE(e.text.find("\n05 IN-DATE PIC X.\n"), std::string::npos) << e.text;
  EXPECT_NE(e.text.find("\n02 DAY-1 PIC 9.\n"), std::string::npos) << e.text;
}

// Two levels: INNER's lines take INNER's REPLACING first, then OUTER's, so the outer one
// changes what the inner one leaves, and never the other way round. Pseudo-text comes out as
// written.
TEST(ExpandSource, EachLevelsReplacingIsAppliedInnermostFirst) {
  Books b;
  b.Put("INNER.cpy", "05 (P)-DATE PIC X.\n05 Q PIC 9.\n05 (Z) PIC 9.\n05 (Y) PIC 9.\n");
  b.Put("OUTER.cpy", "COPY INNER REPLACING ==(P)== BY ==IN== ==(Z)== BY ==Q==.\n");
  // Traced by line of INNER: (P) becomes IN, and the outer (P) finds nothing left; Q becomes DAY-1
  // through the outer pair; (Z) becomes Q and then DAY-1; (Y) becomes (Z) only at the outer level,
  // after the inner pair for (Z) has run, so it stays (Z).
  const std::string prog =
      b.Put("P.cbl", "COPY OUTER REPLACING ==(P)== BY ==OUT== Q BY DAY-1 ==(Y)== BY ==(Z)==.\n");
  CopybookOptions options;
  options.folders = {b.path().string()};
  Expanded e = Expand(prog, options);
  ASSERT_TRUE(e.status.ok());
  const std::string inner = b / "INNER.cpy";
  EXPECT_NE(e.text.find("\"" + inner +
                        "\"\n05 IN-DATE PIC X.\n05 DAY-1 PIC 9.\n05 DAY-1 PIC 9.\n05 (Z) PIC 9.\n"),
            std::string::npos)
      << e.text;
}

// REPLACE applies to the text after COPY: the copybook's lines too, after their REPLACING; a
// REPLACE in a copybook holds on after it; the statements' lines are blank.
TEST(ExpandSource, AppliesReplaceStatementsToTheTextAfterCopy) {
  Books b;
  b.Put("BOOK.cpy", "SHOW (P)-DATE.\nREPLACE ALSO ==WS-DATE== BY ==WS-TIME==.\n");
  // SHOW (P)-DATE in BOOK becomes SHOW WS-DATE by REPLACING and then DISPLAY WS-DATE by REPLACE.
  // The ALSO at the end of BOOK holds after the return, so the next WS-DATE of the program becomes
  // WS-TIME, until LAST OFF takes that set away.
  const std::string prog = b.Put(
      "P.cbl",
      "REPLACE ==SHOW== BY ==DISPLAY==.\nSHOW 'SHOW' WS-DATE.\nCOPY BOOK REPLACING ==(P)== BY "
      "==WS==.\nSHOW WS-DATE.\nREPLACE LAST OFF.\nSHOW WS-DATE.\nREPLACE\n OFF. SHOW X.\n");
  CopybookOptions options;
  options.folders = {b.path().string()};
  Expanded e = Expand(prog, options);
  ASSERT_TRUE(e.status.ok());
  std::vector<std::string> text;
  for (const std::string& l : test::SplitLines(e.text)) {
    // Blank lines are kept here: each one stands for the line of a statement, and the COPY line
    // gives two, one before the copybook and one after it.
    if (l.rfind("#line", 0) != 0) text.push_back(l);
  }
  EXPECT_EQ(text,
            (std::vector<std::string>{"", "DISPLAY 'SHOW' WS-DATE.", "", "DISPLAY WS-DATE.", "", "",
                                      "DISPLAY WS-TIME.", "", "DISPLAY WS-DATE.", "", " SHOW X."}));
}

// In fixed format columns 1 to 6 and 73 to 80 are not program text, and an asterisk in column 7
// makes the line a comment. The copybook is read under the same rules as the program that copies
// it, so its sequence numbers and its comment must be gone too.
TEST(ExpandSource, ReadsEachFileInTheFormatInForceAtItsCopy) {
  Books b;
  b.Put("FIXBOOK.cpy",
        "000100* A COMMENT LINE                                                  \n"
        "000200 01  WS-DATE PIC X(8).                                            SEQ00200\n");
  const std::string prog =
      b.Put("P.cbl",
            "000100 IDENTIFICATION DIVISION.                                         SEQ00100\n"
            "000200     COPY FIXBOOK.                                                SEQ00200\n");
  CopybookOptions options;
  options.folders = {b.path().string()};
  Expanded e = Expand(prog, options, SourceFormat::kFixed);
  EXPECT_EQ(e.text.find("SEQ"), std::string::npos) << e.text;
  EXPECT_EQ(e.text.find("COMMENT"), std::string::npos) << e.text;
  // The line break directly before 01 shows that the sequence number and the indicator column were
  // removed, not blanked.
  EXPECT_NE(e.text.find("\n01  WS-DATE PIC X(8)."), std::string::npos) << e.text;
}

TEST(ExpandSource, HugeAndBinaryCopybooksAreExpandedWithoutHarm) {
  Books b;
  std::string huge;
  for (int i = 0; i < 100000; ++i) huge += "       05 F" + std::to_string(i) + " PIC X.\n";
  b.Put("HUGE.cpy", huge);
  std::string binary;
  // 7919 is odd, so each run of 256 steps yields every byte value once, zero, quotes and line ends
  // included. The line break added afterwards ends whatever line those bytes left open, so the
  // COPY BIN stands on a line of its own.
  for (int i = 0; i < 20000; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  binary += "\nCOPY BIN.\n";
  b.Put("BIN.cpy", binary);
  const std::string prog = b.Put("P.cbl", "COPY HUGE.\nCOPY BIN.\nCOPY HUGE.\n");
  CopybookOptions options;
  options.folders = {b.path().string()};
  Expanded e = Expand(prog, options);
  ASSERT_TRUE(e.status.ok());
  size_t lines = 0;
  for (char c : e.text) lines += c == '\n';
  // Two copies of 100000 lines, plus the lines of BIN and the directives. Copying HUGE a second
  // time is no cycle, because its first copy has ended by then.
  EXPECT_GT(lines, 200000u);
  // The one warning is for the COPY BIN inside BIN.cpy: the statement is still recognised after
  // the binary bytes.
  ASSERT_EQ(e.warnings.size(), 1u);
  EXPECT_NE(e.warnings[0].find("includes itself"), std::string::npos);
}

// Unlike a missing copybook, which is a warning, a program file that cannot be read makes the
// whole expansion fail.
TEST(ExpandSource, AFileThatCannotBeReadIsAnError) {
  Books b;
  Expanded e = Expand(b / "none.cbl", {});
  EXPECT_FALSE(e.status.ok());
}

}  // namespace
}  // namespace datehunt
