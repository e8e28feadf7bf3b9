#include "engine/scan/scan_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/atomic_file.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// The heading row of scanprt.csv, character for character: 80 characters.
const std::string kCsvHeading =
    R"("NAME OF FILE","DATE REFERENCE FOUND","LINE #","YOUR LINE#","RECORD CONTAINS","")";
// The hit of ENTRY on line LINE_NUMBER, SOURCE.
void WriteOne(FileRecords& r, const std::string& entry, uint64_t line_number,
              std::string_view source) {
  MakeHitLine(r.line, line_number, source);
  WriteHit(r, MakeHitEntry(entry), r.line);
}

// The second heading line of a report in the Windows default data directory.
const std::string kAlsoFound = "Also found in c:\\datehunt\\scanprt.txt";

TEST(ScanOutputs, CsvHeadingIsEightyCharacters) {
  EXPECT_EQ(kCsvHeading.size(), 80u);
}

TEST(WriteHit, ReportAndRowLayouts) {
  struct Case {
    std::string name;
    std::string entry;
    uint64_t line_number;
    std::string source;
    std::string report;  // found line, text line, separator
    std::string row;
  };
  const Case cases[] = {
      {"PAY.CBL", "DATE", 7, "001200 move ws-date to x.",
       "Found --> DATE\n000007  001200 MOVE WS-DATE TO X.\n\n",
       R"("PAY.CBL","DATE","000007","001200","001200 MOVE WS-DATE TO X.","")"},
      // Letters or spaces in columns 1-6 leave the fourth field empty.
      {"A", "DATE", 1, "   move date", "Found --> DATE\n000001     MOVE DATE\n\n",
       R"("A","DATE","000001","","   MOVE DATE","")"},
      {"A", "DATE", 1, "12345", "Found --> DATE\n000001  12345\n\n",
       R"("A","DATE","000001","","12345","")"},
      // Double quotes become apostrophes in every text field of the row, not in the report.
      {"my \"x\".cbl", "DA\"TE", 1, "display \"date\"",
       "Found --> DA\"TE\n000001  DISPLAY \"DATE\"\n\n",
       R"("my 'x'.cbl","DA'TE","000001","","DISPLAY 'DATE'","")"},
      // Line numbers keep their low six digits.
      {"A", "DATE", 1234567, "DATE", "Found --> DATE\n234567  DATE\n\n",
       R"("A","DATE","234567","","DATE","")"},
      // A blank line text is written as one space.
      {"A", "DATE", 2, "      ", "Found --> DATE\n000002\n\n", R"("A","DATE","000002",""," ","")"},
      // A text that ends in CR (a line of a CR CR LF file) keeps its padding to the record's 256
      // characters, so that no reader takes the CR for a line end; the row keeps it in quotes.
      {"A", "DATE", 3, "move date.\r",
       "Found --> DATE\n000003  MOVE DATE.\r" + std::string(256 - 19, ' ') + "\n\n",
       "\"A\",\"DATE\",\"000003\",\"\",\"MOVE DATE.\r\",\"\""},
      // The same where the CR is the 100th character (a CR-only file, cut at 100).
      {"A", "DATE", 4, "date" + std::string(95, ' ') + "\r" + "rest",
       "Found --> DATE\n000004  DATE" + std::string(95, ' ') + "\r" + std::string(148, ' ') +
           "\n\n",
       "\"A\",\"DATE\",\"000004\",\"\",\"DATE" + std::string(95, ' ') + "\r\",\"\""},
      // A CR inside the text is no line end: the line is written without its trailing spaces.
      {"A", "DATE", 5, "da\rte  ", "Found --> DATE\n000005  DA\rTE\n\n",
       "\"A\",\"DATE\",\"000005\",\"\",\"DA\rTE\",\"\""},
  };
  for (const Case& c : cases) {
    FileRecords r;
    WriteFileHeading(r, c.name, kAlsoFound);
    r.ClearText();
    WriteOne(r, c.entry, c.line_number, c.source);
    EXPECT_EQ(r.report, c.report);
    EXPECT_EQ(r.csv, c.row + "\n");
    EXPECT_EQ(r.hits, 1u);
  }
}

// The entries that hit one line each get the whole records of that line, and the next line's
// records are its own.
TEST(WriteHit, EntriesOnOneLineShareItsTextAndTheNextLineHasItsOwn) {
  FileRecords r;
  WriteFileHeading(r, "P.CBL", kAlsoFound);
  r.ClearText();
  const HitEntry date = MakeHitEntry("DATE"), year = MakeHitEntry("YEAR");
  MakeHitLine(r.line, 12, "000120 move \"date\" to year.");
  WriteHit(r, date, r.line);
  WriteHit(r, year, r.line);
  MakeHitLine(r.line, 13, "   add year.");
  WriteHit(r, year, r.line);
  EXPECT_EQ(r.report,
            "Found --> DATE\n000012  000120 MOVE \"DATE\" TO YEAR.\n\n"
            "Found --> YEAR\n000012  000120 MOVE \"DATE\" TO YEAR.\n\n"
            "Found --> YEAR\n000013     ADD YEAR.\n\n");
  EXPECT_EQ(r.csv,
            "\"P.CBL\",\"DATE\",\"000012\",\"000120\",\"000120 MOVE 'DATE' TO YEAR.\",\"\"\n"
            "\"P.CBL\",\"YEAR\",\"000012\",\"000120\",\"000120 MOVE 'DATE' TO YEAR.\",\"\"\n"
            "\"P.CBL\",\"YEAR\",\"000013\",\"\",\"   ADD YEAR.\",\"\"\n");
  EXPECT_EQ(r.hits, 3u);
}

TEST(WriteHit, LongFieldsAreCutInTheReportAndTheRowNamesTheWholeFile) {
  FileRecords r;
  std::string name = std::string(130, 'N');
  std::string source = std::string(150, 'd');
  WriteFileHeading(r, name, kAlsoFound);
  EXPECT_EQ(test::SplitLines(r.report)[0], "Report for " + std::string(120, 'N'));
  EXPECT_EQ(r.names, name + "\n");
  r.ClearText();
  WriteOne(r, std::string(80, 'E'), 1, source);
  std::vector<std::string> lines = test::SplitLines(r.report);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "000001  " + std::string(100, 'D'));
  // The row: the whole name, entry 80, text 100; a spreadsheet field has no width, so the row
  // is never cut (it once was, at 256 characters, losing the text).
  std::string row = "\"" + name + "\",\"" + std::string(80, 'E') + "\",\"000001\",\"\",\"" +
                    std::string(100, 'D') + "\",\"\"";
  EXPECT_EQ(r.csv, row + "\n");
}

