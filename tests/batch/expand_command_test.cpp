// dhbatch expand: a file with its copybooks in place, checked against GnuCOBOL's preprocessor
// on the corpus programs that COPY, and its warnings and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/source/source_format.h"
#include "engine/source/source_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

using test::OnPath;
using test::Squeezed;

// What an expansion says, compared modulo comments and blank lines: the files it reads, in
// order, and its lines of text squeezed, without the comment entries of the identification
// division (AUTHOR. ... up to the next division), which cobc drops.
struct Expansion {
  std::vector<std::string> files;
  std::vector<std::string> lines;
};

Expansion Read(const std::string& text) {
  static const std::regex kLine(R"re(^#line (\d+) "(.*)"$)re");
  static const std::regex kCommentEntry(
      "^(AUTHOR|INSTALLATION|DATE-WRITTEN|DATE-COMPILED|SECURITY|REMARKS)\\b.*", std::regex::icase);
  static const std::regex kDivision("^[A-Za-z-]+ DIVISION\\b.*", std::regex::icase);
  Expansion e;
  bool in_comment_entry = false;
  for (const std::string& l : test::SplitLines(text)) {
    std::smatch m;
    if (std::regex_match(l, m, kLine)) {
      if (m[1] == "1") e.files.push_back(fs::path(m[2].str()).filename().string());
      continue;
    }
    std::string s = Squeezed(l);
    if (s.empty()) continue;
    if (std::regex_match(s, kCommentEntry)) {
      in_comment_entry = true;
      continue;
    }
    if (in_comment_entry && !std::regex_match(s, kDivision)) continue;
    in_comment_entry = false;
    e.lines.push_back(s);
  }
  return e;
}

class ExpandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
  }
  test::CommandOutput Expand(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {dhbatch_, "expand"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir_.path());
  }

  // cobc -E of PATH in FORMAT into OUT, copybooks looked for in PATH's folder and in STUBS,
  // where an empty stand-in is put for each one that is missing; D lines as code with
  // DEBUGGING_LINES.
  test::CommandOutput Cobc(const fs::path& path, SourceFormat format, const fs::path& stubs,
                           const std::string& out, bool debugging_lines) {
    static const std::regex kMissing(R"re(error: ([^ :/]+): No such file or directory)re");
    std::vector<std::string> argv = {"cobc", "-E",
                                     format == SourceFormat::kFree ? "-free" : "-fixed"};
    if (debugging_lines) argv.emplace_back("-fdebugging-line");
    for (const std::string& a : {std::string("-I"), path.parent_path().string(), std::string("-I"),
                                 stubs.string(), path.string(), std::string("-o"), out}) {
      argv.push_back(a);
    }
    test::CommandOutput cobc;
    for (int attempt = 0; attempt < 20; ++attempt) {
      cobc = test::RunCommand(argv, dir_.path());
      bool stubbed = false;
      for (std::sregex_iterator it(cobc.err.begin(), cobc.err.end(), kMissing), end; it != end;
           ++it) {
        test::WriteFile(stubs / (*it)[1].str(), "");
        stubbed = true;
      }
      if (cobc.code == 0 || !stubbed) break;
    }
    return cobc;
  }

  test::TempDir dir_;
  std::string dhbatch_;
};

