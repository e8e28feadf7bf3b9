// dhbatch scan's machine-readable hits, baseline and exit status as a CI job sees them: JSON
// Lines against the documented schema, SARIF through the SARIF Multitool, RFC 4180 CSV, the
// fingerprints of a baseline, --fail-on, and the options that make a run need no data directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using Output = test::CommandOutput;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void Put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  test::WriteFile(path, bytes);
}

std::string Shell(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class MachineOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    Put(dir.path() / "terms.txt", "DATE\n");
  }

  // dhbatch with a data directory of its own, run in folder CWD (default: the scratch one).
  Output Run(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    std::vector<std::string> argv = {"sh",
                                     "-c",
                                     "cd \"$0\" && exec \"$@\"",
                                     (cwd.empty() ? dir.path() : cwd).string(),
                                     dhbatch_,
                                     "--data-dir",
                                     data_};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, scratch.path());
  }
  // dhbatch without --data-dir in front, run in the scratch directory.
  Output RunBare(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec \"$@\"", dir.path().string(),
                                     dhbatch_};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, scratch.path());
  }
  // A shell command line, for pipes and redirections; DHBATCH names the program.
  Output Sh(const std::string& line) {
    return test::RunCommand(
        {"sh", "-c",
         "cd " + Shell(dir.path().string()) + " && DHBATCH=" + Shell(dhbatch_) + " && " + line},
        scratch.path());
  }
  Output Check(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"python3",
                                     (test::SourceDir() / "tests/support/check_hits.py").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, scratch.path());
  }

  std::string WriteSarifSample();

  TempDir dir;
  TempDir scratch;
  std::string data_ = dir / "data";
  std::string dhbatch_;
};

