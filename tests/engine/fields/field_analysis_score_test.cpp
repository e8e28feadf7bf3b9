// The whole date-field analysis scored against the labelled sets: every labelled file of the
// fixtures' set (and of the public corpus' set when the corpus is there) modelled into one run,
// analysed, written as `field`, `use` and `risk` records and scored by tools/field_score.py.
// The figures are printed; the test holds the analysis to the floors it reaches.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "engine/fields/field_analysis.h"
#include "engine/fields/labelled_sets.h"
#include "engine/model/model_reader.h"
#include "engine/model/procedure_reader.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

using test::JsonText;
using test::LabelledFiles;
using test::QualifiedName;

struct Figure {
  double recall = 0;
  double precision = 0;
};

struct SetScore {
  std::string figures;  // field_score.py's output
  int status = -1;
  std::map<std::string, Figure> scores;   // "date items", "impact lines" ... -> its figures
  std::vector<std::string> missed_risks;  // window and century risks the analysis missed
};

// The percentage in "recall 95.0% (...)" after TITLE in FIGURES, -1 when not there.
Figure FigureOf(const std::string& figures, const std::string& title) {
  Figure f{-1, -1};
  for (const std::string& line : test::SplitLines(figures)) {
    if (line.rfind(title + ": recall ", 0) != 0) continue;
    std::smatch m;
    static const std::regex number("([0-9.]+)%");
    std::string rest = line.substr(title.size());
    if (std::regex_search(rest, m, number)) f.recall = std::stod(m[1]);
    const size_t precision = rest.find("precision");
    if (precision != std::string::npos) {
      std::string after = rest.substr(precision);
      if (std::regex_search(after, m, number)) f.precision = std::stod(m[1]);
    }
  }
  return f;
}

