// Scans with a source format and an encoding: which lines and columns are matched, what the
// outputs show, and that an EBCDIC copy of a source gives the hits of its ASCII original.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scan/hit_stream.h"
#include "engine/scan/scan_run.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

// Reads each byte of the text as one Latin-1 character and returns it converted to the named
// charset. The checks are EXPECT, not ASSERT, because gtest's ASSERT macros return without a value
// and so can't stand in a function that returns a string.
std::string Encode(std::string_view text, const char* to) {
  iconv_t cd = iconv_open(to, "ISO-8859-1");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
  // Four output bytes for each input byte, plus four, leaves room to spare for a single-byte
  // target such as IBM037, so the one iconv call can finish the whole text.
  std::string out(text.size() * 4 + 4, '\0');
  char* in_p = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out_p = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<size_t>(-1)) << to;
  iconv_close(cd);
  // iconv lowers out_left by what it wrote, so size minus out_left is the converted length; the
  // rest of the buffer is still zero bytes and must be cut off.
  out.resize(out.size() - out_left);
  return out;
}

class ScanSourceTest : public ::testing::Test {
 protected:
  ScanSourceTest() { request.data_dir = dir.path().string(); }

  // Replaces only the file list. Every other field of the request keeps its value from one run to
  // the next within a test, so a test that runs in a loop must set each option it varies on every
  // pass.
  ScanEnd Run(std::vector<std::string> files) {
    request.files = std::move(files);
    ScanObserver quiet;
    return ScanRun(request, quiet);
  }
  // Each hit as "LINE TERM", in report order.
  std::vector<std::string> Hits() {
    std::vector<std::string> hits;
    std::vector<std::string> lines = SplitLines(ReadFile(dir / "scanprt.txt"));
    // A "Found --> " line is followed by the line it was found in. The bound i + 1 keeps lines[i +
    // 1] in range and, with an empty report, makes the loop run zero times.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].rfind("Found --> ", 0) == 0) {
        // The prefix is 10 characters long, so the term starts at offset 10; the next line opens
        // with the six-digit line number. "Found --> DATE" above "000003  ..." becomes "000003
        // DATE".
        hits.push_back(lines[i + 1].substr(0, 6) + " " + lines[i].substr(10));
      }
    }
    return hits;
  }

  TempDir dir;
  ScanRequest request;
};

using HitList = std::vector<std::string>;

TEST_F(ScanSourceTest, TheFormatChoosesTheMatchedText) {
  WriteFile(dir / "user.txt", "000000\nDATE\n");
  const std::string fixed = dir / "FIXED.CBL";
  WriteFile(fixed,
            "000100 IDENTIFICATION DIVISION.                                         01000000\n"
            "000200* DATE IN A COMMENT\n"
            "000300 01 WS-DATE PIC X(8).                                             SMPL0001\n"
            "000400D    DISPLAY WS-DATE.\n"
            "000500     MOVE 1 TO X. *> DATE\n"
            "000600/    DATE\n");
  const std::string free = dir / "FREE.CBL";
  WriteFile(free,
            "*> DATE written\n"
            "IDENTIFICATION DIVISION.\n"
            "01 WS-DATE PIC X(8). *> the DATE\n"
            ">>SOURCE FIXED\n"
            "000500* DATE\n"
            "000600 MOVE DATE.\n");
  struct Case {
    SourceFormat format;
    bool debug_comment;
    std::string file;
    HitList expected;
  };
  const std::vector<Case> cases = {
      {SourceFormat::kWhole,
       false,
       fixed,
       {"000001 000000", "000002 DATE", "000003 DATE", "000004 DATE", "000005 DATE",
        "000006 DATE"}},
      {SourceFormat::kFixed, false, fixed, {"000003 DATE", "000004 DATE"}},
      {SourceFormat::kFixed, true, fixed, {"000003 DATE"}},
      {SourceFormat::kAuto, false, fixed, {"000003 DATE", "000004 DATE"}},
      {SourceFormat::kWhole,
       false,
       free,
       {"000001 DATE", "000003 DATE", "000005 DATE", "000006 DATE"}},
      {SourceFormat::kFree, false, free, {"000003 DATE", "000006 DATE"}},
      {SourceFormat::kAuto, false, free, {"000003 DATE", "000006 DATE"}},
  };
  for (const Case& c : cases) {
    request.source.format = c.format;
    request.source.debug_lines_comment = c.debug_comment;
    // ASSERT, because after a failed run Hits() could read the report of the previous case.
    ASSERT_EQ(Run({c.file}), ScanEnd::kNormal);
    EXPECT_EQ(Hits(), c.expected) << NameOf(c.format) << " " << c.file;
  }
}