TEST_F(MachineOutputTest, ExitStatusIsGrepsForEveryCommand) {
  Put(dir.path() / "src/A.cbl", "000100 MOVE WS-DATE TO X.\n");
  Put(dir.path() / "src/B.cbl", "000100 ADD 1 TO Y.\n");
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const std::vector<Case> cases = {
      {{"scan", "--terms", "terms.txt", "src"}, 0},
      {{"scan", "--terms", "terms.txt", "--fail-on", "any", "src"}, 1},
      {{"scan", "--terms", "terms.txt", "--fail-on", "any", "src/B.cbl"}, 0},
      // An unreadable file is an error, and an error wins over --fail-on.
      {{"scan", "--terms", "terms.txt", "--fail-on", "any", "src", "missing.cbl"}, 2},
      {{"scan", "--terms", "terms.txt", "--fail-on", "new", "src"}, 2},     // needs --baseline
      {{"scan", "--terms", "terms.txt", "--output", "x.jsonl", "src"}, 2},  // needs --format
      {{"scan", "--terms", "terms.txt", "--baseline", "missing.jsonl", "src"}, 2},
      {{"scan", "--terms", "terms.txt", "--default-terms", "src"}, 2},
      {{"scan", "--format", "xml", "src"}, 2},
      {{"scan", "--type", "fortran", "src"}, 2},
      {{"scan", "--include", "*.{cbl", "src"}, 2},
      {{"scan", "--terms", "missing-terms.txt", "src"}, 2},
      {{"assess", "--format", "jsonl", "src"}, 2},
      {{"terms", "add", "two words"}, 2},
      {{"phrases", "add", "date xor year"}, 2},
      {{"files", "add", "missing.cbl"}, 2},
      {{"--version"}, 0},
  };
  for (const Case& c : cases) {
    Output o = Run(c.args);
    EXPECT_EQ(o.code, c.code) << c.args[0] << " " << c.args.back() << "\n" << o.err;
  }
  Output o = Run({"--version"});
  EXPECT_EQ(o.out, "dhbatch 1.0.0\n");
  for (const char* command : {"scan", "terms", "files", "results", "assess", "report"}) {
    o = Run({command, "--help"});
    EXPECT_EQ(o.code, 0) << command;
    EXPECT_TRUE(Has(o.out, "Exit status: 0 done; 1 only when --fail-on")) << command;
  }
  // Runs that end with one of the run's messages: nothing scanned yet, no file list.
  for (const char* command : {"results", "xref", "summary", "stats", "assess", "scan"}) {
    o = Sh(std::string("\"$DHBATCH\" --data-dir fresh ") + command);
    EXPECT_EQ(o.code, 2) << command << "\n" << o.err;
    EXPECT_TRUE(Has(o.err, "Ending Run.")) << command << "\n" << o.err;
  }
  // A usage error says what is wrong and how the command is used.
  o = Run({"scan", "--terms", "terms.txt", "--fail-on", "new", "src"});
  EXPECT_TRUE(Has(o.err, "dhbatch: --fail-on new needs --baseline\nusage: dhbatch")) << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(MachineOutputTest, AFailedWriteToStandardOutputExitsTwo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  Put(dir.path() / "src/A.cbl", "000100 MOVE WS-DATE TO X.\n");
  ASSERT_EQ(Run({"files", "add", "src/A.cbl"}).code, 0);
  ASSERT_EQ(Run({"terms", "add", "DATE"}).code, 0);
  ASSERT_EQ(Run({"scan"}).code, 0);
  // Every command that prints something; each must notice that nothing could be written.
  for (const char* command :
       {"--version", "--help", "scan --help", "terms list", "files list", "results", "xref",
        "summary", "stats", "assess", "terms noise", "scan --format jsonl --no-reports",
        "scan --format sarif --no-reports", "scan --format csv --no-reports"}) {
    Output o = Sh(std::string("\"$DHBATCH\" --data-dir data ") + command + " > /dev/full");
    EXPECT_EQ(o.code, 2) << command << "\n" << o.err;
    EXPECT_TRUE(Has(o.err, "cannot write to standard output")) << command << "\n" << o.err;
  }
  // The same run into a pipe succeeds: the failure above is the write's, not the command's.
  EXPECT_EQ(Sh("\"$DHBATCH\" --data-dir data results | cat > /dev/null").code, 0);
}

// The file selection of a directory walk as the command line sets it; names given on the
// command line or in a --files-from list are scanned whatever the filters say.
TEST_F(MachineOutputTest, WalkSelectionFollowsTheCommandLine) {
  for (const char* name :
       {"src/A.cbl", "src/B.CBL", "src/c.Cpy", "src/sub/deep/d.cob", "src/sub/gen/e.cbl",
        "src/notes.txt", "src/.hidden/f.cbl", "src/skipped.cbl", "src/P.COBOL"}) {
    Put(dir.path() / name, "000100 MOVE WS-DATE TO X.\n");
  }
  Put(dir.path() / "src/obj.cbl", std::string("DATE\0\1", 6));
  Put(dir.path() / "src/.ignore", "skipped.cbl\n");
  Put(dir.path() / "names", std::string("src/notes.txt\0src/obj.cbl\0", 26));
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> scanned;
  };
  const std::vector<std::string> cobol = {"src/A.cbl", "src/B.CBL",          "src/P.COBOL",
                                          "src/c.Cpy", "src/sub/deep/d.cob", "src/sub/gen/e.cbl"};
  const std::vector<Case> cases = {
      {{},
       {"src/A.cbl", "src/B.CBL", "src/P.COBOL", "src/c.Cpy", "src/notes.txt", "src/sub/deep/d.cob",
        "src/sub/gen/e.cbl"}},
      {{"--type", "cobol"}, cobol},
      {{"--type=COBOL"}, cobol},
      {{"--include", "*.cbl"}, {"src/A.cbl", "src/sub/gen/e.cbl"}},
      {{"--iinclude", "*.cbl"}, {"src/A.cbl", "src/B.CBL", "src/sub/gen/e.cbl"}},
      {{"--include", "**/*.{cob,cbl}"}, {"src/A.cbl", "src/sub/deep/d.cob", "src/sub/gen/e.cbl"}},
      {{"--include", "sub/**"}, {"src/sub/deep/d.cob", "src/sub/gen/e.cbl"}},
      {{"--include", "[A-C].*"}, {"src/A.cbl", "src/B.CBL"}},
      {{"--include", "[!A-Z]*.*"},
       {"src/c.Cpy", "src/notes.txt", "src/sub/deep/d.cob", "src/sub/gen/e.cbl"}},
      {{"--type", "cobol", "--exclude", "sub"},
       {"src/A.cbl", "src/B.CBL", "src/P.COBOL", "src/c.Cpy"}},
      {{"--type", "cobol", "--include", "!*.{cbl,cob}"}, {"src/B.CBL", "src/P.COBOL", "src/c.Cpy"}},
      {{"--type", "cobol", "--iinclude", "!*.cbl"},
       {"src/P.COBOL", "src/c.Cpy", "src/sub/deep/d.cob"}},
      {{"--type", "cobol", "--no-ignore"},
       {"src/A.cbl", "src/B.CBL", "src/P.COBOL", "src/c.Cpy", "src/skipped.cbl",
        "src/sub/deep/d.cob", "src/sub/gen/e.cbl"}},
      {{"--type", "cobol", "--hidden"},
       {"src/.hidden/f.cbl", "src/A.cbl", "src/B.CBL", "src/P.COBOL", "src/c.Cpy",
        "src/sub/deep/d.cob", "src/sub/gen/e.cbl"}},
      {{"--include", "o*", "--binary"}, {"src/obj.cbl"}},
      // Named files: on the command line and in a NUL-separated list.
      {{"--type", "cobol", "src/notes.txt", "src/skipped.cbl"},
       {"src/notes.txt", "src/skipped.cbl"}},
      {{"--type", "cobol", "--null", "--files-from", "names"}, {"src/notes.txt", "src/obj.cbl"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"scan",     "--terms", "terms.txt",
                                     "--format", "jsonl",   "--no-reports"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const bool named = std::any_of(c.options.begin(), c.options.end(), [](const std::string& a) {
      return a.rfind("src/", 0) == 0 || a == "--files-from";
    });
    if (!named) args.push_back("src");
    Output o = Run(args);
    std::string what;
    for (const std::string& a : c.options) what += a + " ";
    EXPECT_EQ(o.code, 0) << what << o.err;
    std::vector<std::string> scanned;
    const std::string begin = R"({"type":"begin","data":{"path":{"text":")";
    for (const std::string& line : SplitLines(o.out)) {
      if (line.rfind(begin, 0) == 0) {
        const size_t end = line.find("\"}", begin.size());
        scanned.push_back(line.substr(begin.size(), end - begin.size()));
      }
    }
    EXPECT_EQ(scanned, c.scanned) << what;
  }
}

// A glob of the selection that matches nothing in the walked folders is warned about: the run
// goes on, but a filter that selects nothing (a typing error, a folder that moved) is told.
TEST_F(MachineOutputTest, AGlobThatMatchesNothingInAWalkIsWarnedAbout) {
  Put(dir.path() / "src/A.cbl", "000100 MOVE WS-DATE TO X.\n");
  Put(dir.path() / "src/sub/B.cbl", "000100 MOVE WS-DATE TO X.\n");
  Put(dir.path() / "src/C.cbl", "000100 MOVE WS-DATE TO X.\n");
  Put(dir.path() / "doc/notes.txt", "DATE\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> warned;
  };
  const std::vector<Case> cases = {
      {{"--include", "*.cbx", "src"}, {"--include '*.cbx' matched no file"}},
      {{"--include", "*.cbl", "--iinclude", "*.CBX", "src"},
       {"--iinclude '*.CBX' matched no file"}},
      {{"--exclude", "generated", "src"}, {"--exclude 'generated' left out nothing"}},
      {{"--include", "!*.cpy", "src"}, {"--include '!*.cpy' left out nothing"}},
      {{"--type", "cobol", "doc"}, {"--type cobol matched no file"}},
      {{"--exclude", "sub", "--include", "!C.*", "--include", "*.cbl", "src"}, {}},
      {{"--type", "cobol", "src"}, {}},
      // Named files are not walked: no glob applies to them.
      {{"--include", "*.cbx", "src/A.cbl"}, {}},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    SCOPED_TRACE(what);
    std::vector<std::string> args = {"scan", "--terms", "terms.txt", "--no-reports"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Output o = Run(args);
    EXPECT_EQ(o.code, 0) << o.err;
    std::vector<std::string> warned;
    for (const std::string& line : SplitLines(o.err)) {
      const std::string head = "dhbatch: warning: ";
      const std::string tail = " in the walked folders";
      if (line.rfind(head, 0) != 0) continue;
      EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
      warned.push_back(line.substr(head.size(), line.size() - head.size() - tail.size()));
    }
    EXPECT_EQ(warned, c.warned) << o.err;
  }
  Output o = Run({"files", "add", "--include", "*.cbx", "src"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.err,
                  "dhbatch: warning: --include '*.cbx' matched no file in the walked "
                  "folders\n"))
      << o.err;
}

// .datehunt is found as git finds its repository: in the current folder or the nearest one above
// it, up to the top of the work tree; the relative paths it names stand from its own folder, as
// do those of a --config file.
TEST_F(MachineOutputTest, DatehuntIsFoundUpwardsAndItsPathsStandFromItsFolder) {
  const fs::path repo = dir.path() / "repo";
  fs::create_directories(repo / ".git");
  Put(repo / "ci/terms.txt", "DATE\n");
  Put(repo / "books/STAMP.cpy", "       05 WS-STAMP-DATE PIC 9(8).\n");
  Put(repo / "src/sub/P.cbl", "       COPY STAMP.\n       MOVE WS-DATE TO X.\n");
  Put(repo / ".datehunt", "--terms ci/terms.txt\n--copybook-path=books\n");
  // Outside the work tree: never read from inside it.
  Put(dir.path() / ".datehunt", "not an option\n");
  struct Case {
    fs::path cwd;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {repo / "src/sub", {"P.cbl"}},
      {repo, {"src/sub/P.cbl"}},
      {repo / "src", {"--source-root", "sub", "sub/P.cbl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd.string());
    std::vector<std::string> args = {"scan", "--no-reports"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Output o = Run(args, c.cwd);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(Has(o.out, "Scanned 2 of 2 files, 3 lines, 2 hits")) << o.out << o.err;
  }
  // A work tree without .datehunt reads none, not the one above it.
  fs::remove(repo / ".datehunt");
  Output o =
      Run({"scan", "--no-reports", "--terms", "../../ci/terms.txt", "P.cbl"}, repo / "src/sub");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "Scanned 1 of 1 files")) << o.out << o.err;
  // Outside a work tree the search goes on to the top, and names the file it read.
  fs::remove_all(repo / ".git");
  o = Run({"scan", "--no-reports", "P.cbl"}, repo / "src/sub");
  EXPECT_EQ(o.code, 2);
  EXPECT_TRUE(Has(o.err, "../../../.datehunt: each line must be one option")) << o.err;
  // --config: its paths stand from its folder too.
  Put(repo / "ci/scan.conf", "--terms terms.txt\n");
  o = Run({"scan", "--no-reports", "--config", "../../ci/scan.conf", "P.cbl"}, repo / "src/sub");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "Scanned 1 of 1 files, 2 lines, 1 hits")) << o.out << o.err;
}

TEST_F(MachineOutputTest, StatelessRunsNeedNothingPrepared) {
  Put(dir.path() / "src/A.cbl", "000100 MOVE WS-DATE TO X.\n000200 ACCEPT WS-YEAR.\n");
  // Global options after the command, the shipped terms, no user.txt read or written.
  Output o = Run({"scan", "--default-terms", "--format", "jsonl", "--no-reports", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "\"entry\":{\"text\":\"YEAR\"}")) << o.out;
  EXPECT_FALSE(fs::exists(fs::path(data_) / "user.txt"));
  EXPECT_FALSE(fs::exists(fs::path(data_) / "scanprt.txt"));
  o = RunBare({"scan", "--data-dir", data_, "--terms", "terms.txt", "--verbose", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.err, "Start Processing")) << o.err;
  EXPECT_TRUE(Has(ReadFile(fs::path(data_) / "scanprt.txt"), "Found --> DATE"));
  EXPECT_FALSE(fs::exists(fs::path(data_) / "user.txt"));

  // Repository defaults: .datehunt in the source root, or the file --config names.
  Put(dir.path() / "src/notes.txt", "DATE\n");
  Put(dir.path() / ".datehunt", "# defaults of this repository\n--terms terms.txt\n--type=cobol\n");
  o = Run({"scan", "--format", "csv", "--no-reports", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(SplitLines(o.out).size(), 2u) << o.out;  // the heading and A.cbl's line
  Put(dir.path() / "other.conf", "--terms terms.txt\n");
  o = Run({"scan", "--config", "other.conf", "--format", "csv", "--no-reports", "src"});
  EXPECT_EQ(SplitLines(o.out).size(), 3u) << o.out;  // notes.txt too
  Put(dir.path() / "bad.conf", "src\n");
  EXPECT_EQ(Run({"scan", "--config", "bad.conf", "src"}).code, 2);
  EXPECT_EQ(Run({"scan", "--config", "missing.conf", "src"}).code, 2);
  // Defaults that only scan takes leave assess as it is.
  Put(dir.path() / ".datehunt", "--terms terms.txt\n--format sarif\n--no-reports\n");
  o = Run({"assess", "src"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "DATEHUNT assessment")) << o.out;
  fs::remove(dir.path() / ".datehunt");

  // --files-from: lines, or NUL-separated names from standard input.
  Put(dir.path() / "list.txt", "src/A.cbl\n");
  o = Run({"scan", "--terms", "terms.txt", "--files-from", "list.txt"});
  EXPECT_TRUE(Has(o.out, "Scanned 1 of 1 files")) << o.out;
  o =
      Sh("printf 'src/A.cbl\\0src/notes.txt\\0' | \"$DHBATCH\" --data-dir data scan --terms "
         "terms.txt --null --files-from -");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.out, "Scanned 2 of 2 files, 3 lines, 2 hits")) << o.out;
}

TEST_F(MachineOutputTest, JsonLinesFollowTheDocumentedSchemaWhateverTheJobs) {
  Put(dir.path() / "src/A.cbl",
      "000100 MOVE WS-DATE TO X.\n000200 ADD 1 TO Y.\n000300 IF DATE-A = DATE-B\n");
  Put(dir.path() / "src/caf\xe9.cbl", "      * DATE \xff\xfe\n");
  Put(dir.path() / "src/\"quoted\".cbl", std::string(200, ' ') + "date\t\"x\"\\\n");
  std::string first;
  for (const char* jobs : {"1", "3"}) {
    Output o = Run({"scan", "--terms", "terms.txt", "--jobs", jobs, "--format", "jsonl", "--output",
                    "hits.jsonl", "src", "missing.cbl"});
    EXPECT_EQ(o.code, 2) << o.err;  // missing.cbl
    std::string hits = ReadFile(dir.path() / "hits.jsonl");
    if (first.empty()) first = hits;
    EXPECT_EQ(hits, first) << "--jobs " << jobs;
  }
  Output v =
      Check({"jsonl", (test::SourceDir() / "docs/hits.schema.json").string(), dir / "hits.jsonl"});
  if (v.code == 77) GTEST_SKIP() << v.out;
  EXPECT_EQ(v.code, 0) << v.out << v.err;
  const std::vector<std::string> lines = SplitLines(first);
  ASSERT_EQ(lines.size(), 13u) << first;
  EXPECT_EQ(lines[0], R"({"type":"begin","data":{"path":{"text":"src/\"quoted\".cbl"},)"
                      R"("format":"whole","encoding":"latin1","line_ends":"lf"}})");
  EXPECT_EQ(lines[1],
            R"({"type":"match","data":{"path":{"text":"src/\"quoted\".cbl"},"line_number":1,)"
            R"("entry":{"text":"DATE"},"submatches":[{"match":{"text":"date"},"start":200,)"
            R"("end":204}],"line":{"text":")" +
                std::string(200, ' ') + R"(date\t\"x\"\\"},"fingerprint":")" +
                lines[1].substr(lines[1].size() - 35, 32) + R"("}})");
  EXPECT_TRUE(Has(first, R"("line_number":3,"entry":{"text":"DATE"},"submatches":[{"match":)"
                         R"({"text":"DATE"},"start":10,"end":14}])"))
      << first;
  // Bytes that are not UTF-8, in a name and in a line, come as base64.
  EXPECT_TRUE(Has(first, R"({"type":"begin","data":{"path":{"bytes":"c3JjL2NhZukuY2Js"},)"));
  // A file that cannot be opened has a begin record with its path only.
  EXPECT_TRUE(Has(first, R"({"type":"begin","data":{"path":{"text":"missing.cbl"}}})")) << first;
  EXPECT_TRUE(Has(first, R"("line":{"bytes":"ICAgICAgKiBEQVRFIP/+"})")) << first;
  EXPECT_TRUE(Has(first, R"({"type":"end","data":{"path":{"text":"missing.cbl"},"error":)"));
  EXPECT_EQ(lines.back(),
            R"({"type":"summary","data":{"files":4,"files_scanned":3,"lines":5,"hits":4,)"
            R"("distinct_lines":4}})");
}

