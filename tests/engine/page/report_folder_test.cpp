// The report folder: an index and a page per program from the same assessment as the single
// page, the single page kept for a name ending in .html, the folder refused where it would mix
// with other files, written as one set, and the names and explanations its tables show.
#include "engine/page/report_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/page/html_render.h"
#include "engine/page/program_names.h"
#include "engine/page/report_folder_render.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/commit_set.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class Quiet : public ScanObserver {
 public:
  void Finished(ScanEnd e, const ScanTotals&) override { end = e; }
  ScanEnd end = ScanEnd::kError;
};

class ReportFolderTest : public ::testing::Test {
 protected:
  ReportFolderTest() { WriteFile(dir / "user.txt", "DATE\nYEAR\n-DD\n"); }

  std::string Source(const std::string& name, const std::string& content) {
    const fs::path path = dir.path() / "src" / name;
    fs::create_directories(path.parent_path());
    WriteFile(path, content);
    return path.string();
  }
  void Scan(const std::vector<std::string>& files) {
    ScanRequest request;
    request.data_dir = dir.path().string();
    request.files = files;
    Quiet observer;
    ScanRun(request, observer);
    ASSERT_EQ(observer.end, ScanEnd::kNormal);
  }
  Result<HtmlReportEnd> Write(const fs::path& out, const std::atomic<bool>* cancel = nullptr) {
    HtmlReportRequest request{dir.path().string(), out.string(), ""};
    request.max_hits = UINT64_MAX;
    request.cancel = cancel;
    return WriteHtmlReport(request);
  }
  std::vector<std::string> Pages(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder / "programs")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
};

TEST_F(ReportFolderTest, WritesTheIndexAndAPageForEveryProgram) {
  const std::string hit =
      Source("app/HIT.CBL",
             "L1\nL2\nL3 before\nL4 before\n  MOVE THE-DATE TO X. YEAR\nL6 after\n"
             "  MOVE WS-IN-DD TO Y.\nL8\nL9\nL10\n");
  const std::string none = Source("app/NONE.CBL", "       MOVE A TO B.\n");
  const std::string missing = (dir.path() / "src" / "GONE.CBL").string();
  Scan({hit, none, missing});
  const fs::path rep = dir.path() / "rep";
  Result<HtmlReportEnd> end = Write(rep);
  ASSERT_TRUE(end.ok()) << end.error().message;
  EXPECT_TRUE(end->folder);
  EXPECT_EQ(end->programs, 2u);
  EXPECT_EQ(end->hits, 3u);
  EXPECT_EQ(end->program_pages, (std::vector<size_t>{0, 1}));
  for (const char* file : {"index.html", "assets/datehunt.css", "assets/index.js",
                           "datehunt-report.txt", "programs/p0.html", "programs/p1.html"}) {
    EXPECT_TRUE(fs::is_regular_file(rep / file)) << file;
  }
  EXPECT_EQ(Pages(rep), (std::vector<std::string>{"p0.html", "p1.html"}));

  // The program's page: its hit lines with the source's text and two lines around each, the
  // matched words marked, the hit line among another's context in the source's own case.
  const std::string page = ReadFile(rep / "programs" / "p0.html");
  EXPECT_NE(page.find("id=\"l5\""), std::string::npos);
  EXPECT_NE(page.find("id=\"l7\""), std::string::npos);
  EXPECT_NE(page.find("000003  </span>L3 before"), std::string::npos);
  EXPECT_NE(page.find("000009  </span>L9"), std::string::npos);
  EXPECT_EQ(page.find("L10"), std::string::npos);
  EXPECT_NE(page.find("  MOVE THE-<mark>DATE</mark> TO X. <mark>YEAR</mark>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"ctx\"><span class=\"no\">000005  </span>  MOVE THE-DATE"),
            std::string::npos);
  EXPECT_EQ(page.find("000001"), std::string::npos);  // not around any hit
  EXPECT_NE(page.find("href=\"../index.html\""), std::string::npos);
  EXPECT_NE(page.find("href=\"../assets/datehunt.css\""), std::string::npos);
  EXPECT_NE(ReadFile(rep / "programs" / "p1.html").find("No hits."), std::string::npos);

  // The index: every program of the run in its data, the charts' bars linked from their tables,
  // the programs without hits together, nothing from outside the folder.
  const std::string index = ReadFile(rep / "index.html");
  EXPECT_NE(index.find("[0,\"" + hit + "\",\"HIT.CBL\","), std::string::npos);
  EXPECT_NE(index.find("[1,\"" + none + "\",\"NONE.CBL\","), std::string::npos);
  EXPECT_EQ(index.find("[2,"), std::string::npos);  // the scan could not open it: no page
  EXPECT_NE(index.find("<a href=\"programs/p0.html\" title=\"" + hit + "\">HIT.CBL</a>"),
            std::string::npos);
  EXPECT_NE(index.find("id=\"no-hits\""), std::string::npos);
  EXPECT_EQ(index.find("<a href=\"programs/p0.html\" class=\"bar-link\">"), std::string::npos);
  EXPECT_NE(index.find("<script src=\"assets/index.js\"></script>"), std::string::npos);
  for (const std::string& text : {index, page, ReadFile(rep / "assets" / "datehunt.css")}) {
    for (const char* outside : {"http:", "https:", "src=\"//", "href=\"//", "url("}) {
      EXPECT_EQ(text.find(outside), std::string::npos) << outside;
    }
  }
  // The every-hit row counts hits, and says so.
  EXPECT_NE(index.find("Costed as lines to change"), std::string::npos);
  EXPECT_NE(index.find(">3 hits</td>"), std::string::npos);
}

