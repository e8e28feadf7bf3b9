/*
 * Checks how lines of COBOL source are classified in fixed and free format, how a file's format is
 * detected, and how the facts of a scan are written as a record and found again. SourceLines keeps
 * the current format and a directive changes it for the lines after, so lines must be given in
 * file order and a new object is made for each independent case. The last test ties the parts
 * together: for each corpus file the detected format is given to cobc -E, CobcLines maps the
 * output back to source line numbers, and the text that SourceLines gives is compared with it.
 * That test is skipped where the corpus or cobc is absent.
 */
#include "engine/source/source_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/source/source_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// Turns a kind into a word so that a failed expectation prints something readable. The switch has
// no default label, which lets a compiler that warns about unhandled enumerators point here when a
// kind is added; a value outside the enumeration gives "?".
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
  return "?";
}

struct LineCase {
  SourceFormat format;
  std::string line;
  LineKind kind;
  std::string text;  // the program text, for the kinds that have one
};

TEST(SourceLines, ClassifiesOneLine) {
  // Exactly six characters, so whatever is appended next falls in column 7, the indicator column.
  const std::string seq = "000100";
  // In the first case 6 + 1 + 18 + 47 characters fill columns 1 to 72, so the eight digits after
  // them land in 73-80 and are cut, while the trailing blanks stay in the text. In "0001\t* DATE"
  // the tab leads from column 5 to column 9, so the asterisk misses column 7 and the line is code
  // whose text begins with the blank of column 8.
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
    // Built anew for each case, because a directive case would otherwise change the format in
    // which the next case is read.
    SourceLines lines(c.format, SourceOptions{});
    LineText t = lines.Classify(c.line);
    EXPECT_STREQ(KindName(t.kind), KindName(c.kind)) << c.line;
    // Comments and directives have no program text to compare; the empty strings in their cases
    // only fill the field.
    if (t.kind != LineKind::kComment && t.kind != LineKind::kDirective) {
      EXPECT_EQ(std::string(t.text), c.text) << c.line;
    }
  }
}

TEST(SourceLines, DebugLinesAreCodeUnlessToldOtherwise) {
  SourceOptions options;
  SourceLines as_code(SourceFormat::kFixed, options);
  EXPECT_EQ(as_code.MatchedText("      D DISPLAY DATE."), std::string_view(" DISPLAY DATE."));
  // Changed only after as_code has done its work, so the check above holds whether or not
  // SourceLines keeps a copy of its options.
  options.debug_lines_comment = true;
  SourceLines as_comment(SourceFormat::kFixed, options);
  // A comment line gives no value at all, which differs from the empty text of a blank line.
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
  // At the default width of 8 the same asterisk would stand in column 11, and the line would be
  // code.
  EXPECT_FALSE(lines.MatchedText("\t  * DATE").has_value());
}

TEST(SourceLines, DirectivesSwitchTheFormatFromTheNextLine) {
  struct Step {
    std::string line;
    // The format once this line has been classified, which is the one the next line is read in.
    SourceFormat format_after;
  };
  // The first file goes there and back: its third line starts in column 1, where a directive is
  // seen only because the first line has already switched to free. FREEDOM shows that the format
  // name must be a whole word, and >>IF that other directives leave the format alone.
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
    // One object for all the steps of a file, since the format carried from line to line is what
    // is tested.
    SourceLines lines(SourceFormat::kFixed, SourceOptions{});
    for (const Step& s : steps) {
      // The result is dropped; the call is made for its effect on format().
      lines.Classify(s.line);
      EXPECT_EQ(NameOf(lines.format()), NameOf(s.format_after)) << s.line;
    }
  }
}

