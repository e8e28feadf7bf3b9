// The lines that the expansion writes as cobc -E does rather than as their text: comment
// entries, PROCESS and CBL lines, $SET directives; each case as cobc 3.1 gave it.
#include "engine/source/preprocessor_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datehunt {
namespace {

// Which lines of a program (its program text, from column 8 in fixed format) are in a comment
// entry: the marks of each case, one a line, "x" for in one.
TEST(CommentEntries, FollowTheParagraphsAsCobcDoes) {
  struct Case {
    const char* what;
    bool fixed;
    std::vector<std::string> lines;
    // One character for each element of lines, so both have the same length. In the first case the
    // blank seventh line counts as in the entry, while the eleventh, text in area A that names no
    // comment paragraph, ends it.
    std::string marks;
  };
  const std::vector<Case> cases = {
      {"the paragraphs of the identification division, continued in area B",
       true,
       {"IDENTIFICATION DIVISION.", "PROGRAM-ID. P.", "AUTHOR. SOME BODY.",
        "    MORE TEXT. COPY NONE.", "INSTALLATION.", "DATE-WRITTEN. 01/02/03.", "",
        "    DATE-COMPILED.", "SECURITY. NONE. REMARKS.", "REMARKS. THIS IS", "A REMARK IN AREA A.",
        "ENVIRONMENT DIVISION.", "CONFIGURATION SECTION."},
       "..xxxxxxxx..."},
      {"any case, in area B, without a period; DATE-MODIFIED",
       true,
       {"    author. X.", "MORE.", "DATE-WRITTEN", "    01/02/03.", "DATE-MODIFIED. Y."},
       "x.xxx"},
      {"after another division header only on the line after it",
       true,
       {"PROCEDURE DIVISION.", "AUTHOR. X.", "    Y.", "Z.", "REMARKS.", "    DISPLAY 1."},
       ".xx..."},
      {"a paragraph after a division header ends the place of comment entries",
       true,
       {"PROCEDURE DIVISION.", "MAIN.", "AUTHOR. X.", "ID DIVISION.", "PROGRAM-ID. Q.", "OTHER. Q.",
        "AUTHOR. Y."},
       "......x"},
      {"blank lines do not count as the line after the header",
       true,
       {"ENVIRONMENT DIVISION.", "", "SECURITY. X.", "CONFIGURATION SECTION.", "AUTHOR."},
       "..x.."},
      {"the word elsewhere on a line is program text",
       true,
       {"DISPLAY \"X\" AUTHOR.", "MOVE 1 TO X. AUTHOR. X", "AUTHORS. X."},
       "..."},
      {"free format: only the line of the word",
       false,
       {"IDENTIFICATION DIVISION.", "PROGRAM-ID. P.", "AUTHOR. SOME BODY.", "  MORE TEXT.",
        "   DATE-WRITTEN. X.", "DATA DIVISION."},
       "..x.x."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whether a line is in an entry depends on the lines before it, so each case starts with a new
    // object and feeds it every line in order, blank ones too.
    CommentEntries entries;
    std::string marks;
    for (const std::string& l : c.lines) marks += entries.InEntry(l, c.fixed) ? 'x' : '.';
    EXPECT_EQ(marks, c.marks);
  }
}

// The word has to come first on the line, after any blanks, in either case, and be whole:
// "PROCESS." counts, but CBLX does not, nor does PROCESS-A after PERFORM.
TEST(IsOptionsLine, PROCESSAndCBLLinesOnly) {
  for (const char* yes : {"CBL LIST,MAP", "PROCESS XREF", "  process", "PROCESS."}) {
    EXPECT_TRUE(IsOptionsLine(yes)) << yes;
  }
  for (const char* no : {"DISPLAY \"PROCESS\".", "PERFORM PROCESS-A.", "CBLX", ""}) {
    EXPECT_FALSE(IsOptionsLine(no)) << no;
  }
}

TEST(SetDirectiveLines, OptionsAndConstantsAsCobcWritesThem) {
  struct Case {
    std::string directive;
    // Empty where the directive leaves nothing in the output, as for SOURCEFORMAT or a directive
    // other than SET.
    std::vector<std::string> lines;
  };
  // Each option gets a line of its own, with its case kept and one blank put between name and
  // value: OSVS"1" becomes OSVS "1". SOURCEFORMAT is dropped together with its value, yet an
  // option after it is still written. CONSTANT turns the name and value that follow into one
  // #DEFLIT line.
  const std::vector<Case> cases = {
      {"$SET ANS85 NOSEQCHECK", {"#OPTION ANS85", "#OPTION NOSEQCHECK"}},
      {"$SET OSVS\"1\" MF(7)", {"#OPTION OSVS \"1\"", "#OPTION MF (7)"}},
      {"$set ans85 Dialect\"mf\"", {"#OPTION ans85", "#OPTION Dialect \"mf\""}},
      {"$SET NOANS85  OSVS (1)", {"#OPTION NOANS85", "#OPTION OSVS (1)"}},
      {"$SET SOURCEFORMAT(FIXED)", {}},
      {"$SET sourceformat\"fixed\" ANS85", {"#OPTION ANS85"}},
      {"$SET CONSTANT XX \"1\"", {"#DEFLIT XX \"1\""}},
      {" >>SET CONSTANT Y 12", {"#DEFLIT Y 12"}},
      {">>SET ANS85 *> a comment", {"#OPTION ANS85"}},
      {">>SOURCE FREE", {}},
      {"$DISPLAY hello", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetDirectiveLines(c.directive), c.lines) << c.directive;
  }
  // Only blanks may stand before $SET, and the word must end there, which rules out $SETX.
  EXPECT_TRUE(IsSetDirective("   $SET MF"));
  EXPECT_FALSE(IsSetDirective("$SETX"));
  EXPECT_FALSE(IsSetDirective("MOVE $SET"));
}

}  // namespace
}  // namespace datehunt
