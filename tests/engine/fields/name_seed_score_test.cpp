// How far the names alone go: the name seeds of every labelled file of the fixtures' set (and of
// the public corpus' set when the corpus is there), each with its shape, written as `field`
// records and scored against the labels by tools/field_score.py. The figures are printed; the
// test holds the seeds to finding every labelled date item whose name has a date word, the
// risks of their declarations to the labels (each found, none more), and to what the labels
// say of a few names.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "engine/fields/date_shape.h"
#include "engine/fields/item_risk.h"
#include "engine/fields/labelled_sets.h"
#include "engine/fields/name_seeds.h"
#include "engine/model/model_reader.h"
#include "engine/shell/fixed_text.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

using test::JsonText;
using test::LabelledFiles;
using test::QualifiedName;

struct SetScore {
  std::string figures;  // field_score.py's output
  int status = -1;
  std::map<std::string, std::string> seeds;   // "file:line" -> the seed's word
  std::vector<std::string> missed_with_word;  // the scorer's lines of such misses
  std::vector<std::string> wrong_risks;       // the scorer's lines of risks wrong or missed
};

// Models each labelled file under ROOT (a copybook that no labelled program includes inside a
// record of a program of its own, as copybooks of level 05 or 10 items are included), writes the
// `field` record of each name seed defined in a labelled file, once, and scores them against the
// labels in LABELS.
SetScore ScoreSet(const fs::path& labels, const fs::path& root, const test::TempDir& work) {
  const std::string data = (test::SourceDir() / "data").string();
  auto words = LoadDateWords(data + "/" + std::string(kDateWordsFile),
                             data + "/" + std::string(kDateShortWordsFile));
  EXPECT_TRUE(words.ok());
  SetScore score;
  if (!words.ok()) return score;
  const std::vector<std::string> files = LabelledFiles(labels);
  std::map<std::string, std::string> labelled;  // canonical path -> name as labelled
  for (const std::string& f : files) labelled[fs::weakly_canonical(root / f).string()] = f;
  std::string records;
  std::set<std::string> written;
  auto take = [&](ProgramModel&& program) {
    for (const NameSeed& seed : NameSeeds(program.items, *words)) {
      const DataItem& item = program.items[seed.item];
      const auto file = labelled.find(fs::weakly_canonical(item.defined.file).string());
      if (file == labelled.end()) continue;
      const std::string key = file->second + ":" + std::to_string(item.defined.line);
      if (!written.insert(key).second) continue;
      score.seeds[key] = seed.word;
      const DateShape shape = ShapeOf(program.items, seed.item);
      std::string kind(NameOf(shape.kind));
      if (kind.empty() || kind == "redefine") kind = "date";
      records += "{\"type\":\"field\",\"data\":{\"path\":{\"text\":" + JsonText(file->first) +
                 "},\"line_number\":" + std::to_string(item.defined.line) +
                 ",\"qualified_name\":{\"text\":" + JsonText(QualifiedName(item)) +
                 "},\"level\":" + std::to_string(item.level) + ",\"kind\":\"" + kind + "\"" +
                 (shape.year_digits ? ",\"year_digits\":" + std::to_string(shape.year_digits)
                                    : std::string()) +
                 ",\"reason\":[{\"seed\":\"name\",\"word\":" + JsonText(seed.word) + "}]}}\n";
      // The risks of its declaration: a count of time as its name tells it, under standard
      // truncation, and a two-digit year.
      std::vector<ItemRisk> risks;
      if (auto risk = TwoDigitYearRisk(program.items, seed.item, shape)) risks.push_back(*risk);
      if (auto count = TimeCountOfName(AsciiUpper(item.name))) {
        if (auto risk = TimeOverflowRisk(item, *count, Truncation::kStandard)) {
          risks.push_back(*risk);
        }
      }
      for (const ItemRisk& risk : risks) {
        records += "{\"type\":\"risk\",\"data\":{\"path\":{\"text\":" + JsonText(file->first) +
                   "},\"line_number\":" + std::to_string(item.defined.line) + ",\"kind\":\"" +
                   std::string(NameOf(risk.kind)) +
                   "\",\"break_year\":" + std::to_string(risk.breaks.year) + "}}\n";
      }
    }
  };
  ModelOptions options;
  options.source.format = SourceFormat::kAuto;
  std::set<std::string> modelled;  // the labelled files some program's items came from
  auto model = [&](const fs::path& path) {
    CopybookOptions copybooks;
    copybooks.folders = {path.parent_path().string()};
    CopybookFinder finder(copybooks);
    Status s = ModelFile(path.string(), options, finder, [&](ProgramModel&& program) {
      for (const DataItem& item : program.items) {
        modelled.insert(fs::weakly_canonical(item.defined.file).string());
      }
      take(std::move(program));
    });
    EXPECT_TRUE(s.ok()) << s.error().message;
  };
  for (const std::string& f : files) model(root / f);
  test::ModelInWrappers(labelled, modelled, options, work, take);
  const fs::path output = work.path() / (labels.filename().string() + ".jsonl");
  test::WriteFile(output, records);
  const test::CommandOutput run =
      test::RunCommand({"python3", (test::SourceDir() / "tools" / "field_score.py").string(),
                        "fields", "--labels", labels.string(), "--output", output.string(),
                        "--root", fs::weakly_canonical(root).string(), "--list"},
                       work.path());
  score.figures = run.out;
  score.status = run.code;
  // Each labelled date item the names missed whose name has a date word as a whole part.
  for (const std::string& line : test::SplitLines(run.out)) {
    // A declaration risk missed on an item seeded by its name, or a risk the labels do not hold.
    if (line.rfind("extra risks\t", 0) == 0) score.wrong_risks.push_back(line);
    if (line.rfind("missed risks\t", 0) == 0 &&
        (line.find("\ttwo-digit-year") != std::string::npos ||
         line.find("\ttime-overflow") != std::string::npos)) {
      const size_t file = line.find('\t') + 1;
      const size_t number = line.find('\t', file) + 1;
      const std::string where = line.substr(file, number - 1 - file) + ":" +
                                line.substr(number, line.find('\t', number) - number);
      if (score.seeds.count(where) != 0) score.wrong_risks.push_back(line);
    }
    if (line.rfind("missed date items\t", 0) != 0) continue;
    const std::string name = AsciiUpper(line.substr(line.rfind('\t') + 1));
    for (std::string_view part : NameParts(name)) {
      if (words->IsWord(part)) {
        score.missed_with_word.push_back(line);
        break;
      }
    }
  }
  return score;
}

