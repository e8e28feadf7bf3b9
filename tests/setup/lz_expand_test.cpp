// The LZ-expand layer against hand-built files, files written by mscompress, and damaged copies.
#include "setup/lz_expand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace datehunt::setup {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Checks the expander from the header to the finished copy on disk. Small fixtures and plain data
// pin the format's edge cases, while round trips, cuts and flipped bits start from files that
// mscompress writes and are skipped where it is not installed. Expand drives the reader in memory
// and returns content, status and kind together. The last tests cover the name stored in the
// header and the copy function, including what the target holds after a failed copy.
fs::path Fixture(const std::string& name) {
  return test::SourceDir() / "tests" / "fixtures" / "setup" / name;
}

struct Expanded {
  std::string content;
  LzStatus status;
  bool compressed;
};

// Reads BYTES through the expander in odd-sized pieces, so state kept between reads is used.
Expanded Expand(const std::string& bytes) {
  std::istringstream in(bytes);
  LzReader reader(in);
  Expanded out{"", reader.status(), reader.compressed()};
  char piece[7];
  for (;;) {
    // Zero ends the content both at a regular end and after damage, so only the status tells the
    // two apart.
    size_t n = reader.Read(piece, sizeof piece);
    if (n == 0) break;
    out.content.append(piece, n);
  }
  // A cut stream may show only while it is read, so the status taken at construction is replaced
  // by the final one.
  out.status = reader.status();
  return out;
}

// The shell's command -v exits with 0 only when it finds the program.
bool HaveMscompress() {
  return std::system("command -v mscompress >/dev/null 2>&1") == 0;
}

// Compresses CONTENT with mscompress; the result stores no name character, as mscompress writes.
std::string Mscompress(const TempDir& dir, const std::string& content) {
  std::string plain = dir / "input.bin";
  WriteFile(plain, content);
  // Cases share one directory. Without this, a run that wrote nothing would hand back the
  // compressed file of the case before.
  fs::remove(plain + "_");
  std::string command = "mscompress '" + plain + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return ReadFile(plain + "_");
}

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
// run. Such data offers few repeats and mostly exercises literals.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

// Lines that differ only in their numbers give the compressor long matches. The text is cut at
// exactly SIZE bytes, even inside a line.
std::string CobolText(size_t size) {
  std::string out;
  for (int line = 1; out.size() < size; ++line) {
    out += std::to_string(100000 + line).substr(1) + "0     MOVE WS-DATE-YYMMDD TO WS-RUN-DATE-" +
           std::to_string(line % 97) + ".\r\n";
  }
  out.resize(size);
  return out;
}

TEST(LzReader, HandBuiltFiles) {
  struct Case {
    const char* file;
    const char* expected;
    LzStatus status;
  };
  // A match may point at window cells not yet written, which hold spaces, and may overlap its own
  // output, which repeats a byte. Output stops at the size in the header even when the stream or a
  // match goes on. A stream that ends early keeps what was expanded, such as "abcd", and reports
  // kTruncated.
  const Case cases[] = {
      {"empty.tx_", "", LzStatus::kOk},
      {"five_literals.tx_", "hello", LzStatus::kOk},
      {"fifteen_literals.tx_", "0123456789ABCDE", LzStatus::kOk},
      {"match_into_initial_spaces.tx_", "x     ", LzStatus::kOk},
      {"overlapping_match_run.tx_", "aaaaaaaaaaa", LzStatus::kOk},
      {"data_after_expanded_size.tx_", "abc", LzStatus::kOk},
      {"match_longer_than_size.tx_", "aaaa", LzStatus::kOk},
      {"wrong_mode_byte.tx_", "", LzStatus::kBadHeader},
      {"header_ends_in_size.tx_", "", LzStatus::kTruncated},
      {"stream_ends_before_size.tx_", "abcd", LzStatus::kTruncated},
      {"control_byte_only.tx_", "", LzStatus::kTruncated},
      {"match_cut_after_first_byte.tx_", "", LzStatus::kTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Expanded out = Expand(ReadFile(Fixture(c.file)));
    EXPECT_TRUE(out.compressed);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.content, c.expected);
  }
}

TEST(LzReader, SizeFarBeyondStreamEndsAtTheStreamNotTheSize) {
  Expanded out = Expand(ReadFile(Fixture("size_far_beyond_stream.tx_")));
  // The size in the header is only an upper limit: the 37 bytes the stream really holds are
  // delivered, and then the cut is reported.
  EXPECT_EQ(out.status, LzStatus::kTruncated);
  EXPECT_EQ(out.content, std::string(37, 'z'));
}

