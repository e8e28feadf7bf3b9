#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell/atomic_file.h"
#include "engine/shell/csv_field.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/list_file.h"
#include "engine/shell/run_clock.h"
#include "engine/shell/shared_items.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(FixedText, FieldsPadCutAndNumber) {
  EXPECT_EQ(Fit("AB", 4), "AB  ");
  // Text that is too long loses its end, while a number that is too long loses its leading digits:
  // 1234567 in six places becomes 234567.
  EXPECT_EQ(Fit("ABCDEF", 4), "ABCD");
  EXPECT_EQ(Fit("", 2), "  ");
  EXPECT_EQ(Digits(7, 6), "000007");
  EXPECT_EQ(Digits(1234567, 6), "234567");
  EXPECT_EQ(Digits(0, 3), "000");
  // Runs of spaces shorter, as long as and longer than the eight bytes looked at in one step.
  for (const std::string text : {"A", "AB CD", "ABCDEFGH", "A       B", "\tX", " Q"}) {
    // Every text ends in a non-space, so exactly the added spaces must go. The tab and the space
    // at the front of the last two texts must stay.
    for (size_t spaces : {0u, 1u, 7u, 8u, 9u, 16u, 23u}) {
      EXPECT_EQ(TrimRight(text + std::string(spaces, ' ')), text) << text << "+" << spaces;
    }
  }
  EXPECT_EQ(TrimRight(std::string(17, ' ')), "");
  EXPECT_EQ(TrimRight(""), "");
  // Only ASCII letters are folded; the byte E9, a letter in some code pages, passes through
  // unchanged.
  EXPECT_EQ(AsciiUpper("move ws-date \xe9t"), "MOVE WS-DATE \xe9T");
  EXPECT_TRUE(IsBlank("   "));
  // Empty text counts as blank but not as all digits, so a digit check also rules out an empty
  // field.
  EXPECT_TRUE(IsBlank(""));
  EXPECT_FALSE(IsBlank(" x "));
  EXPECT_TRUE(IsAllDigits("001200"));
  EXPECT_FALSE(IsAllDigits("0012 0"));
  EXPECT_FALSE(IsAllDigits(""));
}

// A name field cut at WIDTH bytes never ends in part of a UTF-8 character: the cut comes before
// the character and spaces keep the width. A name that is not UTF-8 throughout (Latin-1) is cut at
// WIDTH bytes as it always was.
TEST(FixedText, ANameFieldEndsAtAWholeUtf8Character) {
  const std::string a48(48, 'a');
  struct Case {
    std::string name;
    size_t width;
    std::string field;
  };
  const std::vector<Case> cases = {
      {a48 + "\xc3\xa9.cbl", 50, a48 + "\xc3\xa9"},  // é ends at byte 50
      {a48 + "x\xc3\xa9.cbl", 50, a48 + "x "},       // é across bytes 50-51
      {a48 + "\xe2\x82\xac.cbl", 50, a48 + "  "},    // € across bytes 49-51
      {a48 + "x\xf0\x9f\x93\x85", 50, a48 + "x "},   // a 4-byte character
      {std::string(47, 'a') + "\xf0\x9f\x93\x85", 50, std::string(47, 'a') + "   "},
      {a48 + "x\xc3\xa9", 51, a48 + "x\xc3\xa9"},        // short enough: whole
      {"\xc3\xa9t\xc3\xa9", 8, "\xc3\xa9t\xc3\xa9   "},  // short names are padded
      {a48 + "x\xe9t\xe9.cbl", 50, a48 + "x\xe9"},       // Latin-1: bytes as today
      {a48 + "x\xc3\xa9\xff", 50, a48 + "x\xc3"},        // not UTF-8 throughout
      {a48 + "x\xc3", 50, a48 + "x\xc3"},                // cut already, not UTF-8
      {std::string(60, 'b'), 50, std::string(50, 'b')},
  };
  for (const Case& c : cases) {
    std::string out = "[";
    AppendFitWhole(out, c.name, c.width);
    EXPECT_EQ(out, "[" + c.field) << c.name;
    EXPECT_EQ(out.size(), c.width + 1) << c.name;
  }
}

TEST(CountField7, SaturatesInsteadOfKeepingTheLowDigits) {
  EXPECT_EQ(CountField7(0), "0000000");
  EXPECT_EQ(CountField7(9'999'999), "9999999");
  // Cutting to the low seven digits would turn ten million into 0000000, a count that looks like
  // nothing found; the field stays at its highest value instead.
  EXPECT_EQ(CountField7(10'000'000), "9999999");
}