TEST_F(ScanSourceTest, TheOtherOptionsStillApplyAndTheReportShowsTheWholeLine) {
  WriteFile(dir / "user.txt", "DATE\n");
  const std::string path = dir / "P.CBL";
  std::string due = "000300 01 Due-Date PIC X.";
  // Padding to 72 puts DATE0001 in columns 73-80, outside the matched text of a fixed line but
  // still part of the line that the report prints.
  due.resize(72, ' ');
  due += "DATE0001";
  WriteFile(path,
            "000100 01 BIRTH-DATE PIC X.\n"
            "000200 ENVIRONMENT DIVISION.\n" +
                due +
                "\n"
                "000400+01 SHIP-DATE PIC X.\n");
  request.source.format = SourceFormat::kFixed;
  request.from_environment_division = true;
  request.comment_column = 7;
  request.comment_code = {'+', ' '};
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  EXPECT_EQ(Hits(), (HitList{"000003 DATE"}));
  std::string upper = due;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(ReadFile(dir / "scanprt.txt").find("\n000003  " + upper + "\n"), std::string::npos);
}

// Column 8 begins the matched text of a fixed-format line: Constrained Search still sees a word
// character in column 8 before a term that begins in column 9.
TEST_F(ScanSourceTest, ConstrainedSearchSeesAWordCharacterAtTheStartOfTheText) {
  WriteFile(dir / "user.txt", "DATE\n");
  const std::string path = dir / "P.CBL";
  WriteFile(path,
            "000100 ADATE-PARA.\n"
            "000200 DATE-PARA.\n"
            "000300 9DATE\n"
            "000400 -DATE\n");
  request.source.format = SourceFormat::kFixed;
  request.fuzzy.constrained = true;
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  EXPECT_EQ(Hits(), (HitList{"000002 DATE", "000004 DATE"}));
}

// The gate holds back matching, not reading: a >>SOURCE directive before ENVIRONMENT DIVISION
// still switches the format of the lines after it.
TEST_F(ScanSourceTest, ADirectiveBeforeTheGateStillSetsTheFormat) {
  WriteFile(dir / "user.txt", "DATE\n");
  const std::string path = dir / "P.CBL";
  WriteFile(path,
            "       >>SOURCE FORMAT IS FREE\n"
            "IDENTIFICATION DIVISION.\n"
            "ENVIRONMENT DIVISION.\n"
            "DATE-X = 1. *> read as fixed, DATE would stand in the sequence area\n"
            "MOVE WS-DATE TO X.\n");
  request.source.format = SourceFormat::kFixed;
  for (bool gate : {false, true}) {
    request.from_environment_division = gate;
    ASSERT_EQ(Run({path}), ScanEnd::kNormal);
    EXPECT_EQ(Hits(), (HitList{"000004 DATE", "000005 DATE"})) << "gate " << gate;
  }
}

// Where the lines are read as COBOL, a REPLACE statement changes the text of the lines after
// it: a hit may appear or go; a statement's own lines are matched as written; a hit found in a
// replaced text has the replaced words of the line as its range. Before the ENVIRONMENT
// DIVISION gate a REPLACE still takes effect. Whole lines know no REPLACE.
TEST_F(ScanSourceTest, ReplaceStatementsChangeTheTextOfTheLinesAfterThem) {
  WriteFile(dir / "user.txt", "DATE\n");
  const std::string path = dir / "P.CBL";
  WriteFile(path,
            "       IDENTIFICATION DIVISION.\n"
            "       REPLACE ==TODAY== BY ==WS-DATE==.\n"
            "       ENVIRONMENT DIVISION.\n"
            "           MOVE TODAY TO X.\n"
            "           MOVE DATE-IN TO Y.\n"
            "       REPLACE ALSO\n"
            "           ==DATE-IN== BY ==TIME-IN==.\n"
            "           MOVE DATE-IN TO Y. MOVE TODAY TO X.\n"
            "       REPLACE LAST OFF.\n"
            "           MOVE DATE-IN TO Y.\n"
            "       REPLACE OFF.\n"
            "           MOVE TODAY TO X.\n");
  struct Case {
    SourceFormat format;
    bool gate;
    HitList expected;
  };
  for (const Case& c : std::vector<Case>{
           {SourceFormat::kFixed,
            false,
            {"000002 DATE", "000004 DATE", "000005 DATE", "000007 DATE", "000008 DATE",
             "000010 DATE"}},
           {SourceFormat::kFixed,
            true,
            {"000004 DATE", "000005 DATE", "000007 DATE", "000008 DATE", "000010 DATE"}},
           {SourceFormat::kWhole,
            false,
            {"000002 DATE", "000005 DATE", "000007 DATE", "000008 DATE", "000010 DATE"}}}) {
    request.source.format = c.format;
    request.from_environment_division = c.gate;
    ASSERT_EQ(Run({path}), ScanEnd::kNormal);
    EXPECT_EQ(Hits(), c.expected) << NameOf(c.format) << " gate " << c.gate;
  }
  // Line 8 hits through TODAY, replaced, not through DATE-IN, which the ALSO set replaced.
  request.source.format = SourceFormat::kFixed;
  request.from_environment_division = false;
  HitStreamSettings settings;
  settings.format = HitFormat::kJsonLines;
  settings.source_root = dir.path().string();
  settings.elapsed = false;
  std::string out;
  HitStream stream(settings, [&](std::string_view b) {
    out.append(b);
    return true;
  });
  // The request belongs to the fixture and outlives the local stream, so the pointer is cleared
  // again right after the run.
  request.hit_stream = &stream;
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  request.hit_stream = nullptr;
  std::vector<std::string> matches;
  for (const std::string& r : SplitLines(out)) {
    const size_t at = r.find("\"submatches\":");
    if (r.find("\"line_number\":4,") != std::string::npos ||
        r.find("\"line_number\":8,") != std::string::npos) {
      matches.push_back(r.substr(at, r.find(']', at) - at + 1));
    }
  }
  EXPECT_EQ(matches,
            (std::vector<std::string>{
                "\"submatches\":[{\"match\":{\"text\":\"TODAY\"},\"start\":16,\"end\":21}]",
                "\"submatches\":[{\"match\":{\"text\":\"TODAY\"},\"start\":35,\"end\":40}]"}));
}

