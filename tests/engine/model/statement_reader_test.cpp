// The statements of procedure divisions: the operands and roles of each verb family, the
// relations of conditions, what is not understood, and inputs that are large or broken.
#include "engine/model/statement_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model_reader.h"
#include "engine/model/procedure_reader.h"
#include "engine/model/statement_parser.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// Source text of a procedure division is read into statements, and each statement is turned into
// one line of text that a test can compare at a glance. Read numbers the lines and passes them to
// the reader between Begin and End, Texts renders the statements of the resulting model through
// Text and RefText, and Check compares them with the expected lists. Check also demands that
// nothing was skipped as not understood. Tests of skipped or very large input call Read and look
// at the model's counts, operands and line numbers themselves.
std::string RefText(const Reference& r) {
  std::string t;
  if (!r.register_of.empty()) t += r.register_of + " OF ";
  if (r.kind == Reference::Kind::kFunction) t += "FUNCTION ";
  t += r.name;
  // Qualifiers print with OF whichever word the source used, in source order: YY OF WS-DATE IN
  // WS-REC becomes YY OF WS-DATE OF WS-REC.
  for (const std::string& q : r.qualifiers) t += " OF " + q;
  // A function gets its brackets even without arguments. FUNCTION CURRENT-DATE (1:8) prints as
  // CURRENT-DATE[](1:8), which shows that the parentheses were read as reference modification and
  // not as an argument list.
  if (r.kind == Reference::Kind::kFunction) {
    t += "[";
    for (size_t i = 0; i < r.arguments.size(); ++i) {
      // Arguments are references themselves, so a nested function call prints through the same
      // code at any depth.
      t += (i ? "," : "") + RefText(r.arguments[i]);
    }
    t += "]";
  }
  // Subscripts are plain strings, not references. The comma shows where the reader split them: TBL
  // (I + 1 J) gives TBL(I + 1,J), two subscripts, the first an expression kept whole.
  if (!r.subscripts.empty()) {
    t += "(";
    for (size_t i = 0; i < r.subscripts.size(); ++i) t += (i ? "," : "") + r.subscripts[i];
    t += ")";
  }
  // The flag decides, not the length, because the length may be left out: WS-DATE (5:) has an
  // empty one and prints as (5:).
  if (r.modified) t += "(" + r.start + ":" + r.length + ")";
  return t;
}

// "VERB detail: role REF [mode], ... | L op R; ..."
std::string Text(const Statement& s) {
  std::string t = s.verb;
  if (!s.detail.empty()) t += " " + s.detail;
  t += ":";
  for (const Operand& o : s.operands) {
    // The explicit std::string is needed, since a literal cannot be added to a character pointer
    // or a string_view.
    t += " " + std::string(NameOf(o.role)) + " " + RefText(o.ref);
    if (!o.mode.empty()) t += " [" + o.mode + "]";
  }
  // A side of a comparison is a half-open range of indexes into the operands and may hold several
  // of them. (A + 1) < B prints as A 1 < B, as the arithmetic operator and the parentheses are no
  // operands.
  auto range = [&](size_t b, size_t e) {
    std::string r;
    for (size_t i = b; i < e; ++i) r += (i > b ? " " : "") + RefText(s.operands[i].ref);
    return r;
  };
  // The bar appears only before the first comparison, so a condition without a relation, such as
  // WS-DATE IS NUMERIC, prints its operands and no bar.
  for (size_t i = 0; i < s.comparisons.size(); ++i) {
    const Comparison& c = s.comparisons[i];
    t += (i ? "; " : " | ") + range(c.left_begin, c.left_end) + " " + c.op + " " +
         range(c.right_begin, c.right_end);
  }
  return t;
}

// The model of the procedure division BODY, which begins on line 5.
ProgramModel Read(const std::string& body) {
  ProgramModel model;
  ProcedureStatements reader;
  reader.Begin(model);
  const std::string all = "\n\n\nPROCEDURE DIVISION.\n" + body;
  // The view points into the string above, which has to stay alive and unchanged while the loop
  // cuts lines off the front.
  std::string_view text = all;
  uint64_t line = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    reader.Line(text.substr(0, end), {"t.cbl", ++line, ""});
    // Without this exit the last line would never end: npos + 1 wraps to 0, nothing would be
    // removed, and the same text would be read again.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // Only End tells the reader that no more lines come. The case "move ws-a to ws-b" has no closing
  // period, and its statement is still expected in the model.
  reader.End();
  return model;
}

