#include "engine/source/source_reader.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/formats/run_record.h"
#include "engine/shell/file_walk.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::TempDir;
using test::WriteFile;

// TEXT (Latin-1) in the code page TO, through iconv.
std::string Encode(std::string_view text, const char* to) {
  iconv_t cd = iconv_open(to, "ISO-8859-1");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
  std::string out(text.size() * 4 + 4, '\0');
  char* in_p = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* out_p = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<size_t>(-1)) << to;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

std::vector<std::string> ReadAll(const std::string& path, const SourceReading& reading,
                                 size_t max_length = std::string::npos) {
  SourceReader reader(path, reading);
  EXPECT_TRUE(reader.ok()) << path;
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line, max_length)) lines.emplace_back(line);
  return lines;
}

SourceReading Prepared(std::string_view encoding, size_t record_length = 0) {
  auto r = SourceReading::Prepare(encoding, record_length);
  EXPECT_TRUE(r.ok()) << encoding;
  return std::move(*r);
}

using Lines = std::vector<std::string>;

TEST(SourceReader, ReadsEachEncodingAndLineLayoutAsLatin1Lines) {
  const std::string ebcdic_date = Encode("MOVE WS-DATE TO X.", "IBM037");
  const std::string ebcdic_cent = Encode("PRICE \xA2 1", "IBM037");  // the cent sign
  struct Case {
    const char* what;
    std::string bytes;
    std::string encoding;
    size_t record_length;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"latin1 keeps bytes", "A\xE9\r\nB\n\nC", "", 0, {"A\xE9", "B", "", "C"}},
      {"explicit latin1", "A\xE9\nB", "latin1", 0, {"A\xE9", "B"}},
      {"utf8 to latin1", "caf\xC3\xA9\r\n\xE2\x82\xAC 5\n", "utf8", 0, {"caf\xE9", "? 5"}},
      {"utf8 byte order mark",
       "\xEF\xBB\xBF"
       "A\n\xEF\xBB\xBF"
       "B",
       "utf8",
       0,
       {"A", "?B"}},
      {"auto utf8 byte order mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "auto",
       0,
       {"caf\xE9"}},
      {"utf8 bad bytes",
       "A\xFF"
       "B\xC3\n",
       "utf8",
       0,
       {"A?B?"}},
      {"ibm037 nl",
       ebcdic_date + "\x15" + ebcdic_cent + "\x15",
       "ibm037",
       0,
       {"MOVE WS-DATE TO X.", "PRICE \xA2 1"}},
      {"ibm037 lf and cr",
       ebcdic_date + "\x0D\x25" + ebcdic_cent,
       "IBM037",
       0,
       {"MOVE WS-DATE TO X.", "PRICE \xA2 1"}},
      {"ibm037 records", Encode("ABCDEFGH12", "IBM037"), "ibm037", 4, {"ABCD", "EFGH", "12"}},
      // In records X'15' and X'00' are data, not line ends.
      {"ibm037 records keep nl",
       std::string("\xC1\x15\x00\xC2", 4),
       "ibm037",
       2,
       {"A\x85", std::string("\0B", 2)}},
      {"latin1 records", "0001AB0002CD", "", 6, {"0001AB", "0002CD"}},
      {"ibm1140 euro", std::string("\x9F\x40\xC1"), "ibm1140", 0, {"? A"}},
      {"ibm273 umlaut", Encode("\xC4RGER", "IBM273"), "ibm273", 0, {"\xC4RGER"}},
      {"ibm500", Encode("[DATE]", "IBM500"), "ibm500", 0, {"[DATE]"}},
      {"auto ebcdic lines",
       ebcdic_date + "\x15" + ebcdic_date + "\x15",
       "auto",
       0,
       {"MOVE WS-DATE TO X.", "MOVE WS-DATE TO X."}},
      {"auto ebcdic cr lf",
       ebcdic_date + "\x0D\x25" + ebcdic_date + "\x0D\x25",
       "auto",
       0,
       {"MOVE WS-DATE TO X.", "MOVE WS-DATE TO X."}},
      {"auto utf8", "caf\xC3\xA9\n", "auto", 0, {"caf\xE9"}},
      {"auto latin1", "caf\xE9\n", "auto", 0, {"caf\xE9"}},
      {"empty file", "", "ibm037", 0, {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir / "src";
    WriteFile(path, c.bytes);
    EXPECT_EQ(ReadAll(path, Prepared(c.encoding, c.record_length)), c.expected) << c.what;
  }
}

// A file that holds no line end of its encoding and at least one CR is read with CR line ends,
// in every encoding; every other file is read as ever: CR LF ends a line, a stray CR in an LF
// file is text, records have no line ends.
TEST(SourceReader, ReadsAFileWithoutLineFeedsAtItsCarriageReturns) {
  const std::string e_one = Encode("MOVE ONE TO X.", "IBM037");
  const std::string e_two = Encode("MOVE TWO TO Y.", "IBM037");
  // Past the reader's first read: the whole file decides, not its first bytes.
  std::string long_cr;
  Lines long_lines;
  for (int i = 0; i < 5000; ++i) {
    long_lines.push_back("LINE " + std::to_string(i) + std::string(70, '.'));
    long_cr += long_lines.back() + "\r";
  }
  const std::string late_lf = std::string(300000, 'A') + "\rB\nC";
  struct Case {
    const char* what;
    std::string bytes;
    std::string encoding;
    size_t record_length;
    Lines expected;
    std::string lines_text;
  };
  const std::vector<Case> cases = {
      {"cr only", "A\rB\r\rC", "", 0, {"A", "B", "", "C"}, "cr"},
      {"cr only, cr at the end", "A\rB\r", "", 0, {"A", "B"}, "cr"},
      {"one line and cr", "A\r", "", 0, {"A"}, "cr"},
      {"cr lf", "A\r\nB\r\n", "", 0, {"A", "B"}, "lf"},
      {"lf with a stray cr", "A\rB\nC\r", "", 0, {"A\rB", "C"}, "lf"},
      {"neither", "AB", "", 0, {"AB"}, "lf"},
      {"cr only past the first read", long_cr, "", 0, long_lines, "cr"},
      {"an lf past the first read", late_lf, "", 0, {late_lf.substr(0, 300002), "C"}, "lf"},
      {"explicit latin1", "A\rB", "latin1", 0, {"A", "B"}, "cr"},
      {"utf8", "caf\xC3\xA9\rB", "utf8", 0, {"caf\xE9", "B"}, "cr"},
      {"utf8 lf with a stray cr", "caf\xC3\xA9\rB\n", "utf8", 0, {"caf\xE9\rB"}, "lf"},
      {"utf8 past the first read", long_cr, "utf8", 0, long_lines, "cr"},
      {"cp1252", "A\x80\rB", "cp1252", 0, {"A?", "B"}, "cr"},
      {"ibm037", e_one + "\x0D" + e_two, "ibm037", 0, {"MOVE ONE TO X.", "MOVE TWO TO Y."}, "cr"},
      {"ibm037 nl with a stray cr",
       e_one + "\x0D" + e_two + "\x15",
       "ibm037",
       0,
       {"MOVE ONE TO X.\rMOVE TWO TO Y."},
       "nl/lf"},
      {"auto latin1", "caf\xE9\rB", "auto", 0, {"caf\xE9", "B"}, "cr"},
      {"auto utf8", "caf\xC3\xA9\rB", "auto", 0, {"caf\xE9", "B"}, "cr"},
      {"auto ebcdic",
       e_one + "\x0D" + e_two + "\x0D",
       "auto",
       0,
       {"MOVE ONE TO X.", "MOVE TWO TO Y."},
       "cr"},
      {"records", "AB\rCDE\rF", "", 4, {"AB\rC", "DE\rF"}, "records of 4"},
      {"ibm037 records", e_one + "\x0D", "ibm037", 5, {"MOVE ", "ONE T", "O X.\r"}, "records of 5"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir / "src";
    WriteFile(path, c.bytes);
    const SourceReading reading = Prepared(c.encoding, c.record_length);
    SourceReader reader(path, reading);
    ASSERT_TRUE(reader.ok()) << c.what;
    EXPECT_EQ(reader.LinesText(), c.lines_text) << c.what;
    // The first lines, for the format's auto detection, are split the same way (a first line
    // longer than the bytes they come from gives none).
    const size_t head_lines =
        c.expected[0].size() < 60000 ? std::min<size_t>(2, c.expected.size()) : 0;
    EXPECT_EQ(reader.HeadLines(2), Lines(c.expected.begin(), c.expected.begin() + head_lines))
        << c.what;
    Lines lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.expected) << c.what;
    EXPECT_EQ(reader.error(), 0) << c.what;
  }
}

TEST(SourceReader, AutoTakesEbcdicWithoutLineEndsAsCardImages) {
  TempDir dir;
  std::string text;
  for (const char* l : {"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. X."}) {
    std::string card = l;
    card.resize(80, ' ');
    text += card;
  }
  const std::string path = dir / "cards";
  WriteFile(path, Encode(text, "IBM037"));
  SourceReading reading = Prepared("auto");
  SourceReader reader(path, reading);
  EXPECT_EQ(reader.EncodingText(), "ibm037 (auto)");
  EXPECT_EQ(reader.LinesText(), "records of 80");
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, text.substr(0, 80));
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, text.substr(80));
  EXPECT_FALSE(reader.Next(line));

  SourceReader ascii(path + "-missing", reading);
  EXPECT_FALSE(ascii.ok());
}