// A test suite's program, numbered in columns 1-6 with its marker C in column 7 on two lines
// in fifteen and its name in columns 73-80: auto reads it as fixed, so the name is not matched.
TEST_F(ScanSourceTest, AutoReadsANumberedProgramAsFixedWhateverColumnSevenHolds) {
  WriteFile(dir / "user.txt", "DATE\n");
  const std::string path =
      (test::SourceDir() / "tests" / "fixtures" / "copy" / "cbl" / "NUMBERED.cbl").string();
  for (SourceFormat format : {SourceFormat::kAuto, SourceFormat::kFixed}) {
    request.source.format = format;
    ASSERT_EQ(Run({path}), ScanEnd::kNormal);
    EXPECT_EQ(Hits(), (HitList{"000012 DATE"})) << NameOf(format);
  }
  // Free format is the counterpart: the 15 hits show that the source has many more matches to
  // offer, so the single hit above comes from the fixed columns being left out.
  request.source.format = SourceFormat::kFree;
  ASSERT_EQ(Run({path}), ScanEnd::kNormal);
  EXPECT_EQ(Hits().size(), 15u);
}

TEST_F(ScanSourceTest, ScanfmtTellsEachFilesFormatAndEncoding) {
  WriteFile(dir / "user.txt", "DATE\n");
  const std::string a = dir / "A.CBL";
  const std::string b = dir / "B.CBL";
  WriteFile(a, "       IDENTIFICATION DIVISION.\n");
  // Byte 85 is the Latin-1 next-line control, which becomes the EBCDIC newline in IBM037. The
  // blanks after it matter, because a hex escape swallows every hex digit that follows.
  WriteFile(b, Encode("       IDENTIFICATION DIVISION.\x85       PROGRAM-ID. B.\x85", "IBM037"));
  // The missing file neither fails the run nor gets a line in scanfmt.txt. Without auto, the
  // EBCDIC file is listed with the default latin1, not with what it really holds.
  ASSERT_EQ(Run({a, dir / "MISSING", b}), ScanEnd::kNormal);
  EXPECT_EQ(ReadFile(dir / "scanfmt.txt"),
            "whole        latin1               lf               " + a + "\n" +
                "whole        latin1               lf               " + b + "\n");
  request.source.format = SourceFormat::kAuto;
  request.source.encoding = "auto";
  // With three jobs the lines must still come in the order of the file list.
  request.jobs = 3;
  ASSERT_EQ(Run({a, dir / "MISSING", b}), ScanEnd::kNormal);
  EXPECT_EQ(ReadFile(dir / "scanfmt.txt"),
            "fixed (auto) latin1 (auto)        lf               " + a + "\n" +
                "fixed (auto) ibm037 (auto)        nl/lf            " + b + "\n");
}

// scanfmt.txt is one of the scan's outputs, put in place with them before the run record: when
// it cannot be, the run ends in an error and the run record of the previous scan stays.
TEST_F(ScanSourceTest, ScanfmtIsPutInPlaceWithTheOtherOutputs) {
  WriteFile(dir / "user.txt", "DATE\n");
  const std::string a = dir / "A.CBL";
  WriteFile(a, "       MOVE DATE TO X.\n");
  WriteFile(dir / "scanrun.txt", "old run\n");
  // A directory under the output's name keeps the file from being put there. The plain remove
  // below works only on an empty directory, so the failed run must leave nothing inside it.
  fs::create_directory(dir / "scanfmt.txt");
  EXPECT_EQ(Run({a}), ScanEnd::kError);
  EXPECT_EQ(ReadFile(dir / "scanrun.txt"), "old run\n");
  fs::remove(dir / "scanfmt.txt");
  ASSERT_EQ(Run({a}), ScanEnd::kNormal);
  EXPECT_EQ(Hits(), (HitList{"000001 DATE"}));
  EXPECT_EQ(ReadFile(dir / "scanfmt.txt"),
            "whole        latin1               lf               " + a + "\n");
}