// A CR directly before the LF would be read back as part of the line end, as LineReader drops it
// there. Spaces put after the CR keep it as data: "AB\r" in width 8 gets five of them, and a
// record that already fills its width still gets one.
TEST(EndRecord, DropsTrailingSpacesUnlessTheTextEndsInCr) {
  struct Case {
    std::string before;  // what OUT holds before the record
    std::string record;
    size_t width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", "AB  ", 8, "AB\n"},
      {"", "    ", 8, "\n"},
      {"", "", 8, "\n"},
      {"X\n", "AB", 8, "X\nAB\n"},  // only the record's own spaces count
      {"X ", "", 8, "X \n"},
      {"", "AB\r", 8, "AB\r     \n"},        // padded to its width
      {"", "AB\r  ", 8, "AB\r     \n"},      // the same, whatever padding it had
      {"", "ABCDEFG\r", 8, "ABCDEFG\r \n"},  // a full record keeps one space
      {"", "A\rB ", 8, "A\rB\n"},            // a CR inside is no line end
      {"P\n", "\r", 4, "P\n\r   \n"},
      {"", "AB" + std::string(21, ' '), 80, "AB\n"},
      {"", "ABCDEFGHIJ" + std::string(8, ' '), 80, "ABCDEFGHIJ\n"},
      {"", "A B     C" + std::string(15, ' '), 80, "A B     C\n"},
      {"", std::string(19, ' '), 80, "\n"},
      {"X" + std::string(12, ' '), std::string(9, ' '), 80, "X" + std::string(12, ' ') + "\n"},
      {"X" + std::string(12, ' '), "Y" + std::string(9, ' '), 80,
       "X" + std::string(12, ' ') + "Y\n"},
      {"", "AB\r" + std::string(17, ' '), 8, "AB\r     \n"},
  };
  for (const Case& c : cases) {
    std::string out = c.before;
    // The start offset marks where the record begins in the buffer. Trimming must stop there, or a
    // blank record would eat the spaces that end the text before it.
    const size_t start = out.size();
    out += c.record;
    EndRecord(out, start, c.width);
    EXPECT_EQ(out, c.expected) << "[" << c.record << "]";
  }
}

TEST(CsvField, QuotesTrimsAndTurnsDoubleQuotesIntoApostrophes) {
  struct Case {
    std::string text;
    CsvText how;
    std::string field;
  };
  // A trimmed field that comes out empty is written as one space between the quotes, while a
  // verbatim empty field has nothing between them. Trimming takes spaces from the end only, so "
  // LEAD" keeps its indent.
  const std::vector<Case> cases = {
      {"PAY.CBL   ", CsvText::kTrimmed, "\"PAY.CBL\""},
      {"   ", CsvText::kTrimmed, "\" \""},
      {"", CsvText::kTrimmed, "\" \""},
      {"  LEAD", CsvText::kTrimmed, "\"  LEAD\""},
      {"SAY \"HI\"", CsvText::kTrimmed, "\"SAY 'HI'\""},
      {"A,B", CsvText::kTrimmed, "\"A,B\""},
      {" hour job. ", CsvText::kVerbatim, "\" hour job. \""},
      {"", CsvText::kVerbatim, "\"\""},
      {"\"", CsvText::kVerbatim, "\"'\""},
      {"\"A\"\"B\"", CsvText::kVerbatim, "\"'A''B'\""},
      {"MOVE \"19\" TO WS-CENTURY" + std::string(20, ' ') + "\"", CsvText::kVerbatim,
       "\"MOVE '19' TO WS-CENTURY" + std::string(20, ' ') + "'\""},
      {"DISPLAY \"DATE\"" + std::string(30, ' '), CsvText::kTrimmed, "\"DISPLAY 'DATE'\""},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendCsvField(out, c.text, c.how);
    EXPECT_EQ(out, "x" + c.field) << "[" << c.text << "]";
  }
  // A row closes with an extra empty field after the last value. It is a bare pair of quotes in
  // both modes, not the quoted space that an empty trimmed value gives.
  EXPECT_EQ(CsvRow({"A ", "B"}), "\"A \",\"B\",\"\"");
  EXPECT_EQ(CsvRow({"A ", "B"}, CsvText::kTrimmed), "\"A\",\"B\",\"\"");
}

