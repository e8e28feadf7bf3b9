// dhbatch scan, files and terms run as a user runs them: exit codes, stdout, stderr and files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dialogs/entry_checks.h"
#include "engine/scan/term_table.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

using Output = test::CommandOutput;

// The tests run the real program. gtest makes the fixture, and with it dir, anew for each test, so
// stored terms and file lists do not carry over between tests.
class DhbatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("DHBATCH");
    if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
    dhbatch_ = exe;
  }

  // Runs dhbatch with --data-dir DATA and ARGS.
  Output Run(const std::vector<std::string>& args, bool with_data_dir = true) {
    std::vector<std::string> argv = {dhbatch_};
    if (with_data_dir) argv.insert(argv.end(), {"--data-dir", data_});
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir.path());
  }

  TempDir dir;
  // Needs dir to be initialised first, so the order of these members matters. It is not const
  // because one test points it at a path that cannot be created.
  std::string data_ = dir / "data";
  std::string dhbatch_;
};

TEST_F(DhbatchTest, HelpDocumentsEveryCommandAndOption) {
  // Help must work with no data directory named. It goes to stdout with exit 0, where usage errors
  // put their text on stderr.
  Output o = Run({"--help"}, false);
  EXPECT_EQ(o.code, 0);
  for (const char* c : {"scan", "files", "terms"}) EXPECT_NE(o.out.find(c), std::string::npos);
  o = Run({"scan", "--help"});
  EXPECT_EQ(o.code, 0);
  for (const char* option :
       {"--fuzzy", "--comment-column", "--comment-code", "--from-environment-division", "--include",
        "--jobs", "--source-format", "--debug-lines", "--tab-width", "--encoding",
        "--record-length", "--copybook-path", "--copybook-ext", "PATH"}) {
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(Run({"files", "--help"}).code, 0);
  EXPECT_EQ(Run({"terms", "--help"}).code, 0);
}

TEST_F(DhbatchTest, UsageErrorsExitTwo) {
  // Where an option has limits, values just outside them are used: 0 and 81 for the tab width, 0
  // and 9001 for the record length. Other rows fail for what is absent: --comment-code * is a good
  // code, but has no column to apply to.
  const std::vector<std::vector<std::string>> cases = {
      {"scan", "--fuzzy", "60"},
      {"scan", "--fuzzy"},
      {"scan", "--jobs", "0"},
      {"scan", "--jobs", "x"},
      {"scan", "--comment-column", "1000"},
      {"scan", "--comment-column", "7", "--comment-code", "abc"},
      {"scan", "--comment-code", "*"},
      {"scan", "--source-format", "card"},
      {"scan", "--source-format"},
      {"scan", "--debug-lines", "yes"},
      {"scan", "--tab-width", "0"},
      {"scan", "--tab-width", "81"},
      {"scan", "--encoding", "no-such-code-page"},
      {"scan", "--encoding", "UTF-16"},
      {"scan", "--record-length", "0"},
      {"scan", "--record-length", "9001"},
      {"scan", "--copybook-path"},
      {"scan", "--copybook-path", ""},
      {"scan", "--copybook-ext", " "},
      {"scan", "--bogus"},
      {"files"},
      {"files", "add"},
      {"files", "list", "extra"},
      {"terms", "bogus"},
      {"terms", "add"},
  };
  for (const auto& args : cases) {
    Output o = Run(args);
    // Nothing has been stored yet, and missing input also exits 2, so the code alone would not
    // prove that the arguments were refused; hence the check for the usage text.
    EXPECT_EQ(o.code, 2) << args.back();
    EXPECT_NE(o.err.find("usage:"), std::string::npos) << args.back();
  }
}

TEST_F(DhbatchTest, ScanReportsOnStdoutAndItsMessagesOnStderr) {
  std::string source = dir / "PAY.CBL";
  WriteFile(source, "000100 MOVE WS-DATE TO X.\n000200 ADD 1 TO Y.\n");
  ASSERT_EQ(Run({"terms", "add", "date"}).code, 0);

  Output o = Run({"scan"});  // no scan.txt yet
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(kInputMissingMessage), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("no files to scan"), std::string::npos) << o.err;

  // A user.txt that cannot be read (without any, the shipped list is searched: see below).
  std::filesystem::rename(std::filesystem::path(data_) / "user.txt", dir / "user.txt");
  std::filesystem::create_symlink(dir / "nowhere.txt", std::filesystem::path(data_) / "user.txt");
  o = Run({"scan", source});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(kInputMissingMessage), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("no search terms"), std::string::npos) << o.err;
  std::filesystem::remove(std::filesystem::path(data_) / "user.txt");
  std::filesystem::rename(dir / "user.txt", std::filesystem::path(data_) / "user.txt");

  o = Run({"--verbose", "scan", "--jobs", "2", source});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "Scanned 1 of 1 files, 2 lines, 1 hits; report in " +
                       (std::filesystem::path(data_) / "scanprt.txt").string() + "\n");
  EXPECT_NE(o.err.find("Start Processing\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Completed processing " + source + "\n"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("End Processing\n"), std::string::npos) << o.err;
  EXPECT_NE(ReadFile(std::filesystem::path(data_) / "scanprt.txt").find("Found --> DATE"),
            std::string::npos);

  // A file that cannot be read is told, the run writes its outputs, and the status is 2.
  o = Run({"scan", source, dir / "missing.cbl"});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err, " File not found: " + (dir / "missing.cbl") + "\n");
  EXPECT_EQ(o.out.substr(0, 38), "Scanned 1 of 2 files, 2 lines, 1 hits;");

  // The list of files kept by `files add`, scanned when no PATH is given.
  std::filesystem::create_directories(dir / "src/sub");
  WriteFile(dir / "src/b.cbl", "DATE\n");
  WriteFile(dir / "src/sub/a.cbl", "DATE\n");
  WriteFile(dir / "src/notes.txt", "DATE\n");
  ASSERT_EQ(Run({"files", "add", "--include", "*.cbl", dir / "src", source}).code, 0);
  o = Run({"files", "list"});
  EXPECT_EQ(o.out, (dir / "src/b.cbl") + "\n" + (dir / "src/sub/a.cbl") + "\n" + source + "\n");
  o = Run({"scan"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, 38), "Scanned 3 of 3 files, 4 lines, 3 hits;");
  ASSERT_EQ(Run({"files", "clear"}).code, 0);
  EXPECT_EQ(Run({"files", "list"}).out, "");
  EXPECT_EQ(Run({"scan"}).code, 2);
}