// The model is gone on return, so the number of skipped statements is handed out through the
// pointer, which may be null when the caller has no use for it.
std::vector<std::string> Texts(const std::string& body, uint64_t* not_understood = nullptr) {
  std::vector<std::string> out;
  const ProgramModel model = Read(body);
  for (const Statement& s : model.statements) out.push_back(Text(s));
  if (not_understood != nullptr) *not_understood = model.statements_not_understood;
  return out;
}

// The list holds every statement expected from the body, in source order. An empty list means that
// the body was understood but recorded nothing, as with EXEC CICS RETURN.
struct Case {
  const char* body;
  std::vector<std::string> statements;
};

// EXPECT lets the remaining cases run after a failure, and the body is printed to tell which one
// failed. The second check keeps a short or empty list from passing when a statement was in fact
// skipped.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    uint64_t not_understood = 0;
    EXPECT_EQ(Texts(c.body, &not_understood), c.statements) << c.body;
    EXPECT_EQ(not_understood, 0U) << c.body;
  }
}

// Names come out in upper case whatever the source has, a sign belongs to its number (-1.5 is one
// source), and a blank before a parenthesis changes nothing. The last case has no period between
// its two MOVEs: the second verb alone ends the first statement.
TEST(StatementReaderTest, MovesAndReferences) {
  // An expression as a function argument is split into its operands, unlike a subscript:
  // INTEGER-OF-DATE(D) + 30 becomes two arguments, the inner call and 30.
  Check({
      {"MOVE WS-A TO WS-B WS-C.", {"MOVE: source WS-A target WS-B target WS-C"}},
      {"move ws-a to ws-b", {"MOVE: source WS-A target WS-B"}},
      {"MOVE CORRESPONDING IN-REC TO OUT-REC.",
       {"MOVE CORRESPONDING: source IN-REC target OUT-REC"}},
      {"MOVE CORR A TO B.", {"MOVE CORRESPONDING: source A target B"}},
      {"MOVE WS-DATE(1:4) TO WS-YEAR.", {"MOVE: source WS-DATE(1:4) target WS-YEAR"}},
      {"MOVE WS-DATE (5:) TO X.", {"MOVE: source WS-DATE(5:) target X"}},
      {"MOVE YY OF WS-DATE IN WS-REC TO X.", {"MOVE: source YY OF WS-DATE OF WS-REC target X"}},
      {"MOVE TBL-DATE(WS-I, 2)(1:2) TO X.", {"MOVE: source TBL-DATE(WS-I,2)(1:2) target X"}},
      {"MOVE TBL (I + 1 J) TO X.", {"MOVE: source TBL(I + 1,J) target X"}},
      {"MOVE TBL(I OF G) TO X.", {"MOVE: source TBL(I OF G) target X"}},
      {"MOVE 'ABC' TO X. MOVE 19 TO Y. MOVE -1.5 TO Z.",
       {"MOVE: source 'ABC' target X", "MOVE: source 19 target Y", "MOVE: source -1.5 target Z"}},
      {"MOVE ZEROS TO X. MOVE ALL '*' TO Y. MOVE X\"F0\" TO Z.",
       {"MOVE: source ZEROS target X", "MOVE: source ALL '*' target Y",
        "MOVE: source X\"F0\" target Z"}},
      {"MOVE 'IT''S' TO X.", {"MOVE: source 'IT''S' target X"}},
      {"MOVE LENGTH OF WS-REC TO WS-LEN.", {"MOVE: source LENGTH OF WS-REC target WS-LEN"}},
      {"MOVE FUNCTION CURRENT-DATE (1:8) TO WS-TODAY.",
       {"MOVE: source FUNCTION CURRENT-DATE[](1:8) target WS-TODAY"}},
      {"MOVE FUNCTION INTEGER-OF-DATE(WS-DATE) TO WS-DAYS.",
       {"MOVE: source FUNCTION INTEGER-OF-DATE[WS-DATE] target WS-DAYS"}},
      {"MOVE FUNCTION DATE-OF-INTEGER(FUNCTION INTEGER-OF-DATE(D) + 30) TO E.",
       {"MOVE: source FUNCTION DATE-OF-INTEGER[FUNCTION INTEGER-OF-DATE[D],30] target E"}},
      {"MOVE A TO B\n    MOVE C TO D", {"MOVE: source A target B", "MOVE: source C target D"}},
  });
}