// An expansion line for line: each line squeezed as cobc writes it, '#line N "PATH"' with PATH
// below ROOT, without the blank lines at the end.
std::vector<std::string> LineForLine(const std::string& text, const std::string& root) {
  static const std::regex kLine(R"re(^#line (\d+) "(.*)"$)re");
  std::vector<std::string> lines;
  for (const std::string& l : test::SplitLines(text)) {
    std::smatch m;
    if (std::regex_match(l, m, kLine)) {
      std::string path = m[2].str();
      if (path.rfind(root, 0) == 0) path.erase(0, root.size());
      lines.push_back("#line " + m[1].str() + " " + path);
    } else {
      lines.push_back(Squeezed(l));
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The same copybooks in the same order, and the same text, for every corpus program that COPYs
// and that cobc preprocesses without an error (copybooks that are not in the corpus are stood in
// for by empty ones, for both).
TEST_F(ExpandTest, GivesWhatCobcGivesOnTheCorpusProgramsThatCopy) {
  const fs::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "the public COBOL corpus is not beside the checkout";
  if (!OnPath("cobc")) GTEST_SKIP() << "cobc (Debian package gnucobol3) is not installed";
  static const std::regex kCopy("^[^*]{0,60}\\bCOPY\\s", std::regex::icase);
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    if (!e.is_regular_file() || e.path().extension() == ".md") continue;
    for (const std::string& l : test::SplitLines(test::ReadFile(e.path()))) {
      if (std::regex_search(l, kCopy)) {
        files.push_back(e.path());
        break;
      }
    }
  }
  std::sort(files.begin(), files.end());
  const fs::path stubs = dir_.path() / "stubs";
  fs::create_directory(stubs);
  auto reading = SourceReading::Prepare("", 0);
  ASSERT_TRUE(reading.ok());
  size_t compared = 0;
  size_t copybooks = 0;
  std::vector<std::string> differences;
  for (const fs::path& path : files) {
    SourceReader reader(path.string(), *reading);
    ASSERT_TRUE(reader.ok()) << path;
    const SourceFormat format = DetectSourceFormat(reader.HeadLines(200), 8);
    const std::string out = (dir_.path() / "out.i").string();
    const test::CommandOutput cobc = Cobc(path, format, stubs, out, true);
    // Other errors (EXEC SQL INCLUDE of a stand-in, a syntax error) stop cobc's output early.
    if (cobc.code != 0) continue;
    test::CommandOutput mine =
        Expand({"--source-format", "auto", "--debug-lines", "code", "--copybook-path",
                path.parent_path().string(), "--copybook-path", stubs.string(), path.string()});
    ASSERT_EQ(mine.code, 0) << path << mine.err;
    EXPECT_EQ(mine.err, "") << path;
    const Expansion theirs = Read(test::ReadFile(out));
    const Expansion ours = Read(mine.out);
    ++compared;
    copybooks += theirs.files.size() - 1;
    EXPECT_EQ(ours.files, theirs.files) << path;
    if (ours.lines != theirs.lines) {
      size_t i = 0;
      while (i < ours.lines.size() && i < theirs.lines.size() && ours.lines[i] == theirs.lines[i]) {
        ++i;
      }
      differences.push_back(path.filename().string() + " line " + std::to_string(i) + ": [" +
                            (i < ours.lines.size() ? ours.lines[i] : "") + "] cobc [" +
                            (i < theirs.lines.size() ? theirs.lines[i] : "") + "]");
    }
  }
  EXPECT_GE(compared, 20u);
  EXPECT_GE(copybooks, 100u);
  RecordProperty("compared_files", std::to_string(compared));
  std::string shown;
  for (const std::string& d : differences) shown += d + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " files differ:\n" << shown;
}

// Line for line what cobc -E gives, for the fixtures of each form: REPLACE with ALSO, LEADING
// and TRAILING; REPLACING by subscripted, qualified and literal operands; :TAG: pseudo-text;
// comment entries, PROCESS, $SET and debugging lines; libraries; all of them read in the
// format auto detection picks. The sequence-numbered program with C in column 7, which cobc
// does not accept, is read as fixed.
TEST_F(ExpandTest, GivesWhatCobcGivesLineForLineOnTheFixturesOfEachForm) {
  if (!OnPath("cobc")) GTEST_SKIP() << "cobc (Debian package gnucobol3) is not installed";
  const fs::path root = test::SourceDir() / "tests" / "fixtures" / "copy";
  const std::string cbl = (root / "cbl").string();
  const std::string cpy = (root / "cpy").string();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(root / "cbl")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  auto reading = SourceReading::Prepare("", 0);
  ASSERT_TRUE(reading.ok());
  std::vector<std::string> compared;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    SourceReader reader(path.string(), *reading);
    ASSERT_TRUE(reader.ok());
    const SourceFormat format = DetectSourceFormat(reader.HeadLines(200), 8);
    if (path.filename() == "NUMBERED.cbl") {
      EXPECT_EQ(NameOf(format), "fixed");
      continue;
    }
    const std::string out = (dir_.path() / "out.i").string();
    const test::CommandOutput cobc =
        test::RunCommand({"cobc", "-E", format == SourceFormat::kFree ? "-free" : "-fixed", "-I",
                          cbl, "-I", cpy, path.string(), "-o", out},
                         dir_.path());
    ASSERT_EQ(cobc.code, 0) << cobc.err;
    const test::CommandOutput mine =
        Expand({"--source-format", "auto", "--copybook-path", cpy, path.string()});
    ASSERT_EQ(mine.code, 0) << mine.err;
    EXPECT_EQ(LineForLine(mine.out, root.string() + "/"),
              LineForLine(test::ReadFile(out), root.string() + "/"));
    compared.push_back(path.filename().string());
  }
  EXPECT_EQ(compared, (std::vector<std::string>{"ENTRIES.cbl", "LIBRARY.cbl", "OPERANDS.cbl",
                                                "REPLACE.cbl", "TAGS.cbl"}));
}

// As cobc -E writes them: debugging lines blank unless asked, PROCESS lines and comment entries
// blank, a $SET directive as its #OPTION lines before its blank line, the line of a COPY
// statement before and after its copybook.
TEST_F(ExpandTest, WritesTheLinesThatAreNotProgramTextAsCobcDoes) {
  const fs::path d = dir_.path();
  test::WriteFile(d / "BOOK.cpy", "       01 B PIC X.\n");
  test::WriteFile(d / "P.cbl",
                  "       PROCESS XREF\n"
                  "      $SET ANS85\n"
                  "       IDENTIFICATION DIVISION.\n"
                  "       AUTHOR. SOME BODY.\n"
                  "           MORE.\n"
                  "       DATA DIVISION.\n"
                  "       COPY BOOK.\n"
                  "      D    DISPLAY \"DEBUG\".\n");
  const std::string p = (d / "P.cbl").string();
  const std::string b = (d / "BOOK.cpy").string();
  const std::string expected = "#line 1 \"" + p +
                               "\"\n\n#OPTION ANS85\n\nIDENTIFICATION DIVISION.\n\n\n"
                               "DATA DIVISION.\n\n#line 1 \"" +
                               b + "\"\n01 B PIC X.\n#line 7 \"" + p + "\"\n\n";
  test::CommandOutput o = Expand({"--source-format", "fixed", p});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, expected + "\n");
  o = Expand({"--source-format", "fixed", "--debug-lines", "code", p});
  EXPECT_EQ(o.out, expected + "    DISPLAY \"DEBUG\".\n");
}

