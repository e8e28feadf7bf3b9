#include "engine/scan/scan_outputs.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace datehunt {
namespace {

// The heading row of scanprt.csv, character for character: 80 characters.
const std::string kCsvHeading =
    R"("NAME OF FILE","DATE REFERENCE FOUND","LINE #","YOUR LINE#","RECORD CONTAINS","")";
// WriteHit of a table with ENTRY alone.
void WriteOne(FileRecords& r, const std::string& entry, uint64_t line_number,
              std::string_view source) {
  Hit hit;
  hit.entry = 0;
  WriteHit(r, {MakeHitEntry(entry)}, hit, line_number, source);
}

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
    WriteFileHeading(r, c.name);
    r.ClearText();
    WriteOne(r, (c.entry), c.line_number, c.source);
    EXPECT_EQ(r.report, c.report);
    EXPECT_EQ(r.csv, c.row + "\n");
    EXPECT_EQ(r.hits, 1u);
  }
}

TEST(WriteHit, LongFieldsAreCut) {
  FileRecords r;
  std::string name = std::string(130, 'N');
  std::string source = std::string(150, 'd');
  WriteFileHeading(r, name);
  r.ClearText();
  WriteOne(r, (std::string(80, 'E')), 1, source);
  std::vector<std::string> lines = test::SplitLines(r.report);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "000001  " + std::string(100, 'D'));
  // The row: name cut to 120, entry 80, text 100; the whole row cut to 256 characters.
  std::string row = "\"" + std::string(120, 'N') + "\",\"" + std::string(80, 'E') +
                    "\",\"000001\",\"\",\"" + std::string(100, 'D') + "\",\"\"";
  EXPECT_EQ(r.csv, row.substr(0, 256) + "\n");

  // A row cut inside blanks of the text keeps no trailing spaces.
  r.ClearText();
  WriteOne(r, (std::string(80, 'E')), 1,
           std::string(30, 'd') + std::string(10, ' ') + std::string(50, 'x'));
  EXPECT_EQ(r.csv, "\"" + std::string(120, 'N') + "\",\"" + std::string(80, 'E') +
                       "\",\"000001\",\"\",\"" + std::string(30, 'D') + "\n");
}

TEST(WriteFileHeading, ANameEndingInCrKeepsItsPadding) {
  FileRecords r;
  WriteFileHeading(r, "PAY.CBL\r");
  const std::vector<std::string> lines = test::SplitLines(r.report);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Report for PAY.CBL\r" + std::string(256 - 19, ' '));
}

TEST(WriteFileHeadingAndStatistics, Layouts) {
  FileRecords r;
  std::string name = std::string(60, 'f');
  WriteFileHeading(r, name);
  EXPECT_EQ(r.report, "Report for " + name + "\nAlso found in c:\\datehunt\\scanprt.txt\n" +
                          std::string(150, '-') + "\n");
  WriteOne(r, ("X"), 1, "X");
  WriteOne(r, ("Y"), 1, "X Y");
  WriteFileStatistics(r, name, 1234);
  EXPECT_EQ(r.stats, std::string(50, 'f') + "0001234" + "0000002\n");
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

}  // namespace
}  // namespace datehunt
