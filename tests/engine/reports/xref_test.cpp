#include "engine/reports/xref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/reports/report_golden.h"
#include "engine/reports/report_tables.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/fixed_text.h"
#include "support/scan_report_builder.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

// Keeps the lines of a run in the order they came, for comparison after it has ended. The
// arguments are views, so their text is copied into strings that do not depend on the caller's
// buffer.
class RecordingObserver : public ReportObserver {
 public:
  void Progress(std::string_view line) override { progress.emplace_back(line); }
  void Diagnostic(std::string_view line) override { diagnostics.emplace_back(line); }
  std::vector<std::string> progress;
  std::vector<std::string> diagnostics;
};

using Hit = test::ScanHit;
using test::ScanReport;

TEST(XrefRun, CountsHitsPerReferenceMostFirst) {
  TempDir dir;
  WriteFile(dir / "scanprt.txt",
            ScanReport({{"A.CBL", {{"YY", 1, "X"}, {"DATE", 2, "X"}, {"YY", 3, "X"}}},
                        {"B.CBL", {{"DATE", 1, "X"}, {"YY", 1, "X"}, {"MONTH", 4, "X"}}}}));
  RecordingObserver observer;
  Result<XrefTotals> totals = XrefRun(dir.path().string(), observer);
  ASSERT_TRUE(totals.ok());
  using Count = std::pair<std::string, uint64_t>;
  EXPECT_EQ(totals->hits_per_reference, (std::vector<Count>{{"YY", 3}, {"DATE", 2}, {"MONTH", 1}}));
}

TEST(XrefRun, ReportsWithoutHitsAreAsShortAsTheFormatAllows) {
  test::FixRunDate();
  TempDir dir;
  // The report has a heading for A.CBL and no hit under it, so the outputs hold just what is
  // written regardless of hits.
  WriteFile(dir / "scanprt.txt", ScanReport({{"A.CBL", {}}}));
  RecordingObserver observer;
  ASSERT_TRUE(XrefRun(dir.path().string(), observer).ok());
  // The count record has a blank reference of 80 columns and then seven digits. Its file name is
  // blank too, and trailing spaces are not written, so the line ends after the last digit.
  const std::string count = std::string(80, ' ') + "0000000\n";
  EXPECT_EQ(ReadFile(dir / "map.txt"), count);
  EXPECT_EQ(ReadFile(dir / "sortmap.txt"), count);
  // The date part takes 17 columns and the gap 25, so the title text begins in column 43.
  EXPECT_EQ(ReadFile(dir / "mapprt.txt"),
            " RUN DATE  231114" + std::string(25, ' ') + "DATEHUNT CROSS REFERENCE MAP REPORT\n");
  EXPECT_EQ(ReadFile(dir / "mapprt.csv"),
            "\"DATE RELATED REFERENCE\",\"LINE NUMBER\",\"FILE NAME\",\"\"\n");
}