// GIVING changes the roles. In SUBTRACT 1900 FROM WS-YEAR the field is read and written, hence
// source-target, but in SUBTRACT A FROM B GIVING C the field B is only read and C only written. A
// REMAINDER field is a further target.
TEST(StatementReaderTest, Arithmetic) {
  // Words of a ROUNDED phrase are passed over without ending the list of receivers: after ROUNDED
  // MODE IS NEAREST-EVEN, Y is still a source-target. A statement inside ON SIZE ERROR follows its
  // outer one in the same flat list.
  Check({
      {"COMPUTE WS-AGE = WS-YEAR - BIRTH-YEAR.",
       {"COMPUTE: target WS-AGE source WS-YEAR source BIRTH-YEAR"}},
      {"COMPUTE X ROUNDED Y = (A + B) * 2 ** C / FUNCTION MOD(D 7).",
       {"COMPUTE: target X target Y source A source B source 2 source C source "
        "FUNCTION MOD[D,7]"}},
      {"ADD 1 TO WS-COUNT.", {"ADD: source 1 source-target WS-COUNT"}},
      {"ADD A B TO C D ROUNDED.", {"ADD: source A source B source-target C source-target D"}},
      {"ADD A TO B GIVING C.", {"ADD: source A source B target C"}},
      {"ADD A B GIVING C.", {"ADD: source A source B target C"}},
      {"ADD CORR A TO B.", {"ADD CORRESPONDING: source A source-target B"}},
      {"ADD 1 TO X ROUNDED MODE IS NEAREST-EVEN Y.",
       {"ADD: source 1 source-target X source-target Y"}},
      {"SUBTRACT 1900 FROM WS-YEAR.", {"SUBTRACT: source 1900 source-target WS-YEAR"}},
      {"SUBTRACT A FROM B GIVING C ON SIZE ERROR MOVE 0 TO C END-SUBTRACT.",
       {"SUBTRACT: source A source B target C", "MOVE: source 0 target C"}},
      {"MULTIPLY 12 BY WS-MONTHS.", {"MULTIPLY: source 12 source-target WS-MONTHS"}},
      {"MULTIPLY A BY B GIVING C.", {"MULTIPLY: source A source B target C"}},
      {"DIVIDE 4 INTO WS-YEAR GIVING Q REMAINDER R.",
       {"DIVIDE: source 4 source WS-YEAR target Q target R"}},
      {"DIVIDE WS-YEAR BY 4 GIVING Q REMAINDER R.",
       {"DIVIDE: source WS-YEAR source 4 target Q target R"}},
      {"DIVIDE 2 INTO X.", {"DIVIDE: source 2 source-target X"}},
  });
}

// SET ... TO overwrites the field and makes it a target, while UP BY needs the old value and makes
// it a source-target. For INITIALIZE only the values after BY are sources. The category words and
// the FILLER, VALUE and DEFAULT phrases leave no operand.
TEST(StatementReaderTest, InitializeAndSet) {
  Check({
      {"INITIALIZE WS-REC WS-TOTALS.", {"INITIALIZE: target WS-REC target WS-TOTALS"}},
      {"INITIALIZE WS-REC REPLACING NUMERIC DATA BY ZERO ALPHANUMERIC DATA BY SPACES.",
       {"INITIALIZE: target WS-REC source ZERO source SPACES"}},
      {"INITIALIZE WS-REC WITH FILLER ALL TO VALUE THEN TO DEFAULT.",
       {"INITIALIZE: target WS-REC"}},
      {"SET WS-IDX TO 1.", {"SET: target WS-IDX source 1"}},
      {"SET DATE-VALID TO TRUE.", {"SET: target DATE-VALID source TRUE"}},
      {"SET WS-IDX UP BY 1.", {"SET: source-target WS-IDX source 1"}},
      {"SET ADDRESS OF LK-REC TO WS-PTR.", {"SET: target ADDRESS OF LK-REC source WS-PTR"}},
  });
}

