// The run record of a scan and the assessment page made from it: what the page says against
// what the engine found, the escaping of every outside byte, the lines around the hits, the
// warnings when a source or a report is out of step with the scan, the baseline and the limit.
#include "engine/page/html_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assess/statistics.h"
#include "engine/formats/run_record.h"
#include "engine/reports/report_observer.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/scan/baseline.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/data_dir.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The search moves on by one character after a match, so overlapping matches count: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Keeps what the scan reports at its end, so that a test can read it after ScanRun returns.
class Totals : public ScanObserver {
 public:
  void Finished(ScanEnd e, const ScanTotals& t) override {
    end = e;
    totals = t;
  }
  // Starts as an error so that a scan which never calls Finished fails the check for a normal end.
  ScanEnd end = ScanEnd::kError;
  ScanTotals totals;
};

class HtmlReportTest : public ::testing::Test {
 protected:
  HtmlReportTest() { WriteFile(dir / "user.txt", "DATE\nYEAR\nDAYS\n"); }

  // Writes a source under src and returns its path. The parent folders are created from the full
  // path because a name may itself contain slashes, as in the escaping test.
  std::string Source(const std::string& name, const std::string& content) {
    const fs::path path = dir.path() / "src" / name;
    fs::create_directories(path.parent_path());
    WriteFile(path, content);
    return path.string();
  }

  // The check for a normal end is not fatal, so the totals are returned even when it fails.
  ScanTotals Scan(const std::vector<std::string>& files) {
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.files = files;
    Totals observer;
    ScanRun(request, observer);
    EXPECT_EQ(observer.end, ScanEnd::kNormal);
    return observer.totals;
  }

  // The scan of FILES with its hits written in FORMAT, against BASELINE when given: the output,
  // and the stream's counts.
  std::pair<std::string, HitStreamTotals> ScanWithHits(const std::vector<std::string>& files,
                                                       HitFormat format,
                                                       const Baseline* baseline = nullptr) {
    std::string out;
    HitStreamSettings settings;
    settings.format = format;
    settings.baseline = baseline;
    HitStream stream(settings, [&](std::string_view b) {
      out.append(b);
      return true;
    });
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.files = files;
    request.hit_stream = &stream;
    Totals observer;
    ScanRun(request, observer);
    EXPECT_EQ(observer.end, ScanEnd::kNormal);
    stream.Finish(observer.totals, 0);
    return {out, stream.totals()};
  }

  Assessment Load(const Baseline* baseline = nullptr) {
    Result<Assessment> a = LoadAssessment(dir.path().string(), baseline);
    EXPECT_TRUE(a.ok()) << (a.ok() ? "" : a.error().message);
    return a.ok() ? *a : Assessment{};
  }

  TempDir dir;
};

TEST(RunRecordTest, RoundTripsNamesAndEntriesWithAnyBytes) {
  ScanRunRecord r;
  r.run_time = 1700000000;
  r.folder = "/srv/100% here";
  r.pct50 = true;
  r.comment_column = 7;
  r.comment_code = "* ";
  r.boolean_mode = true;
  // The record is line based and uses percent signs in its encoding, so an entry holding a percent
  // sign, a carriage return and a newline shows whether such bytes come back unchanged.
  r.entries = {"BOOLEAN SEARCH", "DATE AND YEAR", "100%\rX\nY"};
  r.lines = 12;
  r.hits = 3;
  r.sources = {{
                   "/a b/%0A odd name.cbl",
                   true,
                   10,
                   1234567890123,
                   12,
                   3,
               },
               {"gone\nname.cbl", false, 0, 0, 0, 0}};
  const std::string text = FormatScanRunRecord(r);
  std::optional<ScanRunRecord> back = ParseScanRunRecord(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->Id(), r.Id());
  // Two sources are recorded but only the first was opened, so the count is 1.
  EXPECT_EQ(back->FilesScanned(), 1u);
  // One line a field: the odd names do not break lines.
  EXPECT_EQ(Count(text, "\n"), 11u + 3u + 2u + 2u);
  // A relative name is joined to the folder of the run; an absolute one is returned as it stands.
  EXPECT_EQ(SourcePath(r, "a.cbl"), "/srv/100% here/a.cbl");
  EXPECT_EQ(SourcePath(r, "/abs/a.cbl"), "/abs/a.cbl");

  // One bad line makes the parser refuse the whole text, even after a complete valid record: here
  // a header with another number, a count that is not a number, and a malformed file line.
  for (const std::string& bad :
       {std::string("DATEHUNT SCAN RUN 9\n"), text + "lines x\n", text + "file 1 2 3 name\n"}) {
    EXPECT_FALSE(ParseScanRunRecord(bad).has_value()) << bad;
  }
}