// A spreadsheet program takes a field that begins with =, +, @, TAB or CR, or with a - that is
// followed by anything but letters, digits and hyphens, for a formula: it is written with an
// apostrophe inside its quotes. The default entries (-MM, -AGE) and a bare number stay as they are.
TEST(CsvField, ATextTakenForAFormulaGetsAnApostropheInsideItsQuotes) {
  struct Case {
    std::string text;
    CsvText how;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"=TODAY()", CsvText::kTrimmed, "\"'=TODAY()\""},
      {"=HYPERLINK(\"x\")   ", CsvText::kTrimmed, "\"'=HYPERLINK('x')\""},
      {"=1+1.cbl", CsvText::kTrimmed, "\"'=1+1.cbl\""},
      {"+1", CsvText::kTrimmed, "\"'+1\""},
      {"@SUM(1)", CsvText::kTrimmed, "\"'@SUM(1)\""},
      {"\t=1+1", CsvText::kTrimmed, "\"'\t=1+1\""},
      {"\rX", CsvText::kVerbatim, "\"'\rX\""},
      {"-1+1", CsvText::kTrimmed, "\"'-1+1\""},
      {"-SUM(1)", CsvText::kTrimmed, "\"'-SUM(1)\""},
      {"- X", CsvText::kTrimmed, "\"'- X\""},
      {"-\"A\"", CsvText::kTrimmed, "\"'-'A'\""},
      {"-MM", CsvText::kTrimmed, "\"-MM\""},
      {"-AGE    ", CsvText::kTrimmed, "\"-AGE\""},
      {"-DATE-FIELD", CsvText::kTrimmed, "\"-DATE-FIELD\""},
      {"-19", CsvText::kTrimmed, "\"-19\""},
      {"-", CsvText::kTrimmed, "\"-\""},
      {"--", CsvText::kTrimmed, "\"--\""},
      {" =1+1", CsvText::kTrimmed, "\" =1+1\""},
      {"A=1", CsvText::kTrimmed, "\"A=1\""},
      {"\"=1\"", CsvText::kTrimmed, "\"'=1'\""},
      {"0000007", CsvText::kTrimmed, "\"0000007\""},
      {"", CsvText::kVerbatim, "\"\""},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendCsvField(out, c.text, c.how);
    EXPECT_EQ(out, "x" + c.field) << "[" << c.text << "]";
  }
  EXPECT_EQ(CsvRow({"=1", "-MM", "+2"}), "\"'=1\",\"-MM\",\"'+2\",\"\"");
  // The text behind a guarded field, for a reader that needs the name it was written from.
  for (const std::string text : {"=1+1.cbl", "-1+1", "@X", "-MM", "'", "'X", "PAY.CBL"}) {
    std::string field;
    AppendCsvField(field, text, CsvText::kVerbatim);
    EXPECT_EQ(UnguardedCsvText(std::string_view(field).substr(1, field.size() - 2)), text);
  }
}

TEST(CsvField, AnRfc4180FieldDoublesEachDoubleQuoteAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string field;
  };
  // Here double quotes survive by being doubled, so a lone one becomes four characters: the
  // opening quote, the pair and the closing quote. Trailing spaces and a CR are kept as well.
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"PAY.CBL  ", "\"PAY.CBL  \""},
      {"\"", "\"\"\"\""},
      {"SAY \"HI\", ME", "\"SAY \"\"HI\"\", ME\""},
      {"\"\"X", "\"\"\"\"\"X\""},
      {"A,B\r", "\"A,B\r\""},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendRfc4180Field(out, c.text);
    EXPECT_EQ(out, "x" + c.field) << "[" << c.text << "]";
  }
}

TEST(LineReader, SplitsAtLfAndCrLfKeepingEveryOtherByte) {
  TempDir dir;
  // The length is given because the text holds a NUL byte, at which a plain C string would end.
  std::string bytes = std::string("one\r\ntwo\n\nthr\0ee\rx\nlast", 23);
  WriteFile(dir / "f", bytes);
  LineReader reader(dir / "f");
  ASSERT_TRUE(reader.ok());
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  // A CR is dropped only right before an LF, so the one before "x" stays in its line. The last
  // line counts although no LF ends it.
  std::vector<std::string> expected = {"one", "two", "", std::string("thr\0ee\rx", 8), "last"};
  EXPECT_EQ(lines, expected);
}

// The line end of a file is decided on the whole file, also for a reader of a part of it: a
// part without LF of a file that has one keeps its CRs as text.
TEST(LineReader, TakesCrLineEndsOnlyInAFileWithoutLf) {
  struct Case {
    std::string content;
    uint64_t offset;
    uint64_t length;  // UINT64_MAX: the whole file
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"A\rB\r\rC", 0, UINT64_MAX, {"A", "B", "", "C"}},
      {"A\r\nB\rC\n", 0, UINT64_MAX, {"A", "B\rC"}},
      {"A\rB\rC", 0, 5, {"A", "B", "C"}},
      {"A\rB\rC", 2, 3, {"B", "C"}},
      {"A\rB\rC", 0, 2, {"A"}},
      {"A\nB\rC", 2, 3, {"B\rC"}},
      {"A\rB\nC", 0, 3, {"A\rB"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "f", c.content);
    LineReader reader(dir / "f");
    ASSERT_TRUE(reader.ok());
    if (c.length != UINT64_MAX) {
      ASSERT_TRUE(reader.LimitTo(c.offset, c.length));
    }
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << c.content << " from " << c.offset;
    EXPECT_EQ(reader.LineEnd(), c.content.find('\n') == std::string::npos ? '\r' : '\n');
  }
}