// An abbreviated relation is written out with the subject, and if need be the operator, of the one
// before: A = B OR C gives A = B; A = C. NOT belongs to its own relation only, so A NOT EQUAL TO B
// AND > C ends in a plain A > C. A NOT before a parenthesis is not carried into the relations
// inside.
TEST(StatementReaderTest, Conditions) {
  // Each WHEN repeats the subject of its EVALUATE, and a range becomes two relations: WHEN 1 THRU
  // 3 gives WS-MM >= 1; WS-MM <= 3. What has no operand is not recorded, such as EVALUATE TRUE,
  // WHEN OTHER or PERFORM P-1. A number after PERFORM is a paragraph name unless TIMES follows:
  // PERFORM 100 THRU 199 records nothing, PERFORM 3 TIMES has the source 3.
  Check({
      {"IF WS-YEAR > 1999 MOVE 1 TO X END-IF.",
       {"IF: compared WS-YEAR compared 1999 | WS-YEAR > 1999", "MOVE: source 1 target X"}},
      {"IF A = B OR C\n  CONTINUE.", {"IF: compared A compared B compared C | A = B; A = C"}},
      {"IF A NOT EQUAL TO B AND > C THEN CONTINUE.",
       {"IF: compared A compared B compared C | A NOT = B; A > C"}},
      {"IF A IS GREATER THAN OR EQUAL TO B CONTINUE.", {"IF: compared A compared B | A >= B"}},
      {"IF (A + 1) < B AND C <= D CONTINUE.",
       {"IF: compared A compared 1 compared B compared C compared D | A 1 < B; C <= D"}},
      {"IF NOT (WS-MM < 1 OR WS-MM > 12) CONTINUE.",
       {"IF: compared WS-MM compared 1 compared WS-MM compared 12 | WS-MM < 1; WS-MM > 12"}},
      {"IF WS-DATE IS NUMERIC AND DATE-OK CONTINUE.", {"IF: compared WS-DATE compared DATE-OK"}},
      {"IF X IS NOT POSITIVE NEXT SENTENCE ELSE MOVE 1 TO X.",
       {"IF: compared X", "MOVE: source 1 target X"}},
      {"IF WS-DATE(1:2) = '19' CONTINUE.",
       {"IF: compared WS-DATE(1:2) compared '19' | WS-DATE(1:2) = '19'"}},
      {"IF FUNCTION MOD(Y, 4) = 0 CONTINUE.",
       {"IF: compared FUNCTION MOD[Y,4] compared 0 | FUNCTION MOD[Y,4] = 0"}},
      {"EVALUATE WS-MM WHEN 1 THRU 3 MOVE 1 TO Q WHEN 4 CONTINUE WHEN OTHER CONTINUE "
       "END-EVALUATE.",
       {"EVALUATE: compared WS-MM",
        "WHEN: compared WS-MM compared 1 compared 3 | WS-MM >= 1; WS-MM <= 3",
        "MOVE: source 1 target Q", "WHEN: compared WS-MM compared 4 | WS-MM = 4"}},
      {"EVALUATE TRUE WHEN WS-YY < 50 MOVE 20 TO CC WHEN ANY CONTINUE END-EVALUATE.",
       {"WHEN: compared WS-YY compared 50 | WS-YY < 50", "MOVE: source 20 target CC"}},
      {"EVALUATE A ALSO B WHEN 1 ALSO NOT 2 CONTINUE END-EVALUATE.",
       {"EVALUATE: compared A compared B",
        "WHEN: compared A compared 1 compared B compared 2 | A = 1; B NOT = 2"}},
      {"PERFORM 100-LOOP UNTIL WS-EOF = 'Y'.",
       {"PERFORM: compared WS-EOF compared 'Y' | WS-EOF = 'Y'"}},
      {"PERFORM VARYING I FROM 1 BY 1 UNTIL I > 12 OR TBL-DATE(I) = SPACES\n  CONTINUE\n"
       "END-PERFORM.",
       {"PERFORM: source-target I source 1 source 1 compared I compared 12 compared TBL-DATE(I) "
        "compared SPACES | I > 12; TBL-DATE(I) = SPACES"}},
      {"PERFORM A-PARA THRU A-EXIT VARYING I FROM 1 BY 1 UNTIL I > N AFTER J FROM 1 BY 1 UNTIL "
       "J > M.",
       {"PERFORM: source-target I source 1 source 1 compared I compared N source-target J "
        "source 1 source 1 compared J compared M | I > N; J > M"}},
      {"PERFORM WS-N TIMES CONTINUE END-PERFORM. PERFORM P-1. PERFORM WITH TEST AFTER UNTIL "
       "A = 1 CONTINUE END-PERFORM.",
       {"PERFORM: source WS-N", "PERFORM: compared A compared 1 | A = 1"}},
      {"PERFORM 100 THRU 199. PERFORM 200 UNTIL X > 0. PERFORM 3 TIMES CONTINUE END-PERFORM. "
       "PERFORM T(I) TIMES.",
       {"PERFORM: compared X compared 0 | X > 0", "PERFORM: source 3", "PERFORM: source T(I)"}},
      {"SEARCH TBL VARYING IX AT END MOVE 0 TO X WHEN TBL-KEY(IX) = WS-KEY MOVE 1 TO X "
       "END-SEARCH.",
       {"SEARCH: source TBL source-target IX", "MOVE: source 0 target X",
        "WHEN: compared TBL-KEY(IX) compared WS-KEY | TBL-KEY(IX) = WS-KEY",
        "MOVE: source 1 target X"}},
  });
}