// Hand-edited or damaged reports still give reports: stray lines are not hits, a hit before any
// heading has a blank file name and term, and long or binary lines are cut to the record.
TEST(XrefStage1, DamagedScanReportsGiveRecordsWithoutCrashing) {
  struct Case {
    std::string name;
    std::string report;
    std::vector<std::string> records;  // map.txt without the count record, trailing spaces cut
  };
  // As wide as the reference field, which a hit without a term leaves blank.
  const std::string blank_ref(80, ' ');
  // A hit line starts with six digits, which the record widens to seven: 000010 becomes 0000010. A
  // later "Found" line replaces the term before it, so the hit in the second case goes to YEAR.
  // "12345 short" has five digits and is passed over. Of the 10000 characters, 50 of the term and
  // 80 of the file name are kept. The binary case gives its lengths, 15 and 3, because a string
  // made from a bare literal would end at the NUL.
  const std::vector<Case> cases = {
      {"hit before any heading", "000010  TEXT\n", {std::string(TrimRight(blank_ref + "0000010"))}},
      {"found line without hit line",
       "Report for A\nFound --> DATE\nFound --> YEAR\n000002  X\n",
       {Fit("YEAR", 80) + "0000002A"}},
      {"stray text is no hit", "Report for A\nFound --> DATE\nhello world\n12345 short\n", {}},
      {"line of 10000 characters",
       "Report for " + std::string(10000, 'F') + "\nFound --> " + std::string(10000, 'T') +
           "\n000003  " + std::string(10000, 'x') + "\n",
       {Fit(std::string(50, 'T'), 80) + "0000003" + std::string(80, 'F')}},
      {"binary bytes",
       std::string("Report for B\0\xff\n", 15) + "Found --> D\x01\n000004  \x7f\n",
       {Fit(std::string("D\x01", 2), 80) + "0000004" + std::string("B\0\xff", 3)}},
      {"crlf line ends",
       "Report for C\r\nFound --> DATE\r\n000005  X\r\n",
       {Fit("DATE", 80) + "0000005C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "scanprt.txt", c.report);
    Result<uint64_t> hits = XrefStage1(dir.path().string());
    ASSERT_TRUE(hits.ok());
    // The result counts hits alone, so it is one less than the number of lines in map.txt.
    EXPECT_EQ(*hits, c.records.size());
    std::vector<std::string> records = SplitLines(ReadFile(dir / "map.txt"));
    ASSERT_EQ(records.size(), c.records.size() + 1);
    // In map.txt the count record stands last, after the hits it counts; the sort is what moves it
    // to the front.
    EXPECT_EQ(records.back(), blank_ref + Digits(c.records.size(), 7));
    records.pop_back();
    EXPECT_EQ(records, c.records);
    RecordingObserver observer;
    // DHMAP reads the map.txt just written, so the odd records have to pass the sort and both
    // reports as well.
    EXPECT_TRUE(DhMap(dir.path().string(), observer).ok());
  }
}

// Builds a line of map.txt as it stands on disk: reference in columns 1-80, line number in 81-87,
// file name in 88-207, trailing spaces cut. The number is not padded, so it must be given with
// seven characters or the file name shifts. With a blank reference and file name the result is a
// count record, 87 characters long.
std::string MapRecord(std::string_view reference, std::string_view number, std::string_view file) {
  return std::string(TrimRight(Fit(reference, 80) + std::string(number) + Fit(file, 120)));
}

TEST(SortMapFile, OrdersByReferenceThenFileThenLine) {
  struct Case {
    std::string name;
    std::vector<std::string> input;
    std::vector<std::string> sorted;
  };
  const std::string count3 = MapRecord("", "0000003", "");
  // Some orders turn on a single byte. \xc9 sorts after E only if bytes compare as unsigned; as a
  // signed char it would be negative and come first. \x01 is below a space, so a plain sort would
  // put \x01X ahead of the blank count record, and the blank hit 0000001 ahead of 0000003, yet the
  // count leads. In the edited numbers the fifth character decides first: 0000100 has a 1 there
  // and goes last, then 0 before x puts 0000001 ahead of 00000x1.
  const std::vector<Case> cases = {
      {"line numbers in numeric order",
       {MapRecord("DATE", "0000100", "A"), MapRecord("DATE", "0000099", "A"), count3},
       {count3, MapRecord("DATE", "0000099", "A"), MapRecord("DATE", "0000100", "A")}},
      {"file before line",
       {MapRecord("DATE", "0000001", "B"), MapRecord("DATE", "0000009", "A"), count3},
       {count3, MapRecord("DATE", "0000009", "A"), MapRecord("DATE", "0000001", "B")}},
      {"reference before file",
       {MapRecord("YY", "0000001", "A"), MapRecord("DATE", "0000002", "Z"), count3},
       {count3, MapRecord("DATE", "0000002", "Z"), MapRecord("YY", "0000001", "A")}},
      {"duplicates stay",
       {MapRecord("DATE", "0000001", "A"), MapRecord("DATE", "0000001", "A"), count3},
       {count3, MapRecord("DATE", "0000001", "A"), MapRecord("DATE", "0000001", "A")}},
      {"bytes above 127 after ASCII, a shorter name first",
       {MapRecord("\xc9T\xc9", "0000001", "A"), MapRecord("ETE", "0000001", "AB"),
        MapRecord("ETE", "0000001", "A")},
       {MapRecord("ETE", "0000001", "A"), MapRecord("ETE", "0000001", "AB"),
        MapRecord("\xc9T\xc9", "0000001", "A")}},
      {"the count record first, before a blank hit and a reference below a space",
       {MapRecord("\x01X", "0000001", "A"), MapRecord("", "0000001", ""), count3},
       {count3, MapRecord("\x01X", "0000001", "A"), MapRecord("", "0000001", "")}},
      {"edited line numbers that are not digits still sort as characters",
       {MapRecord("DATE", "00000x1", "A"), MapRecord("DATE", "0000100", "A"),
        MapRecord("DATE", "0000001", "A"), count3},
       {count3, MapRecord("DATE", "0000001", "A"), MapRecord("DATE", "00000x1", "A"),
        MapRecord("DATE", "0000100", "A")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string input;
    // Records were trimmed by MapRecord, so the sort has to treat the missing columns as spaces.
    for (const std::string& r : c.input) input += r + "\n";
    WriteFile(dir / "map.txt", input);
    ASSERT_TRUE(SortMapFile(dir / "map.txt", dir / "sortmap.txt").ok());
    EXPECT_EQ(SplitLines(ReadFile(dir / "sortmap.txt")), c.sorted);
  }
}

// Hits before any "Found" line have a blank reference; they stay in map.txt and sortmap.txt, but
// the count record still leads sortmap.txt, where the window takes its number of rows from.
TEST(XrefRun, CountRecordLeadsSortmapWhateverTheHitsHold) {
  TempDir dir;
  // Two hits come before any heading, and the term of the third starts with a tab. A tab is below
  // a space in byte order, so this reference sorts ahead of the blank ones.
  WriteFile(dir / "scanprt.txt", "000001  A\n000002  B\nReport for F\nFound --> \tD\n000003  C\n");
  RecordingObserver observer;
  ASSERT_TRUE(XrefRun(dir.path().string(), observer).ok());
  // Kept in a string because DhMap writes the same sortmap.txt again.
  const std::string in_memory = ReadFile(dir / "sortmap.txt");
  ASSERT_TRUE(DhMap(dir.path().string(), observer).ok());
  EXPECT_EQ(ReadFile(dir / "sortmap.txt"), in_memory);
  EXPECT_EQ(SplitLines(in_memory).front(), std::string(80, ' ') + "0000003");
  Result<SortMapTable> table = ReadSortMapTable(dir / "sortmap.txt");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->hit_records, 3u);
  ASSERT_EQ(table->rows.size(), 3u);
  // The rows start after the count record, so row 0 is the hit with the tab, followed by the two
  // blank ones.
  EXPECT_EQ(table->rows[0].text, "\tD");
}

// The run hands stage 1's records to the sort in memory; DHMAP alone reads map.txt back. Both
// must give the same files, and the same order as a plain sort of the whole records.
TEST(XrefRun, InMemoryAndFromDiskGiveTheSameFilesAsAPlainSort) {
  test::FixRunDate();
  // A fixed seed, so that the same hits come back when a failure is run again.
  std::mt19937 rng(7);
  const std::vector<std::string> terms = {"DATE", "YY", "YEAR", "CC", "\"Q\"", "MM-DD"};
  std::vector<std::pair<std::string, std::vector<Hit>>> files;
  for (int f = 0; f < 40; ++f) {
    std::vector<Hit> hits;
    uint64_t line = 0;
    for (int h = 0; h < 150; ++h) {
      // The step is 0 to 3: within one file numbers never fall but often repeat, which gives
      // several hits on one line and now and then the same term twice on it.
      line += rng() % 4;
      hits.push_back({terms[rng() % terms.size()], line, "TEXT"});
    }
    // The 40 files draw from 150 names, so a name can occur more than once and its hits then have
    // to be merged by the sort.
    files.emplace_back("DIR" + std::to_string(rng() % 5) + "/F" + std::to_string(rng() % 30), hits);
  }
  TempDir dir;
  WriteFile(dir / "scanprt.txt", ScanReport(files));
  RecordingObserver observer;
  ASSERT_TRUE(XrefRun(dir.path().string(), observer).ok());
  std::map<std::string, std::string> in_memory;
  for (const char* name : {"sortmap.txt", "mapprt.txt", "mapprt.csv"}) {
    in_memory[name] = ReadFile(dir / name);
  }
  ASSERT_TRUE(DhMap(dir.path().string(), observer).ok());
  for (const auto& [name, text] : in_memory) EXPECT_EQ(ReadFile(dir / name), text) << name;

  // Key order of a whole record: reference 1-80, file name 88-207, line number 81-87.
  std::vector<std::string> records = SplitLines(ReadFile(dir / "map.txt"));
  auto key = [](const std::string& r) {
    // Lines on disk have lost their trailing spaces. Without the padding the line number would
    // move up behind a short file name and be compared with the letters of a longer one.
    std::string padded = Fit(r, 256);
    return padded.substr(0, 80) + padded.substr(87, 120) + padded.substr(80, 7);
  };
  // No special case is needed for the count record here: its reference is blank, and the terms
  // above all begin with a character higher than a space, so it comes out first by itself.
  std::stable_sort(records.begin(), records.end(),
                   [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  EXPECT_EQ(SplitLines(in_memory["sortmap.txt"]), records);
}

// The run parses scanprt.txt in blocks of a few megabytes on several threads; the first stage
// alone (XrefStage1, then DHMAP) reads it line by line. Both must write the same four files,
// whatever falls on a block's edge: a term or file carried over from the block before, a line
// longer than a block, CR LF line ends, a last line without its line end.
TEST(XrefRun, TheParallelFirstStageWritesWhatTheStageInTurnWrites) {
  test::FixRunDate();
  struct Case {
    std::string name;
    std::string report;
  };
  // Enough lines to fill several blocks; one "Found" line for many hits lets a term outlast one.
  auto many = [](const std::string& line_end, size_t files, size_t hits_per_found) {
    std::string report = "DATEHUNT: RESULTS OF SEARCH" + line_end + line_end;
    for (size_t f = 0; f < files; ++f) {
      report += "Report for DIR" + std::to_string(f % 7) + "/FILE" + std::to_string(f) + ".CBL" +
                line_end + std::string(150, '-') + line_end;
      for (size_t h = 0; h < 600; ++h) {
        if (h % hits_per_found == 0) {
          report += "Found --> TERM" + std::to_string((f * 31 + h) % 53) + line_end;
        }
        // The numbers run from 100000 to 101797 in steps of 3, so they keep the six digits that
        // make a hit line.
        report += Digits(100000 + h * 3, 6) + "  MOVE DATE TO X" + line_end + line_end;
      }
    }
    return report;
  };
  // 3 MiB without a line end, used in turn as a stray line, a file name, a term and the text of a
  // hit.
  const std::string long_line(3 << 20, 'L');
  const std::vector<Case> cases = {
      {"hits before any heading and any found line",
       "000010  TEXT\nReport for A\n000011  TEXT\nFound --> DATE\n000012  X\n"},
      {"blocks, one found line a hit", many("\n", 160, 1)},
      {"blocks, one found line for many hits, crlf", many("\r\n", 200, 400)},
      {"a line longer than a block, then more hits",
       "Report for A\nFound --> DATE\n000001  X\n" + long_line + "\n000002  Y\nReport for " +
           long_line + "\nFound --> " + long_line + "\r\n000003  Z\n" + many("\n", 60, 5)},
      {"a long hit line at the end without a line end",
       many("\n", 80, 2) + "Report for B\nFound --> YEAR\n000004  " + long_line},
      {"no line end at all", "000007  " + long_line},
      {"binary bytes", std::string("Report for B\0\xff\n", 15) + "Found --> D\x01\n000004  \x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two directories, because both ways write files of the same names and would otherwise
    // overwrite one another.
    TempDir parallel;
    TempDir in_turn;
    WriteFile(parallel / "scanprt.txt", c.report);
    WriteFile(in_turn / "scanprt.txt", c.report);
    RecordingObserver observer;
    Result<XrefTotals> totals = XrefRun(parallel.path().string(), observer);
    ASSERT_TRUE(totals.ok()) << totals.error().message;
    ASSERT_TRUE(XrefStage1(in_turn.path().string()).ok());
    ASSERT_TRUE(DhMap(in_turn.path().string(), observer).ok());
    for (const char* name : {"map.txt", "sortmap.txt", "mapprt.txt", "mapprt.csv"}) {
      const std::string expected = ReadFile(in_turn / name);
      // Compared inside EXPECT_TRUE so that a failure prints the name and size, not two texts of
      // several megabytes.
      EXPECT_TRUE(ReadFile(parallel / name) == expected)
          << name << ", " << expected.size() << " bytes";
    }
  }
}

TEST(DhMap, MissingMapFileIsASortFailure) {
  TempDir dir;
  WriteFile(dir / "sortmap.txt", "earlier\n");
  RecordingObserver observer;
  Result<XrefTotals> totals = DhMap(dir.path().string(), observer);
  ASSERT_FALSE(totals.ok());
  EXPECT_EQ(totals.error().message, kSortFailed);
  // The caller gets the general message in the error, while the status line goes to the observer
  // as a diagnostic.
  EXPECT_EQ(observer.diagnostics, std::vector<std::string>{"+0016 sort status"});
  EXPECT_EQ(ReadFile(dir / "sortmap.txt"), "earlier\n");
}

// When sortmap.txt cannot be put in place, the reports keep the earlier run's content as well:
// the window's table and the two reports always come from one run.
TEST(XrefRun, SortmapThatCannotBeReplacedLeavesTheEarlierReports) {
  TempDir dir;
  for (const char* name : {"mapprt.txt", "mapprt.csv"}) WriteFile(dir / name, "earlier run\n");
  // A directory stands where the file has to go, and the file inside it means that it cannot be
  // cleared away by a plain remove either.
  fs::create_directory(dir / "sortmap.txt");
  WriteFile(dir.path() / "sortmap.txt" / "keep", "x");
  WriteFile(dir / "scanprt.txt", ScanReport({{"A.CBL", {{"DATE", 1, "X"}}}}));
  RecordingObserver observer;
  Result<XrefTotals> run = XrefRun(dir.path().string(), observer);
  ASSERT_FALSE(run.ok());
  EXPECT_NE(run.error().message.find("sortmap.txt"), std::string::npos) << run.error().message;
  Result<XrefTotals> mapped = DhMap(dir.path().string(), observer);
  ASSERT_FALSE(mapped.ok());
  // Looked at after both calls, so neither the full run nor DHMAP may have touched the two
  // reports.
  for (const char* name : {"mapprt.txt", "mapprt.csv"}) {
    EXPECT_EQ(ReadFile(dir / name), "earlier run\n") << name;
  }
}

// DHMAP over a map.txt that was edited by hand: each comma-delimited field is trimmed within its
// window, the line number too, and a blank one is a space between its quotes.
TEST(DhMap, EditedLineNumbersAreTrimmedInTheCsv) {
  TempDir dir;
  // "12" and five spaces fill the seven columns of the number, which puts A in column 88. In the
  // second record columns 5 to 87 are blank, so it has no line number at all.
  WriteFile(dir / "map.txt", Fit("DATE", 80) + "12     A\n" + Fit("DATE", 87) + "B\n" +
                                 MapRecord("", "0000002", "") + "\n");
  RecordingObserver observer;
  ASSERT_TRUE(DhMap(dir.path().string(), observer).ok());
  const std::string csv = ReadFile(dir / "mapprt.csv");
  // The count record gives no line in the CSV: two hits make three lines with the headings.
  EXPECT_EQ(SplitLines(csv),
            (std::vector<std::string>{R"("DATE RELATED REFERENCE","LINE NUMBER","FILE NAME","")",
                                      R"("DATE","12","A","")", R"("DATE"," ","B","")"}));
}

TEST(SortMapFile, UnreadableMapFileIsNamedInTheError) {
  TempDir dir;
  Result<XrefTotals> totals = SortMapFile(dir / "map.txt", dir / "sortmap.txt");
  ASSERT_FALSE(totals.ok());
  // The sort by itself names the file it could not read; DhMap, given the same missing map.txt,
  // answers with kSortFailed.
  EXPECT_NE(totals.error().message.find("map.txt"), std::string::npos) << totals.error().message;
  EXPECT_FALSE(fs::exists(dir / "sortmap.txt"));
}

TEST(XrefRun, MoreThan2000HitsAreAllInTheReportsAndTheTableStopsAt2000) {
  TempDir dir;
  std::vector<Hit> hits;
  // Odd lines get DATE and even lines YEAR, so there are 1051 hits of DATE and 1050 of YEAR.
  for (uint64_t i = 1; i <= 2101; ++i) hits.push_back({i % 2 ? "DATE" : "YEAR", i, "X"});
  WriteFile(dir / "scanprt.txt", ScanReport({{"A.CBL", hits}}));
  RecordingObserver observer;
  ASSERT_TRUE(XrefRun(dir.path().string(), observer).ok());
  EXPECT_EQ(SplitLines(ReadFile(dir / "mapprt.csv")).size(), 2102u);
  // Title, and per term a blank line, the headings and one line per hit.
  EXPECT_EQ(SplitLines(ReadFile(dir / "mapprt.txt")).size(), 1u + 2 * 2 + 2101);
  Result<SortMapTable> table = ReadSortMapTable(dir / "sortmap.txt");
  ASSERT_TRUE(table.ok());
  // The number comes from the count record and stays 2101 although the table holds fewer rows, so
  // the two must not be taken for one another.
  EXPECT_EQ(table->hit_records, 2101u);
  EXPECT_EQ(table->row_count, 2000u);
  ASSERT_EQ(table->rows.size(), 2000u);
  EXPECT_EQ(table->rows.front().text, "DATE");
  EXPECT_EQ(table->rows.front().line_number, "0000001");
  // All 1051 DATE rows come first and leave 949 places, which go to YEAR.
  EXPECT_EQ(table->rows.back().text, "YEAR");
}

// The last LENGTH bytes of the file at PATH.
std::string Tail(const fs::path& path, size_t length) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  in.seekg(size - static_cast<std::streamoff>(std::min<size_t>(length, size)));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A count that needs more than the seven digits of the count record is written as 9999999, not
// as its low digits: 10,000,000 hits never read back as none, from map.txt or at the head of
// sortmap.txt, by the first stage alone or by the whole run. The hits stand before any "Found"
// line, so the two reports stay empty; map.txt and sortmap.txt take 88 bytes a hit.
TEST(XrefRun, TenMillionHitsAreCountedAsTheMostThatSevenDigitsHold) {
  constexpr uint64_t kHits = 10'000'000;
  TempDir dir;
  {
    std::string block;
    for (int i = 0; i < 100'000; ++i) block += "000001\n";
    std::ofstream report(dir / "scanprt.txt", std::ios::binary);
    for (uint64_t written = 0; written < kHits; written += 100'000) report << block;
    ASSERT_TRUE(report.good());
  }
  const std::string count_record = std::string(80, ' ') + "9999999\n";

  Result<uint64_t> hits = XrefStage1(dir.path().string());
  ASSERT_TRUE(hits.ok()) << hits.error().message;
  EXPECT_EQ(*hits, kHits);
  EXPECT_EQ(Tail(dir / "map.txt", count_record.size()), count_record);
  fs::remove(dir / "map.txt");

  RecordingObserver observer;
  ASSERT_TRUE(XrefRun(dir.path().string(), observer).ok());
  EXPECT_EQ(Tail(dir / "map.txt", count_record.size()), count_record);
  fs::remove(dir / "map.txt");
  Result<SortMapTable> table = ReadSortMapTable(dir / "sortmap.txt");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->hit_records, 9'999'999u);
  std::ifstream sorted(dir / "sortmap.txt", std::ios::binary);
  std::string first(count_record.size(), '\0');
  sorted.read(first.data(), static_cast<std::streamsize>(first.size()));
  EXPECT_EQ(first, count_record);
}

// A file name that ends in CR stands in the heading with its padding; the cross reference keeps
// the CR in map.txt, sortmap.txt and mapprt.txt by writing those records with their padding too.
TEST(XrefRun, KeepsTheCrAtTheEndOfAFileName) {
  TempDir dir;
  // The spaces after the CR keep it apart from the line feed; directly before it, the CR would be
  // read as part of a CR LF line end and dropped.
  WriteFile(dir / "scanprt.txt",
            "Report for A.CBL\r" + std::string(200, ' ') + "\nFound --> DATE\n000003  X\n\n");
  RecordingObserver observer;
  ASSERT_TRUE(XrefRun(dir.path().string(), observer).ok());
  // Written at full width, 80 + 7 + 169 = 256 columns, where other records are trimmed. Trimmed,
  // the line would end in CR and lose it when read back.
  const std::string record = Fit("DATE", 80) + "0000003" + Fit("A.CBL\r", 169);
  EXPECT_EQ(SplitLines(ReadFile(dir / "map.txt"))[0], record);
  EXPECT_EQ(SplitLines(ReadFile(dir / "sortmap.txt"))[1], record);
  const std::vector<std::string> print = SplitLines(ReadFile(dir / "mapprt.txt"));
  ASSERT_EQ(print.size(), 4u);
  // A space, the reference and the number with a space on either side take 1 + 80 + 9 = 90
  // columns, and the name is padded to fill the line up to 217.
  EXPECT_EQ(print[3], " " + Fit("DATE", 80) + " 0000003 " + Fit("A.CBL\r", 217 - 90));
  // In the CSV the padding is trimmed but the CR stays, since the closing quote stands between it
  // and the line end.
  EXPECT_EQ(SplitLines(ReadFile(dir / "mapprt.csv"))[1], "\"DATE\",\"0000003\",\"A.CBL\r\",\"\"");
}

}  // namespace
}  // namespace datehunt