class NameSeedScore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnPath("python3")) GTEST_SKIP() << "python3 is not installed: no scorer";
  }
  test::TempDir work_;
};

TEST_F(NameSeedScore, FixturesSet) {
  const SetScore score = ScoreSet(test::SourceDir() / "tests" / "labels" / "fixtures",
                                  test::SourceDir() / "tests" / "fixtures" / "fields", work_);
  std::cout << "name seeds alone, fixtures set:\n" << score.figures;
  ASSERT_EQ(score.status, 0) << score.figures;
  EXPECT_NE(score.figures.find("date items: recall"), std::string::npos);
  // Every labelled date item with a date word in its name is one by its name alone.
  EXPECT_EQ(score.missed_with_word, std::vector<std::string>{});
  EXPECT_EQ(score.wrong_risks, std::vector<std::string>{});
  // The names the labels hold to be dates by their words are seeded, the look-alikes are not;
  // UPDATE-DATE-FLAG has DATE as a whole part and is seeded, a flag that only its uses clear.
  struct Case {
    std::string where, word;  // word "": no seed
  };
  const std::vector<Case> cases = {
      {"WINDOW.cbl:22", "YY"},    {"WINDOW.cbl:23", "MM"},   {"CENTURY.cbl:11", "CC"},
      {"BINTIME.cbl:8", "EPOCH"}, {"NODATEWORD.cbl:23", ""}, {"NODATEWORD.cbl:26", "DATE"},
      {"NODATEWORD.cbl:28", ""},  {"NODATEWORD.cbl:32", ""},
  };
  for (const Case& c : cases) {
    const auto seed = score.seeds.find(c.where);
    EXPECT_EQ(seed == score.seeds.end() ? "" : seed->second, c.word) << c.where;
  }
}

TEST_F(NameSeedScore, CorpusSet) {
  const fs::path cobol = test::CorpusDir();
  if (cobol.empty() || !fs::is_directory(cobol)) GTEST_SKIP() << "no corpus (DH_CORPUS_DIR)";
  const SetScore score =
      ScoreSet(test::SourceDir() / "tests" / "labels" / "corpus", cobol.parent_path(), work_);
  std::cout << "name seeds alone, corpus set:\n" << score.figures;
  ASSERT_EQ(score.status, 0) << score.figures;
  EXPECT_NE(score.figures.find("date items: recall"), std::string::npos);
  EXPECT_EQ(score.missed_with_word, std::vector<std::string>{});
  EXPECT_EQ(score.wrong_risks, std::vector<std::string>{});
}

}  // namespace
}  // namespace datehunt
