/*
 * Runs tables of typed text through the two entry validators and compares the verdict, the
 * resulting list text and the text for the input field together. Both validators upper-case what
 * they accept and look only at the first 64 characters. A term must be a single word, while a
 * phrase alternates words with AND, OR or NOT and may be empty. A refused entry gives an empty
 * list text and a re-enter message in the field; an accepted one leaves the field text empty. The
 * last test covers a flag that is armed at construction and used up by being read.
 */
#include "engine/dialogs/entry_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace datehunt {
namespace {

struct Case {
  std::string typed;
  bool valid;
  std::string entry;  // the list text when valid
};

TEST(CheckTerm, AcceptsOneWordOfOneToThirtyCharacters) {
  // The two long DATE cases sit on either side of the cut: with 60 spaces TIME starts at index 64
  // and is ignored, with 59 its T is at index 63 and makes a second word.
  const Case cases[] = {
      {"julian", true, "JULIAN"},
      {"Date-Field", true, "DATE-FIELD"},
      {"JULIAN   ", true, "JULIAN"},
      {std::string(30, 'x'), true, std::string(30, 'X')},
      {std::string(31, 'X'), false, ""},
      {" JULIAN", false, ""},
      {"JULIAN DATE", false, ""},
      {"JULIAN   DATE", false, ""},
      {"", false, ""},
      {"    ", false, ""},
      // Only the first 64 characters are looked at: a second word past them is not seen.
      {"DATE" + std::string(60, ' ') + "TIME", true, "DATE"},
      {"DATE" + std::string(59, ' ') + "TIME", false, ""},
      {"a\tb", true, "A\tB"},
  };
  for (const Case& c : cases) {
    EntryCheck r = CheckTerm(c.typed);
    EXPECT_EQ(r.valid, c.valid) << "[" << c.typed << "]";
    EXPECT_EQ(r.entry, c.entry) << "[" << c.typed << "]";
    EXPECT_EQ(r.field_text, c.valid ? "" : std::string(kTermReenterText)) << "[" << c.typed << "]";
  }
}

// The message stays in the field after a refusal, so submitting it unchanged must fail too; its
// second word, "is", already breaks the one-word rule.
TEST(CheckTerm, ReenterTextIsRejectedAgain) {
  EXPECT_EQ(kTermReenterText, "Max is one word per line, 1 - 30  characters long. Re-enter.");
  EXPECT_FALSE(CheckTerm(kTermReenterText).valid);
}

TEST(CheckPhrase, FollowsTheTokenRules) {
  const std::string w31(31, 'W');
  // Odd places take words of at most 30 characters, even places must hold an operator, and nine
  // tokens are the most accepted. An operator in a word's place counts as a word, so "AND OR NOT"
  // passes, and a trailing operator is allowed.
  const Case cases[] = {
      {"julian or century not millenium", true, "JULIAN OR CENTURY NOT MILLENIUM"},
      {"JULIAN", true, "JULIAN"},
      {"A AND B OR C NOT D AND E", true, "A AND B OR C NOT D AND E"},
      {"A AND B OR C NOT D AND E OR F", false, ""},
      {"JULIAN DATE", false, ""},
      {"JULIAN AND", true, "JULIAN AND"},
      {"JULIAN NEAR DATE", false, ""},
      {"JULIAN ANDX DATE", false, ""},
      {"AND OR NOT", true, "AND OR NOT"},
      {"A AND " + w31, false, ""},
      {w31, false, ""},
      {"A AND " + std::string(30, 'W'), true, "A AND " + std::string(30, 'W')},
      // A double space ends the tokens that are checked.
      {"JULIAN  DATE", true, "JULIAN  DATE"},
      {" JULIAN", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    EntryCheck r = CheckPhrase(c.typed);
    EXPECT_EQ(r.valid, c.valid) << "[" << c.typed << "]";
    EXPECT_EQ(r.entry, c.entry) << "[" << c.typed << "]";
    EXPECT_EQ(r.field_text, c.valid ? "" : std::string(kPhraseReenterText))
        << "[" << c.typed << "]";
  }
}

TEST(CheckPhrase, OnlyTheFirstSixtyFourCharactersCount) {
  // Ten tokens, but the tenth starts past position 64 and is never seen.
  std::string typed = "AAAAAAAAAA OR BBBBBBBBBB OR CCCCCCCCCC OR DDDDDDDDDD OR EEEEEEE FF";
  // Without a text longer than the width nothing would be cut off and the checks below would prove
  // nothing.
  ASSERT_GT(typed.size(), kEntryWidth);
  EntryCheck r = CheckPhrase(typed);
  EXPECT_TRUE(r.valid);
  // At a width of 64 the last character kept would be the space at index 63, after EEEEEEE; the
  // entry ends before it, hence the minus one.
  EXPECT_EQ(r.entry, typed.substr(0, kEntryWidth - 1));
}

TEST(HeaderPending, MarkerOnceUntilDone) {
  HeaderPending pending;
  EXPECT_TRUE(pending.TakeMarker());
  EXPECT_FALSE(pending.TakeMarker());
  // Asking pending() does not use up the marker, as TakeMarker still returns true after it.
  pending.Reset();
  EXPECT_TRUE(pending.pending());
  EXPECT_TRUE(pending.TakeMarker());
}

}  // namespace
}  // namespace datehunt