TEST(SourceReader, TellsEncodingAndLineEnds) {
  TempDir dir;
  const std::string path = dir / "src";
  WriteFile(path, "A\n");
  struct Case {
    std::string encoding;
    size_t record_length;
    std::string encoding_text;
    std::string lines_text;
  };
  for (const Case& c : std::vector<Case>{{"", 0, "latin1", "lf"},
                                         {"utf8", 0, "utf8", "lf"},
                                         {"ibm037", 0, "ibm037", "nl/lf"},
                                         {"IBM037", 80, "ibm037", "records of 80"},
                                         {"auto", 0, "latin1 (auto)", "lf"},
                                         {"cp1252", 0, "cp1252", "lf"}}) {
    SourceReading reading = Prepared(c.encoding, c.record_length);
    SourceReader reader(path, reading);
    EXPECT_EQ(reader.EncodingText(), c.encoding_text) << c.encoding;
    EXPECT_EQ(reader.LinesText(), c.lines_text) << c.encoding;
  }
}

TEST(SourceReader, RefusesWhatIconvCannotReadByteForByte) {
  for (const char* name : {"no-such-code-page", "UTF-16"}) {
    auto r = SourceReading::Prepare(name, 0);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_NE(r.error().message.find(name), std::string::npos);
  }
}