TEST(SourceLines, ATermSplitAcrossAContinuationIsNotJoined) {
  SourceLines lines(SourceFormat::kFixed, SourceOptions{});
  std::string first = "       01 A PIC X(80) VALUE 'ABC";
  // The text so far has 32 characters, so 38 X's are added and "DA" takes columns 71 and 72, the
  // last of the program text. The continuation line then begins its literal with "TE", and a join
  // would make DATE.
  first += std::string(72 - first.size() - 2, 'X') + "DA";
  auto a = lines.MatchedText(first);
  auto b = lines.MatchedText("      -    'TE'.");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->find("DATE"), std::string_view::npos);
  EXPECT_EQ(b->find("DATE"), std::string_view::npos);
}

// The matcher finds words in a line's program text; a hit names them by the bytes of the line
// as read, tabs included.
TEST(SourceLines, HitRangesCountTheBytesOfTheWholeLine) {
  struct Case {
    SourceFormat format;
    unsigned tab_width;
    std::string line;
    std::string word;  // found once in the program text
    // Offset and length in bytes of the raw line, counted from 0, where a tab is one byte however
    // many columns it spans.
    WordRange in_line;
  };
  // In the third case the second tab moves DATE to column 17, which is offset 9 of the program
  // text, but in the line it is byte 10: four digits, a tab, MOVE and another tab come before it.
  const std::vector<Case> cases = {
      {SourceFormat::kFixed, 8, "000100 MOVE WS-DATE TO X.", "WS-DATE", {12, 7}},
      {SourceFormat::kFixed, 8, "\tMOVE DATE.", "DATE", {6, 4}},
      {SourceFormat::kFixed, 8, "0001\tMOVE\tDATE.", "DATE", {10, 4}},
      {SourceFormat::kFixed, 4, "\t\tMOVE DATE.", "DATE", {7, 4}},
      {SourceFormat::kFree, 8, "  MOVE DATE. *> DATE", "DATE", {7, 4}},
  };
  for (const Case& c : cases) {
    SourceOptions options;
    options.tab_width = c.tab_width;
    SourceLines lines(c.format, options);
    const std::optional<std::string_view> text = lines.MatchedText(c.line);
    ASSERT_TRUE(text.has_value()) << c.line;
    const size_t at = text->find(c.word);
    ASSERT_NE(at, std::string_view::npos) << c.line;
    WordRange word{static_cast<uint32_t>(at), static_cast<uint32_t>(c.word.size())};
    // Rewrites the range in place, from offsets in the program text to offsets in the line. It
    // needs the same line and the text that MatchedText gave for it.
    lines.ToLineRanges(c.line, *text, {&word, 1});
    EXPECT_EQ(word, c.in_line) << c.line;
    // Cuts the word out of the raw line, which also catches a wrong number in the table itself.
    EXPECT_EQ(c.line.substr(word.start, word.length), c.word) << c.line;
  }
}

TEST(DetectSourceFormat, DecidesFromDirectivesAndLineShapes) {
  struct Case {
    std::vector<std::string> head;
    SourceFormat expected;
  };
  // A directive ahead of all code wins over the shapes, as in the fifth case, where the code
  // starts in column 1 and the file is still fixed. In the long line MORE begins in column 90. An
  // empty head falls back to fixed.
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
    EXPECT_EQ(NameOf(DetectSourceFormat(c.head, 8)), NameOf(c.expected))
        << (c.head.empty() ? std::string("(empty)") : c.head[0]);
  }
  // One odd line in many does not make a file free.
  std::vector<std::string> mostly_fixed(30, "       MOVE A TO B.");
  mostly_fixed.push_back("IDENTIFICATION DIVISION.");
  EXPECT_EQ(DetectSourceFormat(mostly_fixed, 8), SourceFormat::kFixed);
}