// --output FILE writes where FILE leads: through a link to the file it names (the link kept),
// into a FIFO for the program that reads it; the hits are the same bytes each time.
TEST_F(MachineOutputTest, TheOutputGoesThroughALinkOrIntoAFifo) {
  Put(dir.path() / "src/A.cbl", "000100 MOVE WS-DATE TO X.\n000200 IF DATE-A = DATE-B\n");
  ASSERT_EQ(
      Run({"scan", "--terms", "terms.txt", "--format", "jsonl", "--output", "plain.jsonl", "src"})
          .code,
      0);
  const std::string hits = ReadFile(dir.path() / "plain.jsonl");
  ASSERT_TRUE(Has(hits, "\"type\":\"match\"")) << hits;

  fs::create_directories(dir.path() / "results");
  Put(dir.path() / "results/hits.jsonl", "earlier\n");
  fs::create_symlink("results/hits.jsonl", dir.path() / "linked.jsonl");
  Output o =
      Run({"scan", "--terms", "terms.txt", "--format", "jsonl", "--output", "linked.jsonl", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "linked.jsonl"));
  EXPECT_EQ(ReadFile(dir.path() / "results/hits.jsonl"), hits);

  // The test reads the FIFO as the hits come; its own writer end keeps the end of the bytes from
  // coming before dhbatch has opened it.
  const fs::path fifo = dir.path() / "hits.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int keep = open(fifo.c_str(), O_WRONLY);
  ASSERT_TRUE(reader >= 0 && keep >= 0);
  fcntl(reader, F_SETFL, 0);
  std::string read;
  std::thread drain([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
      read.append(buffer, static_cast<size_t>(n));
  });
  o = Run({"scan", "--terms", "terms.txt", "--format", "jsonl", "--output", fifo.string(), "src"});
  close(keep);
  drain.join();
  close(reader);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(read, hits);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A file read as UTF-8 keeps its text in the JSON Lines: the line as the file holds it, with
// the submatches' byte offsets into it (the fingerprints are those of the decoded text, as
// before), and SARIF counts its characters.
TEST_F(MachineOutputTest, AUtf8FileKeepsItsTextAndItsByteOffsets) {
  const std::string line = "000100 MOVE \"caf\xc3\xa9 \xe2\x82\xac\" TO WS-DATE.";
  Put(dir.path() / "src/U.cbl", line + "\n");
  const size_t start = line.find("DATE");
  const std::vector<std::vector<std::string>> cases = {
      {"--encoding", "utf8"},
      {"--encoding", "auto"},
      {"--encoding", "utf8", "--source-format", "fixed"},
  };
  for (const std::vector<std::string>& c : cases) {
    SCOPED_TRACE(c.back());
    std::vector<std::string> args = {"scan", "--terms", "terms.txt", "--no-reports", "--format"};
    args.push_back("jsonl");
    args.insert(args.end(), c.begin(), c.end());
    args.push_back("src/U.cbl");
    Output o = Run(args);
    ASSERT_EQ(o.code, 0) << o.err;
    std::string quoted;
    for (char ch : line) quoted += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    EXPECT_TRUE(Has(o.out, R"("submatches":[{"match":{"text":"DATE"},"start":)" +
                               std::to_string(start) + R"(,"end":)" + std::to_string(start + 4) +
                               R"(}],"line":{"text":")" + quoted + "\"}"))
        << o.out;
    args[5] = "sarif";
    o = Run(args);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(Has(o.out, R"("startColumn":)" + std::to_string(start + 1 - 3) +
                               R"(,"endColumn":)" + std::to_string(start + 5 - 3) +
                               R"(,"snippet":{"text":")" + quoted + "\"}"))
        << o.out;
  }
}