// A file listed already is not added again, and `files add` says how many it skipped; a list
// that names a file twice is scanned as it stands, with a warning.
TEST_F(DhbatchTest, FilesAddSkipsAFileListedAlreadyAndAScanWarnsOfATwiceListedName) {
  std::filesystem::create_directories(dir / "src/sub");
  const std::string b = dir / "src/b.cbl";
  const std::string a = dir / "src/sub/a.cbl";
  const std::string c = dir / "src/c.cbl";
  WriteFile(b, "DATE\n");
  WriteFile(a, "DATE\n");
  WriteFile(c, "DATE\n");
  ASSERT_EQ(Run({"terms", "add", "date"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    std::string told;
    std::string listed;
  };
  const Case cases[] = {
      {{"--include", "*.cbl", dir / "src/sub", b}, "", a + "\n" + b + "\n"},
      // The same files again, through a case-blind wildcard in other case.
      {{"--iinclude", "*.CBL", dir / "src/sub", b},
       "2 files were listed already, not added again.\n",
       a + "\n" + b + "\n"},
      // A name given twice in one call is listed once.
      {{c, c, b},
       "2 files were listed already, not added again.\n",
       a + "\n" + b + "\n" + c + "\n"},
      {{dir / "src/./c.cbl"},
       "1 file was listed already, not added again.\n",
       a + "\n" + b + "\n" + c + "\n"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> args = {"files", "add"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    const Output o = Run(args);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, k.told) << k.args.back();
    EXPECT_EQ(Run({"files", "list"}).out, k.listed) << k.args.back();
  }

  // scan.txt written by hand names b three times: the scan warns and scans each listing.
  WriteFile(data_ + "/scan.txt", b + "\n" + a + "\n" + b + "\n" + b + "  \n");
  const Output o = Run({"scan"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, " Warning: " + b + " is listed 3 times\n");
  EXPECT_EQ(o.out.substr(0, 38), "Scanned 4 of 4 files, 4 lines, 4 hits;");
}

// A walked EBCDIC file of records may hold X'00' (a packed or binary field): with an EBCDIC
// encoding or a record length it is scanned, where the binary-file skip would leave it out.
TEST_F(DhbatchTest, EbcdicEncodingsAndRecordsTurnTheBinarySkipOff) {
  const std::filesystem::path tree = dir.path() / "tree";
  std::filesystem::create_directory(tree);
  // IBM037 "MOVE DATE." then X'00' X'0C' (a packed zero), padded with X'40' to 20 bytes.
  std::string record("\xD4\xD6\xE5\xC5\x40\xC4\xC1\xE3\xC5\x4B\x00\x0C", 12);
  // The count of 12 given above is needed because the text holds a zero byte, where a plain C
  // string would end after 10. Blanks then fill it to 20 bytes, the length passed in
  // --record-length.
  record.resize(20, '\x40');
  WriteFile(tree / "EBC.CBL", record + record);
  ASSERT_EQ(Run({"terms", "add", "date"}).code, 0);
  struct Case {
    std::vector<std::string> options;
    std::string summary;
  };
  // A skipped file is not counted at all, hence 0 of 0. Without a record length the 40 bytes are
  // one line, and DATE twice on it makes one hit; records of 20 give two lines with a hit each. A
  // record length alone gets the file scanned, but the bytes are not read as EBCDIC, so DATE is
  // not found.
  const Case cases[] = {
      {{}, "Scanned 0 of 0 files"},
      {{"--encoding", "auto"}, "Scanned 0 of 0 files"},
      {{"--encoding", "ibm037"}, "Scanned 1 of 1 files, 1 lines, 1 hits"},
      {{"--encoding", "IBM500", "--record-length", "20"}, "Scanned 1 of 1 files, 2 lines, 2 hits"},
      {{"--record-length", "20"}, "Scanned 1 of 1 files, 2 lines, 0 hits"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"scan"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(tree.string());
    Output o = Run(args);
    EXPECT_NE(o.out.find(c.summary), std::string::npos)
        << (c.options.empty() ? "" : c.options[0]) << ": " << o.out << o.err;
  }
}

TEST_F(DhbatchTest, SourceOptionsReachTheScanAndVerboseTellsEachFile) {
  const std::string fixed = dir / "FIXED.CBL";
  // The digits ending the first line lie beyond the fixed-format program text, and the D of the
  // second is in column 7. Whole and free find both 000000 and DATE, fixed finds DATE alone, and
  // with debug lines taken as comments nothing is left.
  WriteFile(fixed,
            "000100 IDENTIFICATION DIVISION.                                         01000000\n"
            "000200D    DISPLAY WS-DATE.\n");
  // IBM037 for "      *> DATE" and "       MOVE DATE.", records of 20 bytes.
  const std::string records = dir / "EBCDIC.CBL";
  // Forty EBCDIC blanks make two records of 20. The star goes to offset 6, column 7 of the first,
  // and MOVE to offset 27, column 8 of the second, so fixed format drops the first as a comment
  // and reports 1 hit where whole reports 2.
  std::string ebcdic(40, '\x40');
  const char comment[] = "\x5C\x6E\x40\xC4\xC1\xE3\xC5";           // *> DATE
  const char move[] = "\xD4\xD6\xE5\xC5\x40\xC4\xC1\xE3\xC5\x4B";  // MOVE DATE.
  ebcdic.replace(6, 7, comment, 7);
  ebcdic.replace(27, 10, move, 10);
  WriteFile(records, ebcdic);
  // The same two lines as IBM037 lines ended by NL, for auto to recognise.
  const std::string nl_lines = dir / "NL.CBL";
  WriteFile(nl_lines, ebcdic.substr(0, 20) + "\x15" + ebcdic.substr(20) + "\x15");
  // With tab stops every 4 columns, a tab and two blanks reach the indicator column.
  const std::string tabs = dir / "TABS.CBL";
  WriteFile(tabs, "\t  * DATE\n");
  ASSERT_EQ(Run({"terms", "add", "date", "000000"}).code, 0);

  struct Case {
    std::vector<std::string> args;
    std::string summary;
    std::vector<std::string> told;  // --verbose lines
  };
  // In the row that scans two files, EBCDIC.CBL is one line and adds 1 hit though DATE is on it
  // twice; FIXED.CBL adds 2 lines and 2 hits. In TABS.CBL a tab width of 4 puts the star in column
  // 7 and makes the line a comment; with the default stops it lands elsewhere and DATE is found.
  const std::vector<Case> cases = {
      {{fixed}, "2 lines, 2 hits", {fixed + ": whole, latin1, lf"}},
      {{"--source-format", "fixed", fixed}, "2 lines, 1 hits", {fixed + ": fixed, latin1, lf"}},
      {{"--source-format=fixed", "--debug-lines=comment", fixed},
       "2 lines, 0 hits",
       {fixed + ": fixed, latin1, lf"}},
      {{"--source-format", "auto", "--encoding", "ibm037", "--record-length", "20", records},
       "2 lines, 1 hits",
       {records + ": fixed (auto), ibm037, records of 20"}},
      {{"--encoding", "IBM037", "--record-length", "20", records},
       "2 lines, 2 hits",
       {records + ": whole, ibm037, records of 20"}},
      {{"--tab-width", "4", "--source-format", "free", fixed},
       "2 lines, 2 hits",
       {fixed + ": free, latin1, lf"}},
      {{"--encoding", "auto", "--source-format", "auto", nl_lines},
       "2 lines, 1 hits",
       {nl_lines + ": fixed (auto), ibm037 (auto), nl/lf"}},
      {{"--encoding=auto", records, fixed},
       "3 lines, 3 hits",  // the 40 bytes are one card image, cut short
       {records + ": whole, ibm037 (auto), records of 80", fixed + ": whole, latin1 (auto), lf"}},
      {{"--source-format", "fixed", tabs}, "1 lines, 1 hits", {tabs + ": fixed, latin1, lf"}},
      {{"--source-format", "fixed", "--tab-width=4", tabs},
       "1 lines, 0 hits",
       {tabs + ": fixed, latin1, lf"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--verbose", "scan"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Output o = Run(args);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find(c.summary), std::string::npos) << c.args[0] << ": " << o.out;
    for (const std::string& line : c.told) {
      // The added newline ties the match to the end of the line, so an unexpected (auto) after the
      // last value would fail.
      EXPECT_NE(o.err.find(line + "\n"), std::string::npos) << o.err;
    }
  }
  // The JSON Lines begin record of each file tells the same.
  Output json = Run({"scan", "--format", "jsonl", "--source-format", "auto", "--encoding", "auto",
                     nl_lines, fixed});
  // The (auto) mark shows a value that was detected, not asked for. The second check leaves out
  // the path and knows the record of FIXED.CBL by its encoding and line ends.
  EXPECT_NE(json.out.find("{\"type\":\"begin\",\"data\":{\"path\":{\"text\":\"" + nl_lines +
                          "\"},\"format\":\"fixed (auto)\",\"encoding\":\"ibm037 (auto)\","
                          "\"line_ends\":\"nl/lf\"}}\n"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"},\"format\":\"fixed (auto)\",\"encoding\":\"latin1 (auto)\","
                          "\"line_ends\":\"lf\"}}\n"),
            std::string::npos)
      << json.out;
  // Without --verbose the run tells nothing of formats.
  Output o = Run({"scan", "--source-format", "auto", fixed});
  EXPECT_EQ(o.err, "");
  // scanfmt.txt gets the formats even when stderr says nothing. No --encoding was given, so latin1
  // stands without the (auto) mark that the format has.
  EXPECT_EQ(ReadFile(std::filesystem::path(data_) / "scanfmt.txt"),
            "fixed (auto) latin1               lf               " + fixed + "\n");
}

// A file without LF is scanned at its CRs: a hit on its 400th line is reported as line 400 and
// scanfmt.txt says "cr"; a CR LF file and an LF file with a stray CR read as ever. A line cut at
// 9000 characters is told on stderr, once for its file, without --verbose.
TEST_F(DhbatchTest, AFileWithoutLfIsScannedAtItsCrsAndACutLineIsTold) {
  auto numbered = [](const std::string& end, int stray) {
    std::string text;
    for (int n = 1; n <= 500; ++n) {
      text += n == 400 ? "MOVE DATE TO X" : n == stray ? "LINE\rCR" : "LINE " + std::to_string(n);
      text += end;
    }
    return text;
  };
  const std::string cr = dir / "CR.CBL";
  const std::string crlf = dir / "CRLF.CBL";
  const std::string stray = dir / "STRAY.CBL";
  WriteFile(cr, numbered("\r", 0));
  WriteFile(crlf, numbered("\r\n", 0));
  WriteFile(stray, numbered("\n", 10));
  ASSERT_EQ(Run({"terms", "add", "date"}).code, 0);
  Output o = Run({"--verbose", "scan", cr, crlf, stray});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, 42), "Scanned 3 of 3 files, 1500 lines, 3 hits; ") << o.out;
  EXPECT_NE(o.err.find(cr + ": whole, latin1, cr\n"), std::string::npos) << o.err;
  size_t at_400 = 0;
  for (const std::string& line :
       SplitLines(ReadFile(std::filesystem::path(data_) / "scanprt.txt"))) {
    at_400 += line == "000400  MOVE DATE TO X";
  }
  EXPECT_EQ(at_400, 3u);
  const std::vector<std::string> formats =
      SplitLines(ReadFile(std::filesystem::path(data_) / "scanfmt.txt"));
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(formats[0], "whole        latin1               cr               " + cr);
  EXPECT_EQ(formats[1], "whole        latin1               lf               " + crlf);
  EXPECT_EQ(formats[2], "whole        latin1               lf               " + stray);

  const std::string wide = dir / "WIDE.CBL";
  WriteFile(wide,
            "MOVE DATE TO X\n" + std::string(9001, 'X') + "\n" + std::string(9500, 'Y') + "\n");
  o = Run({"scan", wide});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, " Warning: " + wide +
                       " has 2 lines longer than 9000 characters, the first at line 2; the scan "
                       "reads the first 9000 characters of each\n");
}

// Any one or two characters are a comment code, spaces included, as in the options window;
// a blank code bypasses nothing.
// A COPY that cannot be followed is told on stderr without --verbose and fails nothing; the
// copybook found is scanned and its hits are the including program's in copyprt.txt.
TEST_F(DhbatchTest, CopybookPathFollowsCopyAndWarnsOnStderr) {
  std::filesystem::create_directories(data_);
  WriteFile(std::filesystem::path(data_) / "user.txt", "DATE\n");
  std::filesystem::create_directory(dir / "books");
  WriteFile(dir / "books/DATES.CPY", "       05 WS-DATE PIC X(8).\n");
  const std::string program = dir / "P.cbl";
  WriteFile(program, "       COPY DATES.\n       COPY NOWHERE.\n");
  Output o = Run({"scan", "--copybook-path", dir / "books", program});
  EXPECT_EQ(o.code, 0) << o.err;
  // The whole of stderr is compared: COPY DATES is resolved to DATES.CPY and draws no warning, and
  // the 2 is the line of the COPY that failed.
  EXPECT_EQ(o.err, "Copybook warning: " + program + ":2: COPY NOWHERE: copybook not found\n");
  const std::string copyprt = ReadFile(std::filesystem::path(data_) / "copyprt.txt");
  EXPECT_NE(copyprt.find("Included by " + program + "\n"), std::string::npos) << copyprt;
  EXPECT_NE(copyprt.find("Copybook hits: 0000001"), std::string::npos) << copyprt;
  // With endings that do not fit, the copybook is not found.
  o = Run({"scan", "--copybook-path", dir / "books", "--copybook-ext", ".inc", program});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.err.find("COPY DATES: copybook not found"), std::string::npos) << o.err;
  // The JSON Lines match records of a copybook name the programs that include it.
  o = Run({"scan", "--copybook-path", dir / "books", "--format", "jsonl", "--no-reports", program});
  EXPECT_EQ(o.code, 0) << o.err;
  size_t copybook_matches = 0;
  for (const std::string& l : SplitLines(o.out)) {
    if (l.find("\"type\":\"match\"") == std::string::npos) continue;
    const bool in_copybook = l.find("DATES.CPY") != std::string::npos;
    // Checked both ways. The program's own COPY DATES line also contains DATE and is a match, but
    // it must not carry the field; the match inside DATES.CPY must.
    EXPECT_EQ(l.find("\"included_by\":[{\"text\":\"" + program + "\"}]") != std::string::npos,
              in_copybook)
        << l;
    copybook_matches += in_copybook ? 1 : 0;
  }
  // Without this count the loop would also pass on output that holds no match records.
  EXPECT_EQ(copybook_matches, 1u) << o.out;
}

TEST_F(DhbatchTest, CommentCodeTakesAnyOneOrTwoCharacters) {
  std::string source = dir / "C.CBL";
  // Columns 7 and 8 of the four lines hold "*D", " *", " D" and "* ", so a code shows its effect
  // by the lines it leaves out.
  WriteFile(source, "000100*DATE A\n000200 *DATE B\n000300 DATE C\n000400* DATE D\n");
  ASSERT_EQ(Run({"terms", "add", "date"}).code, 0);
  struct Case {
    std::string code;
    std::vector<std::string> reported;  // sequence numbers of the lines reported
  };
  // A trailing blank in a code does not count: "* " drops 000100 and 000400 just as "*" does,
  // though column 8 of 000100 is D. A leading blank does count: " *" drops 000200 alone. A blank
  // code drops nothing, even where column 7 is blank.
  const Case cases[] = {
      {"*", {"000200", "000300"}},
      {"* ", {"000200", "000300"}},
      {" *", {"000100", "000300", "000400"}},
      {"*>", {"000100", "000200", "000300", "000400"}},
      {"  ", {"000100", "000200", "000300", "000400"}},
      {" ", {"000100", "000200", "000300", "000400"}},
  };
  for (const Case& c : cases) {
    for (bool inline_value : {false, true}) {
      std::vector<std::string> args = {"scan", "--comment-column", "7"};
      if (inline_value) {
        args.push_back("--comment-code=" + c.code);
      } else {
        args.insert(args.end(), {"--comment-code", c.code});
      }
      args.push_back(source);
      Output o = Run(args);
      ASSERT_EQ(o.code, 0) << "[" << c.code << "] " << o.err;
      std::vector<std::string> reported;
      for (const std::string& line :
           SplitLines(ReadFile(std::filesystem::path(data_) / "scanprt.txt"))) {
        // In the report a six-digit number and two more characters come before the source text, so
        // the sequence number is at offset 8. The size test comes first to keep line[6] and substr
        // in range.
        if (line.size() > 14 && line.substr(0, 3) == "000" && line[6] == ' ') {
          reported.push_back(line.substr(8, 6));
        }
      }
      EXPECT_EQ(reported, c.reported) << "[" << c.code << "]";
    }
  }
  // Without a column a code bypasses nothing; a blank one is no mistake, any other is.
  EXPECT_EQ(Run({"scan", "--comment-code", "  ", source}).code, 0);
  EXPECT_EQ(Run({"scan", "--comment-code", " *", source}).code, 2);
  Output o = Run({"scan", "--comment-column", "7", "--comment-code", "", source});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("--comment-code takes one or two characters, not ''"), std::string::npos)
      << o.err;
}

TEST_F(DhbatchTest, FilesAddOfAMissingPathSavesNothing) {
  WriteFile(dir / "a.cbl", "");
  WriteFile(dir / "b.cbl", "");
  ASSERT_EQ(Run({"files", "add", dir / "a.cbl"}).code, 0);
  // b.cbl exists and comes before the missing path, yet it is not saved either: the command is all
  // or nothing, and the earlier list stays as it was.
  Output o = Run({"files", "add", dir / "b.cbl", dir / "missing.cbl"});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("missing.cbl"), std::string::npos);
  EXPECT_EQ(Run({"files", "list"}).out, (dir / "a.cbl") + "\n");
}

TEST_F(DhbatchTest, TermsKeepUserTxtWithTheTermCheck) {
  ASSERT_EQ(Run({"terms", "add", "julian", "Date-Field"}).code, 0);
  // year would pass by itself, but one refused term rejects the whole command; the list printed
  // further down shows that it was not stored.
  Output o = Run({"terms", "add", "year", "two words"});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(kTermReenterText), std::string::npos) << o.err;
  for (const std::string& word : {std::string(31, 'x'), std::string("YEAR\nMONTH")}) {
    o = Run({"terms", "add", word});
    EXPECT_EQ(o.code, 2) << word;
  }
  EXPECT_EQ(Run({"terms", "list"}).out, "JULIAN\nDATE-FIELD\n");

  ASSERT_EQ(Run({"terms", "defaults"}).code, 0);
  std::string criteria = ReadFile(std::filesystem::path(data_) / "criteria.txt");
  ASSERT_FALSE(criteria.empty());
  // defaults replaces the stored terms instead of adding to them, so user.txt must equal
  // criteria.txt exactly.
  EXPECT_EQ(ReadFile(std::filesystem::path(data_) / "user.txt"), criteria);
  for (const std::string& term : SplitLines(criteria)) {
    EXPECT_TRUE(CheckTerm(term).valid) << term;
    // A default term must already be in the form the check returns, upper case included, as terms
    // added by hand are.
    EXPECT_EQ(CheckTerm(term).entry, term);
  }
  EXPECT_GE(SplitLines(criteria).size(), 40u);
  EXPECT_LE(SplitLines(criteria).size(), 80u);

  ASSERT_EQ(Run({"terms", "clear"}).code, 0);
  EXPECT_EQ(Run({"terms", "list"}).out, "");
}