// Sequence numbers in columns 1-6 on nine lines in ten make a file fixed whatever its
// indicator column holds; where fewer lines are numbered the other signs decide as before.
TEST(DetectSourceFormat, NumberedLinesAreFixedWhateverColumnSevenHolds) {
  // NUMBERED of 80 lines are numbered; MARKED of them (from the first) have C in column 7.
  auto file = [](size_t numbered, size_t marked) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < 80; ++i) {
      std::string n = std::to_string(100000 + i * 10).substr(0, 6);
      // Six blanks in place of the number keep the mark in column 7 and the code where it was.
      if (i >= numbered) n = "      ";
      lines.push_back(n + (i < marked ? "C" : " ") + "    MOVE WS-DATE TO WS-OUT.");
      // Adds eight blank lines to the 80. They must not count in the shares: 72 of 80 is exactly
      // nine in ten, but 72 of 88 would fall short and the third case would fail.
      if (i % 10 == 9) lines.emplace_back("");
    }
    return lines;
  };
  struct Case {
    size_t numbered;
    size_t marked;
    SourceFormat expected;
  };
  // The cases sit on both sides of two limits. With 72 numbered lines the marks are ignored, with
  // 71 they decide; without numbers, 8 marked lines in 80 make the file free and 7 do not.
  for (const Case& c : std::vector<Case>{{80, 8, SourceFormat::kFixed},
                                         {80, 80, SourceFormat::kFixed},
                                         {72, 8, SourceFormat::kFixed},
                                         {71, 8, SourceFormat::kFree},
                                         {0, 8, SourceFormat::kFree},
                                         {0, 7, SourceFormat::kFixed},
                                         {80, 0, SourceFormat::kFixed}}) {
    EXPECT_EQ(NameOf(DetectSourceFormat(file(c.numbered, c.marked), 8)), NameOf(c.expected))
        << c.numbered << " numbered, " << c.marked << " marked";
  }
  // A directive before any code still names the format.
  std::vector<std::string> free = file(80, 8);
  // Without this line the same content is fixed, as the first case above shows, so the result can
  // only come from the directive.
  free.insert(free.begin(), ">>SOURCE FREE");
  EXPECT_EQ(DetectSourceFormat(free, 8), SourceFormat::kFree);
}

TEST(ScanFormatRecord, NamesFormatEncodingLineEndsAndFile) {
  SourceFacts facts;
  facts.format = SourceFormat::kFixed;
  // Adds the "(auto)" after the format; the one after the encoding is part of the encoding string
  // itself.
  facts.format_detected = true;
  facts.encoding = "ibm037 (auto)";
  facts.line_ends = "records of 80";
  // Blanks pad the fields into columns, and the name comes last, so a blank within it does no
  // harm.
  EXPECT_EQ(ScanFormatRecord("a b.cbl", facts),
            "fixed (auto) ibm037 (auto)        records of 80    a b.cbl");
  EXPECT_EQ(DescribeSource("a b.cbl", facts),
            "a b.cbl: fixed (auto), ibm037 (auto), records of 80");
}

TEST(FindScannedReading, ReadsBackTheEncodingAndRecordLengthOfAFile) {
  // Lines are made by ScanFormatRecord itself, so the test is a round trip and fails if writer and
  // reader come to disagree on the layout.
  auto record = [](std::string_view name, std::string encoding, std::string ends) {
    SourceFacts f;
    f.encoding = std::move(encoding);
    f.line_ends = std::move(ends);
    return ScanFormatRecord(name, f);
  };
  const std::vector<std::string> lines = {
      record("a.cbl", "latin1", "lf"),
      record("b c.cbl", "ibm037 (auto)", "records of 80"),
      record("d.cbl", "utf8 (auto)", "lf"),
      record("e.cbl", "ibm1140", "nl/lf"),
      "short",
  };
  struct Case {
    std::string name;
    bool listed;
    std::string encoding;
    size_t record_length;
  };
  // The "(auto)" is taken off the encoding, and latin1 comes back as an empty string. Only
  // "records of N" gives a length; other line ends give 0. The name must match whole: "b" is not
  // found although "b c.cbl" begins with it, and the line "short" is passed over.
  for (const Case& c : std::vector<Case>{{"a.cbl", true, "", 0},
                                         {"b c.cbl", true, "ibm037", 80},
                                         {"d.cbl", true, "utf8", 0},
                                         {"e.cbl", true, "ibm1140", 0},
                                         {"b", false, "", 0},
                                         {"x.cbl", false, "", 0}}) {
    auto r = FindScannedReading(lines, c.name);
    ASSERT_EQ(r.has_value(), c.listed) << c.name;
    // Names that are not listed have no reading to look into.
    if (!r) continue;
    EXPECT_EQ(r->encoding, c.encoding) << c.name;
    EXPECT_EQ(r->record_length, c.record_length) << c.name;
  }
}

