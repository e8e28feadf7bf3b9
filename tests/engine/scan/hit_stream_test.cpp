// The machine-readable hits: the matched words a hit gives, the text a fingerprint is made of,
// the fixed-format test, the fingerprints, and the SARIF rules and text.
#include "engine/scan/hit_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/scan/line_matcher.h"
#include "engine/scan/term_table.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// The "start"/"end" pairs of the submatches of the first match record of a JSON Lines text.
std::vector<std::pair<uint32_t, uint32_t>> Submatches(const std::string& jsonl) {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  size_t match = jsonl.find("\"type\":\"match\"");
  if (match == std::string::npos) return pairs;
  const size_t stop = jsonl.find("],\"line\":", match);
  for (size_t at = jsonl.find("\"start\":", match); at < stop;
       at = jsonl.find("\"start\":", at + 1)) {
    size_t end_at = jsonl.find("\"end\":", at);
    pairs.emplace_back(std::stoul(jsonl.substr(at + 8)), std::stoul(jsonl.substr(end_at + 6)));
  }
  return pairs;
}

// One entry matched against one line by the scan's matcher, written as JSON Lines: the
// submatches are the found words, in line order, within the line.
TEST(HitStream, SubmatchesAreTheFoundWordsInLineOrder) {
  struct Case {
    const char* entry;
    bool boolean;
    const char* line;
    FuzzyBoxes boxes;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // empty: no hit
  };
  const FuzzyBoxes none;
  const FuzzyBoxes constrained{.constrained = true};
  const FuzzyBoxes pct75{.pct75 = true};
  const std::vector<Case> cases = {
      {"DATE", false, "000100 MOVE WS-DATE TO X.", none, {{15, 19}}},
      {"DATE", false, "move ws-date to x", none, {{8, 12}}},
      {"DATE", false, "MOVE X TO Y", none, {}},
      // The first occurrence decides: it fails the constrained check, so no hit at all.
      {"DATE", false, "UPDATED DATE", constrained, {}},
      {"DATE", false, "DATE UPDATED", constrained, {{0, 4}}},
      {"DATE", false, "DATEX", pct75, {{0, 4}}},
      {"DATE", false, "DATEFIELD", pct75, {}},
      // An entry's words past the first are not searched.
      {"DATE FIELD", false, "A DATE", none, {{2, 6}}},
      // A phrase gives its found words in the order of the line, never a NOT word.
      {"JULIAN OR CENTURY NOT MILLENIUM", true, "IF CENTURY > JULIAN", none, {{3, 10}, {13, 19}}},
      {"JULIAN OR CENTURY NOT MILLENIUM", true, "CENTURY MILLENIUM", none, {}},
      {"DATE AND YEAR", true, "YEAR = DATE", none, {{0, 4}, {7, 11}}},
      {"DATE NOT YEAR", true, "DATE ONLY", none, {{0, 4}}},
      // A word found twice is given once.
      {"DATE OR DATE", true, "A DATE", none, {{2, 6}}},
  };
  for (const Case& c : cases) {
    TermTable table;
    if (c.boolean) table.entries.emplace_back(kBooleanMarker);
    table.entries.emplace_back(c.entry);
    table.boolean_mode = c.boolean;
    LineMatcher matcher(table, c.boxes);
    std::vector<Hit> hits;
    matcher.Match(c.line, hits);
    std::string out;
    HitStream stream({}, [&](std::string_view bytes) {
      out.append(bytes);
      return true;
    });
    stream.Begin(table);
    StreamFileRecords records;
    {
      HitStream::FileHits file(stream, "A.cbl", records);
      for (const Hit& hit : hits) file.AddHit(1, hit, c.line);
      file.End(1);
    }
    EXPECT_EQ(Submatches(records.text), c.ranges) << c.entry << " in " << c.line;
    EXPECT_EQ(records.hits, c.ranges.empty() ? 0u : 1u) << c.entry << " in " << c.line;
  }
}