TEST(SourceReader, CutsLongLinesAndReadsLinesLongerThanItsBuffer) {
  TempDir dir;
  const std::string path = dir / "long";
  const std::string ebcdic_a = Encode("A", "IBM037");
  std::string bytes;
  for (int i = 0; i < 600000; ++i) bytes += ebcdic_a;
  bytes += "\x15";
  bytes += Encode("NEXT", "IBM037");
  WriteFile(path, bytes);
  EXPECT_EQ(ReadAll(path, Prepared("ibm037"), 9000), (Lines{std::string(9000, 'A'), "NEXT"}));
  const Lines whole = ReadAll(path, Prepared("ibm037"));
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0], std::string(600000, 'A'));
}

// A UTF-8 line shorter than the limit in characters but longer in bytes, which begins near the
// end of the reader's first buffer, is read whole; a longer one is cut at the limit.
TEST(SourceReader, ReadsAUtf8LineWholeWhereverItFalls) {
  TempDir dir;
  const std::string path = dir / "utf8";
  std::string before;
  // 250000 bytes; the first read takes 262144.
  for (int i = 0; i < 25000; ++i) before += "LINE 0000\n";
  std::string e_acute;
  for (int i = 0; i < 7000; ++i) e_acute += "\xC3\xA9";
  WriteFile(path, before + e_acute + "DATE\n" + e_acute + e_acute + "DATE\nNEXT\n");
  const Lines lines = ReadAll(path, Prepared("utf8"), 9000);
  ASSERT_EQ(lines.size(), 25003u);
  EXPECT_EQ(lines[25000].size(), 7004u);
  EXPECT_TRUE(lines[25000] == std::string(7000, '\xE9') + "DATE");
  EXPECT_EQ(lines[25001].size(), 9000u);
  EXPECT_TRUE(lines[25001] == std::string(9000, '\xE9'));
  EXPECT_EQ(lines[25002], "NEXT");
}