// terms add stores every term, but once the list holds more than the 500 entries a scan searches
// it says so on stderr, with the count; within the limit it says nothing. The exit status stays 0.
TEST_F(DhbatchTest, TermsAddPastFiveHundredEntriesWarnsAndStillStoresThem) {
  std::vector<std::string> args = {"terms", "add"};
  for (int i = 0; i < 499; ++i) args.push_back("T" + std::to_string(i));
  Output o = Run(args);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  o = Run({"terms", "add", "T499"});  // the 500th: all of them are searched
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  o = Run({"terms", "add", "T500", "T501"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err,
            "dhbatch: warning: user.txt holds 502 entries: a scan searches the first 500 and "
            "ignores the rest.\n");
  EXPECT_EQ(SplitLines(Run({"terms", "list"}).out).size(), 502u);
  // Blank lines are no entries, as the scan skips them; a refused term warns of nothing.
  std::string list;
  for (int i = 0; i < 499; ++i) list += "T" + std::to_string(i) + "\n\n   \n";
  WriteFile(std::filesystem::path(data_) / "user.txt", list);
  o = Run({"terms", "add", "YEAR"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  o = Run({"terms", "add", "two words"});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err.find("warning"), std::string::npos) << o.err;
}

// A new user's first assess finds the hits of the shipped list instead of ending on a missing
// user.txt, says so, and leaves no user.txt behind. A user.txt that exists is the user's: an empty
// one is no search list, a dangling link is no list, and --terms FILE is searched as it is.
TEST_F(DhbatchTest, WithoutAnyUserTxtTheShippedListIsSearchedForThatRun) {
  const std::string source = dir / "A.CBL";
  WriteFile(source, "000100 MOVE WS-DATE TO CENTURY-YEAR.\n");
  const std::filesystem::path user = std::filesystem::path(data_) / "user.txt";
  const size_t shipped = SplitLines(ReadFile(test::SourceDir() / "data" / "criteria.txt")).size();
  Output o = Run({"assess", source});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "dhbatch: no user.txt: searching for the " + std::to_string(shipped) +
                       " terms of the shipped list\n");
  EXPECT_EQ(o.out.find("Hits:           0"), std::string::npos) << o.out;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(user)));
  EXPECT_NE(ReadFile(std::filesystem::path(data_) / "scanprt.txt").find("Found --> DATE"),
            std::string::npos);

  WriteFile(user, "");
  o = Run({"scan", source});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("no search terms: "), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("shipped list"), std::string::npos) << o.err;

  std::filesystem::remove(user);
  std::filesystem::create_symlink(dir / "nowhere.txt", user);
  o = Run({"scan", source});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find(std::string(kInputMissingMessage)), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("shipped list"), std::string::npos) << o.err;

  std::filesystem::remove(user);
  o = Run({"scan", "--terms", dir / "missing.txt", source});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("missing.txt is missing"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("shipped list"), std::string::npos) << o.err;
}