// Whether every byte below 0x20 of the JSON text TEXT is a line end between its values: one
// written raw inside a string makes the whole output invalid JSON.
bool ControlBytesOnlyEscaped(std::string_view text) {
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && (in_string || c != '\n')) return false;
    if (!in_string) {
      in_string = c == '"';
    } else if (c == '\\') {
      ++i;
    } else if (c == '"') {
      in_string = false;
    }
  }
  return !in_string;
}

// Control bytes of a line, an entry and file names (all but LF, which no line holds) and DEL,
// in JSON Lines and SARIF: each is escaped wherever it stands.
TEST(HitStream, ControlBytesAreEscapedInEveryString) {
  std::string controls;
  std::string escaped;  // CONTROLS as a JSON string gives them
  for (int c = 0; c <= 0x7F; ++c) {
    if (c == '\n' || (c >= 0x20 && c < 0x7F)) continue;
    controls.push_back(static_cast<char>(c));
    char u[8];
    std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(c));
    escaped += c == '\t' ? "\\t" : c == '\r' ? "\\r" : u;
  }
  const std::string line = "MOVE DATE" + controls + " TO X.";
  TermTable table;
  table.entries = {"DATE", "\x1F\x7F"};
  for (HitFormat format : {HitFormat::kJsonLines, HitFormat::kSarif}) {
    SCOPED_TRACE(format == HitFormat::kSarif ? "SARIF" : "JSON Lines");
    std::string out;
    HitStreamSettings settings;
    settings.format = format;
    settings.elapsed = false;
    HitStream stream(settings, [&](std::string_view bytes) {
      out.append(bytes);
      return true;
    });
    stream.Begin(table);
    LineMatcher matcher(table, FuzzyBoxes{});
    std::vector<Hit> hits;
    matcher.Match(line, hits);
    ASSERT_EQ(hits.size(), 2u);
    for (const std::string& name : {"A" + controls + ".cbl", std::string("B\x1F.cbl")}) {
      StreamFileRecords records;
      {
        HitStream::FileHits file(stream, name, records);
        if (name[0] == 'A') {
          file.Opened("whole", "ascii", "lf");
          for (const Hit& hit : hits) file.AddHit(1, hit, line);
          file.End(1);
        } else {
          file.Unreadable("File not found: " + name);
        }
      }
      stream.Write(records.text);
      stream.FileDone(records);
    }
    stream.Finish(ScanTotals{}, 0);
    EXPECT_TRUE(ControlBytesOnlyEscaped(out)) << out;
    EXPECT_NE(out.find("\"MOVE DATE" + escaped + " TO X.\""), std::string::npos) << out;
    EXPECT_NE(out.find("\\u001f\\u007f"), std::string::npos) << out;  // the entry
    if (format == HitFormat::kJsonLines) {
      EXPECT_NE(out.find("\"A" + escaped + ".cbl\""), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find("\"File not found: B\\u001f.cbl\""), std::string::npos) << out;
    }
  }
}

TEST(HitStream, FingerprintTextLeavesOutTheSequenceAreasOfFixedFormat) {
  struct Case {
    const char* line;
    bool fixed;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"000100 MOVE  WS-DATE\tTO X.                                               PAYROLL1", true,
       "MOVE WS-DATE TO X."},
      {"000100", true, ""},
      {"       MOVE   A", true, "MOVE A"},
      {"MOVE   WS-DATE  TO X.  ", false, "MOVE WS-DATE TO X."},
      {"  \t ", false, ""},
      {"123456789012345678901234567890123456789012345678901234567890123456789012XYZ", true,
       "789012345678901234567890123456789012345678901234567890123456789012"},
  };
  for (const Case& c : cases) EXPECT_EQ(FingerprintText(c.line, c.fixed), c.text) << c.line;
  for (const char* fixed : {"", "SHORT", "000100 MOVE", "       MOVE", "12 34 X"}) {
    EXPECT_TRUE(FixedFormatLine(fixed)) << fixed;
  }
  for (const char* free : {"MOVE X TO Y", "00010A MOVE", "   *> X", "\t     X"}) {
    EXPECT_FALSE(FixedFormatLine(free)) << free;
  }
}