// Line for line what cobc -E gives, in its default reading (debugging lines as comments), for
// every corpus program that cobc preprocesses without an error: comment entries, the lines of
// COPY statements and all.
TEST_F(ExpandTest, GivesWhatCobcGivesLineForLineOnEveryCorpusProgram) {
  const fs::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "the public COBOL corpus is not beside the checkout";
  if (!OnPath("cobc")) GTEST_SKIP() << "cobc (Debian package gnucobol3) is not installed";
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  const fs::path stubs = dir_.path() / "stubs";
  fs::create_directory(stubs);
  auto reading = SourceReading::Prepare("", 0);
  ASSERT_TRUE(reading.ok());
  size_t compared = 0;
  std::vector<std::string> differences;
  for (const fs::path& path : files) {
    SourceReader reader(path.string(), *reading);
    ASSERT_TRUE(reader.ok()) << path;
    const SourceFormat format = DetectSourceFormat(reader.HeadLines(200), 8);
    const std::string out = (dir_.path() / "out.i").string();
    if (Cobc(path, format, stubs, out, false).code != 0) continue;
    const test::CommandOutput mine =
        Expand({"--source-format", "auto", "--copybook-path", path.parent_path().string(),
                "--copybook-path", stubs.string(), path.string()});
    ASSERT_EQ(mine.code, 0) << path << mine.err;
    ++compared;
    const std::vector<std::string> ours = LineForLine(mine.out, "");
    const std::vector<std::string> theirs = LineForLine(test::ReadFile(out), "");
    if (ours != theirs) {
      size_t i = 0;
      while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
      differences.push_back(path.filename().string() + " line " + std::to_string(i + 1) + ": [" +
                            (i < ours.size() ? ours[i] : "") + "] cobc [" +
                            (i < theirs.size() ? theirs[i] : "") + "]");
    }
  }
  EXPECT_GE(compared, 100u);
  RecordProperty("compared_files", std::to_string(compared));
  RecordProperty("different_files", std::to_string(differences.size()));
  std::string shown;
  for (const std::string& d : differences) shown += d + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " of " << compared << " files differ:\n"
                                   << shown;
}

