// The shipped default terms (data/criteria.txt) keep what their revision promised: the form of a
// term list, at most half of each term's hits on the public corpus inside longer words, and every
// line of the two read samples that was judged date logic still found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/scan/line_matcher.h"
#include "engine/scan/term_noise.h"
#include "engine/scan/term_table.h"
#include "engine/shell/list_file.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ShippedTerms() {
  return ReadListFile((test::SourceDir() / "data" / "criteria.txt").string());
}

TEST(ShippedTerms, AreFortyToEightySingleUpperCaseWords) {
  std::vector<std::string> terms = ShippedTerms();
  EXPECT_GE(terms.size(), 40u);
  EXPECT_LE(terms.size(), 80u);
  std::set<std::string> seen;
  for (const std::string& term : terms) {
    EXPECT_GE(term.size(), 1u);
    EXPECT_LE(term.size(), 30u) << term;
    EXPECT_EQ(term.find_first_of(" \t\r"), std::string::npos) << term;
    EXPECT_TRUE(std::none_of(term.begin(), term.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << term;
    EXPECT_TRUE(seen.insert(term).second) << term << " is listed twice";
  }
}

TEST(ShippedTerms, AtMostHalfOfEachTermsCorpusHitsStandInsideLongerWords) {
  fs::path corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "the public COBOL corpus is not beside the checkout";
  NoiseRequest request;
  request.table = TermTableOfLines(ShippedTerms());
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    if (e.is_regular_file()) request.files.push_back(e.path().string());
  }
  NoiseTable noise = MeasureTermNoise(request);
  for (const EntryNoise& row : noise.rows) {
    // -CC stands inside CCYY names (WS-EDIT-DATE-CCYYMMDD), which are date fields: the one term
    // kept over half, for the century fields only it finds.
    if (row.entry == "-CC") continue;
    EXPECT_LE(row.inside * 2, row.hits) << row.entry << " " << InsideShare(row);
  }
}

struct SampledHit {
  std::string sample;
  std::string number;
  std::string file;  // samples/... or corpus/...
  size_t line = 0;
  bool date_logic = false;
};

std::vector<SampledHit> ReadSample(const std::string& name) {
  std::vector<SampledHit> hits;
  fs::path path = test::SourceDir() / "tests" / "fixtures" / "criteria" / name;
  for (const std::string& row : ReadListFile(path.string())) {
    if (row.empty() || row[0] == '#') continue;
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1) {
      f.push_back(row.substr(start, tab - start));
    }
    f.push_back(row.substr(start));
    EXPECT_EQ(f.size(), 5u) << row;
    if (f.size() != 5) continue;
    hits.push_back({name, f[0], f[1], std::stoul(f[2]), f[4] == "Y"});
  }
  return hits;
}

// Line NUMBER (from 1) of the file at PATH, without its line end.
std::string LineOf(const fs::path& path, size_t number) {
  std::vector<std::string> lines = test::SplitLines(test::ReadFile(path));
  if (number == 0 || number > lines.size()) return {};
  std::string line = lines[number - 1];
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TEST(ShippedTerms, FindEverySampledLineOfDateLogic) {
  // The one sampled date-logic line given up with MM (see docs/criteria.md): the minutes of a
  // clock, which only MM found.
  const std::set<std::pair<std::string, std::string>> given_up = {{"sample-before.tsv", "173"}};
  const fs::path corpus = test::CorpusDir();
  LineMatcher matcher(TermTableOfLines(ShippedTerms()), FuzzyBoxes{});
  std::vector<Hit> hits;
  size_t read = 0;
  for (const char* sample : {"sample-before.tsv", "sample-after.tsv"}) {
    std::vector<SampledHit> rows = ReadSample(sample);
    EXPECT_EQ(rows.size(), 200u) << sample;
    for (const SampledHit& hit : rows) {
      if (!hit.date_logic || given_up.count({hit.sample, hit.number}) > 0) continue;
      fs::path path;
      if (hit.file.rfind("samples/", 0) == 0) {
        path = test::SourceDir() / hit.file;
      } else if (hit.file.rfind("corpus/", 0) == 0 && !corpus.empty()) {
        path = corpus / hit.file.substr(7);
      } else {
        continue;
      }
      std::string line = LineOf(path, hit.line);
      ASSERT_FALSE(line.empty()) << hit.file << ":" << hit.line;
      matcher.Match(line, hits);
      EXPECT_FALSE(hits.empty()) << sample << " #" << hit.number << " " << hit.file << ":"
                                 << hit.line << " " << line;
      ++read;
    }
  }
  EXPECT_GT(read, 0u);
}

}  // namespace
}  // namespace datehunt