TEST_F(HtmlReportTest, RecordsTheScanAndTheReportsMadeFromIt) {
  const std::string a = Source("A.CBL", "       DATE-FIELD.\n       OTHER.\n       YEAR DAYS.\n");
  // This file is never created. The scan must still end normally and list it as a source that was
  // not opened.
  const std::string missing = (dir.path() / "src" / "NONE.CBL").string();
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  const ScanTotals totals = Scan({a, missing});
  const DataDir data(dir.path());
  std::optional<ScanRunRecord> record = ReadScanRunRecord(data);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->entries, (std::vector<std::string>{"DATE", "YEAR", "DAYS"}));
  ASSERT_EQ(record->sources.size(), 2u);
  EXPECT_TRUE(record->sources[0].opened);
  EXPECT_EQ(record->sources[0].size, fs::file_size(a));
  EXPECT_EQ(record->sources[0].lines, 3u);
  EXPECT_EQ(record->sources[0].hits, 3u);
  EXPECT_FALSE(record->sources[1].opened);
  EXPECT_EQ(record->hits, totals.hits);
  EXPECT_EQ(record->lines, totals.lines);

  ReportObserver quiet;
  // The three reports must run after the scan, as each stores the id of the scan it was made from.
  // Comparing that id with the current run record is how a stale report is recognised.
  ASSERT_TRUE(XrefRun(dir.path().string(), quiet).ok());
  ASSERT_TRUE(SummaryRun(dir.path().string(), quiet).ok());
  StatisticsObserver list;
  ASSERT_TRUE(CalculateStatistics({dir.path().string(), CostFactors{250, 40, 1800}}, list).ok());
  for (std::string_view file : {kMapRunFile, kSummaryRunFile, kStatRunFile}) {
    std::optional<ReportRunRecord> r = ReadReportRunRecord(data, file);
    ASSERT_TRUE(r.has_value()) << file;
    EXPECT_EQ(r->scan_id, record->Id()) << file;
    // Only the statistics run records cost factors; the other two must say they have none.
    EXPECT_EQ(r->has_factors, file == kStatRunFile) << file;
  }
  EXPECT_EQ(ReadReportRunRecord(data, kStatRunFile)->cost_per_line_cents, 250u);

  // The page takes the statistics' factors and says nothing is out of step.
  Assessment page = Load();
  EXPECT_TRUE(page.factors_from_statistics);
  EXPECT_EQ(page.factors.hourly_rate, 40u);
  // The message is evaluated only when the check fails, so warnings[0] is not read from an empty
  // vector.
  EXPECT_TRUE(page.warnings.empty()) << page.warnings[0];

  // A later scan leaves the three reports behind it; a scan of the same second, another.
  WriteFile(dir / "user.txt", "DATE\n");
  ::setenv("SOURCE_DATE_EPOCH", "1700000100", 1);
  // The clock is now 100 seconds past the one the reports were made under, so their age alone
  // gives them away: one warning each for the map, the summary and the statistics.
  Scan({a});
  page = Load();
  ASSERT_EQ(page.warnings.size(), 3u);
  for (const std::string& w : page.warnings)
    EXPECT_NE(w.find("older than this scan"), std::string::npos) << w;
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  // The time equals that of the first scan again, so age cannot tell them apart. The ids still
  // differ because this run has one entry and one source instead of three and two, and the wording
  // changes from older to another scan.
  Scan({a});
  page = Load();
  ASSERT_EQ(page.warnings.size(), 3u);
  for (const std::string& w : page.warnings)
    EXPECT_NE(w.find("another scan"), std::string::npos) << w;
  ::unsetenv("SOURCE_DATE_EPOCH");
}