// Models each labelled file under ROOT (a copybook that no labelled program includes inside a
// record of a program of its own), analyses them as one run, writes the records of the date
// items, uses and risks of the labelled files, once each, and scores them against LABELS.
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
  // A copybook of paragraphs has impact lines but no items.
  for (const std::string& line : ReadListFile((labels / "impact.tsv").string())) {
    if (line.empty() || line[0] == '#') continue;
    const std::string f = line.substr(0, line.find('\t'));
    labelled.emplace(fs::weakly_canonical(root / f).string(), f);
  }
  std::vector<ProgramModel> programs;
  ModelOptions options;
  options.source.format = SourceFormat::kAuto;
  options.procedures = MakeStatementReader;
  std::set<std::string> modelled;
  auto take = [&](ProgramModel&& program) {
    for (const DataItem& item : program.items) {
      modelled.insert(fs::weakly_canonical(item.defined.file).string());
    }
    for (const Statement& statement : program.statements) {
      modelled.insert(fs::weakly_canonical(statement.where.file).string());
    }
    programs.push_back(std::move(program));
  };
  for (const std::string& f : files) {
    const fs::path path = root / f;
    CopybookOptions copybooks;
    copybooks.folders = {path.parent_path().string()};
    CopybookFinder finder(copybooks);
    Status s = ModelFile(path.string(), options, finder, take);
    EXPECT_TRUE(s.ok()) << s.error().message;
  }
  // A copybook of paragraphs is modelled in a program beside it that includes it (not itself
  // labelled); a copybook of items that no program includes, inside a record of its own.
  for (const auto& [path, name] : labelled) {
    if (modelled.count(path) != 0) continue;
    const fs::path copybook(path);
    const std::string copy = "COPY " + AsciiUpper(copybook.stem().string());
    for (const fs::directory_entry& entry : fs::directory_iterator(copybook.parent_path())) {
      const std::string ext = AsciiUpper(entry.path().extension().string());
      if (ext != ".CBL" && ext != ".COB") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      if (AsciiUpper(text).find(copy) == std::string::npos) continue;
      if (labelled.count(fs::weakly_canonical(entry.path()).string()) != 0) continue;
      CopybookOptions copybooks;
      copybooks.folders = {copybook.parent_path().string()};
      CopybookFinder finder(copybooks);
      Status st = ModelFile(entry.path().string(), options, finder, take);
      EXPECT_TRUE(st.ok()) << st.error().message;
      if (modelled.count(path) != 0) break;
    }
  }
  test::ModelInWrappers(labelled, modelled, options, work, take);
  FieldOptions field_options;
  field_options.words = *words;
  const FieldAnalysis analysis = AnalyseFields(programs, field_options);
  std::string records;
  std::set<std::string> written;
  auto labelled_name = [&](const std::string& file) -> const std::string* {
    const auto found = labelled.find(fs::weakly_canonical(file).string());
    return found == labelled.end() ? nullptr : &found->second;
  };
  for (const DateField& field : analysis.fields) {
    const DataItem& item = programs[field.program].items[field.item];
    const std::string* file = labelled_name(item.defined.file);
    if (file == nullptr) continue;
    if (!written.insert("f" + *file + ":" + std::to_string(item.defined.line)).second) continue;
    std::string kind(NameOf(field.shape.kind));
    if (kind.empty() || kind == "redefine") kind = "date";
    records +=
        "{\"type\":\"field\",\"data\":{\"path\":{\"text\":" + JsonText(*file) +
        "},\"line_number\":" + std::to_string(item.defined.line) +
        ",\"qualified_name\":{\"text\":" + JsonText(QualifiedName(item)) +
        "},\"level\":" + std::to_string(item.level) + ",\"kind\":\"" + kind + "\"" +
        (field.shape.year_digits ? ",\"year_digits\":" + std::to_string(field.shape.year_digits)
                                 : std::string()) +
        "}}\n";
  }
  for (const FieldUse& use : analysis.uses) {
    const std::string* file = labelled_name(use.where.file);
    if (file == nullptr) continue;
    if (!written.insert("u" + *file + ":" + std::to_string(use.where.line)).second) continue;
    records += "{\"type\":\"use\",\"data\":{\"path\":{\"text\":" + JsonText(*file) +
               "},\"line_number\":" + std::to_string(use.where.line) + "}}\n";
  }
  for (const FieldRisk& risk : analysis.risks) {
    const std::string* file = labelled_name(risk.where.file);
    if (file == nullptr) continue;
    const std::string kind(NameOf(risk.kind));
    if (!written.insert("r" + *file + ":" + std::to_string(risk.where.line) + kind).second) {
      continue;
    }
    records += "{\"type\":\"risk\",\"data\":{\"path\":{\"text\":" + JsonText(*file) +
               "},\"line_number\":" + std::to_string(risk.where.line) + ",\"kind\":\"" + kind +
               "\",\"break_year\":" + std::to_string(risk.break_year) + "}}\n";
  }
  const fs::path output = work.path() / (labels.filename().string() + ".jsonl");
  test::WriteFile(output, records);
  const test::CommandOutput run =
      test::RunCommand({"python3", (test::SourceDir() / "tools" / "field_score.py").string(),
                        "fields", "--labels", labels.string(), "--output", output.string(),
                        "--root", fs::weakly_canonical(root).string(), "--list"},
                       work.path());
  score.figures = run.out;
  score.status = run.code;
  for (const std::string title :
       {"date items", "date items without a date word", "impact lines", "risks"}) {
    score.scores[title] = FigureOf(run.out, title);
  }
  for (const std::string& line : test::SplitLines(run.out)) {
    if (line.rfind("missed risks\t", 0) == 0 && (line.find("\twindow") != std::string::npos ||
                                                 line.find("\tcentury") != std::string::npos)) {
      score.missed_risks.push_back(line);
    }
  }
  return score;
}

class FieldAnalysisScore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnPath("python3")) GTEST_SKIP() << "python3 is not installed: no scorer";
  }
  test::TempDir work_;
};