// What ACCEPT reads FROM goes into the detail, so DATE YYYYMMDD is no operand. Statements under AT
// END follow the READ as entries of their own. A field that is counted up or moved along, like a
// POINTER or TALLYING field, is a source-target.
TEST(StatementReaderTest, InputOutputAndStrings) {
  // DELIMITED BY SIZE gives no delimiter operand, as SIZE is a keyword there and not a value. The
  // role of the field INSPECT works on depends on the phrase: TALLYING only reads it, REPLACING
  // and CONVERTING also change it.
  Check({
      {"ACCEPT WS-TODAY FROM DATE.", {"ACCEPT DATE: target WS-TODAY"}},
      {"ACCEPT WS-TODAY FROM DATE YYYYMMDD.", {"ACCEPT DATE YYYYMMDD: target WS-TODAY"}},
      {"ACCEPT WS-JUL FROM DAY YYYYDDD. ACCEPT WS-DOW FROM DAY-OF-WEEK. ACCEPT T FROM TIME.",
       {"ACCEPT DAY YYYYDDD: target WS-JUL", "ACCEPT DAY-OF-WEEK: target WS-DOW",
        "ACCEPT TIME: target T"}},
      {"ACCEPT WS-IN.", {"ACCEPT: target WS-IN"}},
      {"DISPLAY 'ON ' WS-TODAY UPON CONSOLE WITH NO ADVANCING. DISPLAY WS-A WS-B (1:2).",
       {"DISPLAY: source 'ON ' source WS-TODAY", "DISPLAY: source WS-A source WS-B(1:2)"}},
      {"READ IN-FILE INTO WS-REC AT END SET EOF TO TRUE NOT AT END ADD 1 TO N END-READ.",
       {"READ: file IN-FILE target WS-REC", "SET: target EOF source TRUE",
        "ADD: source 1 source-target N"}},
      {"READ M-FILE NEXT RECORD INTO WS-REC KEY IS M-KEY INVALID KEY CONTINUE.",
       {"READ: file M-FILE target WS-REC source M-KEY"}},
      {"WRITE OUT-REC FROM WS-LINE AFTER ADVANCING 2 LINES.",
       {"WRITE: target OUT-REC source WS-LINE source 2"}},
      {"REWRITE M-REC FROM WS-REC INVALID KEY CONTINUE END-REWRITE.",
       {"REWRITE: target M-REC source WS-REC"}},
      {"RETURN SORT-FILE INTO WS-REC AT END CONTINUE.", {"RETURN: file SORT-FILE target WS-REC"}},
      {"RELEASE SORT-REC FROM WS-REC.", {"RELEASE: target SORT-REC source WS-REC"}},
      {"STRING WS-YYYY DELIMITED BY SIZE '-' WS-MM DELIMITED BY ' ' INTO WS-OUT WITH POINTER P.",
       {"STRING: source WS-YYYY source '-' source WS-MM delimiter ' ' target WS-OUT "
        "source-target P"}},
      {"UNSTRING WS-IN DELIMITED BY '/' OR ALL SPACE INTO WS-MM DELIMITER IN D1 COUNT IN C1 "
       "WS-DD WS-YY TALLYING IN T.",
       {"UNSTRING: source WS-IN delimiter '/' delimiter SPACE target WS-MM target D1 target C1 "
        "target WS-DD target WS-YY source-target T"}},
      {"INSPECT WS-DATE TALLYING N FOR ALL '/' BEFORE INITIAL SPACE.",
       {"INSPECT: source WS-DATE source-target N source '/' source SPACE"}},
      {"INSPECT WS-DATE REPLACING ALL '/' BY '-'.",
       {"INSPECT: source-target WS-DATE source '/' source '-'"}},
      {"INSPECT WS-DATE CONVERTING 'abc' TO 'ABC'.",
       {"INSPECT: source-target WS-DATE source 'abc' source 'ABC'"}},
  });
}

