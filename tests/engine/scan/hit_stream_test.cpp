// Fingerprints and baselines: the text a fingerprint is made of, the fixed-format test, and the
// fingerprints read back from JSON Lines and from SARIF as other tools write it again.
#include "engine/scan/hit_stream.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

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

TEST(HitStream, BaselinesReadJsonLinesAndRewrittenSarif) {
  test::TempDir dir;
  const std::string a(32, 'a');
  const std::string b = "0123456789abcdef0123456789abcdef";
  test::WriteFile(dir / "base.jsonl",
                  R"({"type":"match","data":{"line":{"text":"\"fingerprint\":\"ffff\""},)"
                  R"("fingerprint":")" +
                      a + "\"}}\n");
  test::WriteFile(dir / "base.sarif", "{\n  \"partialFingerprints\": {\n    \"datehunt/v1\" : \"" +
                                          b + "\"\n  },\n  \"datehunt/v1\": \"not-hex\"\n}\n");
  Baseline baseline;
  ASSERT_TRUE(baseline.Load(dir / "base.jsonl").ok());
  ASSERT_TRUE(baseline.Load(dir / "base.sarif").ok());
  EXPECT_EQ(baseline.size(), 2u);
  EXPECT_GE(baseline.Find(a), 0);
  EXPECT_GE(baseline.Find(b), 0);
  EXPECT_EQ(baseline.Find("ffff"), -1);  // inside a line's text, escaped
  EXPECT_FALSE(Baseline().Load(dir / "missing.jsonl").ok());
}

}  // namespace
}  // namespace datehunt
