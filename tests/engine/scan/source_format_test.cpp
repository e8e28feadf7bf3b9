/*
 * Checks how COBOL source lines are split into program text and the rest, in fixed and free
 * format. A SourceLines object starts in a given format, sorts lines into kinds, and changes its
 * own format when it meets a source format directive, so the order of calls on one object matters.
 * MatchedText gives the text to search, or no value for a comment. DetectSourceFormat chooses a
 * format from the first lines of a file, and the last test checks how the facts found about a
 * source are written out.
 */
#include "engine/scan/source_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datehunt {
namespace {

// Gives the kinds as words so that a failed comparison prints "debug" against "code" rather than
// raw enum values.
const char* KindName(LineKind k) {
  switch (k) {
    case LineKind::kCode:
      return "code";
    case LineKind::kDebug:
      return "debug";
    case LineKind::kContinuation:
      return "continuation";
    case LineKind::kComment:
      return "comment";
    case LineKind::kDirective:
      return "directive";
  }
  // Reached only by a value that matches none of the cases above, so a new LineKind needs its own
  // case here.
  return "?";
}

// One line and the result expected from it; text is left empty for comments and directives, where
// it is not compared.
struct LineCase {
  SourceFormat format;
  std::string line;
  LineKind kind;
  std::string text;  // the program text, for the kinds that have one
};

TEST(SourceLines, ClassifiesOneLine) {
  const std::string seq = "000100";
  // Columns count from 1. In the first case the six digits and a blank fill columns 1-7, the
  // statement's 18 characters and 47 blanks make the 65 of columns 8-72, and the last eight digits
  // fall in 73-80 and are dropped. In the two cases with digits before a tab, the tab runs on to
  // column 9, so the star misses column 7 and the line stays code.
  const std::vector<LineCase> cases = {
      // Fixed: columns 8-72 are the program text; 1-6 and 73-80 are not.
      {SourceFormat::kFixed, seq + " MOVE WS-DATE TO X." + std::string(47, ' ') + "01000000",
       LineKind::kCode, "MOVE WS-DATE TO X." + std::string(47, ' ')},
      {SourceFormat::kFixed, seq + "* DATE IN A COMMENT", LineKind::kComment, ""},
      {SourceFormat::kFixed, seq + "/ DATE ON A NEW PAGE", LineKind::kComment, ""},
      {SourceFormat::kFixed, seq + "D DISPLAY WS-DATE.", LineKind::kDebug, " DISPLAY WS-DATE."},
      {SourceFormat::kFixed, seq + "d DISPLAY WS-DATE.", LineKind::kDebug, " DISPLAY WS-DATE."},
      {SourceFormat::kFixed, seq + "-    'TE REST'.", LineKind::kContinuation, "    'TE REST'."},
      {SourceFormat::kFixed, "", LineKind::kCode, ""},
      {SourceFormat::kFixed, "0001", LineKind::kCode, ""},
      {SourceFormat::kFixed, "      *", LineKind::kComment, ""},
      // An inline comment ends the text, but not inside a literal.
      {SourceFormat::kFixed, "       MOVE 1 TO X. *> DATE", LineKind::kCode, "MOVE 1 TO X. "},
      {SourceFormat::kFixed, "       MOVE \"*> DATE\" TO X.", LineKind::kCode,
       "MOVE \"*> DATE\" TO X."},
      {SourceFormat::kFixed, "       MOVE '\"' TO X. *> DATE", LineKind::kCode, "MOVE '\"' TO X. "},
      {SourceFormat::kFixed, "       *> DATE", LineKind::kComment, ""},
      // A tab advances to the next multiple of 8: column 9 here.
      {SourceFormat::kFixed, "\tMOVE DATE.", LineKind::kCode, " MOVE DATE."},
      {SourceFormat::kFixed, "0001\t* DATE", LineKind::kCode, " * DATE"},
      {SourceFormat::kFixed, "000100\t*DATE", LineKind::kCode, " *DATE"},
      {SourceFormat::kFixed, "       >>SOURCE FORMAT IS FREE", LineKind::kDirective, ""},
      {SourceFormat::kFixed, "      $SET SOURCEFORMAT\"FREE\"", LineKind::kDirective, ""},
      // Free: the whole line up to "*>".
      {SourceFormat::kFree, "MOVE WS-DATE TO X. *> DATE", LineKind::kCode, "MOVE WS-DATE TO X. "},
      {SourceFormat::kFree, "   *> DATE", LineKind::kComment, ""},
      {SourceFormat::kFree, "* DATE", LineKind::kCode, "* DATE"},
      {SourceFormat::kFree, "DISPLAY '*>' DATE.", LineKind::kCode, "DISPLAY '*>' DATE."},
      {SourceFormat::kFree, ">>D DISPLAY DATE.", LineKind::kDebug, " DISPLAY DATE."},
      {SourceFormat::kFree, "  >>SOURCE FIXED", LineKind::kDirective, ""},
      {SourceFormat::kFree, "", LineKind::kCode, ""},
  };
  for (const LineCase& c : cases) {
    // A new object for each case, because a directive case would otherwise change the format for
    // the cases after it.
    SourceLines lines(c.format, SourceOptions{});
    LineText t = lines.Classify(c.line);
    EXPECT_STREQ(KindName(t.kind), KindName(c.kind)) << c.line;
    if (t.kind != LineKind::kComment && t.kind != LineKind::kDirective) {
      EXPECT_EQ(std::string(t.text), c.text) << c.line;
    }
  }
}

TEST(SourceLines, DebugLinesAreCodeUnlessToldOtherwise) {
  SourceOptions options;
  SourceLines as_code(SourceFormat::kFixed, options);
  // The D in column 7 is not part of the text, but the blank in column 8 is. This check comes
  // before the option is changed below, so it sees the default.
  EXPECT_EQ(as_code.MatchedText("      D DISPLAY DATE."), std::string_view(" DISPLAY DATE."));
  options.debug_lines_comment = true;
  SourceLines as_comment(SourceFormat::kFixed, options);
  EXPECT_FALSE(as_comment.MatchedText("      D DISPLAY DATE.").has_value());
  EXPECT_FALSE(as_comment.MatchedText("      * DISPLAY DATE.").has_value());
  EXPECT_EQ(as_comment.MatchedText("       DISPLAY DATE."), std::string_view("DISPLAY DATE."));
}

TEST(SourceLines, TabWidthSetsTheColumns) {
  SourceOptions options;
  options.tab_width = 4;
  SourceLines lines(SourceFormat::kFixed, options);
  // With tab stops every 4 columns two tabs reach column 9, and a tab and two blanks column 7.
  EXPECT_EQ(lines.MatchedText("\t\tMOVE DATE."), std::string_view(" MOVE DATE."));
  // Here the star lands in column 7 and makes a comment; with stops every 8 columns it would land
  // in column 11 and the line would be code.
  EXPECT_FALSE(lines.MatchedText("\t  * DATE").has_value());
}

TEST(SourceLines, DirectivesSwitchTheFormatFromTheNextLine) {
  struct Step {
    std::string line;
    // The format in force once the line has been classified, which is the one the next line is
    // read in.
    SourceFormat format_after;
  };
  // The first file switches to free and back, the second time in lower case and without FORMAT IS.
  // FREEDOM shows that the format word must match whole, and >>IF that other directives leave the
  // format alone.
  const std::vector<std::vector<Step>> files = {
      {{"       >>SOURCE FORMAT IS FREE", SourceFormat::kFree},
       {"*> now free", SourceFormat::kFree},
       {">>source fixed", SourceFormat::kFixed},
       {"      * fixed again", SourceFormat::kFixed}},
      {{"      >>SOURCE FREE", SourceFormat::kFree}},
      {{"       >>SOURCE FORMAT FREE", SourceFormat::kFree}},
      {{"      $SET SOURCEFORMAT(FREE)", SourceFormat::kFree}},
      {{"       >>SOURCE FORMAT IS FREEDOM", SourceFormat::kFixed}},
      {{"       >>IF X DEFINED", SourceFormat::kFixed}},
      // Not a directive: text in a literal.
      {{"       DISPLAY '>>SOURCE FREE'.", SourceFormat::kFixed}},
  };
  for (const auto& steps : files) {
    // Kept for all steps of one file, since the format carries over from line to line, and made
    // anew for the next file.
    SourceLines lines(SourceFormat::kFixed, SourceOptions{});
    for (const Step& s : steps) {
      lines.Classify(s.line);
      EXPECT_EQ(NameOf(lines.format()), NameOf(s.format_after)) << s.line;
    }
  }
}

TEST(SourceLines, ATermSplitAcrossAContinuationIsNotJoined) {
  SourceLines lines(SourceFormat::kFixed, SourceOptions{});
  std::string first = "       01 A PIC X(80) VALUE 'ABC";
  // The text so far is 32 characters, so 38 X's are added and DA ends exactly in column 72, the
  // last one of the program text.
  first += std::string(72 - first.size() - 2, 'X') + "DA";
  auto a = lines.MatchedText(first);
  auto b = lines.MatchedText("      -    'TE'.");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->find("DATE"), std::string_view::npos);
  EXPECT_EQ(b->find("DATE"), std::string_view::npos);
}