TEST(WriteFileHeading, ANameEndingInCrKeepsItsPadding) {
  FileRecords r;
  WriteFileHeading(r, "PAY.CBL\r", kAlsoFound);
  const std::vector<std::string> lines = test::SplitLines(r.report);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Report for PAY.CBL\r" + std::string(256 - 19, ' '));
}

TEST(WriteFileHeadingAndStatistics, Layouts) {
  FileRecords r;
  std::string name = std::string(60, 'f');
  WriteFileHeading(r, name, kAlsoFound);
  EXPECT_EQ(r.report,
            "Report for " + name + "\n" + kAlsoFound + "\n" + std::string(150, '-') + "\n");
  WriteOne(r, "X", 1, "X");
  WriteOne(r, "Y", 1, "X Y");
  WriteFileStatistics(r, name, 1234);
  EXPECT_EQ(r.stats, std::string(50, 'f') + "0001234" + "0000002\n");
}

// scanstat.txt keeps the first 50 bytes of a name, but never part of a UTF-8 character: the
// field ends before it, padded with spaces. A Latin-1 name keeps its 50 bytes.
TEST(WriteFileStatistics, ANameIsCutBeforeAUtf8CharacterThatStandsAcrossItsEnd) {
  const std::string dir = "/estate/" + std::string(41, 'd');  // 49 bytes
  struct Case {
    std::string name;
    std::string field;
  };
  const std::vector<Case> cases = {
      {dir + "/\xc3\xa9t\xc3\xa9.cbl", dir + "/"},
      {dir + "\xc3\xa9t\xc3\xa9.cbl", dir + " "},
      {dir + "\xe9t\xe9.cbl", dir + "\xe9"},
      {dir + "/A.CBL", dir + "/"},
  };
  for (const Case& c : cases) {
    FileRecords r;
    WriteFileStatistics(r, c.name, 7);
    EXPECT_EQ(r.stats, c.field + "0000007" + "0000000\n") << c.name;
  }
}