TEST_F(MachineOutputTest, CsvIsRfc4180WithWholePaths) {
  const std::string deep = "src/" + std::string(130, 'd') + "/A,B.cbl";
  Put(dir.path() / deep, "000100 MOVE \"DATE\", X.\n");
  Output o = Run({"scan", "--terms", "terms.txt", "--format", "csv", "--no-reports", "src"});
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string row = "\"" + deep + "\",1,\"DATE\",14,\"000100 MOVE \"\"DATE\"\", X.\",";
  EXPECT_EQ(o.out.substr(0, 41), "path,line,entry,column,text,fingerprint\r\n");
  EXPECT_EQ(o.out.substr(41, row.size()), row);
  EXPECT_EQ(o.out.substr(o.out.size() - 2), "\r\n");
  EXPECT_TRUE(Has(o.err, "Scanned 1 of 1 files, 1 lines, 1 hits\n")) << o.err;
  Put(dir.path() / "hits.csv", o.out);
  Output v = Check({"csv", dir / "hits.csv"});
  EXPECT_EQ(v.code, 0) << v.out;
  std::vector<std::string> rows = SplitLines(v.out);
  ASSERT_EQ(rows.size(), 2u) << v.out;
  EXPECT_TRUE(Has(rows[1], "\"000100 MOVE \\\"DATE\\\", X.\"")) << rows[1];
}

// The sarif-multitool of the test tools folder that scripts/test fills, or one on PATH; REASON
// says why there is none.
std::string FindMultitool(const fs::path& scratch, std::string& reason) {
  const fs::path tools = test::SourceDir() / "build-tools";
  if (fs::exists(tools / "node_modules/.bin/sarif-multitool")) {
    return (tools / "node_modules/.bin/sarif-multitool").string();
  }
  if (test::RunCommand({"sh", "-c", "command -v sarif-multitool"}, scratch).code == 0) {
    return "sarif-multitool";
  }
  // scripts/test-tools leaves the reason it could not install the Multitool there.
  reason = fs::exists(tools / "sarif-multitool.missing")
               ? ReadFile(tools / "sarif-multitool.missing")
               : "scripts/test-tools has not been run";
  return "";
}

