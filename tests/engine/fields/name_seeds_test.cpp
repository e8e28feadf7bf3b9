// Name seeds: a date word seeds an item only as a whole part of its name, a short ambiguous word
// only where the picture fits the date part, and each seed keeps the word.
#include "engine/fields/name_seeds.h"

#include <gtest/gtest.h>

#include "engine/fields/program_items.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// Loads both word lists from the data folder of the source tree. A failed load is recorded without
// stopping the test, since ASSERT cannot be used in a function that returns a value; the caller
// then goes on with empty lists.
DateWords ShippedWords() {
  const std::string data = (test::SourceDir() / "data").string();
  auto words = LoadDateWords(data + "/" + std::string(kDateWordsFile),
                             data + "/" + std::string(kDateShortWordsFile));
  EXPECT_TRUE(words.ok()) << words.error().message;
  return words.ok() ? *words : DateWords{};
}

TEST(NameSeeds, AWordSeedsOnlyAsAWholePartAndAShortWordOnlyWhereThePictureFits) {
  // Each entry goes through the real model reader, so the sizes, usages and groups that the
  // seeding looks at are those of a run. Near misses stand beside the hits: DATE inside UPDATE,
  // VALIDATE and DATEX, or MO with a picture that has decimals.
  const std::vector<DataItem> items = test::ItemsOf({
      "01  WS-DATE              PIC 9(8).",
      "01  UPDATE-FLAG          PIC X.",
      "01  WS-VALIDATE-SW       PIC X.",
      "01  DATEX                PIC X(8).",
      "01  DATE-OUT             PIC X(10).",
      "01  LIT-CCLISTPGM        PIC X(8).",
      "01  WS-CCXREF-FILE       PIC X(8).",
      "01  ACCESS-CODE          PIC X(2).",
      "01  WS-EDIT-DATE-CC      PIC 99.",
      "01  CC-ACCT-ID           PIC 9(11).",
      "01  WS-DD-NAME           PIC X(8).",
      "01  WS-MM                PIC 9(2).",
      "01  WS-MO                PIC XX.",
      "01  WS-MO-AMT            PIC S9(2)V99.",
      "01  WS-MON               PIC X(3).",
      "01  WS-TS                PIC X(26).",
      "01  WS-TS-BIN            PIC S9(18) COMP-5.",
      "01  WS-TS-FLAG           PIC X.",
      "01  WS-CC-PACKED         PIC 99 COMP-3.",
      "01  WS-MM-GROUP.",
      "    05  FILLER           PIC X(4).",
      "01  COBOL-TS.",
      "    05  TS-DATE          PIC X(10).",
      "    05  TS-TIME          PIC X(16).",
      "01  FILLER               PIC 9(8).",
      "01  ws-expiry-dt         pic x(10).",
      "    88  NO-DATE          VALUE SPACES.",
      "01  WS-EXP-X             PIC X(8).",
      "01  WS--YY-              PIC 99.",
  });
  struct Case {
    std::string name;
    std::string word;  // "": no seed
  };
  // A group has no picture, so its size decides: COBOL-TS holds 10 + 16 = 26 bytes, a length TS
  // takes, while the 4 bytes of WS-MM-GROUP do not fit MM. In WS-EDIT-DATE-CC and WS-EXPIRY-DT the
  // expected seed is the earlier part, DATE and EXPIRY. Empty parts, as in WS--YY-, do not hinder
  // a match.
  const std::vector<Case> cases = {
      {"WS-DATE", "DATE"},
      {"UPDATE-FLAG", ""},
      {"WS-VALIDATE-SW", ""},
      {"DATEX", ""},
      {"DATE-OUT", "DATE"},
      {"LIT-CCLISTPGM", ""},
      {"WS-CCXREF-FILE", ""},
      {"ACCESS-CODE", ""},
      {"WS-EDIT-DATE-CC", "DATE"},
      {"CC-ACCT-ID", ""},
      {"WS-DD-NAME", ""},
      {"WS-MM", "MM"},
      {"WS-MO", "MO"},
      {"WS-MO-AMT", ""},
      {"WS-MON", "MON"},
      {"WS-TS", "TS"},
      {"WS-TS-BIN", "TS"},
      {"WS-TS-FLAG", ""},
      {"WS-CC-PACKED", ""},
      {"WS-MM-GROUP", ""},
      {"COBOL-TS", "TS"},
      {"WS-EXPIRY-DT", "EXPIRY"},
      {"NO-DATE", ""},
      {"WS-EXP-X", ""},
      {"WS--YY-", "YY"},
  };
  const DateWords words = ShippedWords();
  for (const Case& c : cases) {
    // IndexOf compares names exactly, so WS-EXPIRY-DT is found only if the model holds the
    // lower-case source name in upper case.
    EXPECT_EQ(SeedWord(items[test::IndexOf(items, c.name)], words), c.word) << c.name;
  }
  // Only the seeded items, in order, and never the FILLER.
  std::vector<std::string> seeded;
  // A seed refers to its item by index, so it has meaning only with the same vector that was given
  // to NameSeeds. This list also covers TS-DATE and TS-TIME, which the table above leaves out.
  for (const NameSeed& seed : NameSeeds(items, words)) seeded.push_back(items[seed.item].name);
  EXPECT_EQ(seeded, (std::vector<std::string>{"WS-DATE", "DATE-OUT", "WS-EDIT-DATE-CC", "WS-MM",
                                              "WS-MO", "WS-MON", "WS-TS", "WS-TS-BIN", "COBOL-TS",
                                              "TS-DATE", "TS-TIME", "WS-EXPIRY-DT", "WS--YY-"}));
}