// EBCDIC lines ended now by NL, now by LF, a few by CR LF, over several buffers: each line end
// is found whether the file uses it often or once, before and after the buffer moves.
TEST(SourceReader, FindsEveryEbcdicLineEndOverManyBuffers) {
  TempDir dir;
  const std::string path = dir / "mixed";
  Lines expected;
  std::string bytes;
  for (int i = 0; i < 40000; ++i) {
    std::string line = "       MOVE " + std::to_string(i) + " TO WS-DATE.";
    expected.push_back(line);
    bytes += Encode(line, "IBM037");
    // Mostly NL; every 7919th line LF, every 10007th CR LF.
    bytes += i % 10007 == 3 ? "\x0D\x25" : i % 7919 == 5 ? "\x25" : "\x15";
  }
  WriteFile(path, bytes);
  for (const char* encoding : {"ibm037", "auto"}) {
    SourceReading reading = Prepared(encoding);
    SourceReader reader(path, reading);
    const Lines head = reader.HeadLines(20);
    EXPECT_EQ(head, Lines(expected.begin(), expected.begin() + 20)) << encoding;
    Lines lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, expected) << encoding;
  }
}

TEST(SourceReader, HeadLinesDoNotConsumeTheFile) {
  TempDir dir;
  const std::string path = dir / "src";
  WriteFile(path, "ONE\nTWO\nTHREE");
  SourceReading reading = Prepared("");
  SourceReader reader(path, reading);
  EXPECT_EQ(reader.HeadLines(2), (Lines{"ONE", "TWO"}));
  EXPECT_EQ(reader.HeadLines(10), (Lines{"ONE", "TWO", "THREE"}));
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "ONE");
  // Read through a code page, with CR LF line ends, the same.
  WriteFile(path, Encode("ONE\r\nTWO\r\nTHREE", "IBM037"));
  SourceReading ebcdic = Prepared("ibm037");
  SourceReader decoded(path, ebcdic);
  EXPECT_EQ(decoded.HeadLines(2), (Lines{"ONE", "TWO"}));
  EXPECT_EQ(decoded.HeadLines(10), (Lines{"ONE", "TWO", "THREE"}));
  ASSERT_TRUE(decoded.Next(line));
  EXPECT_EQ(line, "ONE");
  ASSERT_TRUE(decoded.Next(line));
  EXPECT_EQ(line, "TWO");
}

// What is not a regular file is refused at once by every way a file is read, in every reading
// mode: a FIFO is not waited on for a writer, a device that never ends is not read.
TEST(SourceReader, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string named[] = {dir / "missing", dir.path().string(), dir / "fifo", "/dev/null",
                               "/dev/zero"};
  const SourceReading readings[] = {Prepared(""), Prepared("auto"), Prepared("ibm037"),
                                    Prepared("", 80)};
  for (const std::string& path : named) {
    for (const SourceReading& reading : readings) {
      SourceReader reader(path, reading);
      EXPECT_FALSE(reader.ok()) << path;
      std::string_view line;
      EXPECT_FALSE(reader.Next(line)) << path;
    }
    EXPECT_FALSE(LooksBinary(path)) << path;
  }
}

// A reader tells the size and modification time the file had when it was opened, the stamp
// the run record keeps, whatever happens to the file after that.
TEST(SourceReader, TellsTheFileAsItWasOpened) {
  TempDir dir;
  const std::string path = dir / "src";
  for (const std::string& content :
       {std::string(), std::string("ONE\nTWO\n"), std::string(300000, 'A')}) {
    for (const SourceReading& reading : {Prepared(""), Prepared("auto")}) {
      WriteFile(path, content);
      const std::optional<FileStamp> before = StampOf(path);
      ASSERT_TRUE(before.has_value());
      SourceReader reader(path, reading);
      ASSERT_TRUE(reader.ok());
      WriteFile(path, content + "MORE\n");
      const FileStamp opened = StampOf(reader.size_at_open(), reader.modified_at_open());
      EXPECT_EQ(opened.size, content.size());
      EXPECT_EQ(opened.size, before->size);
      EXPECT_EQ(opened.modified_ns, before->modified_ns);
    }
  }
}

}  // namespace
}  // namespace datehunt