TEST_F(ExpandTest, WarnsOnStderrAndFailsOnlyForAFileItCannotRead) {
  const fs::path d = dir_.path();
  test::WriteFile(d / "P.cbl", "       COPY NOWHERE.\n       COPY BOOK.\n");
  test::WriteFile(d / "BOOK.cpy", "       01 WS-DATE PIC X.\n");
  test::CommandOutput o = Expand({(d / "P.cbl").string()});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "dhbatch: warning: " + (d / "P.cbl").string() +
                       ":1: COPY NOWHERE: copybook not found\n");
  EXPECT_NE(o.out.find("\n       01 WS-DATE PIC X.\n"), std::string::npos) << o.out;

  o = Expand({(d / "none.cbl").string()});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("none.cbl"), std::string::npos);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--fuzzy", "75", "P.cbl"}, {"P.cbl", "Q.cbl"}, {}, {"--copybook-ext", " ", "P.cbl"}}) {
    EXPECT_EQ(Expand(bad).code, 2) << (bad.empty() ? "" : bad[0]);
  }
}

// A program and a copybook without LF are expanded at their CRs, line for line as the same files
// with LF.
TEST_F(ExpandTest, ReadsFilesWithoutLfAtTheirCrs) {
  const fs::path d = dir_.path();
  const std::string program = "       01 A PIC X.\n       COPY BOOK.\n       01 B PIC X.\n";
  const std::string book = "       01 WS-DATE PIC X.\n       01 WS-YEAR PIC 9.\n";
  for (const char* ends : {"lf", "cr"}) {
    fs::create_directory(d / ends);
    auto with_ends = [&](std::string text) {
      if (std::string(ends) == "cr") std::replace(text.begin(), text.end(), '\n', '\r');
      return text;
    };
    test::WriteFile(d / ends / "P.cbl", with_ends(program));
    test::WriteFile(d / ends / "BOOK.cpy", with_ends(book));
  }
  const test::CommandOutput lf = Expand({(d / "lf" / "P.cbl").string()});
  const test::CommandOutput cr = Expand({(d / "cr" / "P.cbl").string()});
  EXPECT_EQ(cr.code, 0) << cr.err;
  EXPECT_EQ(cr.err, "");
  std::string expected = lf.out;
  for (size_t at; (at = expected.find("/lf/")) != std::string::npos;)
    expected.replace(at, 4, "/cr/");
  EXPECT_EQ(cr.out, expected);
  EXPECT_NE(cr.out.find("\n       01 WS-YEAR PIC 9.\n"), std::string::npos) << cr.out;
}

}  // namespace
}  // namespace datehunt