TEST_F(DhbatchTest, DataDirectoryThatCannotBeMadeIsAClearError) {
  WriteFile(dir / "plain", "x");
  // plain is a file, so no directory can be made beneath it. Run reads data_ when it is called, so
  // changing it here is enough.
  data_ = dir / "plain/data";
  // The first list is written with its type because the element type cannot be deduced from nested
  // braces alone.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"scan"}, {"terms", "list"}, {"files", "list"}}) {
    Output o = Run(args);
    EXPECT_EQ(o.code, 2) << args[0];
    EXPECT_NE(o.err.find("data directory"), std::string::npos) << o.err;
  }
}

// A mended fault: an entry whose first 80 characters are spaces (its text, if any, beyond the 80
// that are kept) is passed over, and the entries after it are still searched, in both modes.
TEST_F(DhbatchTest, AnEntryOfEightySpacesIsPassedOverAndLaterEntriesAreSearched) {
  const std::string blank80(80, ' ');
  struct Case {
    std::string name;
    std::string user_txt;
    std::vector<std::string> found;  // the found lines of the report, in order
  };
  // YEAR stands past the 80 blanks and is also in the source, so a Found line for it would show
  // that text beyond the limit was searched. CENTURY OR JULIAN is found through CENTURY.
  const std::vector<Case> cases = {
      {"terms", "DATE\n" + blank80 + "YEAR\nCENTURY\n", {"Found --> DATE", "Found --> CENTURY"}},
      {"terms, blank entry first", blank80 + "\nCENTURY\n", {"Found --> CENTURY"}},
      {"phrases",
       "BOOLEAN SEARCH\nDATE\n" + blank80 + "X\nCENTURY OR JULIAN\n",
       {"Found --> DATE", "Found --> CENTURY OR JULIAN"}},
  };
  const std::string source = dir / "A.CBL";
  WriteFile(source, "000100 MOVE WS-DATE TO CENTURY-YEAR.\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(data_);
    WriteFile(std::filesystem::path(data_) / "user.txt", c.user_txt);
    Output o = Run({"scan", source});
    ASSERT_EQ(o.code, 0) << o.err;
    std::vector<std::string> found;
    for (const std::string& line :
         SplitLines(ReadFile(std::filesystem::path(data_) / "scanprt.txt")))
      if (line.rfind("Found --> ", 0) == 0) found.push_back(line);
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
}  // namespace datehunt