namespace fs = std::filesystem;

using test::OnPath;
using test::Squeezed;

// The text cobc -E gives for each line of SOURCE, by line number; lines that it gives twice
// (a COPY statement with the copybook's lines between) are left out.
std::map<size_t, std::string> CobcLines(const std::string& preprocessed,
                                        const std::string& source) {
  std::map<size_t, std::string> lines;
  // How often each source line was given. Duplicates can be removed only at the end, since a later
  // #line may return to a number already stored.
  std::map<size_t, int> seen;
  std::string file;
  size_t number = 1;
  static const std::regex kLine(R"re(^#line (\d+) "(.*)"$)re");
  for (const std::string& l : test::SplitLines(preprocessed)) {
    std::smatch m;
    if (std::regex_match(l, m, kLine)) {
      number = std::stoul(m[1]);
      file = m[2];
      continue;
    }
    // Lines of a copybook are passed over but still counted. The name must be spelled as it was on
    // the cobc command line, or nothing matches and the map stays empty.
    if (file == source) {
      lines[number] = l;
      ++seen[number];
    }
    ++number;
  }
  for (const auto& [n, count] : seen) {
    if (count > 1) lines.erase(n);
  }
  return lines;
}

// Every comment, debugging line, continuation and directive, and the program text of every
// other line, as GnuCOBOL's preprocessor reads them (debugging lines as code, the default here):
// the format each file is read in is the one auto detection picks.
TEST(SourceLinesAgainstCobc, ClassifyTheCorpusAsGnuCobolDoes) {
  const fs::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "the public COBOL corpus is not beside the checkout";
  if (!OnPath("cobc")) GTEST_SKIP() << "cobc (Debian package gnucobol3) is not installed";
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
  }
  // Directory iteration has no set order; sorting makes the differences shown at the end the same
  // from run to run.
  std::sort(files.begin(), files.end());
  test::TempDir scratch;
  const fs::path stubs = scratch.path() / "stubs";
  fs::create_directory(stubs);
  static const std::regex kMissing(R"re(error: ([^ :/]+): No such file or directory)re");
  size_t compared_files = 0;
  size_t compared_lines = 0;
  std::vector<std::string> differences;
  auto reading = SourceReading::Prepare("", 0);
  ASSERT_TRUE(reading.ok());
  for (const fs::path& path : files) {
    SourceReader reader(path.string(), *reading);
    ASSERT_TRUE(reader.ok()) << path;
    // HeadLines must leave the reader at the first line, because the loop over Next below counts
    // from there to match cobc's line numbers.
    const SourceFormat format = DetectSourceFormat(reader.HeadLines(200), 8);
    const std::string out = (scratch.path() / "out.i").string();
    test::CommandOutput run;
    // Copybooks that are not in the corpus are stood in for by empty ones.
    for (int attempt = 0; attempt < 20; ++attempt) {
      run = test::RunCommand(
          {"cobc", "-E", format == SourceFormat::kFree ? "-free" : "-fixed", "-fdebugging-line",
           "-I", path.parent_path().string(), "-I", stubs.string(), path.string(), "-o", out},
          scratch.path());
      bool stubbed = false;
      for (std::sregex_iterator it(run.err.begin(), run.err.end(), kMissing), end; it != end;
           ++it) {
        test::WriteFile(stubs / (*it)[1].str(), "");
        stubbed = true;
      }
      if (run.code == 0 || !stubbed) break;
    }
    // A wrong format shows as indicators that are none; other errors (EXEC SQL INCLUDE of a
    // stand-in copybook) leave the file out.
    EXPECT_EQ(run.err.find("invalid indicator"), std::string::npos)
        << path << " as " << NameOf(format) << ":\n"
        << run.err;
    if (run.code != 0) continue;
    const std::map<size_t, std::string> cobc = CobcLines(test::ReadFile(out), path.string());
    ++compared_files;
    SourceLines lines(format, SourceOptions{});
    bool in_comment_entry = false;
    // All lines are kept because each comparison looks ahead to see whether a continuation
    // follows.
    std::vector<std::string> source;
    std::string_view l;
    while (reader.Next(l)) source.emplace_back(l);
    for (size_t i = 0; i < source.size(); ++i) {
      // Comes before every continue below, so a directive switches the format even when cobc has
      // no line to compare it with.
      const LineText t = lines.Classify(source[i]);
      auto it = cobc.find(i + 1);
      if (it == cobc.end()) continue;
      const std::string theirs = Squeezed(it->second);
      // Stays empty for comments, directives and continuations, so cobc has to give an empty line
      // there too.
      std::string mine;
      if (t.kind != LineKind::kComment && t.kind != LineKind::kDirective &&
          t.kind != LineKind::kContinuation) {
        mine = Squeezed(t.text);
      }
      std::string upper = mine;
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which bytes above 127 can be.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // COPY and REPLACE statements are replaced by what they stand for.
      if (upper.find("COPY") != std::string::npos || upper.find("REPLACE") != std::string::npos ||
          upper.find("==") != std::string::npos) {
        continue;
      }
      // cobc drops the comment entries of the identification division (AUTHOR. ...), up to
      // the next paragraph or division.
      static const std::regex kCommentEntry(
          "^(AUTHOR|INSTALLATION|DATE-WRITTEN|DATE-COMPILED|SECURITY|REMARKS)\\b.*");
      // One word, or a word and DIVISION, directly followed by a period: "PROGRAM-ID. X." and
      // "DATA DIVISION." match, "MORE TEXT." does not.
      static const std::regex kParagraph("^[A-Z0-9-]+( DIVISION)?\\..*");
      if (std::regex_match(upper, kCommentEntry)) {
        in_comment_entry = true;
        continue;
      }
      if (in_comment_entry) {
        // Offsets 0 to 3 of the program text are columns 8 to 11, area A; free format has no
        // areas, so any position will do. The line that ends the entry is not skipped but compared
        // like the others.
        const bool area_a = format == SourceFormat::kFree || t.text.find_first_not_of(' ') < 4;
        if (!mine.empty() && area_a && std::regex_match(upper, kParagraph)) {
          in_comment_entry = false;
        } else {
          continue;
        }
      }
      ++compared_lines;
      // A line that a continuation follows is joined with it.
      const bool continued =
          i + 1 < source.size() &&
          SourceLines(lines.format(), SourceOptions{}).Classify(source[i + 1]).kind ==
              LineKind::kContinuation;
      // cobc puts the joined text on the first line, so that line only has to begin with ours. The
      // look-ahead uses a temporary SourceLines, which leaves the state of lines untouched.
      const bool same = continued ? theirs.rfind(mine, 0) == 0 : theirs == mine;
      if (!same) {
        differences.push_back(path.filename().string() + ":" + std::to_string(i + 1) + " [" + mine +
                              "] cobc [" + theirs + "]");
      }
    }
  }
  // Without these two checks the test would pass if every file or line had been left out.
  EXPECT_GT(compared_files, 0u);
  EXPECT_GT(compared_lines, 1000u);
  RecordProperty("compared_lines", std::to_string(compared_lines));
  std::string shown;
  // Ten are enough to start from; the message still gives the full number.
  for (size_t i = 0; i < differences.size() && i < 10; ++i) shown += differences[i] + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " lines differ, the first:\n" << shown;
}

}  // namespace
}  // namespace datehunt