// A passing mode holds for the arguments after it until another is named, and REFERENCE applies
// when none is. OMITTED passes no field and leaves no operand. In EXEC SQL only names after a
// colon count, not columns or tables: those after INTO are targets, an indicator such as WS-IND
// included, and the others are sources.
TEST(StatementReaderTest, CallsAndEmbeddedCode) {
  // The mode of an EXEC CICS operand is the name of its option, and its role depends on the
  // command as well: ABSTIME is a target of ASKTIME, which fills it, but a source of FORMATTIME. A
  // colon inside an SQL comment names nothing, and :REC.WS-D is turned round into WS-D OF REC.
  Check({
      {"CALL 'DATECONV' USING WS-DATE BY CONTENT WS-FMT BY VALUE WS-N RETURNING WS-RC.",
       {"CALL: program 'DATECONV' argument WS-DATE [REFERENCE] argument WS-FMT [CONTENT] "
        "argument WS-N [VALUE] target WS-RC"}},
      {"CALL WS-PGM USING BY REFERENCE A OMITTED ADDRESS OF B ON EXCEPTION CONTINUE END-CALL.",
       {"CALL: program WS-PGM argument A [REFERENCE] argument ADDRESS OF B [REFERENCE]"}},
      {"EXEC SQL SELECT BIRTH_DT, HIRE_DT INTO :WS-BIRTH, :WS-HIRE:WS-IND FROM EMP WHERE "
       "ID = :WS-ID END-EXEC.",
       {"EXEC SQL SELECT: target WS-BIRTH target WS-HIRE target WS-IND source WS-ID"}},
      {"EXEC SQL\n  -- a comment :X\n  UPDATE T SET D = :REC.WS-D\nEND-EXEC",
       {"EXEC SQL UPDATE: source WS-D OF REC"}},
      {"EXEC CICS ASKTIME ABSTIME(WS-ABS) END-EXEC.",
       {"EXEC CICS ASKTIME: target WS-ABS [ABSTIME]"}},
      {"EXEC CICS FORMATTIME ABSTIME(WS-ABS) YYYYMMDD(WS-DATE) DATESEP('-') TIME(WS-T) "
       "END-EXEC.",
       {"EXEC CICS FORMATTIME: source WS-ABS [ABSTIME] target WS-DATE [YYYYMMDD] "
        "argument '-' [DATESEP] target WS-T [TIME]"}},
      {"EXEC CICS READ FILE('CUST') INTO(WS-REC) RIDFLD(WS-KEY) LENGTH(LENGTH OF WS-REC) "
       "RESP(WS-RESP) END-EXEC.",
       {"EXEC CICS READ: argument 'CUST' [FILE] target WS-REC [INTO] argument WS-KEY [RIDFLD] "
        "argument LENGTH OF WS-REC [LENGTH] target WS-RESP [RESP]"}},
      {"EXEC CICS RETURN END-EXEC.", {}},
      {"EXEC SQL DELETE FROM CARDDEMO.TRANSACTION_TYPE WHERE TR_TYPE = :WS-T END-EXEC.",
       {"EXEC SQL DELETE: source WS-T"}},
      {"EXEC DLI GU USING PCB(PAUT-PCB-NUM) SEGMENT (ROOT) INTO (WS-SEG) WHERE (KEY = WS-K) "
       "END-EXEC.",
       {"EXEC DLI GU: argument PAUT-PCB-NUM [PCB] argument ROOT [SEGMENT] target WS-SEG [INTO]"}},
      {"CALL STATIC \"curs_set\" USING BY VALUE V RETURNING W.",
       {"CALL: program \"curs_set\" argument V [VALUE] target W"}},
  });
}

