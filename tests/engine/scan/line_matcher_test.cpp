// The one-pass matcher against the reference rule: every entry tested on its own with
// MatchEntry, the hits compared with the ranges of their words.
#include "engine/scan/line_matcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/scan/matcher.h"
#include "engine/scan/phrase.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/line_reader.h"
#include "engine/shell/list_file.h"
#include "support/test_support.h"

namespace datehunt {

void PrintTo(const WordRange& range, std::ostream* out) {
  *out << "{" << range.start << "," << range.length << "}";
}

void PrintTo(const Hit& hit, std::ostream* out) {
  *out << "entry " << hit.entry << " words";
  for (uint32_t i = 0; i < hit.word_count; ++i) PrintTo(hit.words[i], out);
}

namespace {

std::vector<Hit> ReferenceHits(const TermTable& table, std::string_view line,
                               const FuzzyBoxes& boxes) {
  std::string prepared = AsciiUpper(line) + " ";
  std::vector<Hit> hits;
  for (uint32_t i = 0; i < table.entries.size(); ++i) {
    Hit hit;
    hit.entry = i;
    if (MatchEntry(table.entries[i], table.boolean_mode, prepared, boxes, hit)) {
      hits.push_back(hit);
    }
  }
  return hits;
}

std::vector<FuzzyBoxes> AllBoxes() {
  std::vector<FuzzyBoxes> all;
  for (int bits = 0; bits < 16; ++bits) {
    all.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
  }
  return all;
}

// Compares the two on LINES for every combination of boxes; stops at the first difference.
void ExpectSame(const TermTable& table, const std::vector<std::string>& lines) {
  for (const FuzzyBoxes& boxes : AllBoxes()) {
    LineMatcher matcher(table, boxes);
    std::vector<Hit> hits;
    for (const std::string& line : lines) {
      matcher.Match(line, hits);
      std::vector<Hit> expected = ReferenceHits(table, line, boxes);
      ASSERT_EQ(hits, expected) << "line [" << line << "] boxes " << boxes.constrained
                                << boxes.pct75 << boxes.pct50 << boxes.pct25;
    }
  }
}

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

std::string RandomText(std::mt19937& gen, std::string_view alphabet, size_t max_length) {
  std::uniform_int_distribution<size_t> length(0, max_length);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string s(length(gen), ' ');
  for (char& c : s) c = alphabet[pick(gen)];
  return s;
}

TEST(LineMatcher, SameHitsAsTheReferenceOnRandomLines) {
  std::mt19937 gen(20261223);
  const std::string line_alphabet = std::string("ABCabc-1 .\t\x1F\xC3\0", 14);  // a NUL too
  const std::string word_alphabet = "ABC1-\xC3";
  for (int round = 0; round < 12; ++round) {
    TermTable plain;
    for (int i = 0; i < 12; ++i) {
      std::string entry = RandomText(gen, word_alphabet, 4);
      if (i % 5 == 4) entry += " " + RandomText(gen, word_alphabet, 3);
      if (!IsBlank(entry)) plain.entries.push_back(entry);
    }
    plain.entries.push_back(plain.entries.front());  // duplicates hit together
    TermTable phrases;
    phrases.boolean_mode = true;
    phrases.entries.push_back("BOOLEAN SEARCH");
    const char* ops[] = {" AND ", " OR ", " NOT ", " ", "  ", " NEAR ", " AND OR "};
    std::uniform_int_distribution<int> op(0, 6);
    std::uniform_int_distribution<int> words(1, 5);
    for (int i = 0; i < 10; ++i) {
      std::string phrase;
      int n = words(gen);
      for (int w = 0; w < n; ++w) {
        std::string word = RandomText(gen, "ABC1", 3);
        if (word.empty()) word = "A";
        phrase += (w > 0 ? ops[op(gen) % (round % 2 == 0 ? 3 : 7)] : "") + word;
      }
      phrases.entries.push_back(phrase);
    }
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) lines.push_back(RandomText(gen, line_alphabet, 24));
    ExpectSame(plain, lines);
    ExpectSame(phrases, lines);
  }
}

// Large tables: 500 terms of ten letters and digits, 500 phrases of three long words, and 2 500
// terms of 30 (more than a search list can hold, some 70 000 states). Lines made of the words
// and of pieces of them find many of them.
TEST(LineMatcher, SameHitsAsTheReferenceWithLargeTables) {
  std::mt19937 gen(1999);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  auto word = [&](size_t length) {
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    std::string w(length, ' ');
    for (char& c : w) c = letters[pick(gen)];
    return w;
  };
  TermTable short_terms;
  for (int i = 0; i < 500; ++i) short_terms.entries.push_back(word(10));
  TermTable phrases;
  phrases.boolean_mode = true;
  phrases.entries.push_back("BOOLEAN SEARCH");
  for (int i = 0; i < 500; ++i) {
    phrases.entries.push_back(word(20) + " OR " + word(20) + " NOT " + word(20));
  }
  TermTable long_terms;
  for (int i = 0; i < 2500; ++i) long_terms.entries.push_back(word(30));
  for (const TermTable* table : {&short_terms, &phrases, &long_terms}) {
    std::vector<std::string> words;
    for (const std::string& entry : table->entries) {
      for (const std::string& w : SplitPhrase(entry)) {
        if (w.size() > 3) words.push_back(w);
      }
    }
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::vector<std::string> lines;
    for (int i = 0; i < 150; ++i) {
      std::string line;
      for (int k = 0; k < 4; ++k) {
        const std::string& w = words[pick(gen)];
        line += (k % 2 == 0 ? w : w.substr(0, w.size() / 2)) + (k == 1 ? "-" : " ");
      }
      lines.push_back(i % 3 == 0 ? line : AsciiLower(line));
    }
    for (FuzzyBoxes boxes : {FuzzyBoxes{}, FuzzyBoxes{true, false, false, false},
                             FuzzyBoxes{false, false, true, false}}) {
      LineMatcher matcher(*table, boxes);
      std::vector<Hit> hits;
      size_t hit_lines = 0;
      for (const std::string& line : lines) {
        matcher.Match(line, hits);
        ASSERT_EQ(hits, ReferenceHits(*table, line, boxes)) << line;
        hit_lines += hits.empty() ? 0 : 1;
      }
      EXPECT_GT(hit_lines, lines.size() / 2);
    }
  }
}

TEST(LineMatcher, SameHitsAsTheReferenceOnTheCorpus) {
  std::filesystem::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no COBOL corpus beside the checkout";
  TermTable plain;
  for (const std::string& term : ReadListFile((test::SourceDir() / "data/criteria.txt").string())) {
    plain.entries.push_back(term);
  }
  ASSERT_FALSE(plain.entries.empty());
  plain.entries.push_back("DATE FIELD");
  TermTable phrases;
  phrases.boolean_mode = true;
  phrases.entries = {"BOOLEAN SEARCH",        "DATE OR YEAR NOT MONTH", "JULIAN OR CENTURY",
                     "DAY AND MONTH OR YEAR", "ACCEPT AND DATE",        "WS NOT DATE NOT TIME",
                     "PIC AND 9 OR X",        "MOVE DATE TO",           "IF AND"};
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(corpus, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    LineReader reader(it->path().string());
    std::string_view line;
    while (reader.Next(line, kMaxSourceLine) && lines.size() < 3000) lines.emplace_back(line);
  }
  ASSERT_FALSE(lines.empty());
  for (const TermTable* table : {&plain, &phrases}) {
    for (FuzzyBoxes boxes :
         {FuzzyBoxes{}, FuzzyBoxes{true, false, false, false},
          FuzzyBoxes{false, true, false, false}, FuzzyBoxes{false, false, false, true}}) {
      LineMatcher matcher(*table, boxes);
      std::vector<Hit> hits;
      for (const std::string& line : lines) {
        matcher.Match(line, hits);
        ASSERT_EQ(hits, ReferenceHits(*table, line, boxes)) << line;
      }
    }
  }
}

// The words of each hit: the first occurrence of a plain term, and every positive word of a
// phrase that matches, in the order of the phrase, as byte ranges of the line as read.
TEST(LineMatcher, HitsNameTheRangesOfTheirWords) {
  using Ranges = std::vector<WordRange>;
  struct Case {
    std::vector<std::string> entries;  // a phrase list when the first is the marker
    std::string line;
    FuzzyBoxes boxes;
    std::vector<std::pair<uint32_t, Ranges>> hits;
  };
  const FuzzyBoxes constrained{true, false, false, false};
  const Case cases[] = {
      {{"DATE"}, "\tmove ws-date to date", {}, {{0, {{9, 4}}}}},
      // Only the first occurrence is tried: it fails the check, so the later one is no hit.
      {{"DATE"}, "updated date", constrained, {}},
      {{"DATE", "TO", "DATE"},
       "move date to x",
       {},
       {{0, {{5, 4}}}, {1, {{10, 2}}}, {2, {{5, 4}}}}},
      {{"BOOLEAN SEARCH", "JULIAN OR CENTURY AND DATE NOT TIME"},
       "century date julian",
       {},
       {{1, {{13, 6}, {0, 7}, {8, 4}}}}},
      // A NOT word is never one of the words, and a word that fails its check does not count.
      {{"BOOLEAN SEARCH", "DATE NOT TIME", "YEAR OR DATE"},
       "Date-of-year",
       constrained,
       {{1, {{0, 4}}}, {2, {{8, 4}, {0, 4}}}}},
      {{"BOOLEAN SEARCH", "YY OR DATE"}, "yyyy date", constrained, {{1, {{5, 4}}}}},
      {{"BOOLEAN SEARCH", "DATE NOT TIME"}, "date time", {}, {}},
  };
  for (const Case& c : cases) {
    TermTable table;
    table.entries = c.entries;
    table.boolean_mode = IsMarkerEntry(c.entries.front());
    LineMatcher matcher(table, c.boxes);
    std::vector<Hit> hits;
    matcher.Match(c.line, hits);
    std::vector<std::pair<uint32_t, Ranges>> got;
    for (const Hit& hit : hits) {
      got.emplace_back(hit.entry, Ranges(hit.words.begin(), hit.words.begin() + hit.word_count));
    }
    EXPECT_EQ(got, c.hits) << c.line;
    EXPECT_EQ(hits, ReferenceHits(table, c.line, c.boxes)) << c.line;
  }
}

// Long lines are walked in two overlapping halves at once. Against the one-piece walk and the
// reference: random tables of short words (a small overlap) and of one long word (a large one),
// over lines of every length from empty to a few hundred characters and a few of the longest,
// made of few letters so that words occur near the middle, across it, and in both halves.
TEST(LineMatcher, TwoWalksFindWhatOneWalkFinds) {
  std::mt19937 gen(17);
  const std::string word_alphabet = "ABC";
  const std::string line_alphabet = "ABCab c-";
  std::uniform_int_distribution<size_t> line_length(0, 320);
  std::uniform_int_distribution<int> op(0, 2);
  const char* ops[] = {" AND ", " OR ", " NOT "};
  for (int round = 0; round < 40; ++round) {
    TermTable table;
    table.boolean_mode = round % 2 == 1;
    if (table.boolean_mode) table.entries.push_back("BOOLEAN SEARCH");
    const size_t longest = round % 4 < 2 ? 4 : 30;
    for (int i = 0; i < 10; ++i) {
      std::string word = RandomText(gen, word_alphabet, i == 0 ? longest : 5);
      if (word.empty()) word = "AB";
      if (i == 0) word.resize(longest, 'C');
      if (table.boolean_mode && i > 0) {
        word += ops[op(gen)] + RandomText(gen, word_alphabet, 3) + "A";
      }
      table.entries.push_back(word);
    }
    std::vector<std::string> lines;
    for (int i = 0; i < 80; ++i) lines.push_back(RandomText(gen, line_alphabet, line_length(gen)));
    std::string longest_line = RandomText(gen, line_alphabet, kMaxSourceLine);
    longest_line.resize(kMaxSourceLine, 'a');
    lines.push_back(longest_line);
    for (const FuzzyBoxes& boxes : AllBoxes()) {
      LineMatcher matcher(table, boxes);
      std::vector<Hit> hits;
      std::vector<Hit> one_walk;
      for (const std::string& line : lines) {
        matcher.Match(line, hits);
        matcher.MatchOneWalk(line, one_walk);
        ASSERT_EQ(hits, one_walk) << "line [" << line << "]";
        ASSERT_EQ(hits, ReferenceHits(table, line, boxes)) << "line [" << line << "]";
      }
    }
  }
}

// Wherever the halves meet: a word at every place of a long line, alone and with a second
// occurrence at every later place, is found at its first occurrence, with a long word in the
// table (a wide overlap) and without (a narrow one).
TEST(LineMatcher, TwoWalksKeepTheFirstOccurrence) {
  for (const bool wide : {false, true}) {
    TermTable table;
    table.entries = {"TWICE"};
    if (wide) table.entries.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    LineMatcher matcher(table, {});
    std::vector<Hit> hits;
    const size_t size = 130;
    for (size_t first = 0; first + 5 <= size; ++first) {
      for (size_t second = first; second + 5 <= size; second += second == first ? 5 : 1) {
        std::string line(size, '.');
        line.replace(first, 5, "twice");
        if (second != first) line.replace(second, 5, "TWICE");
        matcher.Match(line, hits);
        ASSERT_EQ(hits.size(), 1u) << line;
        ASSERT_EQ(hits[0].words[0].start, first) << line;
      }
    }
  }
}

TEST(LineMatcher, TableWithoutSearchableWordsHitsNothing) {
  TermTable table;
  table.entries = {" DATE", std::string(31, 'A')};
  LineMatcher matcher(table, {});
  EXPECT_TRUE(matcher.empty());
  std::vector<Hit> hits(1);
  matcher.Match(" DATE " + std::string(31, 'A'), hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace datehunt