// A file name and a line that hold markup stay text in the index, its data and the program's page.
TEST_F(ReportFolderTest, EveryOutsideByteIsEscaped) {
  const std::string hostile =
      Source("x/<img src=q onerror=alert(1)>.cbl", "  DATE </script><script>alert(2)</script>\n");
  const std::string closing = Source("</script><b>.cbl", "  YEAR <b>bold</b>\n");
  Scan({hostile, closing});
  const fs::path rep = dir.path() / "rep";
  ASSERT_TRUE(Write(rep).ok());
  for (const fs::path& file :
       {rep / "index.html", rep / "programs" / "p0.html", rep / "programs" / "p1.html"}) {
    const std::string text = ReadFile(file);
    for (const char* raw : {"<img", "<b>", "</script><script>", "</script><b>"}) {
      EXPECT_EQ(text.find(raw), std::string::npos) << file << ": " << raw;
    }
  }
  EXPECT_NE(ReadFile(rep / "programs" / "p0.html").find("&lt;img src=q onerror=alert(1)&gt;.cbl"),
            std::string::npos);
}

TEST_F(ReportFolderTest, ANameEndingInHtmlKeepsTheSinglePage) {
  struct Case {
    const char* name;
    bool page;
  };
  for (const Case& c : {Case{"a.html", true}, Case{"A.HTML", true}, Case{"x/r.Html", true},
                        Case{"rep", false}, Case{"a.htm", false}, Case{"r.html.d", false},
                        Case{"html", false}, Case{"x/html/", false}}) {
    EXPECT_EQ(IsSinglePageName(c.name), c.page) << c.name;
  }
  Scan({Source("P.CBL", "       MOVE DATE TO X.\n")});
  const fs::path page = dir.path() / "Page.HTML";
  Result<HtmlReportEnd> end = Write(page);
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(end->folder);
  Result<Assessment> a = LoadAssessment(dir.path().string());
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(ReadFile(page), RenderAssessmentHtml(*a));
}

TEST_F(ReportFolderTest, RefusesAFolderOfOtherFilesAndReplacesAnEarlierReport) {
  Scan({Source("A.CBL", "DATE\n"), Source("B.CBL", "YEAR\n"), Source("C.CBL", "DATE\n")});
  const fs::path other = dir.path() / "other";
  fs::create_directories(other);
  WriteFile(other / "notes.txt", "mine\n");
  Result<HtmlReportEnd> end = Write(other);
  ASSERT_FALSE(end.ok());
  EXPECT_NE(end.error().message.find(other.string()), std::string::npos) << end.error().message;
  EXPECT_NE(end.error().message.find("not empty"), std::string::npos) << end.error().message;
  EXPECT_EQ(ReadFile(other / "notes.txt"), "mine\n");
  EXPECT_FALSE(fs::exists(other / "index.html"));
  WriteFile(dir / "plain", "a file\n");
  ASSERT_FALSE(Write(dir.path() / "plain").ok());
  EXPECT_EQ(ReadFile(dir / "plain"), "a file\n");

  // An empty folder takes it; a later report of fewer programs replaces it, the pages it no
  // longer has removed once it is in place.
  const fs::path rep = dir.path() / "rep";
  fs::create_directories(rep);
  end = Write(rep);
  ASSERT_TRUE(end.ok()) << end.error().message;
  EXPECT_EQ(Pages(rep), (std::vector<std::string>{"p0.html", "p1.html", "p2.html"}));
  Scan({Source("D.CBL", "DATE\n")});
  end = Write(rep);
  ASSERT_TRUE(end.ok()) << end.error().message;
  RemoveStaleProgramPages(rep.string(), *end);
  EXPECT_EQ(Pages(rep), (std::vector<std::string>{"p0.html"}));
  EXPECT_NE(ReadFile(rep / "programs" / "p0.html").find("D.CBL"), std::string::npos);
}