TEST(NameSeeds, ShortWordsFitTheirOwnPictures) {
  struct Case {
    std::string word, picture, usage;
    bool fits;
  };
  // A picture must suit its own word, not just be short: X(3) fits MON but not MM, and MS takes 3
  // or 6 digits but not 4. The usage counts too: CC takes 99 as display digits but not as COMP,
  // and TS takes a binary of 18 digits but not of 9.
  const std::vector<Case> cases = {
      {"CC", "99", "", true},           {"CC", "X(2)", "", true},
      {"CC", "9(3)", "", false},        {"CC", "99", "COMP", false},
      {"MON", "X(3)", "", true},        {"MM", "X(3)", "", false},
      {"MS", "9(3)", "", true},         {"MS", "9(6)", "", true},
      {"MS", "9(4)", "", false},        {"TM", "9(6)", "", true},
      {"TM", "X(8)", "", true},         {"TM", "99", "", false},
      {"TS", "X(14)", "", true},        {"TS", "X(26)", "", true},
      {"TS", "X(27)", "", false},       {"TS", "S9(18)", "BINARY", true},
      {"TS", "S9(9)", "BINARY", false}, {"SS", "99V9", "", false},
  };
  for (const Case& c : cases) {
    const std::string clause = c.usage.empty() ? "" : " " + c.usage;
    const std::vector<DataItem> items = test::ItemsOf({"01  X PIC " + c.picture + clause + "."});
    // Stops here when the entry gave no item, because items[0] below would read past the end of an
    // empty vector.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(PictureFitsShortWord(c.word, items[0].picture, items[0].usage, items[0].size), c.fits)
        << c.word << " " << c.picture << clause;
  }
}

TEST(NameSeeds, AWordTheUserAddsSeedsAndAWordTakenOutNoLonger) {
  const std::vector<DataItem> items = test::ItemsOf({
      "01  WS-EXP-X             PIC X(8).",
      "01  WS-DATE              PIC X(8).",
  });
  // The list is filled by hand, so the shipped files play no part. WS-EXP-X, which has no seed
  // with the shipped words, now gets EXP, and WS-DATE loses its seed because DATE is not in this
  // list: no word is built into the code.
  DateWords words;
  words.words = {"EXP"};
  EXPECT_EQ(SeedWord(items[0], words), "EXP");
  EXPECT_EQ(SeedWord(items[1], words), "");
}

}  // namespace
}  // namespace datehunt