TEST_F(ScanSourceTest, AnUnknownEncodingEndsTheRunBeforeTheOutputs) {
  WriteFile(dir / "user.txt", "DATE\n");
  WriteFile(dir / "scanprt.txt", "old\n");
  request.source.encoding = "no-such-code-page";
  // The input exists and the criteria are ordinary, so the encoding name is the one thing that can
  // end this run.
  EXPECT_EQ(Run({dir / "user.txt"}), ScanEnd::kError);
  EXPECT_EQ(ReadFile(dir / "scanprt.txt"), "old\n");
}

// The outputs of a run over FILES with the directory FROM named TO, so that two runs over
// copies in two directories compare.
std::string Outputs(const TempDir& dir, const std::string& from, const std::string& to) {
  std::string all;
  // scanfmt.txt is not compared, since it names the encoding, which differs between the copies.
  // The header before each text shows which output a difference is in.
  for (const char* name : {"scanprt.txt", "scanprt.csv", "scanstat.txt"}) {
    std::string text = ReadFile(dir / name);
    // Starts again from the front after each replacement, so it ends only if the new name does not
    // contain the old one.
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    all += std::string("== ") + name + "\n" + text;
  }
  return all;
}

TEST_F(ScanSourceTest, EbcdicCopiesOfTheSamplesGiveTheHitsOfTheOriginals) {
  WriteFile(dir / "user.txt", ReadFile(test::SourceDir() / "data" / "criteria.txt"));
  const fs::path ascii = dir.path() / "ascii";
  const fs::path cards = dir.path() / "cards";
  const fs::path lines = dir.path() / "lines";
  for (const fs::path& d : {ascii, cards, lines}) fs::create_directory(d);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(test::SourceDir() / "samples")) {
    names.push_back(e.path().filename().string());
  }
  // directory_iterator gives no fixed order; sorting makes the runs and any failure repeatable.
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const std::string text = ReadFile(test::SourceDir() / "samples" / name);
    WriteFile(ascii / name, text);
    std::string padded;
    std::string nl_lines;
    for (std::string line : SplitLines(text)) {
      // A longer line would be cut by the resize to 80 below, and the copy would no longer hold
      // the same text.
      ASSERT_LE(line.size(), 80u) << name;
      // The newline is added as the raw IBM037 byte after encoding, and before the line is padded.
      // The cards copy gets no newline at all: three lines become one block of 240 bytes.
      nl_lines += Encode(line, "IBM037") + "\x15";
      line.resize(80, ' ');
      padded += line;
    }
    WriteFile(cards / name, Encode(padded, "IBM037"));
    WriteFile(lines / name, nl_lines);
  }
  auto files_in = [&](const fs::path& d) {
    std::vector<std::string> files;
    for (const std::string& n : names) files.push_back((d / n).string());
    return files;
  };
  struct Case {
    const fs::path* copies;
    std::string encoding;
    size_t record_length;
  };
  // The first two cases state the encoding, and for cards the record length too. The last two
  // state neither, so for cards the 80-byte records have to be recognized from the data.
  const std::vector<Case> cases = {
      {&cards, "ibm037", 80}, {&lines, "ibm037", 0}, {&cards, "auto", 0}, {&lines, "auto", 0}};
  for (SourceFormat format : {SourceFormat::kWhole, SourceFormat::kFixed}) {
    // Clears the encoding and record length left by the last case of the previous format, which
    // would otherwise be applied to the ASCII run.
    request.source = SourceOptions{};
    request.source.format = format;
    ASSERT_EQ(Run(files_in(ascii)), ScanEnd::kNormal);
    const std::string expected = Outputs(dir, ascii.string(), "SAMPLES");
    // Without a hit in the reference, outputs that are equally empty would pass every comparison
    // below.
    ASSERT_NE(expected.find("Found --> "), std::string::npos);
    for (const Case& c : cases) {
      request.source.encoding = c.encoding;
      request.source.record_length = c.record_length;
      ASSERT_EQ(Run(files_in(*c.copies)), ScanEnd::kNormal);
      EXPECT_EQ(Outputs(dir, c.copies->string(), "SAMPLES"), expected)
          << NameOf(format) << " " << c.copies->filename() << " " << c.encoding;
    }
  }
}

}  // namespace
}  // namespace datehunt
