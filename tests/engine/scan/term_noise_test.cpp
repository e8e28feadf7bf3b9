#include "engine/scan/term_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell/list_file.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(InsideLongerWordTest, NeedsALetterOrDigitOnBothSides) {
  struct Case {
    const char* line;
    size_t start;
    size_t length;
    bool inside;
  };
  const Case cases[] = {
      {"ACCESS", 1, 2, true},          // CC in ACCESS
      {"access", 1, 2, true},          // lower case letters count as letters
      {"X1CC2", 2, 2, true},           // digits count
      {"CC", 0, 2, false},             // the whole line
      {"CC TO X", 0, 2, false},        // at the start of the line
      {"MOVE X TO CC", 10, 2, false},  // at the end of the line
      {"PAGE", 1, 3, false},           // ends its word: not inside
      {"AGED", 0, 3, false},           // starts its word: not inside
      {"WS-CC-X", 3, 2, false},        // hyphens separate words
      {"A_CC_B", 2, 2, false},         // so do underscores
      {"\xC4"
       "CC\xC4",
       1, 2, false},            // bytes above 127 are no letters
      {"UPDATED", 2, 4, true},  // DATE in UPDATED
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsideLongerWord(c.line, c.start, c.length), c.inside) << c.line;
  }
}

TEST(InsideShareTest, RoundsToOneDecimal) {
  struct Case {
    uint64_t hits;
    uint64_t inside;
    const char* share;
  };
  const Case cases[] = {
      {0, 0, "-"},       {4, 0, "0.0%"},  {4, 4, "100.0%"},
      {3, 2, "66.7%"},   {3, 1, "33.3%"}, {2000, 1, "0.1%"},
      {2001, 1, "0.0%"}, {8, 1, "12.5%"}, {2879, 1953, "67.8%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsideShare({"X", c.hits, c.inside}), c.share) << c.hits << " " << c.inside;
  }
}

class TermNoiseTest : public ::testing::Test {
 protected:
  // The table of ENTRIES as the scan loads it from user.txt.
  TermTable Table(const std::vector<std::string>& entries) {
    std::string path = dir / "user.txt";
    EXPECT_TRUE(WriteListFile(path, entries).ok());
    auto table = LoadSearchTerms(path);
    EXPECT_TRUE(table.ok());
    return *table;
  }
  std::string Source(const std::string& name, const std::string& content) {
    std::string path = dir / name;
    WriteFile(path, content);
    return path;
  }
  // Each row as "ENTRY hits/inside".
  static std::vector<std::string> Rows(const NoiseTable& table) {
    std::vector<std::string> rows;
    for (const EntryNoise& r : table.rows) {
      rows.push_back(r.entry + " " + std::to_string(r.hits) + "/" + std::to_string(r.inside));
    }
    return rows;
  }

  TempDir dir;
};

TEST_F(TermNoiseTest, CountsHitsAndThoseInsideLongerWords) {
  NoiseRequest request;
  request.table = Table({"CC", "DATE", "age", "NEVER"});
  request.files = {Source("a.cbl",
                          "READ ACCTFILE\n"         // CC inside
                          "MOVE CC-YY TO CC\n"      // CC alone
                          "IF UPDATED OR DATE\n"    // the first DATE, inside UPDATED, is measured
                          "MOVE WS-MESSAGE TO X\n"  // AGE ends MESSAGE: not inside
                          "messages, dates\r\n"),   // lower case, CR LF
                   Source("b.cbl", "ACCESS\n")};
  NoiseTable noise = MeasureTermNoise(request);
  EXPECT_EQ(Rows(noise), (std::vector<std::string>{"CC 3/2", "DATE 2/1", "AGE 2/1", "NEVER 0/0"}));
  EXPECT_EQ(noise.files_read, 2u);
  EXPECT_EQ(noise.files_missing, 0u);
  EXPECT_EQ(noise.lines, 6u);
}

TEST_F(TermNoiseTest, FuzzyChecksDecideTheHitsAsInTheScan) {
  NoiseRequest request;
  request.table = Table({"CC", "DATE"});
  request.files = {Source("a.cbl", "ACCESS CC\nMOVE CC TO X\nUPDATED\nDATE-OF-BIRTH\n")};
  request.fuzzy.constrained = true;
  // The scan tests only the first occurrence: ACCESS CC is no hit at all, not an outside one.
  EXPECT_EQ(Rows(MeasureTermNoise(request)), (std::vector<std::string>{"CC 1/0", "DATE 1/0"}));
  request.fuzzy = {};
  request.fuzzy.pct75 = true;
  // 75%: CC in ACCESS (2 of 5) fails; DATED (4 of 5) in UPDATED passes and stands inside;
  // DATE-OF-BIRTH (4 of 13) fails.
  EXPECT_EQ(Rows(MeasureTermNoise(request)), (std::vector<std::string>{"CC 1/0", "DATE 1/1"}));
}

TEST_F(TermNoiseTest, APhraseHitIsInsideWhenAllItsMatchedWordsAre) {
  NoiseRequest request;
  request.table = Table({"BOOLEAN SEARCH", "CC AND DATE", "CC OR YEAR NOT UPDATE", "AND CC"});
  ASSERT_TRUE(request.table.boolean_mode);
  request.files = {
      Source("a.cbl",
             "ACCESS DATE\n"     // CC inside, DATE alone; CC alone matched in the second
             "ACCESS UPDATED\n"  // both inside; its UPDATE keeps the second from matching
             "ACCESS YEARS\n"    // the second: CC inside, YEAR starts its word
             "SUCCESS\n")};      // the second: CC inside, the only matched word
  NoiseTable noise = MeasureTermNoise(request);
  // The marker line has no row; a phrase that can never match has one with no hits.
  EXPECT_EQ(Rows(noise), (std::vector<std::string>{"CC AND DATE 2/1", "CC OR YEAR NOT UPDATE 3/2",
                                                   "AND CC 0/0"}));
}

TEST_F(TermNoiseTest, AFileThatCannotBeOpenedIsCountedAndSkipped) {
  NoiseRequest request;
  request.table = Table({"DATE"});
  request.files = {dir / "missing.cbl", Source("a.cbl", "DATE\n"), dir.path().string(),
                   std::string("a\nb")};
  NoiseTable noise = MeasureTermNoise(request);
  EXPECT_EQ(Rows(noise), (std::vector<std::string>{"DATE 1/0"}));
  EXPECT_EQ(noise.files_read, 1u);
  EXPECT_EQ(noise.files_missing, 3u);
}

TEST_F(TermNoiseTest, StopsWhenCancelled) {
  std::atomic<bool> cancel{true};
  NoiseRequest request;
  request.table = Table({"DATE"});
  request.files = {Source("a.cbl", "DATE\n")};
  request.cancel = &cancel;
  NoiseTable noise = MeasureTermNoise(request);
  EXPECT_TRUE(noise.cancelled);
  EXPECT_EQ(noise.rows.at(0).hits, 0u);
}

// The measure counts the hits the scan reports: over the samples, and over the public corpus
// when it is there, with the shipped list.
TEST_F(TermNoiseTest, HitsAreTheScansHits) {
  std::vector<std::filesystem::path> trees = {test::SourceDir() / "samples"};
  if (!test::CorpusDir().empty()) trees.push_back(test::CorpusDir());
  for (const auto& tree : trees) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tree)) {
      if (e.is_regular_file()) files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    std::filesystem::copy_file(test::SourceDir() / "data" / "criteria.txt", dir / "user.txt",
                               std::filesystem::copy_options::overwrite_existing);
    ScanRequest scan;
    scan.data_dir = dir.path().string();
    scan.files = files;
    struct Totals : ScanObserver {
      void Finished(ScanEnd, const ScanTotals& t) override { totals = t; }
      ScanTotals totals;
    } observer;
    ASSERT_EQ(ScanRun(scan, observer), ScanEnd::kNormal);

    NoiseRequest request;
    request.table = *LoadSearchTerms(dir / "user.txt");
    request.files = files;
    NoiseTable noise = MeasureTermNoise(request);
    uint64_t hits = 0;
    for (const EntryNoise& r : noise.rows) hits += r.hits;
    EXPECT_EQ(hits, observer.totals.hits) << tree;
    EXPECT_EQ(noise.lines, observer.totals.lines) << tree;
  }
}

TEST(FormatNoiseTableTest, OneLinePerEntryUnderAHeadingAndATotal) {
  NoiseTable table;
  table.rows = {{"CC", 2879, 1953}, {"JULIAN", 8, 0}, {"NEVER", 0, 0}};
  EXPECT_EQ(FormatNoiseTable(table), (std::vector<std::string>{
                                         "TERM         HITS     INSIDE   SHARE",
                                         "CC           2879       1953   67.8%",
                                         "JULIAN          8          0    0.0%",
                                         "NEVER           0          0       -",
                                         "TOTAL        2887       1953   67.6%",
                                     }));
  // Entries shorter than the total's name leave it whole.
  table.rows = {{"-YR", 26, 0}};
  EXPECT_EQ(FormatNoiseTable(table), (std::vector<std::string>{
                                         "TERM        HITS     INSIDE   SHARE",
                                         "-YR           26          0    0.0%",
                                         "TOTAL         26          0    0.0%",
                                     }));
}

}  // namespace
}  // namespace datehunt