// A SARIF run over names with spaces and accents, an entry listed twice, a missing file, a
// copybook with a hit only under the REPLACING of its COPY, a line in Latin-1, and against a
// baseline with a hit that is gone, of an entry the run no longer searches for too.
std::string MachineOutputTest::WriteSarifSample() {
  Put(dir.path() / "src/A.cbl",
      "000100 MOVE WS-DATE TO X.\n000200 ADD 1 TO Y.\n000300 IF CENTURY-DATE > 0\n"
      "000400 ACCEPT GONE-DATE.\n000500 ACCEPT YEAR.\n");
  Put(dir.path() / "old-terms.txt", "DATE\nYEAR\n");
  EXPECT_EQ(Run({"scan", "--terms", "old-terms.txt", "--format", "sarif", "--output", "old.sarif",
                 "--source-root", dir.path().string(), "src/A.cbl"})
                .code,
            0);
  Put(dir.path() / "src/A.cbl",
      "000100 MOVE WS-DATE TO X.\n000200 ADD 1 TO Y.\n000300 IF CENTURY-DATE > 0\n"
      "000400 DISPLAY 'D\xc9J\xc0' DATE.\n");
  Put(dir.path() / "src/sub dir/\xc3\xa9t\xc3\xa9.cbl",
      "       MOVE 'D\xc3\xa9J\xc3\x80' TO DATE.\n");
  Put(dir.path() / "src/B.cbl", "       COPY FLAGS REPLACING ==(TAG)== BY ==CENTURY==.\n");
  Put(dir.path() / "books/FLAGS.cpy", "       05 FLG-(TAG)-SET PIC X.\n");
  Put(dir.path() / "terms2.txt", "DATE\nCENTURY\nDATE\n");
  Output o = Run({"scan", "--terms", "terms2.txt", "--format", "sarif", "--output", "hits.sarif",
                  "--source-root", dir.path().string(), "--copybook-path", "books", "--baseline",
                  "old.sarif", "src", "missing.cbl"});
  EXPECT_EQ(o.code, 2) << o.err;  // missing.cbl
  const std::string sarif = ReadFile(dir.path() / "hits.sarif");
  // Each rule has a name of its own; the hits not found again are results marked absent.
  EXPECT_TRUE(Has(sarif, R"({"id":"CENTURY","name":"FindCentury",)")) << sarif;
  EXPECT_TRUE(Has(sarif, R"({"ruleId":"DATE","ruleIndex":0,"level":"note","message":{"text":)"
                         R"("Found --> DATE in the baseline, not found again"},"locations":[{)"
                         R"("physicalLocation":{"artifactLocation":{"uri":"src/A.cbl",)"
                         R"("uriBaseId":"%SRCROOT%"},"region":{"startLine":4}}}],)"))
      << sarif;
  EXPECT_TRUE(Has(sarif, R"({"ruleId":"YEAR","level":"note",)")) << sarif;
  EXPECT_TRUE(Has(o.err, ", 2 absent\n")) << o.err;
  // The Latin-1 line shows its characters.
  EXPECT_TRUE(Has(sarif, "\"snippet\":{\"text\":\"000400 DISPLAY 'D\xc3\x89J\xc3\x80' DATE.\"}"))
      << sarif;
  EXPECT_TRUE(Has(sarif, R"("uri":"src/sub%20dir/%C3%A9t%C3%A9.cbl","uriBaseId":"%SRCROOT%")"))
      << sarif;
  // Columns count code points: DATE follows two two-byte letters.
  EXPECT_TRUE(Has(sarif, R"("region":{"startLine":1,"startColumn":23,"endColumn":27)")) << sarif;
  EXPECT_TRUE(Has(sarif, R"("ruleId":"DATE","ruleIndex":0)"));
  EXPECT_TRUE(Has(sarif, R"("ruleId":"CENTURY","ruleIndex":1)"));
  EXPECT_FALSE(Has(sarif, R"("ruleIndex":2)"));  // the entry listed twice shares its rule
  EXPECT_TRUE(Has(sarif, R"("executionSuccessful":false,"toolExecutionNotifications":[)"));
  EXPECT_TRUE(Has(sarif, R"("relatedLocations":[{"id":0,"physicalLocation":{"artifactLocation":)"
                         R"({"uri":"books/FLAGS.cpy","uriBaseId":"%SRCROOT%"},)"
                         R"("region":{"startLine":1}})"))
      << sarif;
  return dir / "hits.sarif";
}

// The published 2.1.0 schema, as the SARIF SDK ships it (tests/support/schemas), through
// python3-jsonschema: no network needed. A spoiled copy of the output must fail, or the check
// would prove nothing.
TEST_F(MachineOutputTest, SarifFollowsThePublishedSchema) {
  const std::string sarif = WriteSarifSample();
  const std::string schema =
      (test::SourceDir() / "tests/support/schemas/sarif-2.1.0.json").string();
  Output v = Check({"sarif", schema, sarif});
  if (v.code == 77) GTEST_SKIP() << v.out;
  EXPECT_EQ(v.code, 0) << v.out << v.err;
  std::string spoiled = ReadFile(sarif);
  spoiled.replace(spoiled.find("\"level\":\"note\""), 14, "\"level\":\"hint\"");
  Put(dir.path() / "spoiled.sarif", spoiled);
  v = Check({"sarif", schema, dir / "spoiled.sarif"});
  EXPECT_EQ(v.code, 1) << v.out;
  EXPECT_TRUE(Has(v.out, "'hint' is not one of")) << v.out;
}

// The SARIF Multitool's validate: the schema and its rules for well-formed results. npm may be
// unreachable; the test then skips and says why.
TEST_F(MachineOutputTest, SarifPassesTheMultitoolsValidation) {
  const std::string sarif = WriteSarifSample();
  std::string reason;
  const std::string tool = FindMultitool(scratch.path(), reason);
  if (tool.empty()) {
    GTEST_SKIP() << "the SARIF Multitool (npm @microsoft/sarif-multitool) is missing: " << reason;
  }
  Output v = test::RunCommand({tool, "validate", sarif, "--output", dir / "validation.sarif"},
                              scratch.path());
  EXPECT_EQ(v.code, 0) << v.out << v.err;
  const std::string log = ReadFile(dir.path() / "validation.sarif");
  EXPECT_FALSE(Has(log, "\"level\": \"error\"") || Has(log, "\"level\":\"error\"")) << log;
  EXPECT_FALSE(Has(v.out, ": error ")) << v.out;
  // No warning but the one of a build without a home page (-DDH_HOME_URL), which docs/ci.md
  // tells of: rule names differ from their ids.
  EXPECT_FALSE(Has(v.out, "SARIF1001")) << v.out;
  const bool home = Has(ReadFile(sarif), "\"informationUri\"");
  EXPECT_EQ(Has(v.out, "warning SARIF2005"), !home) << v.out;
  EXPECT_EQ(Has(v.out, ": warning "), !home) << v.out;
}