TEST(ScanOutputs, OpenWritesHeadingsAndOnlyCloseReplacesTheFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "scanprt.txt", "previous\n");
  {
    auto outputs = ScanOutputs::OpenScanOutputs(DataDir(dir.path()));
    ASSERT_TRUE(outputs.ok());
  }
  EXPECT_EQ(test::ReadFile(dir / "scanprt.txt"), "previous\n");
  auto outputs = ScanOutputs::OpenScanOutputs(DataDir(dir.path()));
  ASSERT_TRUE(outputs.ok());
  ASSERT_TRUE(outputs->CloseScanOutputs().ok());
  EXPECT_EQ(test::ReadFile(dir / "scanprt.txt"), "DATEHUNT: RESULTS OF SEARCH\n\n");
  EXPECT_EQ(test::ReadFile(dir / "scanprt.csv"), kCsvHeading + "\n");
  EXPECT_EQ(test::ReadFile(dir / "scanstat.txt"), "");
}

// The writer's file holds the bytes handed to it in the order handed, after what the file held
// when the writer began; bytes taken back from a mark on are gone, whether they were still queued
// or already written (more than the writer queues was handed after the mark).
TEST(OutputWriter, WritesInOrderAndDropsFromAMark) {
  enum Op { kCopy, kHand, kMark, kDrop };  // kDrop: back to the last mark, which it forgets
  struct Step {
    Op op;
    size_t size = 0;
    int times = 1;  // pieces of SIZE handed one after the other
  };
  constexpr size_t kMiB = 1 << 20;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"copies and handed pieces", {{kCopy, 10}, {kHand, 200000}, {kCopy, 3}, {kHand, 5}}},
      {"dropped while queued", {{kCopy, 10}, {kMark}, {kCopy, 20}, {kHand, 100000}, {kDrop}}},
      {"dropped inside a piece that copies joined",
       {{kCopy, 10}, {kMark}, {kCopy, 20}, {kDrop}, {kCopy, 7}}},
      {"dropped once written", {{kHand, 100000}, {kMark}, {kHand, kMiB, 20}, {kDrop}, {kCopy, 9}}},
      {"two drops, the second to an earlier mark",
       {{kCopy, 4},
        {kMark},
        {kHand, 300000},
        {kMark},
        {kHand, kMiB, 18},
        {kDrop},
        {kHand, 70000},
        {kDrop},
        {kCopy, 6}}},
      {"a drop with nothing after its mark", {{kCopy, 5}, {kMark}, {kDrop}, {kHand, 80000}}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    auto file = AtomicFile::Create(dir / "out.txt");
    ASSERT_TRUE(file.ok());
    file->Write("HEAD\n");
    std::string expected = "HEAD\n";
    {
      OutputWriter writer(*file);
      std::vector<uint64_t> marks;
      std::vector<size_t> expected_marks;
      char fill = 'a';
      auto Do = [&](Op op, std::string& bytes) {
        switch (op) {
          case kCopy:
            writer.Write(bytes);
            expected += bytes;
            break;
          case kHand:
            expected += bytes;
            writer.Hand(bytes);
            EXPECT_TRUE(bytes.empty()) << c.what;
            break;
          case kMark:
            marks.push_back(writer.Mark());
            expected_marks.push_back(expected.size());
            break;
          case kDrop:
            writer.DropFrom(marks.back());
            expected.resize(expected_marks.back());
            marks.pop_back();
            expected_marks.pop_back();
            break;
        }
      };
      for (const Step& step : c.steps) {
        for (int time = 0; time < step.times; ++time) {
          std::string bytes(step.size, fill);
          fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
          Do(step.op, bytes);
        }
      }
    }
    ASSERT_TRUE(file->Commit().ok()) << c.what;
    EXPECT_TRUE(test::ReadFile(dir / "out.txt") == expected) << c.what;
  }
}

}  // namespace
}  // namespace datehunt
