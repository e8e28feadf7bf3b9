/*
 * Checks how lines of scanprt.txt are told apart, cut into fields and read from disk. A line's
 * kind comes from its first characters, and the field functions then pad what follows to fixed
 * widths. The heading search walks up from a hit to the file it belongs to, and the reader
 * delivers lines with their kind already set.
 */
#include "engine/reports/scan_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

TEST(ClassifyScanLine, TellsEachKindByItsFirstCharacters) {
  struct Case {
    std::string line;
    ScanLineKind kind;
  };
  // A hit needs six digits from the first column on: 000123 alone is one, while 00012, 00012A and
  // a number after a blank are not.
  const std::vector<Case> cases = {
      {"", ScanLineKind::kSkipped},
      {"     ", ScanLineKind::kSkipped},
      {"DATEHUNT: RESULTS OF SEARCH", ScanLineKind::kSkipped},
      {"Also found in c:\\datehunt\\scanprt.txt", ScanLineKind::kSkipped},
      {std::string(150, '-'), ScanLineKind::kSkipped},
      {"Report for SRC/A.CBL", ScanLineKind::kFileHeading},
      {"Report for", ScanLineKind::kFileHeading},
      {"Found --> DATE", ScanLineKind::kFound},
      {"000123  MOVE X TO Y", ScanLineKind::kHit},
      {"000123", ScanLineKind::kHit},
      {"00012", ScanLineKind::kOther},
      {"00012A  TEXT", ScanLineKind::kOther},
      {" 00012  TEXT", ScanLineKind::kOther},
      {"Start Processing", ScanLineKind::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyScanLine(c.line), c.kind) << "[" << c.line << "]";
}

// File names are padded to 120, terms to 80 and hit texts to 100. The six digits of a hit line
// gain a leading zero, giving the seven that the records use.
TEST(ScanReportFields, ArePaddedToTheirWidths) {
  EXPECT_EQ(HeadingFileName("Report for A.CBL"), "A.CBL" + std::string(115, ' '));
  EXPECT_EQ(HeadingFileName("Report for"), std::string(120, ' '));
  EXPECT_EQ(FoundEntry("Found --> DATE"), "DATE" + std::string(76, ' '));
  EXPECT_EQ(HitLineNumber("000123  X"), "0000123");
  EXPECT_EQ(HitText("000123  X"), "X" + std::string(99, ' '));
  EXPECT_EQ(HitText("000123"), std::string(100, ' '));
}

TEST(FindFileHeadingAbove, FindsTheNearestHeadingAtOrAboveTheLine) {
  const std::vector<std::string> list = {
      "Start Processing", "Report for A.CBL", "Found --> DATE", "000001  X",
      "Report for B.CBL", "Found --> DATE",   "000002  Y",      "Report forX",
      "000003  Z",        "Report for",       "000004  W",
  };
  auto at = [&](size_t i) { return std::string_view(list[i]); };
  struct Case {
    size_t index;
    std::optional<size_t> heading;
  };
  // Index 7 is "Report forX", which is no heading, so 7 and 8 both go up to 4. The bare "Report
  // for" at 9 does count, and index 0 has nothing above it.
  const std::vector<Case> cases = {
      {0, std::nullopt}, {1, 1}, {3, 1}, {6, 4}, {4, 4}, {7, 4}, {8, 4}, {10, 9}};
  for (const Case& c : cases) EXPECT_EQ(FindFileHeadingAbove(at, c.index), c.heading) << c.index;
}

TEST(ScanReportReader, ReadsEveryLineCutToItsWidth) {
  test::TempDir dir;
  // The 300 zeros are cut to 256 and still count as a hit. The CR before the first line end is
  // dropped, leaving 12 characters, and the last line is read although no line end follows it.
  test::WriteFile(dir / "scanprt.txt",
                  "Report for A\r\n" + std::string(300, '0') + "\nFound --> X\n000001  last");
  ScanReportReader reader(dir / "scanprt.txt");
  ASSERT_TRUE(reader.ok());
  std::vector<std::pair<ScanLineKind, size_t>> seen;
  ScanReportLine line;
  while (reader.Next(line)) seen.emplace_back(line.kind, line.text.size());
  using K = ScanLineKind;
  EXPECT_EQ(seen, (std::vector<std::pair<K, size_t>>{
                      {K::kFileHeading, 12}, {K::kHit, 256}, {K::kFound, 11}, {K::kHit, 12}}));
  EXPECT_FALSE(ScanReportReader(dir / "missing.txt").ok());
}

TEST(ScanReportReader, KeepsTheCrOfATextWrittenWithItsPadding) {
  test::TempDir dir;
  // As the scan writes a text line that ends in CR, in a report with LF and with CR LF ends.
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end.size());
    // 16 characters and 240 blanks make the full 256, so the text's own CR is not next to the line
    // end and cannot be taken for part of it.
    test::WriteFile(dir / "scanprt.txt", "000001  MOVE X.\r" + std::string(240, ' ') + end);
    ScanReportReader reader(dir / "scanprt.txt");
    ScanReportLine line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.kind, ScanLineKind::kHit);
    EXPECT_EQ(HitText(line.text), "MOVE X.\r" + std::string(92, ' '));
  }
}

}  // namespace
}  // namespace datehunt