// The first corpus program with at least three lines that hold DATE.
fs::path CorpusProgram() {
  fs::path corpus = test::CorpusDir();
  if (corpus.empty()) return {};
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".cbl" || ext == ".CBL")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    int dated = 0;
    for (const std::string& line : SplitLines(ReadFile(f))) {
      std::string upper = line;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper.find("DATE") != std::string::npos) ++dated;
    }
    if (dated >= 3) return f;
  }
  return {};
}

TEST_F(MachineOutputTest, BaselineFingerprintsSurviveMovesAndMarkOnlyTheNewLine) {
  const fs::path program = CorpusProgram();
  if (program.empty()) GTEST_SKIP() << "the public COBOL corpus is not there";
  const std::string text = ReadFile(program);
  // The same program in two checkout folders: a baseline made in one serves the other.
  Put(dir.path() / "one/src/P.cbl", text);
  struct Case {
    const char* what;
    std::string source;
    const char* counts;
  };
  const std::string inserted = "      * a line at the top\n" + text;
  const size_t second_line = text.find('\n') + 1;
  const std::string added = text.substr(0, second_line) + "           MOVE WS-DATE TO WS-OTHER.\n" +
                            text.substr(second_line);
  const std::vector<Case> cases = {
      {"the same program elsewhere", text, "0 new, "},
      {"a line inserted at the top", inserted, "0 new, "},
      {"one date line added", added, "1 new, "},
  };
  for (const char* format : {"jsonl", "sarif"}) {
    Output o = Run({"scan", "--terms", dir / "terms.txt", "--format", format, "--output",
                    dir / "base", "--no-reports", "src"},
                   dir.path() / "one");
    ASSERT_EQ(o.code, 0) << o.err;
    const size_t hits = SplitLines(ReadFile(dir.path() / "base")).size();
    ASSERT_GT(hits, 3u);
    for (const Case& c : cases) {
      Put(dir.path() / "two/src/P.cbl", c.source);
      o = Run({"scan", "--terms", dir / "terms.txt", "--format", format, "--output", dir / "now",
               "--no-reports", "--baseline", dir / "base", "--fail-on", "new", "src"},
              dir.path() / "two");
      const bool one_new = std::string(c.counts) == "1 new, ";
      EXPECT_EQ(o.code, one_new ? 1 : 0) << c.what << " " << format << "\n" << o.err;
      EXPECT_TRUE(Has(o.err, std::string(c.counts) + "")) << c.what << " " << format << o.err;
      EXPECT_TRUE(Has(o.err, " absent\n")) << o.err;
      EXPECT_TRUE(Has(o.err, ", 0 absent\n")) << c.what << " " << format << o.err;
      const std::string now = ReadFile(dir.path() / "now");
      const std::string key = std::string(format) == "jsonl" ? "\"baseline_state\":\"new\""
                                                             : "\"baselineState\":\"new\"";
      size_t news = 0;
      for (size_t at = now.find(key); at != std::string::npos; at = now.find(key, at + 1)) ++news;
      EXPECT_EQ(news, one_new ? 1u : 0u) << c.what << " " << format;
    }
  }
}

// The assessment page reads the JSON Lines and the SARIF of a scan as its baseline, from a file or
// a pipe.
TEST_F(MachineOutputTest, TheAssessmentPageTakesAScansHitsAsItsBaseline) {
  Put(dir.path() / "src/A.cbl",
      "000100 MOVE WS-DATE TO X.\n000200 IF DATE-A = DATE-B\n000300 ADD 1 TO Y.\n");
  for (const char* format : {"jsonl", "sarif"}) {
    const std::string base = std::string("base.") + format;
    ASSERT_EQ(
        Run({"scan", "--terms", "terms.txt", "--format", format, "--output", base, "src"}).code, 0);
    Output o = Run({"report", "--html", "page.html", "--baseline", base});
    ASSERT_EQ(o.code, 0) << format << "\n" << o.err;
    EXPECT_TRUE(Has(ReadFile(dir.path() / "page.html"), "0 new, 2 unchanged, 0 absent.")) << format;
    // The same baseline through a pipe, which can be read only once.
    o = Sh("cat " + base + " | \"$DHBATCH\" --data-dir " + Shell(data_) +
           " report --html pipe.html --baseline /dev/stdin");
    ASSERT_EQ(o.code, 0) << format << "\n" << o.err;
    EXPECT_TRUE(Has(ReadFile(dir.path() / "pipe.html"), "0 new, 2 unchanged, 0 absent.")) << format;
  }
  // One date line more: the page counts it as new against either baseline.
  Put(dir.path() / "src/A.cbl",
      "000100 MOVE WS-DATE TO X.\n000200 IF DATE-A = DATE-B\n000250 ACCEPT DATE.\n");
  ASSERT_EQ(Run({"scan", "--terms", "terms.txt", "src"}).code, 0);
  for (const char* base : {"base.jsonl", "base.sarif"}) {
    Output o = Run({"report", "--html", "page.html", "--baseline", base});
    ASSERT_EQ(o.code, 0) << base << "\n" << o.err;
    EXPECT_TRUE(Has(ReadFile(dir.path() / "page.html"), "1 new, 2 unchanged, 0 absent.")) << base;
  }
}

// The assessment page and `scan --baseline` read a baseline alike and count alike: after the
// sequence numbers are renumbered every hit is unchanged for both; after a change of case only,
// the line is new and the old one absent for both.
TEST_F(MachineOutputTest, ThePageCountsABaselineAsTheScanDoes) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
    const char* counts;
  };
  const std::vector<Case> cases = {
      {"renumbered", "000100 MOVE WS-DATE TO X.\n000200 IF DATE-A = DATE-B\n",
       "000010 MOVE WS-DATE TO X.\n000020 IF DATE-A = DATE-B\n", "0 new, 2 unchanged, 0 absent"},
      {"a change of case", "000100 MOVE WS-DATE TO X.\n", "000100 Move WS-Date To X.\n",
       "1 new, 0 unchanged, 1 absent"},
  };
  for (const Case& c : cases) {
    for (const char* format : {"jsonl", "sarif"}) {
      SCOPED_TRACE(std::string(c.what) + " " + format);
      Put(dir.path() / "src/A.cbl", c.before);
      ASSERT_EQ(Run({"scan", "--terms", "terms.txt", "--format", format, "--output", "base",
                     "--no-reports", "src"})
                    .code,
                0);
      Put(dir.path() / "src/A.cbl", c.after);
      Output o = Run({"scan", "--terms", "terms.txt", "--baseline", "base", "src"});
      EXPECT_EQ(o.code, 0) << o.err;
      EXPECT_TRUE(Has(o.err, std::string(c.counts) + "\n")) << o.err;
      o = Run({"report", "--html", "page.html", "--baseline", "base"});
      ASSERT_EQ(o.code, 0) << o.err;
      EXPECT_TRUE(Has(ReadFile(dir.path() / "page.html"), std::string(c.counts) + "."));
    }
  }
}