TEST(DetectSourceFormat, DecidesFromDirectivesAndLineShapes) {
  struct Case {
    std::vector<std::string> head;
    SourceFormat expected;
  };
  // A directive ahead of the code outweighs the shapes: the fifth case has statements in column 1,
  // like the free third case, yet is fixed. In the card image case MORE starts in column 90, after
  // 7 + 12 + 70 characters. With no lines at all the answer is fixed.
  const std::vector<Case> cases = {
      {{"000100 IDENTIFICATION DIVISION.", "000200* comment", "000300 PROGRAM-ID. X."},
       SourceFormat::kFixed},
      {{"       IDENTIFICATION DIVISION.", "      *> comment", "       PROGRAM-ID. X."},
       SourceFormat::kFixed},
      {{"IDENTIFICATION DIVISION.", "PROGRAM-ID. X.", "*> comment"}, SourceFormat::kFree},
      {{"", "       >>SOURCE FORMAT IS FREE", "IDENTIFICATION DIVISION."}, SourceFormat::kFree},
      {{">>SOURCE FIXED", "IDENTIFICATION DIVISION.", "PROGRAM-ID. X."}, SourceFormat::kFixed},
      // A directive after code does not decide; the shapes do.
      {{"       IDENTIFICATION DIVISION.", "       >>SOURCE FREE", "       PROGRAM-ID. X."},
       SourceFormat::kFixed},
      // Text past column 80 is not a card image.
      {{"       MOVE A TO B." + std::string(70, ' ') + "MORE"}, SourceFormat::kFree},
      {{}, SourceFormat::kFixed},
  };
  for (const Case& c : cases) {
    // An empty head has no first line to name in the message, hence the "(empty)" branch.
    EXPECT_EQ(NameOf(DetectSourceFormat(c.head, 8)), NameOf(c.expected))
        << (c.head.empty() ? std::string("(empty)") : c.head[0]);
  }
  // One odd line in many does not make a file free.
  std::vector<std::string> mostly_fixed(30, "       MOVE A TO B.");
  // Now 1 line of 31 starts in column 1, where fixed format has its sequence number.
  mostly_fixed.push_back("IDENTIFICATION DIVISION.");
  EXPECT_EQ(DetectSourceFormat(mostly_fixed, 8), SourceFormat::kFixed);
}

TEST(ScanFormatRecord, NamesFormatEncodingLineEndsAndFile) {
  SourceFacts facts;
  facts.format = SourceFormat::kFixed;
  // This flag adds "(auto)" after the format; the one after the encoding is already part of that
  // string.
  facts.format_detected = true;
  facts.encoding = "ibm037 (auto)";
  facts.line_ends = "records of 80";
  // The first three fields are padded to 13, 21 and 17 characters. The file name comes last, so a
  // blank in it cannot shift a column.
  EXPECT_EQ(ScanFormatRecord("a b.cbl", facts),
            "fixed (auto) ibm037 (auto)        records of 80    a b.cbl");
  EXPECT_EQ(DescribeSource("a b.cbl", facts),
            "a b.cbl: fixed (auto), ibm037 (auto), records of 80");
}

}  // namespace
}  // namespace datehunt