TEST_F(ReportFolderTest, GoesInPlaceAsOneSetOrNotAtAll) {
  Scan({Source("A.CBL", "DATE\n"), Source("B.CBL", "YEAR\n")});
  const fs::path rep = dir.path() / "rep";
  std::atomic<bool> cancel{true};
  Result<HtmlReportEnd> end = Write(rep, &cancel);
  ASSERT_TRUE(end.ok());
  EXPECT_TRUE(end->cancelled);
  EXPECT_FALSE(fs::exists(rep / "index.html"));
  {
    // With the run's other outputs: nothing in place until the group commits.
    CommitGroup group(dir.path().string());
    end = Write(rep);
    ASSERT_TRUE(end.ok()) << end.error().message;
    EXPECT_FALSE(fs::exists(rep / "index.html"));
    EXPECT_FALSE(fs::exists(rep / "programs" / "p0.html"));
  }
  EXPECT_FALSE(fs::exists(rep / "index.html"));  // the group ended without its commit
  {
    CommitGroup group(dir.path().string());
    end = Write(rep);
    ASSERT_TRUE(end.ok()) << end.error().message;
    ASSERT_TRUE(group.Commit().ok());
  }
  EXPECT_TRUE(fs::exists(rep / "index.html"));
  EXPECT_TRUE(fs::exists(rep / "programs" / "p1.html"));
  for (const auto& e : fs::recursive_directory_iterator(rep)) {
    EXPECT_EQ(e.path().filename().string().find(".dhtmp"), std::string::npos) << e.path();
  }
}

// A report killed before its set went in place leaves its finished pages beside their targets,
// where the next run of the data directory does not look: the next report into the folder takes
// the folder all the same and removes them; a temporary file of a live run keeps it refused.
TEST_F(ReportFolderTest, TheTemporaryFilesOfAKilledReportGoWithTheNext) {
  Scan({Source("A.CBL", "DATE\n")});
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = ".dhtmp-" + std::to_string(child) + "-aBc123";
  const fs::path rep = dir.path() / "rep";
  fs::create_directories(rep / "programs");
  fs::create_directories(rep / "assets");
  WriteFile(rep / ("index.html" + dead), "cut");
  WriteFile(rep / "programs" / ("p0.html" + dead), "cut");
  WriteFile(rep / "programs" / ("p7.html" + dead), "cut");
  const std::string live = ".dhtmp-" + std::to_string(getppid()) + "-aBc123";
  WriteFile(rep / "assets" / ("index.js" + live), "being written");
  ASSERT_FALSE(Write(rep).ok());
  fs::remove(rep / "assets" / ("index.js" + live));

  Result<HtmlReportEnd> end = Write(rep);
  ASSERT_TRUE(end.ok()) << end.error().message;
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(rep)) {
    if (e.path().filename().string().find(".dhtmp") != std::string::npos) {
      left.push_back(e.path().filename().string());
    }
  }
  EXPECT_EQ(left, std::vector<std::string>());
  EXPECT_EQ(Pages(rep), (std::vector<std::string>{"p0.html"}));
}