// A file that is no baseline ends the run with exit status 2 and says so, for the scan and for
// the page alike: no run compares its hits with nothing.
TEST_F(MachineOutputTest, AFileThatIsNoBaselineEndsTheRun) {
  Put(dir.path() / "src/A.cbl", "000100 MOVE WS-DATE TO X.\n");
  ASSERT_EQ(
      Run({"scan", "--terms", "terms.txt", "--format", "csv", "--output", "hits.csv", "src"}).code,
      0);
  Put(dir.path() / "empty", "");
  Put(dir.path() / "garbage", "garbage\n");
  for (const char* file : {"empty", "garbage", "hits.csv"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"scan", "--terms", "terms.txt", "--baseline", file, "--fail-on",
                                   "new", "src"},
          std::vector<std::string>{"report", "--html", "page.html", "--baseline", file}}) {
      Output o = Run(args);
      EXPECT_EQ(o.code, 2) << args[0] << " " << file << "\n" << o.err;
      EXPECT_TRUE(Has(o.err, std::string("not a baseline: ") + file + " ")) << o.err;
    }
  }
}

// A search list without entries is an error of a dhbatch run, not a pass: the list from --terms
// and an existing user.txt alike, whatever blank or marker lines they hold.
TEST_F(MachineOutputTest, ASearchListWithoutEntriesEndsTheRun) {
  Put(dir.path() / "src/A.cbl", "000100 MOVE WS-DATE TO X.\n");
  struct Case {
    const char* what;
    const char* list;
    int code;
  };
  const std::vector<Case> cases = {
      {"an empty file", "", 2},
      {"blank lines", "\n   \n\n", 2},
      {"the boolean marker alone", "BOOLEAN SEARCH\n\n", 2},
      {"an entry", "\nDATE\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(dir.path() / "list.txt", c.list);
    Output o = Run({"scan", "--terms", "list.txt", "--fail-on", "any", "src"});
    EXPECT_EQ(o.code, c.code == 0 ? 1 : 2) << o.err;
    EXPECT_EQ(Has(o.err, "dhbatch: no search terms: list.txt holds no search entry\n"), c.code == 2)
        << o.err;
    Put(fs::path(data_) / "user.txt", c.list);
    o = Run({"assess", "src"});
    EXPECT_EQ(o.code, c.code) << o.err;
    EXPECT_EQ(Has(o.err, "dhbatch: no search terms: " + (fs::path(data_) / "user.txt").string() +
                             " holds no search entry\n"),
              c.code == 2)
        << o.err;
  }
}

// A run that follows COPY, in JSON Lines and SARIF: valid against the schemas (the copybooks'
// included_by and the hits only under REPLACING too), a baseline made of it finds every hit
// again, the assessment page takes it as its baseline, and --fail-on any counts a hit that
// exists only under REPLACING.
TEST_F(MachineOutputTest, CopybookRunsFollowTheSchemasAndServeAsBaselines) {
  Put(dir.path() / "books/FLAGS.cpy", "           05 FLG-(TAG)-SET PIC X.\n");
  Put(dir.path() / "books/CALS.cpy", "           05 WS-DATE PIC X(8).\n");
  Put(dir.path() / "src/P.cbl",
      "000100     COPY FLAGS REPLACING ==(TAG)== BY ==DUE-DATE==.\n000200     COPY CALS.\n");
  Put(dir.path() / "src/Q.cbl", "000100     COPY FLAGS REPLACING ==(TAG)== BY ==ACCT==.\n");
  const std::vector<std::string> scan = {
      "scan",  "--terms",       "terms.txt",        "--copybook-path",
      "books", "--source-root", dir.path().string()};
  const std::string sarif_schema =
      (test::SourceDir() / "tests/support/schemas/sarif-2.1.0.json").string();
  for (const char* format : {"jsonl", "sarif"}) {
    SCOPED_TRACE(format);
    const std::string base = std::string("copy.") + format;
    std::vector<std::string> args = scan;
    args.insert(args.end(), {"--format", format, "--output", base, "src"});
    Output o = Run(args);
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string out = ReadFile(dir.path() / base);
    EXPECT_TRUE(Has(out, format == std::string("jsonl") ? "\"replaced_from\"" : "relatedLocations"))
        << out;
    Output v =
        format == std::string("jsonl")
            ? Check({"jsonl", (test::SourceDir() / "docs/hits.schema.json").string(), dir / base})
            : Check({"sarif", sarif_schema, dir / base});
    if (v.code == 77) GTEST_SKIP() << v.out;
    EXPECT_EQ(v.code, 0) << v.out << v.err << out;
    // Against itself: every hit, the replaced one too, is unchanged.
    args = scan;
    args.insert(args.end(), {"--format", format, "--baseline", base, "--output", "again", "src"});
    o = Run(args);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(Has(o.err, "0 new, 3 unchanged, 0 absent\n")) << o.err;
    // The page has no line for the replaced hit and takes the rest one for one.
    o = Run({"report", "--html", "page.html", "--baseline", base});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(Has(ReadFile(dir.path() / "page.html"), "0 new, 2 unchanged, 0 absent.")) << base;
  }
  // Another replacement makes the replaced hit another one.
  Put(dir.path() / "src/P.cbl",
      "000100     COPY FLAGS REPLACING ==(TAG)== BY ==END-DATE==.\n000200     COPY CALS.\n");
  std::vector<std::string> args = scan;
  args.insert(args.end(), {"--format", "jsonl", "--baseline", "copy.jsonl", "src"});
  Output o = Run(args);
  EXPECT_TRUE(Has(o.err, "2 new, 1 unchanged, 2 absent\n")) << o.err;
  // A hit only under REPLACING is a hit for --fail-on any, with no other hit in the run.
  Put(dir.path() / "src/P.cbl", "000100     COPY FLAGS REPLACING ==(TAG)== BY ==DUE==.\n");
  Put(dir.path() / "terms2.txt", "FLG-DUE\n");
  args = {"scan",  "--terms",   "terms2.txt", "--copybook-path",
          "books", "--fail-on", "any",        "src/Q.cbl"};
  EXPECT_EQ(Run(args).code, 0);
  args.back() = "src/P.cbl";
  EXPECT_EQ(Run(args).code, 1);
}

// The begin records of a JSON Lines output: the paths of the files in it, in order.
std::vector<std::string> BegunPaths(const std::string& jsonl) {
  std::vector<std::string> paths;
  const std::string begin = R"({"type":"begin","data":{"path":{"text":")";
  for (const std::string& line : SplitLines(jsonl)) {
    if (line.rfind(begin, 0) == 0) {
      paths.push_back(line.substr(begin.size(), line.find("\"}", begin.size()) - begin.size()));
    }
  }
  return paths;
}