// Names that begin like a scope terminator or stand where a keyword may, and the phrases of
// other compilers, are read as what they are.
TEST(StatementReaderTest, NamesAndDialects) {
  // YYYYMMDD is a keyword after ACCEPT ... FROM DATE but an ordinary target here. WHEN > 5 has
  // only half a relation and takes its left side from the EVALUATE. ACCEPT OMITTED is understood,
  // yet has no operand to record.
  Check({
      {"IF END-OF-FILE = 'N' MOVE 'Y' TO END-OF-FILE END-IF.",
       {"IF: compared END-OF-FILE compared 'N' | END-OF-FILE = 'N'",
        "MOVE: source 'Y' target END-OF-FILE"}},
      {"MOVE FUNCTION CURRENT-DATE(1:8) TO YYYYMMDD.",
       {"MOVE: source FUNCTION CURRENT-DATE[](1:8) target YYYYMMDD"}},
      {"EVALUATE WS-DOW WHEN = 0 CONTINUE WHEN > 5 CONTINUE END-EVALUATE.",
       {"EVALUATE: compared WS-DOW", "WHEN: compared WS-DOW compared 0 | WS-DOW = 0",
        "WHEN: compared WS-DOW compared 5 | WS-DOW > 5"}},
      {"ACCEPT WS-KEY AT 0101 WITH NO-ECHO AUTO SIZE 0 ON EXCEPTION CONTINUE END-ACCEPT.",
       {"ACCEPT: target WS-KEY"}},
      {"ACCEPT OMITTED WITH AUTO TIMEOUT 1.", {}},
  });
}

// Statements not understood are skipped to the next verb or period, counted, and kept by their
// first words; what follows them is read.
TEST(StatementReaderTest, NotUnderstood) {
  // Here first is the kept text of the first skipped statement, and statements lists what was
  // still read around it.
  struct Bad {
    const char* body;
    uint64_t count;
    std::string first;
    std::vector<std::string> statements;
  };
  // The kept text is joined from the words read, not copied: A(1 comes back as A ( 1, and :X loses
  // its colon. The SQL case lacks END-EXEC, so the period has to end it. The MOVE after it shows
  // that A(1:2) is again read as reference modification. Odd bytes at the end of a valid MOVE make
  // the whole statement not understood.
  const std::vector<Bad> cases = {
      {"MOVE TO X. MOVE A TO B.", 1, "MOVE TO X", {"MOVE: source A target B"}},
      {"FROB A B C MOVE A TO B.", 1, "FROB A B C", {"MOVE: source A target B"}},
      {"MOVE A(1 TO B. MOVE C TO D.", 1, "MOVE A ( 1 TO B", {"MOVE: source C target D"}},
      {"COMPUTE X = . ADD 1 TO Y.", 1, "COMPUTE X =", {"ADD: source 1 source-target Y"}},
      {"EXEC SQL SELECT 1 INTO :X FROM T. MOVE A(1:2) TO B.",
       1,
       "EXEC SQL SELECT 1 INTO X FROM T",
       {"MOVE: source A(1:2) target B"}},
      {"WHEN A = B MOVE A TO B.", 1, "WHEN A = B", {"MOVE: source A target B"}},
      {"MOVE A TO B \x01\x02\xff MOVE C TO D.",
       1,
       "MOVE A TO B \x01\x02\xff",
       {"MOVE: source C target D"}},
  };
  for (const Bad& c : cases) {
    const ProgramModel model = Read(c.body);
    EXPECT_EQ(model.statements_not_understood, c.count) << c.body;
    // ASSERT and not EXPECT, because the next lines read element 0, which an empty list does not
    // have.
    ASSERT_FALSE(model.not_understood.empty()) << c.body;
    EXPECT_EQ(model.not_understood[0].text, c.first) << c.body;
    EXPECT_EQ(model.not_understood[0].where.line, 5U) << c.body;
    std::vector<std::string> texts;
    for (const Statement& s : model.statements) texts.push_back(Text(s));
    EXPECT_EQ(texts, c.statements) << c.body;
  }
  // Many are counted; the first few are kept.
  std::string many;
  // The count goes on to 100 while the kept texts stop at the limit, so a long run of unknown
  // input does not fill the model.
  for (int i = 0; i < 100; ++i) many += "FROB " + std::to_string(i) + ".\n";
  const ProgramModel model = Read(many);
  EXPECT_EQ(model.statements_not_understood, 100U);
  EXPECT_EQ(model.not_understood.size(), kMaxNotUnderstoodKept);
}

