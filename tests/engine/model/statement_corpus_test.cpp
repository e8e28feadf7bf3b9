// The statement reader on files: lines and files through COPY and REPLACING in fixed format,
// and every program of the public COBOL corpus read without a failure, with the statements it
// did not understand counted and printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/model/model_reader.h"
#include "engine/model/procedure_reader.h"
#include "engine/source/copybook.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

// Fixed-format lines: six columns of sequence number, the indicator blank, then TEXT.
std::string Fixed(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "000100 " + l + "\n";
  return out;
}

// The programs of PATH, read with their statements in FORMAT, copybooks in FOLDER.
std::vector<ProgramModel> Model(const std::string& path, SourceFormat format,
                                const std::string& folder) {
  ModelOptions options;
  options.source.format = format;
  options.procedures = MakeStatementReader;
  CopybookOptions copy;
  copy.folders = {folder};
  CopybookFinder finder(copy);
  std::vector<ProgramModel> programs;
  const Status read =
      ModelFile(path, options, finder, [&](ProgramModel&& m) { programs.push_back(std::move(m)); });
  EXPECT_TRUE(read.ok()) << path << ": " << read.error().message;
  return programs;
}

TEST(StatementFilesTest, LinesAndFilesThroughCopyAndReplacing) {
  test::TempDir dir;
  test::WriteFile(dir / "DATEMOVE.cpy", Fixed({"    MOVE :SRC: TO WS-OUT", "    .", ""}));
  test::WriteFile(dir / "main.cbl",
                  Fixed({"IDENTIFICATION DIVISION.", "PROGRAM-ID. MAIN.", "PROCEDURE DIVISION.",
                         "    ACCEPT WS-TODAY FROM DATE YYYYMMDD", "    COPY DATEMOVE",
                         "        REPLACING ==:SRC:== BY ==WS-TODAY(1:4)==.",
                         "    MOVE 'X' TO WS-FLAG.", "    GOBACK."}));
  const std::vector<ProgramModel> programs =
      Model(dir / "main.cbl", SourceFormat::kFixed, dir.path().string());
  ASSERT_EQ(programs.size(), 1U);
  const ProgramModel& p = programs.front();
  EXPECT_EQ(p.program_id, "MAIN");
  EXPECT_EQ(p.statements_not_understood, 0U);
  ASSERT_EQ(p.statements.size(), 3U);
  EXPECT_EQ(p.statements[0].verb, "ACCEPT");
  EXPECT_EQ(p.statements[0].where.line, 4U);
  EXPECT_EQ(p.statements[0].where.file, dir / "main.cbl");
  EXPECT_EQ(p.statements[1].verb, "MOVE");
  EXPECT_EQ(p.statements[1].where.line, 1U);
  EXPECT_EQ(fs::path(p.statements[1].where.file).filename(), "DATEMOVE.cpy");
  ASSERT_EQ(p.statements[1].operands.size(), 2U);
  EXPECT_EQ(p.statements[1].operands[0].ref.name, "WS-TODAY");
  EXPECT_EQ(p.statements[1].operands[0].ref.first_byte(), 1U);
  EXPECT_EQ(p.statements[1].operands[0].ref.byte_count(), 4U);
  EXPECT_EQ(p.statements[2].where.line, 7U);
  EXPECT_EQ(p.statements[2].where.file, dir / "main.cbl");
  EXPECT_EQ(p.statements[1].where.copybook, "DATEMOVE.cpy");
}

// Every program of the corpus and of samples/ is read; the statements not understood are
// counted for each and printed with the first of them.
TEST(StatementFilesTest, ReadsTheCorpusAndTheSamples) {
  std::vector<fs::path> roots = {test::SourceDir() / "samples"};
  if (!test::CorpusDir().empty()) roots.push_back(test::CorpusDir());
  std::vector<fs::path> files;
  for (const fs::path& root : roots) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      std::string ext = e.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
      if (e.is_regular_file() && (ext == ".cbl" || ext == ".cob" || ext == ".cobol")) {
        files.push_back(e.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  size_t programs = 0;
  uint64_t statements = 0;
  uint64_t not_understood = 0;
  for (const fs::path& path : files) {
    for (const ProgramModel& p :
         Model(path.string(), SourceFormat::kAuto, path.parent_path().string())) {
      ++programs;
      statements += p.statements.size();
      not_understood += p.statements_not_understood;
      if (p.statements_not_understood == 0) continue;
      std::cout << path.filename().string() << " " << p.program_id << ": "
                << p.statements_not_understood << " statements not understood\n";
      for (const NotUnderstood& n : p.not_understood) {
        if (n.reason != kStatementNotUnderstood) continue;
        std::cout << "    " << fs::path(n.where.file).filename().string() << ":" << n.where.line
                  << ": " << n.text << "\n";
      }
    }
  }
  std::cout << files.size() << " files, " << programs << " programs, " << statements
            << " statements, " << not_understood << " not understood\n";
  RecordProperty("programs", std::to_string(programs));
  RecordProperty("statements_not_understood", std::to_string(not_understood));
  EXPECT_GT(programs, 0U);
}

}  // namespace
}  // namespace datehunt