// The SARIF of a run: each rule has a name of its own, a person's name rather than its id; the
// tool names its home page when it has one; a line's bytes that are not UTF-8 are its Latin-1
// characters, in the snippet and in the columns, which count characters.
TEST(HitStream, SarifRulesHaveNamesOfTheirOwnAndLatin1LinesShowTheirCharacters) {
  TermTable table;
  table.entries = {"DATE", "DATE-OF-BIRTH", "-YR", "YR", "X", "YR2", "DATE"};
  for (const char* home : {"", "https://datehunt.example/"}) {
    SCOPED_TRACE(home);
    std::string out;
    HitStreamSettings settings;
    settings.format = HitFormat::kSarif;
    settings.information_uri = home;
    HitStream stream(settings, [&](std::string_view bytes) {
      out.append(bytes);
      return true;
    });
    stream.Begin(table);
    struct Line {
      std::string text;
      const char* snippet;
      uint32_t start;  // the byte offset of DATE in the line
      const char* columns;
    };
    const std::vector<Line> lines = {
        {"DISPLAY 'caf\xe9' DATE", "DISPLAY 'caf\xc3\xa9' DATE", 15,
         R"("startColumn":16,"endColumn":20)"},
        {"\xa9\xa9 DATE", "\xc2\xa9\xc2\xa9 DATE", 3, R"("startColumn":4,"endColumn":8)"},
        // Valid UTF-8 stays as it is: two bytes, one character.
        {"\xc3\xa9 DATE", "\xc3\xa9 DATE", 3, R"("startColumn":3,"endColumn":7)"},
    };
    StreamFileRecords records;
    {
      HitStream::FileHits file(stream, "A.cbl", records);
      for (size_t i = 0; i < lines.size(); ++i) {
        Hit hit;
        hit.entry = 0;
        hit.word_count = 1;
        hit.words[0] = {lines[i].start, 4};
        file.AddHit(i + 1, hit, lines[i].text);
      }
      file.End(lines.size());
    }
    stream.Write(records.text);
    for (const Line& l : lines) {
      EXPECT_NE(
          records.text.find(std::string(l.columns) + R"(,"snippet":{"text":")" + l.snippet + "\"}"),
          std::string::npos)
          << records.text;
    }
    for (const char* rule : {R"({"id":"DATE","name":"FindDate",)",
                             R"({"id":"DATE-OF-BIRTH","name":"FindDateOfBirth",)",
                             R"({"id":"-YR","name":"FindYr",)", R"({"id":"YR","name":"FindYr2",)",
                             R"({"id":"X","name":"FindX",)", R"({"id":"YR2","name":"FindYr22",)"}) {
      EXPECT_NE(out.find(rule), std::string::npos) << rule << "\n" << out;
    }
    EXPECT_EQ(out.find(R"("name":"FindDate2")"), std::string::npos);  // DATE twice: one rule
    EXPECT_EQ(out.find("informationUri") != std::string::npos, *home != '\0');
    if (*home != '\0') {
      EXPECT_NE(out.find(R"("version":"","informationUri":"https://datehunt.example/","rules")"),
                std::string::npos)
          << out;
    }
  }
}

TEST(HitStream, FileUrisOfPosixAndWindowsPaths) {
  EXPECT_EQ(FileUri("/src/a b/\xc3\xa9.cbl"), "file:///src/a%20b/%C3%A9.cbl");
  EXPECT_EQ(FileUri("/"), "file:///");
  EXPECT_EQ(FileUri("C:/dh/src/A.cbl"), "file:///C:/dh/src/A.cbl");
  EXPECT_EQ(FileUri("d:/x:y/"), "file:///d:/x%3Ay/");
}