TEST(LzReader, OtherFilesPassUnchanged) {
  // Input without the complete magic is not an error. It passes through byte for byte with kOk,
  // down to the empty file and the bare "SZDD".
  const std::string cases[] = {
      "",
      "SZDD",
      ReadFile(Fixture("magic_prefix_only.bin")),
      "plain text\r\nwith two lines\n",
      RandomBytes(200000, 7),  // more than one input buffer
  };
  for (const std::string& bytes : cases) {
    Expanded out = Expand(bytes);
    EXPECT_FALSE(out.compressed);
    EXPECT_EQ(out.status, LzStatus::kOk);
    EXPECT_EQ(out.content, bytes);
  }
}

TEST(LzReader, RoundTripsWhatMscompressWrites) {
  if (!HaveMscompress()) GTEST_SKIP() << "mscompress is not installed";
  TempDir dir;
  struct Case {
    const char* what;
    std::string content;
  };
  // The format's window holds 4096 bytes, so 4095, 4096 and 4097 lie just before, at and just
  // after the point where it wraps.
  const Case cases[] = {
      {"16 bytes", "0123456789abcdef"},      {"4095 text", CobolText(4095)},
      {"4096 text", CobolText(4096)},        {"4097 text", CobolText(4097)},
      {"4097 random", RandomBytes(4097, 1)}, {"1 MB random", RandomBytes(1 << 20, 2)},
      {"1 MB text", CobolText(1 << 20)},     {"1 MB spaces", std::string(1 << 20, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string compressed = Mscompress(dir, c.content);
    Expanded out = Expand(compressed);
    EXPECT_TRUE(out.compressed);
    EXPECT_EQ(out.status, LzStatus::kOk);
    // Compared as a truth value, so that a failure does not print a megabyte of content.
    EXPECT_TRUE(out.content == c.content) << "expanded content differs";
  }
}

TEST(LzReader, EveryTruncationIsReportedAndNeverOverruns) {
  if (!HaveMscompress()) GTEST_SKIP() << "mscompress is not installed";
  TempDir dir;
  const std::string content = CobolText(4097);
  const std::string compressed = Mscompress(dir, content);
  // Starts at the length of the magic, because a shorter piece counts as a plain file and would
  // pass with kOk. From there on every cut must be reported, and what came out must be a true
  // beginning of the original.
  for (size_t length = kSzddMagic.size(); length < compressed.size(); ++length) {
    SCOPED_TRACE(length);
    Expanded out = Expand(compressed.substr(0, length));
    EXPECT_EQ(out.status, LzStatus::kTruncated);
    EXPECT_LT(out.content.size(), content.size());
    EXPECT_EQ(out.content, content.substr(0, out.content.size()));
  }
}

TEST(LzReader, FlippedBitsNeverOverrunTheExpandedSize) {
  if (!HaveMscompress()) GTEST_SKIP() << "mscompress is not installed";
  TempDir dir;
  const std::string content = CobolText(4097) + RandomBytes(3000, 3);
  const std::string compressed = Mscompress(dir, content);
  // The header is left intact, so the expanded size in it still equals the size of the content and
  // can serve as the limit. Steps of 3 visit all eight bit positions in turn, since 3 and 8 share
  // no factor.
  for (size_t at = kSzddHeaderSize; at < compressed.size(); at += 3) {
    std::string damaged = compressed;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
    Expanded out = Expand(damaged);
    ASSERT_LE(out.content.size(), content.size()) << "flip at " << at;
    // Both results are right: a flip inside a literal only changes a character, while one in a
    // control byte or a match can make the stream run out early.
    EXPECT_TRUE(out.status == LzStatus::kOk || out.status == LzStatus::kTruncated);
  }
}

TEST(LzStoredName, ReplacesTheLastCharacterOfTheName) {
  TempDir dir;
  struct Case {
    const char* name;
    char stored;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"INSTALL.EX_", 'E', "INSTALL.EXE"}, {"DORNEVAL.DL_", 'L', "DORNEVAL.DLL"},
      {"install.ex_", 'E', "install.exe"},  // kept in the case the name is written in
      {"INSTALL.EX_", '\0', std::nullopt},  // mscompress stores none
      {"INSTALL.EX_", '/', std::nullopt},   // would reach outside the target directory
      {"INSTALL.EX_", '\n', std::nullopt},
  };
  std::string stream = ReadFile(Fixture("five_literals.tx_"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = stream;
    // Byte 9 of the header holds the character that the underscore in the file name replaces.
    bytes[9] = c.stored;
    WriteFile(dir / c.name, bytes);
    EXPECT_EQ(LzStoredName(dir / c.name), c.expected);
  }
  // A plain file, a bad header and a missing file all give no name, so a caller cannot tell them
  // apart here.
  WriteFile(dir / "PLAIN.EX_", "not compressed");
  EXPECT_EQ(LzStoredName(dir / "PLAIN.EX_"), std::nullopt);
  EXPECT_EQ(LzStoredName(Fixture("wrong_mode_byte.tx_")), std::nullopt);
  EXPECT_EQ(LzStoredName(dir / "MISSING.EX_"), std::nullopt);
}

TEST(LzCopy, WritesTheExpandedContent) {
  TempDir dir;
  struct Case {
    const char* source;
    std::string expected;
  };
  // Each case writes the same target, so the empty file also shows that nothing of the earlier
  // "hello" stays behind.
  const Case cases[] = {
      {"five_literals.tx_", "hello"},
      {"empty.tx_", ""},
      {"magic_prefix_only.bin", ReadFile(Fixture("magic_prefix_only.bin"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(LzCopy(Fixture(c.source), dir / "out"), LzStatus::kOk);
    EXPECT_EQ(ReadFile(dir / "out"), c.expected);
  }
}

TEST(LzCopy, FailedCopyLeavesTheTargetAsItWasAndNothingBeside) {
  TempDir dir;
  struct Case {
    fs::path source;
    LzStatus status;
  };
  const Case cases[] = {
      {Fixture("stream_ends_before_size.tx_"), LzStatus::kTruncated},
      {Fixture("wrong_mode_byte.tx_"), LzStatus::kBadHeader},
      {Fixture("no_such_file.tx_"), LzStatus::kOpenFailed},
      {Fixture(""), LzStatus::kOpenFailed},  // a directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    // Written anew for each case, so every failure is judged against a target that exists.
    WriteFile(dir / "target", "earlier copy");
    EXPECT_EQ(LzCopy(c.source, dir / "target"), c.status);
    EXPECT_EQ(ReadFile(dir / "target"), "earlier copy");
    // Only the target itself may be there; a second entry would be a partial copy left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
  }
  // A missing parent directory is not created; the copy fails on the writing side although the
  // source is good.
  EXPECT_EQ(LzCopy(Fixture("five_literals.tx_"), dir.path() / "missing" / "target"),
            LzStatus::kWriteFailed);
}

TEST(LzCopy, ReplacesAnEarlierCopyAndTheLinkItself) {
  TempDir dir;
  WriteFile(dir / "elsewhere", "must stay");
  // A copy that wrote through the link would change "elsewhere". The link must be replaced by a
  // regular file instead.
  fs::create_symlink(dir / "elsewhere", dir / "target");
  EXPECT_EQ(LzCopy(Fixture("five_literals.tx_"), dir / "target"), LzStatus::kOk);
  EXPECT_FALSE(fs::is_symlink(dir / "target"));
  EXPECT_EQ(ReadFile(dir / "target"), "hello");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "must stay");
  EXPECT_EQ(LzCopy(Fixture("fifteen_literals.tx_"), dir / "target"), LzStatus::kOk);
  EXPECT_EQ(ReadFile(dir / "target"), "0123456789ABCDE");
}

TEST(LzCopy, GivesTheRequestedModeLessTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process and differs between machines, so it is fixed for the
  // two copies and put back before any ASSERT can leave the test. With 022, 0777 becomes 0755.
  mode_t old_mask = ::umask(022);
  EXPECT_EQ(LzCopy(Fixture("five_literals.tx_"), dir / "run", 0777), LzStatus::kOk);
  EXPECT_EQ(LzCopy(Fixture("five_literals.tx_"), dir / "data"), LzStatus::kOk);
  ::umask(old_mask);
  struct stat run {};
  struct stat data {};
  ASSERT_EQ(::stat((dir / "run").c_str(), &run), 0);
  ASSERT_EQ(::stat((dir / "data").c_str(), &data), 0);
  EXPECT_EQ(run.st_mode & 0777, 0755u);
  EXPECT_EQ(data.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace datehunt::setup