TEST(LineReader, CutsLongLinesWithoutLosingTheNext) {
  TempDir dir;
  std::string longline(700000, 'A');
  WriteFile(dir / "f", longline + "\r\nNEXT\n" + std::string(20, 'B'));
  LineReader reader(dir / "f");
  std::string_view line;
  ASSERT_TRUE(reader.Next(line, 9000));
  EXPECT_EQ(line, std::string(9000, 'A'));
  EXPECT_TRUE(reader.cut());
  ASSERT_TRUE(reader.Next(line, 9000));
  EXPECT_EQ(line, "NEXT");
  EXPECT_FALSE(reader.cut());
  ASSERT_TRUE(reader.Next(line, 10));
  EXPECT_EQ(line, std::string(10, 'B'));
  EXPECT_TRUE(reader.cut());
  EXPECT_FALSE(reader.Next(line));

  // Without a limit the buffer grows to hold the whole line.
  LineReader whole(dir / "f");
  ASSERT_TRUE(whole.Next(line));
  EXPECT_EQ(line, longline);
  ASSERT_TRUE(whole.Next(line));
  EXPECT_EQ(line, "NEXT");
}

TEST(LineReader, RefusesMissingFilesAndDirectories) {
  TempDir dir;
  EXPECT_FALSE(LineReader(dir / "missing").ok());
  EXPECT_FALSE(LineReader(dir.path().string()).ok());
  // A FIFO is refused at once, not waited on for a writer.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(LineReader(dir / "fifo").ok());
  WriteFile(dir / "empty", "");
  LineReader empty(dir / "empty");
  std::string_view line;
  // An empty file opens well and simply has no lines, which sets it apart from a file that could
  // not be opened.
  EXPECT_TRUE(empty.ok());
  EXPECT_FALSE(empty.Next(line));
}

TEST(ListFile, ReadsTrimmedLinesAndWritesThemBack) {
  TempDir dir;
  WriteFile(dir / "user.txt", "JULIAN   \r\n\nBOOLEAN SEARCH          \nDATE");
  EXPECT_EQ(ReadListFile(dir / "user.txt"),
            (std::vector<std::string>{"JULIAN", "", "BOOLEAN SEARCH", "DATE"}));
  // A missing list reads as an empty one, so a caller cannot tell the two apart from the result.
  EXPECT_TRUE(ReadListFile(dir / "missing.txt").empty());
  ASSERT_TRUE(WriteListFile(dir / "out.txt", {"A  ", "", "B"}).ok());
  EXPECT_EQ(ReadFile(dir / "out.txt"), "A\n\nB\n");
  // Saving an empty list still replaces the file, leaving it with no bytes rather than with the
  // earlier entries.
  ASSERT_TRUE(WriteListFile(dir / "out.txt", {}).ok());
  EXPECT_EQ(ReadFile(dir / "out.txt"), "");
}

TEST(AtomicFile, FailedSaveLeavesThePreviousFileWhole) {
  TempDir dir;
  WriteFile(dir / "user.txt", "OLD\n");
  {
    auto file = AtomicFile::Create(dir / "user.txt");
    ASSERT_TRUE(file.ok());
    file->Write("NEW\n");
    // Dropped without Commit: the old content stays and no temporary file is left.
  }
  EXPECT_EQ(ReadFile(dir / "user.txt"), "OLD\n");
  // The one entry left is user.txt itself; a leftover temporary file in this directory would make
  // it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // Root is not held back by permission bits, so the save would succeed and the check would mean
  // nothing.
  if (geteuid() != 0) {
    // Without write permission on the directory no file can be created or renamed in it, even
    // though user.txt itself could still be written.
    chmod(dir.path().c_str(), 0500);
    Status s = WriteListFile(dir / "user.txt", {"NEW"});
    chmod(dir.path().c_str(), 0700);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().message.find("user.txt"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "user.txt"), "OLD\n");
  }
  Status missing = WriteListFile(dir / "no-such-dir/user.txt", {"NEW"});
  EXPECT_FALSE(missing.ok());
}