// The outline holds no program's hit lines; given back one program at a time and read with its
// source, each program is what the whole assessment has of it, its entries numbered alike.
TEST_F(ReportFolderTest, TheOutlineGivesBackEachProgramAsTheWholeAssessmentHasIt) {
  // The entries first hit in another order than the table's, by a program the scan reads later.
  const std::string a = Source("A.CBL", "L1\n  MOVE WS-IN-DD TO X.\nL3\n  YEAR DATE\nL5\n");
  const std::string none = Source("N.CBL", "nothing here\n");
  const std::string b = Source("B.CBL", "  DATE\nL2\n  YEAR-DD\n");
  Scan({a, none, b});
  Result<Assessment> whole = LoadAssessment(dir.path().string());
  Result<Assessment> outline = LoadAssessmentOutline(dir.path().string());
  ASSERT_TRUE(whole.ok() && outline.ok());
  EXPECT_EQ(outline->entries, whole->entries);
  EXPECT_EQ(outline->distinct_lines, whole->distinct_lines);
  for (const ProgramView& p : outline->programs) EXPECT_TRUE(p.hit_lines.empty()) << p.name;
  std::vector<size_t> given;
  ProgramLines lines(*outline);
  ASSERT_TRUE(ReadProgramHits(dir.path().string(), *outline, [&](size_t i) {
                ProgramView& p = outline->programs[i];
                const ProgramView& w = whole->programs[i];
                given.push_back(i);
                lines.Read(*outline, p);
                ASSERT_EQ(p.hit_lines.size(), w.hit_lines.size()) << p.name;
                for (size_t k = 0; k < p.hit_lines.size(); ++k) {
                  EXPECT_EQ(p.hit_lines[k].number, w.hit_lines[k].number);
                  EXPECT_EQ(p.hit_lines[k].entries, w.hit_lines[k].entries) << p.name;
                  EXPECT_EQ(p.hit_lines[k].text, w.hit_lines[k].text);
                  EXPECT_EQ(p.hit_lines[k].marks.size(), w.hit_lines[k].marks.size());
                }
                EXPECT_EQ(p.context, w.context);
                EXPECT_EQ(p.distinct_lines(), w.distinct_lines());
              }).ok());
  EXPECT_EQ(given, (std::vector<size_t>{0, 1, 2}));
  for (const ProgramView& p : outline->programs) EXPECT_TRUE(p.hit_lines.empty()) << p.name;
}

TEST(ProgramNamesTest, TheShortestEndOfThePathThatNoOtherHas) {
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{"a/b/X.cbl", "a/b/Y.cbl"}, {"X.cbl", "Y.cbl"}},
      {{"src/app/cbl/COACTUPC.cbl", "src/app/cpy/COACTUPC.cbl", "src/app/cbl/OTHER.cbl"},
       {"cbl/COACTUPC.cbl", "cpy/COACTUPC.cbl", "OTHER.cbl"}},
      {{"one/app/cbl/X.cbl", "two/app/cbl/X.cbl"}, {"one/app/cbl/X.cbl", "two/app/cbl/X.cbl"}},
      // A Windows path splits at its backslashes, mixed ones too.
      {{"C:\\estate\\aws-mainframe-modernization-carddemo\\COTRTLIC.cbl"}, {"COTRTLIC.cbl"}},
      {{"C:\\a\\cbl\\X.cbl", "C:\\a/cpy\\X.cbl"}, {"cbl\\X.cbl", "cpy\\X.cbl"}},
      // A path that is the end of another, and the same path twice, keep the whole path.
      {{"X.cbl", "d/X.cbl"}, {"X.cbl", "d/X.cbl"}},
      {{"/s/X.cbl", "/s/X.cbl"}, {"/s/X.cbl", "/s/X.cbl"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortProgramNames(c.paths), c.names) << c.paths.front();
  }
}

TEST(EntryExplanationTest, EveryEntryThatIsNoPlainWordIsExplained) {
  EXPECT_EQ(EntryExplanation("DATE", false), "");
  EXPECT_EQ(EntryExplanation("YEAR2000", false), "");
  for (const char* entry : {"-DD", "-CC", "EXP-DT", "CURRENT-DATE", "WS-", "DATE FIELD", "A$B",
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"}) {
    EXPECT_NE(EntryExplanation(entry, false), "") << entry;
  }
  EXPECT_NE(EntryExplanation("-DD", false).find("hyphen"), std::string::npos);
  EXPECT_NE(EntryExplanation("DATE FIELD", false).find("only DATE"), std::string::npos);
  EXPECT_NE(EntryExplanation("JULIAN OR CENTURY", true).find("phrase"), std::string::npos);
  EXPECT_EQ(EntryExplanation("JULIAN", true), "");
}

}  // namespace
}  // namespace datehunt