TEST_F(HtmlReportTest, PageCountsEqualTheEngineAndEveryProgramHasItsSection) {
  std::vector<std::string> files;
  files.push_back(Source("ONE.CBL", "       DATE YEAR.\n       NOTHING.\n       DAYS.\n"));
  files.push_back(Source("TWO.CBL", "       NOTHING.\n"));
  files.push_back(Source("THREE.CBL", "       MOVE DATE TO X.\n"));
  // ONE has DATE and YEAR on one line and DAYS on another, THREE has DATE once: four hits on three
  // distinct lines. TWO has none, yet must still get a program, a section and a table row.
  const ScanTotals totals = Scan(files);
  const Assessment a = Load();
  EXPECT_EQ(a.hits, totals.hits);
  EXPECT_EQ(a.hits, 4u);
  EXPECT_EQ(a.distinct_lines, 3u);
  EXPECT_EQ(a.run.lines, totals.lines);
  ASSERT_EQ(a.programs.size(), 3u);
  EXPECT_EQ(a.programs[0].hit_lines.size(), 2u);
  EXPECT_EQ(a.programs[0].hit_lines[0].entries.size(), 2u);
  const std::string page = RenderAssessmentHtml(a);
  for (size_t i = 0; i < 3; ++i) {
    // The index in the programs vector ties a table row to its section: data-p="0" belongs to
    // id="p-0".
    EXPECT_NE(page.find("<section class=\"prog\" id=\"p-" + std::to_string(i) + "\""),
              std::string::npos);
    EXPECT_NE(page.find("<tr data-p=\"" + std::to_string(i) + "\">"), std::string::npos);
  }
  EXPECT_NE(page.find("<dd id=\"hits\">4</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dd id=\"distinct-lines\">3</dd>"), std::string::npos);
  // Self-contained: nothing is fetched.
  for (const char* outside : {"http://", "https://", "src=", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

// With copybooks followed, every program's figures on the page (read back from copyprt.txt)
// equal the scan's own (the JSON summary's); the table gains the copybook columns and the cost
// with them, the estimate the programs' figures with and without copybooks. A copybook whose
// name holds ": " and digits is still told apart from its line numbers.
TEST_F(HtmlReportTest, ProgramFiguresWithAndWithoutCopybooksEqualTheScans) {
  const std::string books = (dir.path() / "books").string();
  fs::create_directories(books);
  WriteFile(fs::path(books) / "CALS.cpy", "       05 WS-DATE PIC X.\n       05 WS-YEAR PIC 9.\n");
  WriteFile(fs::path(books) / "ODD: 000001 X.cpy",
            "       05 FLG-(T)-SET PIC X.\n       05 WS-DAYS PIC 9.\n");
  // OUTER includes CALS again, so P reaches CALS by two routes; its hits must not be counted
  // twice.
  WriteFile(fs::path(books) / "OUTER.cpy", "       COPY CALS.\n       05 OUTER-YEAR.\n");
  const std::vector<std::string> files = {
      Source("P.CBL",
             "       COPY CALS.\n       COPY OUTER.\n"
             "       COPY 'ODD: 000001 X.cpy' REPLACING ==(T)== BY ==DUE==.\n"
             "       MOVE DATE TO X.\n"),
      Source("Q.CBL", "       COPY 'ODD: 000001 X.cpy' REPLACING ==(T)== BY ==YEAR==.\n"),
      Source("R.CBL", "       MOVE YEAR TO X.\n")};
  // The request is built by hand because the Scan helper passes neither copybook folders nor a hit
  // stream.
  ScanRequest request;
  request.data_dir = dir.path().string();
  request.files = files;
  request.copybooks.folders = {books};
  // FLG-DUE is written in none of the files. It appears only when P's REPLACING turns FLG-(T)-SET
  // into FLG-DUE-SET, which makes it a replaced hit and not one of the copybook's own.
  WriteFile(dir / "user.txt", "DATE\nYEAR\nDAYS\nFLG-DUE\n");
  HitStreamSettings settings;
  settings.elapsed = false;
  std::string jsonl;
  // Collects the stream's output in memory, to be compared with the page's figures below.
  HitStream stream(settings, [&](std::string_view b) {
    jsonl.append(b);
    return true;
  });
  request.hit_stream = &stream;
  Totals observer;
  ScanRun(request, observer);
  ASSERT_EQ(observer.end, ScanEnd::kNormal);
  // Finish takes the totals of the completed scan, so it must come after ScanRun and before jsonl
  // is searched.
  stream.Finish(observer.totals, 0);
  const Assessment a = Load();
  ASSERT_TRUE(a.has_copybooks);
  const std::string page = RenderAssessmentHtml(a);
  uint64_t own = 0;
  uint64_t with = 0;
  size_t programs = 0;
  for (size_t i = 0; i < a.programs.size(); ++i) {
    const ProgramView& p = a.programs[i];
    SCOPED_TRACE(p.name);
    const std::string row = "<tr data-p=\"" + std::to_string(i) + "\">";
    const size_t at = page.find(row);
    ASSERT_NE(at, std::string::npos);
    // Cutting out the single table row keeps the checks from being satisfied by equal figures in
    // another program's row.
    const std::string cells = page.substr(at, page.find("</tr>", at) - at);
    // Copybooks are entries of the programs vector too. In this test the .cpy extension identifies
    // them independently of the flag being checked.
    const bool copybook = fs::path(p.name).extension() == ".cpy";
    EXPECT_EQ(p.copybook, copybook);
    if (copybook) {
      EXPECT_NE(cells.find(">copybook</td>"), std::string::npos) << cells;
      // Copybooks are left out of the sums, otherwise their hits would be counted both on their
      // own and through the programs that include them.
      continue;
    }
    ++programs;
    // The expected JSON is put together from the page's own numbers, so one search compares five
    // figures at once. The name is inserted as it is, which works only while the path has no
    // characters that JSON escapes.
    const std::string figures =
        "{\"path\":{\"text\":\"" + p.name + "\"},\"hits\":" + std::to_string(p.hits) +
        ",\"distinct_lines\":" + std::to_string(p.distinct_lines()) +
        ",\"copybook_hits\":" + std::to_string(p.copybook_hits) +
        ",\"replaced_hits\":" + std::to_string(p.replaced_hits) +
        ",\"copybook_distinct_lines\":" + std::to_string(p.copybook_lines) + "}";
    EXPECT_NE(jsonl.find(figures), std::string::npos) << figures << "\n" << jsonl;
    const uint64_t from = p.hits_from_copybooks();
    // The cost uses the program's own line count but its hits together with those from copybooks.
    const uint64_t cost = Estimate(p.lines, p.hits + from, a.factors).total_cost;
    // The three cells are searched as one string, which fixes their order as well as their values:
    // hits from copybooks, copybook lines, then cost.
    EXPECT_NE(
        cells.find("<td class=\"n\" data-v=\"" + std::to_string(from) + "\">" +
                   std::to_string(from) + "</td><td class=\"n\" data-v=\"" +
                   std::to_string(p.copybook_lines) + "\">" + std::to_string(p.copybook_lines) +
                   "</td><td class=\"n\" data-v=\"" + std::to_string(cost) + "\">"),
        std::string::npos)
        << cells;
    // These two sums are looked up later in the estimate rows, without and with the copybook hits.
    own += p.hits;
    with += p.hits + from;
  }
  EXPECT_EQ(programs, 3u);
  // P: CALS (2 hits on 2 lines) once though included twice, OUTER (1), ODD (1, WS-DAYS) and
  // the FLG-DUE only under its REPLACING, on a line of its own.
  ASSERT_EQ(a.programs[0].name, files[0]);
  EXPECT_EQ(a.programs[0].copybook_hits, 4u);
  EXPECT_EQ(a.programs[0].replaced_hits, 1u);
  EXPECT_EQ(a.programs[0].copybook_lines, 5u);
  EXPECT_EQ(a.programs[0].copybooks.size(), 3u);
  // Q reaches only the ODD copybook, whose single own hit is WS-DAYS; R includes nothing.
  EXPECT_EQ(a.programs[1].copybook_hits, 1u);
  EXPECT_EQ(a.programs[2].copybook_hits, 0u);
  EXPECT_NE(page.find("<button type=\"button\" data-k=\"8\">With copybooks</button>"),
            std::string::npos);
  for (const auto& [id, hits] :
       {std::pair<std::string, uint64_t>{"estimate-own", own}, {"estimate-with-copybooks", with}}) {
    EXPECT_NE(page.find("<tr id=\"" + id + "\"><th scope=\"row\">"), std::string::npos) << id;
    // If the row is absent this is npos, and a search starting there finds nothing, so the next
    // check fails instead of matching elsewhere.
    const size_t at = page.find("<tr id=\"" + id + "\">");
    EXPECT_NE(page.find("</th><td class=\"n\">" + std::to_string(hits) + "</td>", at),
              std::string::npos)
        << id << ": " << page.substr(at, 300);
  }
  // The program's section names its copybooks, each a link to the copybook's own section.
  const size_t note = page.find("<p class=\"muted copybooks\">From copybooks:");
  ASSERT_NE(note, std::string::npos);
  EXPECT_NE(page.find("ODD: 000001 X.cpy</a> (1)", note), std::string::npos);

  // Without copybook folders the page has none of it.
  request.copybooks.folders.clear();
  // The stream has been finished and must not receive a second scan.
  request.hit_stream = nullptr;
  // Scanning into the same data directory also shows that copybook results of the earlier run do
  // not linger on the page.
  ScanRun(request, observer);
  const Assessment plain = Load();
  EXPECT_FALSE(plain.has_copybooks);
  const std::string plain_page = RenderAssessmentHtml(plain);
  for (const char* part : {"Copybook hits", "estimate-own", "copybooks\">", "estimate-copybooks"}) {
    EXPECT_EQ(plain_page.find(part), std::string::npos) << part;
  }
}

TEST_F(HtmlReportTest, MarksTheWordsAndKeepsTwoLinesOfContext) {
  const std::string a =
      Source("CTX.CBL",
             "L1\nL2\nL3 before\nL4 before\n  MOVE THE-DATE TO X. YEAR\nL6 after\n"
             "L7 after\nL8\n");
  Scan({a});
  const Assessment page = Load();
  const ProgramView& p = page.programs[0];
  ASSERT_EQ(p.hit_lines.size(), 1u);
  const HitLineView& h = p.hit_lines[0];
  EXPECT_EQ(h.number, 5u);
  EXPECT_EQ(h.text, "  MOVE THE-DATE TO X. YEAR");  // the source's own case
  ASSERT_EQ(h.marks.size(), 2u);
  // A mark is an offset and a length in the line as written: DATE starts at 11, inside THE-DATE,
  // and YEAR at 22.
  EXPECT_EQ(h.text.substr(h.marks[0].start, h.marks[0].length), "DATE");
  EXPECT_EQ(h.text.substr(h.marks[1].start, h.marks[1].length), "YEAR");
  std::vector<uint64_t> context;
  for (const auto& [n, text] : p.context) context.push_back(n);
  EXPECT_EQ(context, (std::vector<uint64_t>{3, 4, 6, 7}));
  EXPECT_EQ(p.state, SourceState::kUnchanged);

  // Changed since the scan: no context, the report's text, and the page says so.
  WriteFile(a, "changed\n");
  // There is no new scan here: Load compares the file on disk with what the scan recorded, and
  // falls back to the scan's stored line text.
  const Assessment changed = Load();
  EXPECT_EQ(changed.programs[0].state, SourceState::kChanged);
  EXPECT_TRUE(changed.programs[0].context.empty());
  EXPECT_EQ(changed.programs[0].hit_lines[0].text, "  MOVE THE-DATE TO X. YEAR");
  ASSERT_EQ(changed.warnings.size(), 4u);  // three reports never made, one source changed
  EXPECT_NE(RenderAssessmentHtml(changed).find("This source has changed since the scan"),
            std::string::npos);
  fs::remove(a);
  // A deleted source is a state of its own, distinct from a changed one, and Load still succeeds.
  EXPECT_EQ(Load().programs[0].state, SourceState::kMissing);
}

// A file without LF is split at its CRs by the page as by the scan: the hit and its context
// are the lines the report numbers.
TEST_F(HtmlReportTest, ACrOnlySourceGivesTheContextOfTheReportsLine) {
  std::string text;
  for (int n = 1; n <= 500; ++n)
    text += (n == 400 ? "MOVE DATE TO X" : "LINE " + std::to_string(n)) + "\r";
  Scan({Source("CR.CBL", text)});
  const Assessment page = Load();
  ASSERT_EQ(page.programs.size(), 1u);
  const ProgramView& p = page.programs[0];
  EXPECT_EQ(p.state, SourceState::kUnchanged);
  ASSERT_EQ(p.hit_lines.size(), 1u);
  EXPECT_EQ(p.hit_lines[0].number, 400u);
  EXPECT_EQ(p.hit_lines[0].text, "MOVE DATE TO X");
  std::vector<std::string> context;
  for (const auto& [n, line] : p.context) context.push_back(std::to_string(n) + " " + line);
  EXPECT_EQ(context, (std::vector<std::string>{"398 LINE 398", "399 LINE 399", "401 LINE 401",
                                               "402 LINE 402"}));
}

TEST_F(HtmlReportTest, RelativeNamesAreReadFromTheScansFolder) {
  Source("REL.CBL", "L1\n  DATE\nL3\n");
  // The current folder belongs to the whole process, so it is saved here and restored before the
  // fatal checks, which could otherwise leave the test early and affect later ones.
  const fs::path saved = fs::current_path();
  fs::current_path(dir.path() / "src");
  Scan({"REL.CBL"});
  fs::current_path(dir.path());  // the page is made from another folder
  const Assessment page = Load();
  fs::current_path(saved);
  ASSERT_EQ(page.programs.size(), 1u);
  EXPECT_EQ(page.programs[0].name, "REL.CBL");
  EXPECT_EQ(page.programs[0].state, SourceState::kUnchanged);
  EXPECT_EQ(page.programs[0].context.size(), 2u);
}

TEST_F(HtmlReportTest, EveryOutsideByteIsEscaped) {
  // A file name and source lines that would be markup if written as they are.
  const std::string a =
      Source("</script><script>window.bad=1<!--/x<img src=y onerror=alert(1)>.cbl",
             "       DATE </script><script>window.bad=1</script>\n"
             "       DATE <img src=x onerror=alert(1)> & \"'\n"
             "       DATE \xff\xfe latin bytes \xe2\x80\xa8 separator\n");
  // The second entry contains markup as well, since entries reach the page just as names and
  // source lines do.
  WriteFile(dir / "user.txt", "DATE\n<B>YEAR</B>\n");
  Scan({a});
  const std::string page = RenderAssessmentHtml(Load());
  // An exact count is needed because the page has script elements of its own; one more would mean
  // that outside text had opened another.
  EXPECT_EQ(Count(page, "<script"), 2u);  // the data block and the page's script
  EXPECT_EQ(Count(page, "</script"), 2u);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<B>"), std::string::npos);
  EXPECT_EQ(page.find("<!--"), std::string::npos);
  EXPECT_NE(page.find("&lt;/script&gt;&lt;script&gt;"), std::string::npos);  // the heading
  EXPECT_NE(page.find("\\u003c/script\\u003e"), std::string::npos);          // the data
  // These bytes are U+2028, a line separator, which older JavaScript engines treat as a line end
  // inside a string literal.
  EXPECT_EQ(page.find("\xe2\x80\xa8"), std::string::npos);
  // Valid UTF-8 throughout: the stray bytes became Latin-1 characters.
  EXPECT_NE(page.find("\xc3\xbf\xc3\xbe latin"), std::string::npos);
  // Both kinds of quote are escaped, so the result also fits in attribute values; the control byte
  // 01 becomes the replacement character.
  EXPECT_EQ(HtmlEscape("a<b>&\"'\x01"), "a&lt;b&gt;&amp;&quot;&#39;&#xFFFD;");
}

// The page compares the last scan with a baseline as `scan --baseline` does, by fingerprint:
// renumbered sequence areas and moved lines stay unchanged, a line changed only in case is
// another line, whether the baseline is JSON Lines or SARIF.
TEST_F(HtmlReportTest, BaselineAgreesWithTheScansFingerprints) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    uint64_t news, absent;
  };
  const std::vector<Case> cases = {
      {"renumbered", "000100 MOVE WS-DATE TO X.\n000200 ADD 1 TO Y.\n",
       "000010 MOVE WS-DATE TO X.\n000020 ADD 1 TO Y.\n", 0, 0},
      {"a line in another case", "000100 MOVE WS-DATE TO X.\n", "000100 move ws-date to x.\n", 1,
       1},
      {"moved down, one line more",
       "       MOVE WS-DATE TO X.\n       ACCEPT WS-YEAR.\n       MOVE DAYS TO Z.\n",
       "      * a comment\n       MOVE WS-DATE TO X.\n       MOVE WS-DATE TO X.\n"
       "       ACCEPT WS-YEAR.\n",
       1, 1},
  };
  for (const Case& c : cases) {
    for (HitFormat format : {HitFormat::kJsonLines, HitFormat::kSarif}) {
      SCOPED_TRACE(std::string(c.what) + (format == HitFormat::kSarif ? " sarif" : " jsonl"));
      const std::string a = Source("B.CBL", c.before);
      Baseline baseline;
      ASSERT_TRUE(baseline.LoadText(ScanWithHits({a}, format).first, "base").ok());
      Source("B.CBL", c.after);
      const HitStreamTotals scan = ScanWithHits({a}, HitFormat::kJsonLines, &baseline).second;
      EXPECT_EQ(scan.new_hits, c.news);
      EXPECT_EQ(scan.absent, c.absent);
      const Assessment page = Load(&baseline);
      EXPECT_EQ(page.baseline_new, scan.new_hits);
      EXPECT_EQ(page.baseline_absent, scan.absent);
      EXPECT_EQ(page.hits - page.baseline_new, scan.unchanged);
      ASSERT_EQ(page.programs.size(), 1u);
      EXPECT_EQ(page.programs[0].new_hits, c.news);
      EXPECT_EQ(page.programs[0].absent_hits, c.absent);
      const std::string counts = std::to_string(scan.new_hits) + " new, " +
                                 std::to_string(scan.unchanged) + " unchanged, " +
                                 std::to_string(scan.absent) + " absent.";
      EXPECT_NE(RenderAssessmentHtml(page).find(counts), std::string::npos) << counts;
    }
  }

  // The new hit is marked on its line; a hit of another file of the baseline is absent, but of
  // no program of this scan.
  const std::string a = Source("C.CBL", "       DATE ONE.\n       YEAR TWO.\n");
  const std::string other = Source("D.CBL", "       DAYS.\n");
  Baseline baseline;
  ASSERT_TRUE(baseline.LoadText(ScanWithHits({a, other}, HitFormat::kJsonLines).first, "b").ok());
  Source("C.CBL", "       DATE ONE.\n       YEAR 2.\n");
  Scan({a});
  Assessment page = Load(&baseline);
  EXPECT_EQ(page.baseline_new, 1u);
  EXPECT_EQ(page.baseline_absent, 2u);
  EXPECT_EQ(page.programs[0].absent_hits, 1u);
  EXPECT_TRUE(page.programs[0].hit_lines[0].new_entries.empty());
  EXPECT_EQ(page.programs[0].hit_lines[1].new_entries, std::vector<uint32_t>{1});
  EXPECT_TRUE(page.warnings.empty() || page.warnings[0].find("baseline") == std::string::npos);

  // A source changed since the scan cannot be fingerprinted as the scan read it: its hits count
  // as new, and the page says so.
  Source("C.CBL", "       DATE ONE.\n       YEAR 2.\n      * longer now\n");
  page = Load(&baseline);
  EXPECT_EQ(page.baseline_new, 2u);
  bool told = false;
  for (const std::string& w : page.warnings) {
    told = told || w == "1 source cannot be read as the scan read it: its hits are counted as "
                        "new against the baseline.";
  }
  EXPECT_TRUE(told);
}

TEST_F(HtmlReportTest, RefusesAPageOverTheLimitAndWritesNothing) {
  const std::string a = Source("L.CBL", "       DATE.\n       DATE YEAR.\n");
  Scan({a});
  const std::string out = dir / "page.html";
  // The last value is the limit on hits. The source has three, DATE twice and YEAR once, so 2 is
  // too few. A refusal is a successful result with its flag set, not an error, and callers must
  // test both.
  Result<HtmlReportEnd> end = WriteHtmlReport({dir.path().string(), out, "", 2});
  ASSERT_TRUE(end.ok());
  EXPECT_TRUE(end->refused);
  EXPECT_FALSE(fs::exists(out));
  // The message has to give the figures and the ways to get below the limit, not just refuse.
  for (const char* part :
       {"3 hits", "limit of 2", "--html-max-hits", "--include", "fewer entries"}) {
    EXPECT_NE(end->message.find(part), std::string::npos) << part;
  }
  // The limit is inclusive: three hits with a limit of 3 are written.
  end = WriteHtmlReport({dir.path().string(), out, "", 3});
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(end->refused);
  EXPECT_EQ(end->hits, 3u);
  EXPECT_NE(ReadFile(out).find("<!DOCTYPE html>"), std::string::npos);

  // No run record (a scan of an older version): the page says to scan again.
  fs::remove(dir / "scanrun.txt");
  end = WriteHtmlReport({dir.path().string(), out, "", 3});
  // Unlike a page over the limit, a missing run record is a real error, because there is nothing
  // to build a page from.
  ASSERT_FALSE(end.ok());
  EXPECT_NE(end.error().message.find("Scan again"), std::string::npos);
}

}  // namespace
}  // namespace datehunt