TEST(AtomicFile, NewFilesGetOrdinaryPermissionsAndReplacedFilesKeepTheirs) {
  TempDir dir;
  // The umask can only be read by setting it, so it is set to a passing value and put back at
  // once.
  mode_t mask = umask(022);
  umask(mask);
  ASSERT_TRUE(WriteFileAtomically(dir / "new.txt", "x").ok());
  struct stat st {};
  ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so there the
  // check shows that the mode was carried over.
  chmod((dir / "new.txt").c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(dir / "new.txt", "y").ok());
  ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(DataDir, CreatesTheDirectoryAndCopiesMissingShippedFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "shipped");
  WriteFile(dir.path() / "shipped" / "criteria.txt", "DATE\n");
  WriteFile(dir.path() / "shipped" / "dhhelp.txt", "HELP\n");
  // Neither "home" nor "datehunt" exists yet, so the missing parent has to be created too.
  auto data = PrepareDataDir(dir.path() / "home" / "datehunt", dir.path() / "shipped");
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(ReadFile(data->File(kCriteriaFile)), "DATE\n");

  WriteFile(data->File(kCriteriaFile), "MINE\n");
  // A second preparation fills in only what is missing; a criteria file that the user has changed
  // must survive each start.
  ASSERT_TRUE(PrepareDataDir(data->root(), dir.path() / "shipped").ok());
  EXPECT_EQ(ReadFile(data->File(kCriteriaFile)), "MINE\n");

  WriteFile(dir / "plainfile", "x");
  EXPECT_FALSE(PrepareDataDir(dir.path() / "plainfile" / "sub", {}).ok());
}

TEST(DataDir, OverrideThenEnvironmentThenHome) {
  setenv("DATEHUNT_HOME", "/srv/dh", 1);
  EXPECT_EQ(DataDirPath("/opt/x"), std::filesystem::path("/opt/x"));
  EXPECT_EQ(DataDirPath(), std::filesystem::path("/srv/dh"));
  // DATEHUNT_HOME has to go first, as it wins over HOME. It names the data directory itself, while
  // HOME gets "datehunt" added to it.
  unsetenv("DATEHUNT_HOME");
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(DataDirPath(), std::filesystem::path("/home/ann/datehunt"));
}

// The windows hand the scan options of the shared items to a run in the scan's own terms.
TEST(SharedItems, ScanOptionsInTheScansTerms) {
  struct Case {
    std::string number, value, remarks;
    size_t column;
    std::array<char, 2> code;
    bool from_environment_division;
  };
  // A number with any non-digit gives column 0, as "0a7" does, and a short comment value is filled
  // up with spaces to two characters. Only a single Y, in either case, turns the division option
  // on; "YY" does not.
  const Case cases[] = {
      {"000", "  ", " ", 0, {' ', ' '}, false}, {"007", "* ", "Y", 7, {'*', ' '}, true},
      {"072", " *", "y", 72, {' ', '*'}, true}, {"999", "*>", "N", 999, {'*', '>'}, false},
      {"0a7", "*", "", 0, {'*', ' '}, false},   {"010", "", "YY", 10, {' ', ' '}, false},
  };
  for (const Case& c : cases) {
    SharedItems items;
    items.comment_number = c.number;
    items.comment_value = c.value;
    items.remarks = c.remarks;
    EXPECT_EQ(items.CommentColumn(), c.column) << c.number;
    EXPECT_EQ(items.CommentCode(), c.code) << "[" << c.value << "]";
    EXPECT_EQ(items.FromEnvironmentDivision(), c.from_environment_division) << c.remarks;
  }
}

TEST(RunClock, HonoursSourceDateEpochAsUtc) {
  // This is the last second of the year in UTC, so a date taken in a time zone east of it would
  // already read 000101.
  setenv("SOURCE_DATE_EPOCH", "946684799", 1);  // 1999-12-31 23:59:59 UTC
  EXPECT_EQ(RunDateYYMMDD(), "991231");
  EXPECT_EQ(RunTime(), 946684799);
  // Midnight UTC tests the other side, where a zone to the west would still give 000228. It also
  // covers the leap day and a year whose two digits are 00.
  setenv("SOURCE_DATE_EPOCH", "951782400", 1);  // 2000-02-29
  EXPECT_EQ(RunDateYYMMDD(), "000229");
  unsetenv("SOURCE_DATE_EPOCH");
  // Without the variable the date is that of the run, so only its length can be checked.
  EXPECT_EQ(RunDateYYMMDD().size(), 6u);
}

}  // namespace
}  // namespace datehunt