// A repository whose copybooks lie in the tree that CI scans, with --copybook-path naming
// them: a copybook listed and included is one file of the run, counted and scanned once, and
// the gate passes. Listed twice, in a cycle or past its includer's reach, it is still one file.
TEST_F(MachineOutputTest, ACopybookListedAndIncludedIsOneFileOfTheRun) {
  fs::copy(test::SourceDir() / "tests/fixtures/copytree", dir.path(), fs::copy_options::recursive);
  Put(dir.path() / "loop/A.cpy", "       COPY B.\n       05 A-DATE PIC X.\n");
  Put(dir.path() / "loop/B.cpy", "       COPY A.\n       05 B-DATE PIC X.\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> scanned;  // in order
  };
  const std::vector<Case> cases = {
      {"the tree",
       {"--copybook-path", "src/cpy", "src/"},
       {"src/cbl/PAYDAY.cbl", "src/cpy/DATES.cpy", "src/cpy/STAMP.cpy"}},
      {"a copybook listed twice",
       {"--copybook-path", "src/cpy", "src/", "src/cpy/STAMP.cpy"},
       {"src/cbl/PAYDAY.cbl", "src/cpy/DATES.cpy", "src/cpy/STAMP.cpy"}},
      {"copybooks only",
       {"--copybook-path", "src/cpy", "src/cpy"},
       {"src/cpy/DATES.cpy", "src/cpy/STAMP.cpy"}},
      {"two copybooks that include each other",
       {"--copybook-path", "loop", "loop"},
       {"loop/A.cpy", "loop/B.cpy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t files = c.scanned.size();
    for (const char* format : {"jsonl", "sarif"}) {
      for (const char* jobs : {"1", "4"}) {
        std::vector<std::string> args = {"scan",         "--default-terms", "--jobs", jobs,
                                         "--no-reports", "--format",        format};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Output o = Run(args);
        EXPECT_EQ(o.code, 0) << format << " --jobs " << jobs << "\n" << o.err;
        EXPECT_TRUE(Has(
            o.err, "Scanned " + std::to_string(files) + " of " + std::to_string(files) + " files"))
            << o.err;
        if (format == std::string("sarif")) {
          EXPECT_TRUE(Has(o.out, R"("executionSuccessful":true)")) << o.out;
          continue;
        }
        EXPECT_EQ(BegunPaths(o.out), c.scanned) << o.out;
        const std::string count = std::to_string(files);
        EXPECT_TRUE(Has(o.out, R"({"type":"summary","data":{"files":)" + count +
                                   R"(,"files_scanned":)" + count + ","))
            << o.out;
      }
    }
  }
}

// Fingerprints follow the format the file is read in: read as fixed format (named, or decided by
// auto), columns 1-6 and 73-80 are out of them whatever they hold; read in free format, or as
// whole lines with letters in columns 1-6, the whole line counts.
TEST_F(MachineOutputTest, FingerprintsFollowTheSourceFormat) {
  // A card: the sequence area, columns 7-72, the identification area.
  auto card = [](const std::string& area, std::string text, const std::string& id) {
    text.resize(66, ' ');
    return area + text + id + "\n";
  };
  const std::string before =
      card("PAY100", " MOVE WS-DATE TO X.", "PAYROLL1") + card("PAY200", " IF DATE-A = DATE-B", "");
  const std::string after = card("PAY010", " MOVE WS-DATE TO X.", "PAYROLL2") +
                            card("PAY020", " IF DATE-A = DATE-B", "NEW");
  struct Case {
    std::vector<std::string> format;
    const char* counts;
  };
  const std::vector<Case> cases = {
      {{"--source-format", "fixed"}, "0 new, 2 unchanged, 0 absent"},
      {{"--source-format", "auto"}, "0 new, 2 unchanged, 0 absent"},
      {{"--source-format", "free"}, "2 new, 0 unchanged, 2 absent"},
      {{}, "2 new, 0 unchanged, 2 absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.empty() ? "whole lines" : c.format[1]);
    for (const char* format : {"jsonl", "sarif"}) {
      Put(dir.path() / "src/P.cbl", before);
      std::vector<std::string> args = {"scan",     "--terms", "terms.txt", "--no-reports",
                                       "--format", format,    "--output",  "base"};
      args.insert(args.end(), c.format.begin(), c.format.end());
      args.push_back("src");
      ASSERT_EQ(Run(args).code, 0);
      Put(dir.path() / "src/P.cbl", after);
      args = {"scan", "--terms", "terms.txt", "--no-reports", "--baseline", "base"};
      args.insert(args.end(), c.format.begin(), c.format.end());
      args.push_back("src");
      Output o = Run(args);
      EXPECT_EQ(o.code, 0) << o.err;
      EXPECT_TRUE(Has(o.err, std::string(c.counts) + "\n")) << format << "\n" << o.err;
    }
  }
}

TEST_F(MachineOutputTest, RenumberedSequenceAreasKeepTheFingerprints) {
  Put(dir.path() / "src/P.cbl",
      "000100 MOVE WS-DATE TO X.                                                PAYROLL1\n"
      "000200 IF DATE-A    =   DATE-B                                           PAYROLL1\n"
      "000300 MOVE WS-DATE TO X.\n");
  ASSERT_EQ(Run({"scan", "--terms", "terms.txt", "--format", "jsonl", "--output", "base",
                 "--no-reports", "src"})
                .code,
            0);
  Put(dir.path() / "src/P.cbl",
      "000010 MOVE WS-DATE TO X.                                                PAYROLL2\n"
      "000020 IF DATE-A = DATE-B\n"
      "000030 MOVE WS-DATE TO X.\n"
      "000040 MOVE WS-DATE TO X.\n");
  Output o = Run({"scan", "--terms", "terms.txt", "--format", "jsonl", "--baseline", "base",
                  "--no-reports", "src"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Has(o.err, "1 new, 3 unchanged, 0 absent\n")) << o.err;
  // The gate without an output of its own.
  o = Run({"scan", "--terms", "terms.txt", "--baseline", "base", "--fail-on", "new", "src"});
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_TRUE(Has(o.err, "1 new, 3 unchanged, 0 absent\n")) << o.err;
  EXPECT_FALSE(Has(o.out, "\"type\"")) << o.out;
  // A free-format file keeps its whole line: a changed first column is another line.
  Put(dir.path() / "src/F.cob", "MOVE WS-DATE TO X.\n");
  ASSERT_EQ(Run({"scan", "--terms", "terms.txt", "--format", "jsonl", "--output", "base",
                 "--no-reports", "src/F.cob"})
                .code,
            0);
  Put(dir.path() / "src/F.cob", "MOVE WS-DATE TO Y.\n");
  o = Run({"scan", "--terms", "terms.txt", "--format", "jsonl", "--baseline", "base",
           "--no-reports", "src/F.cob"});
  EXPECT_TRUE(Has(o.err, "1 new, 0 unchanged, 1 absent\n")) << o.err;
}

}  // namespace
}  // namespace datehunt
