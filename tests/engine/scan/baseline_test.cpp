// The baseline reader: the hits of dhbatch's own JSON Lines and SARIF, as it writes them and as
// other tools write a SARIF log again; anything else is no baseline and says why.
#include "engine/scan/baseline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scan/hit_stream.h"
#include "engine/scan/term_table.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// The output of a run over two files, "src/A.cbl" with two hits and a file whose name is not
// UTF-8 with one, in FORMAT, against BASELINE when given.
std::string RunOutput(HitFormat format, const Baseline* baseline = nullptr) {
  TermTable table;
  // A hit names its term by its index in this list: entry 0 is DATE and entry 1 is YEAR.
  table.entries = {"DATE", "YEAR"};
  std::string out;
  HitStreamSettings settings;
  settings.format = format;
  settings.elapsed = false;
  settings.baseline = baseline;
  // The sink gathers what the stream hands it into out, which is complete only after Finish;
  // returning true tells the stream that the bytes were taken.
  HitStream stream(settings, [&](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  stream.Begin(table);
  struct Line {
    const char* file;
    uint64_t number;
    uint32_t entry;
    uint32_t start;
    std::string text;
  };
  const std::vector<Line> lines = {{"src/A.cbl", 3, 0, 11, "       MOVE DATE TO X."},
                                   {"src/A.cbl", 9, 1, 14, "       ACCEPT YEAR."},
                                   {"src/caf\xe9.cbl", 1, 0, 0, "DATE"}};
  // Files go through the stream one after the other, each with its own records. The names must
  // match those in lines, or that file's hits are left out without an error.
  for (const char* file : {"src/A.cbl", "src/caf\xe9.cbl"}) {
    // The inner block ends the life of hits, which refers to records, before the text of records
    // is written and the file is marked as done.
    StreamFileRecords records;
    {
      HitStream::FileHits hits(stream, file, records);
      hits.Opened("whole", "latin1", "lf");
      for (const Line& l : lines) {
        // The conversion to std::string makes this compare the characters of the names; two const
        // char pointers would compare addresses.
        if (std::string(l.file) != file) continue;
        Hit hit;
        hit.entry = l.entry;
        // Both terms are four bytes long, so one fixed length serves DATE and YEAR; a term of
        // another length needs a length of its own in Line.
        hit.AddWord({l.start, 4});
        hits.AddHit(l.number, hit, l.text);
      }
      hits.End(10);
    }
    stream.Write(records.text);
    stream.FileDone(records);
  }
  ScanTotals totals;
  // These totals are set by hand and must agree with the two names in the loop above.
  totals.files_listed = totals.files_scanned = 2;
  stream.Finish(totals, 0);
  return out;
}

// Both formats are made from the same three hits, so the hits can be compared by index, and a
// fingerprint must not depend on the format that carried it.
TEST(BaselineTest, ReadsTheHitsOfItsOwnJsonLinesAndSarif) {
  const std::string jsonl = RunOutput(HitFormat::kJsonLines);
  Baseline from_jsonl;
  ASSERT_TRUE(from_jsonl.LoadText(jsonl, "base.jsonl").ok());
  ASSERT_EQ(from_jsonl.size(), 3u);
  EXPECT_EQ(from_jsonl.hit(0).path, "src/A.cbl");
  EXPECT_EQ(from_jsonl.hit(0).entry, "DATE");
  EXPECT_EQ(from_jsonl.hit(0).line, 3u);
  EXPECT_EQ(from_jsonl.hit(1).entry, "YEAR");
  EXPECT_EQ(from_jsonl.hit(2).path, "src/caf\xe9.cbl");  // given as base64 bytes
  EXPECT_FALSE(from_jsonl.hit(0).from_sarif);

  Baseline from_sarif;
  ASSERT_TRUE(from_sarif.LoadText(RunOutput(HitFormat::kSarif), "base.sarif").ok());
  ASSERT_EQ(from_sarif.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(from_sarif.hit(i).fingerprint, from_jsonl.hit(i).fingerprint) << i;
    EXPECT_EQ(from_sarif.hit(i).line, from_jsonl.hit(i).line) << i;
    EXPECT_EQ(from_sarif.hit(i).entry, from_jsonl.hit(i).entry) << i;
    EXPECT_TRUE(from_sarif.hit(i).from_sarif);
    EXPECT_TRUE(from_sarif.hit(i).uri_relative);
  }
  EXPECT_EQ(from_sarif.hit(0).path, "src/A.cbl");
  // A hit from SARIF keeps its path as the URI in the log, so it must go through PathOfUri before
  // it equals the path that JSON Lines gives, here with the single byte E9.
  EXPECT_EQ(Baseline::PathOfUri(from_sarif.hit(2).path), "src/caf\xe9.cbl");
  // The slash before a drive letter is dropped and %20 becomes a space; without a drive letter, as
  // in the next check, the slash stays as the root of the path.
  EXPECT_EQ(Baseline::PathOfUri("file:///C:/x%20y/A.cbl"), "C:/x y/A.cbl");
  EXPECT_EQ(Baseline::PathOfUri("file:///srv/A.cbl"), "/srv/A.cbl");

  // A SARIF log made against a baseline holds the hits not found again as results marked
  // absent: they are no hits of its run, so a baseline made of it leaves them out.
  const Baseline one =
      Baseline::FromFingerprints({std::string(32, 'a'), from_jsonl.hit(1).fingerprint});
  // The baseline holds the YEAR hit and a fingerprint that no hit has. The log therefore has four
  // results, the three hits of the run and one marked absent, of which three are loaded.
  const std::string against = RunOutput(HitFormat::kSarif, &one);
  ASSERT_NE(against.find(R"("baselineState":"absent")"), std::string::npos) << against;
  Baseline again;
  ASSERT_TRUE(again.LoadText(against, "again.sarif").ok());
  EXPECT_EQ(again.size(), 3u);
  // Find gives -1 for a fingerprint that the baseline does not hold, and an index of 0 or more for
  // one it does.
  EXPECT_EQ(again.Find(std::string(32, 'a')), -1);

  // A run without hits is a baseline without hits.
  Baseline none;
  ASSERT_TRUE(none.LoadText(R"({"type":"summary","data":{"files":0}})", "none.jsonl").ok());
  EXPECT_EQ(none.size(), 0u);
}

// A SARIF log as another tool writes it again: indented, members in another order, escapes.
TEST(BaselineTest, ReadsSarifWrittenAgainByAnotherTool) {
  const std::string a(32, 'a');
  const std::string b = "0123456789abcdef0123456789abcdef";
  // The first result has its region before its artifactLocation, a second location that must not
  // replace src/B.cbl, and a key with an escaped slash that still reads as datehunt/v1. The tool's
  // name comes after the results, so they can't be judged by it when they are met. The run of the
  // other tool has a result without a fingerprint, which must be skipped and not fail the load.
  const std::string log =
      "{\n  \"runs\": [\n    {\n      \"results\": [\n        {\n"
      "          \"partialFingerprints\": { \"other/v1\": \"x\", \"datehunt\\/v1\" : \"" +
      a +
      "\" },\n"
      "          \"message\": { \"text\": \"Found --> DATE \\u00e9\\ud83d\\ude00\" },\n"
      "          \"locations\": [ { \"physicalLocation\": { \"region\": { \"startLine\": 12 },\n"
      "            \"artifactLocation\": { \"uriBaseId\": \"%SRCROOT%\", \"uri\": \"src/B.cbl\" } "
      "} },\n"
      "            { \"physicalLocation\": { \"artifactLocation\": { \"uri\": \"other.cbl\" } } } "
      "],\n"
      "          \"ruleId\": \"DATE\"\n        },\n"
      "        { \"ruleId\": \"YEAR\", \"partialFingerprints\": { \"datehunt/v1\": \"" +
      b +
      "\" } }\n      ],\n"
      "      \"tool\": { \"driver\": { \"rules\": [], \"name\": \"DATEHUNT\" } }\n    },\n"
      "    { \"tool\": { \"driver\": { \"name\": \"other\" } }, \"results\": [ { \"ruleId\": \"X\" "
      "} ] }\n  ],\n  \"version\": \"2.1.0\"\n}\n";
  Baseline baseline;
  ASSERT_TRUE(baseline.LoadText(log, "rewritten.sarif").ok());
  ASSERT_EQ(baseline.size(), 2u);
  EXPECT_EQ(baseline.hit(0).fingerprint, a);
  EXPECT_EQ(baseline.hit(0).path, "src/B.cbl");
  EXPECT_TRUE(baseline.hit(0).uri_relative);
  EXPECT_EQ(baseline.hit(0).line, 12u);
  // This result has no locations at all; its fingerprint and ruleId are enough to make it a hit.
  EXPECT_EQ(baseline.hit(1).entry, "YEAR");
  EXPECT_GE(baseline.Find(b), 0);
}

TEST(BaselineTest, AnythingElseIsNoBaselineAndSaysWhy) {
  // With 100,000 open brackets, a parser that recurses without a limit could exhaust the stack;
  // the load must end with an ordinary error.
  std::string deep(100000, '[');
  struct Case {
    const char* what;
    std::string text;
    const char* why;
  };
  const std::string match = R"({"type":"match","data":{"path":{"text":"A"},"fingerprint":")" +
                            std::string(32, 'b') + "\"}}\n";
  // SARIF that is cut short does not parse as one JSON document, so it gets the message for JSON
  // Lines. The match with the fingerprint XYZ is followed by a summary, so the fingerprint is the
  // one thing left to complain about.
  const std::vector<Case> cases = {
      {"an empty file", "", "is empty"},
      {"blank lines", " \n\r\n\t\n", "is empty"},
      {"garbage", "garbage\n", "line 1 is not a JSON record with a type"},
      {"this tool's CSV",
       "path,line,entry,column,text,fingerprint\r\nsrc/A.cbl,1,\"DATE\",8,\"MOVE DATE\"," +
           std::string(32, 'c') + "\r\n",
       "line 1 is not a JSON record with a type"},
      {"JSON that is no record", "{\"a\":1}\n", "line 1 is not a JSON record with a type"},
      {"a record after the JSON", match + "[1]\n", "line 2 is not a JSON record with a type"},
      {"JSON Lines cut short", match, "has no summary record"},
      {"a match without its fingerprint",
       "{\"type\":\"match\",\"data\":{\"fingerprint\":\"XYZ\"}}\n{\"type\":\"summary\"}\n",
       "has a match record without its fingerprint on line 1"},
      {"SARIF of another tool",
       R"({"version":"2.1.0","runs":[{"tool":{"driver":{"name":"other"}},"results":[]}]})",
       "is SARIF of another tool"},
      {"SARIF without runs of any tool", R"({"runs":[]})", "is SARIF of another tool"},
      {"SARIF results without fingerprints",
       R"({"runs":[{"tool":{"driver":{"name":"DATEHUNT"}},"results":[{"ruleId":"DATE"}]}]})",
       "has SARIF results without their \"datehunt/v1\" fingerprint"},
      {"SARIF cut short", R"({"runs":[{"tool":{"driver":{"name":"DATEHUNT"}},"results":[)",
       "line 1 is not a JSON record with a type"},
      {"nested past any log", deep, "line 1 is not a JSON record with a type"},
  };
  for (const Case& c : cases) {
    Baseline baseline;
    Status loaded = baseline.LoadText(c.text, "old.out");
    ASSERT_FALSE(loaded.ok()) << c.what;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the prefix and the name given to LoadText.
    EXPECT_EQ(loaded.error().message.rfind("not a baseline: old.out ", 0), 0u)
        << c.what << ": " << loaded.error().message;
    EXPECT_NE(loaded.error().message.find(c.why), std::string::npos)
        << c.what << ": " << loaded.error().message;
    // A failed load leaves no hits behind, even where a valid match came before the bad line.
    EXPECT_EQ(baseline.size(), 0u) << c.what;
  }
  // The new directory is empty, so Load fails on reading the file, with a message of its own and
  // not the "not a baseline" one.
  test::TempDir dir;
  Status missing = Baseline().Load(dir / "missing.jsonl");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("Cannot read the baseline"), std::string::npos);
}

}  // namespace
}  // namespace datehunt