TEST(HitStream, FingerprintsDifferInEachOfTheirParts) {
  const std::string base = Fingerprint("src/A.cbl", "DATE", "MOVE WS-DATE TO X.", 0);
  EXPECT_EQ(base.size(), 32u);
  EXPECT_EQ(base, Fingerprint("src/A.cbl", "DATE", "MOVE WS-DATE TO X.", 0));
  std::set<std::string> all = {base};
  for (const std::string& f : {Fingerprint("src/B.cbl", "DATE", "MOVE WS-DATE TO X.", 0),
                               Fingerprint("src/A.cbl", "YEAR", "MOVE WS-DATE TO X.", 0),
                               Fingerprint("src/A.cbl", "DATE", "MOVE WS-DATE TO Y.", 0),
                               Fingerprint("src/A.cbl", "DATE", "MOVE WS-DATE TO X.", 1),
                               // The parts are kept apart: moving a byte across makes another.
                               Fingerprint("src/A.cblD", "ATE", "MOVE WS-DATE TO X.", 0)}) {
    EXPECT_TRUE(all.insert(f).second) << f;
  }
}

// A file read as whole lines is fixed-format only if every line is: its hits wait for the
// decision, many megabytes of them in a temporary file, and are then written in pieces as they
// are made. In every format, the records are those of a file decided at its start, the same
// occurrences and fingerprints, for a file that stays fixed-format and for one whose last line
// decides it is not; and they are handed on in pieces, never all at once.
TEST(HitStream, HitsThatWaitForTheFilesDecisionGiveTheRecordsOfADecidedFile) {
  TermTable table;
  table.entries = {"DATE", "YEAR"};
  LineMatcher matcher(table, FuzzyBoxes{});
  std::vector<std::string> lines;
  for (int k = 0; k < 40000; ++k) {
    // Texts that repeat (the occurrences count on), a UTF-8 line's raw bytes among them.
    lines.push_back(std::to_string(100000 + k) + " MOVE DATE TO YEAR-" + std::to_string(k % 97) +
                    (k % 5 == 0 ? " Ã©" : "") + std::string(static_cast<size_t>(k % 40), 'x'));
  }
  for (HitFormat format : {HitFormat::kJsonLines, HitFormat::kSarif, HitFormat::kCsv}) {
    for (bool stays_fixed : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(format)) + (stays_fixed ? " fixed" : " not"));
      std::vector<std::string> file = lines;
      if (!stays_fixed) file.push_back("NOT A FIXED-FORMAT LINE DATE");
      // DECIDED: the format the file is read as from its start; kWhole waits for the lines.
      auto records = [&](SourceFormat decided, size_t& largest, int& flushes) {
        HitStreamSettings settings;
        settings.format = format;
        HitStream stream(settings, [](std::string_view) { return true; });
        stream.Begin(table);
        StreamFileRecords out;
        std::string written;
        largest = 0;
        flushes = 0;
        const std::function<size_t()> flush = [&] {
          largest = std::max(largest, out.text.size());
          ++flushes;
          written += out.text;
          out.text.clear();
          return size_t{1} << 20;
        };
        HitStream::FileHits hits(stream, "A.cbl", out);
        hits.FlushWith(flush);
        hits.Opened("whole", "utf8", "LF");
        hits.ReadAs(decided);
        bool lines_wanted = hits.WantsLines();
        std::vector<Hit> found;
        for (size_t n = 0; n < file.size(); ++n) {
          if (lines_wanted) lines_wanted = hits.Line(file[n]);
          matcher.Match(file[n], found);
          for (const Hit& hit : found) {
            // A line read as UTF-8: the records give the bytes as they are in the file.
            if (file[n].find('\xc3') != std::string::npos) {
              hits.AddHit(n + 1, hit, file[n], file[n]);
            } else {
              hits.AddHit(n + 1, hit, file[n]);
            }
          }
        }
        hits.End(file.size());
        EXPECT_FALSE(out.spill_failed);
        return written + out.text;
      };
      size_t largest = 0;
      int flushes = 0;
      const std::string expected =
          records(stays_fixed ? SourceFormat::kFixed : SourceFormat::kFree, largest, flushes);
      ASSERT_GT(expected.size(), 4u << 20);
      EXPECT_TRUE(records(SourceFormat::kWhole, largest, flushes) == expected);
      EXPECT_GT(flushes, 3);
      EXPECT_LT(largest, 2u << 20);
    }
  }
}

}  // namespace
}  // namespace datehunt