TEST_F(FieldAnalysisScore, FixturesSet) {
  const SetScore score = ScoreSet(test::SourceDir() / "tests" / "labels" / "fixtures",
                                  test::SourceDir() / "tests" / "fixtures" / "fields", work_);
  std::cout << "date-field analysis, fixtures set:\n" << score.figures;
  ASSERT_EQ(score.status, 0) << score.figures;
  // Every window and hard-coded century found; the floors the analysis reaches.
  EXPECT_EQ(score.missed_risks, std::vector<std::string>{});
  EXPECT_GE(score.scores.at("date items").recall, 95.0);
  EXPECT_GE(score.scores.at("date items").precision, 95.0);
  EXPECT_GE(score.scores.at("date items without a date word").recall, 95.0);
  EXPECT_GE(score.scores.at("impact lines").recall, 95.0);
  EXPECT_GE(score.scores.at("impact lines").precision, 95.0);
}

TEST_F(FieldAnalysisScore, CorpusSet) {
  const fs::path cobol = test::CorpusDir();
  if (cobol.empty() || !fs::is_directory(cobol)) GTEST_SKIP() << "no corpus (DH_CORPUS_DIR)";
  const SetScore score =
      ScoreSet(test::SourceDir() / "tests" / "labels" / "corpus", cobol.parent_path(), work_);
  std::cout << "date-field analysis, corpus set:\n" << score.figures;
  ASSERT_EQ(score.status, 0) << score.figures;
  EXPECT_GE(score.scores.at("date items").recall, 95.0);
  EXPECT_GE(score.scores.at("date items").precision, 95.0);
  EXPECT_GE(score.scores.at("date items without a date word").recall, 90.0);
  EXPECT_GE(score.scores.at("impact lines").recall, 95.0);
  EXPECT_GE(score.scores.at("impact lines").precision, 95.0);
  EXPECT_EQ(score.missed_risks, std::vector<std::string>{});
}

// Every program of the corpus in one run: the analysis ends, and what it gives holds its
// contract (each item once with a chain that starts at a seed and is bounded, each line once).
TEST(FieldAnalysisCorpus, EveryProgramInOneRunGivesEachItemAndLineOnce) {
  const fs::path cobol = test::CorpusDir();
  if (cobol.empty() || !fs::is_directory(cobol)) GTEST_SKIP() << "no corpus (DH_CORPUS_DIR)";
  const std::string data = (test::SourceDir() / "data").string();
  auto words = LoadDateWords(data + "/" + std::string(kDateWordsFile),
                             data + "/" + std::string(kDateShortWordsFile));
  ASSERT_TRUE(words.ok());
  ModelOptions options;
  options.source.format = SourceFormat::kAuto;
  options.procedures = MakeStatementReader;
  std::vector<ProgramModel> programs;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(cobol)) {
    const std::string ext = AsciiUpper(entry.path().extension().string());
    if (!entry.is_regular_file() || (ext != ".CBL" && ext != ".COB" && ext != ".COBOL")) continue;
    CopybookOptions copybooks;
    copybooks.folders = {entry.path().parent_path().string()};
    CopybookFinder finder(copybooks);
    Status s = ModelFile(entry.path().string(), options, finder,
                         [&](ProgramModel&& p) { programs.push_back(std::move(p)); });
    EXPECT_TRUE(s.ok()) << s.error().message;
  }
  ASSERT_GT(programs.size(), 50u);
  FieldOptions field_options;
  field_options.words = *words;
  const FieldAnalysis analysis = AnalyseFields(programs, field_options);
  EXPECT_GT(analysis.fields.size(), 500u);
  std::set<std::pair<size_t, uint32_t>> fields;
  for (const DateField& f : analysis.fields) {
    EXPECT_TRUE(fields.insert({f.program, f.item}).second);
    ASSERT_FALSE(f.chain.empty());
    EXPECT_LE(f.chain.size(), 32u);
    EXPECT_NE(f.chain.front().kind, DateReason::Kind::kCarried);
  }
  std::set<std::tuple<size_t, std::string, uint64_t>> lines;
  for (const FieldUse& use : analysis.uses) {
    EXPECT_TRUE(lines.insert({use.program, use.where.file, use.where.line}).second);
    EXPECT_FALSE(use.items.empty());
  }
  for (const FieldRisk& risk : analysis.risks) {
    if (risk.kind == RiskKind::kWindow) {
      EXPECT_GE(risk.break_year, 2000u);
      EXPECT_LE(risk.break_year, 2099u);
    }
  }
}

}  // namespace
}  // namespace datehunt