// Large and broken inputs are read whole: a statement of 10,000 operands, a period missing
// for 50,000 lines, 1,000,000 lines, nesting deeper than is followed.
TEST(StatementReaderTest, LargeInputs) {
  std::string wide = "MOVE A TO";
  for (int i = 0; i < 10000; ++i) wide += " T" + std::to_string(i);
  wide += ".\nIF A = B";
  for (int i = 0; i < 10000; ++i) wide += " OR C" + std::to_string(i);
  wide += " CONTINUE.\n";
  ProgramModel p = Read(wide);
  ASSERT_EQ(p.statements.size(), 2U);
  // One source and 10,000 targets. The IF likewise has A = B and one written-out relation for each
  // of its 10,000 OR parts.
  EXPECT_EQ(p.statements[0].operands.size(), 10001U);
  EXPECT_EQ(p.statements[1].comparisons.size(), 10001U);

  std::string no_period;
  for (int i = 0; i < 50000; ++i) no_period += "    MOVE A TO B\n";
  p = Read(no_period);
  EXPECT_EQ(p.statements.size(), 50000U);
  EXPECT_EQ(p.statements.back().where.line, 50004U);

  // None of the 50,001 parentheses is closed. The period has to end the statement all the same, so
  // that it counts as one and the MOVE behind it is read.
  std::string open_paren = "MOVE A(";
  for (int i = 0; i < 50000; ++i) open_paren += "1 (\n";
  p = Read(open_paren + ". MOVE A TO B.");
  EXPECT_EQ(p.statements_not_understood, 1U);
  EXPECT_EQ(p.statements.size(), 1U);

  // The parentheses balance, so no missing one explains why this statement is not understood.
  std::string deep = "MOVE ";
  for (int i = 0; i < 1000; ++i) deep += "FUNCTION F(";
  deep += std::string(1000, ')') + " TO B.";
  p = Read(deep);
  EXPECT_EQ(p.statements_not_understood, 1U);

  std::string binary;
  // As 131 is odd, every 256 steps in a row yield each byte value once, line feeds and quotes
  // among them.
  for (int i = 0; i < 100000; ++i) binary += static_cast<char>((i * 131) % 256);
  p = Read(binary + "\nMOVE A TO B.");
  // How much of the noise passes for statements is left open. Only the MOVE on the line after it
  // must be found, as the last one.
  ASSERT_FALSE(p.statements.empty());
  EXPECT_EQ(p.statements.back().verb, "MOVE");

  std::string million;
  million.reserve(20'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    // Even lines are ADD statements without a period, odd ones a name with a period. Only the
    // 500,000 ADDs may show up as statements, and the names must not count as not understood.
    million += i % 2 == 0 ? "ADD 1 TO N\n" : "P" + std::to_string(i) + ".\n";
  }
  p = Read(million);
  EXPECT_EQ(p.statements.size(), 500000U);
  EXPECT_EQ(p.statements_not_understood, 0U);
}

// Verbs, phrase words and scope terminators are all keywords. X is none, although it can also
// begin a literal such as X"F0".
TEST(StatementReaderTest, KeywordsAreNoOperands) {
  for (const char* w : {"TO", "FROM", "GIVING", "WHEN", "MOVE", "END-IF", "THRU", "OF"}) {
    EXPECT_TRUE(IsKeyword(w)) << w;
  }
  for (const char* w : {"WS-DATE", "DATE-OK", "X"}) EXPECT_FALSE(IsKeyword(w)) << w;
}

}  // namespace
}  // namespace datehunt
