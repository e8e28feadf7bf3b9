// The four comma-delimited reports opened in a spreadsheet program (LibreOffice Calc, headless):
// source lines and file names that look like formulas must arrive as text, and the default
// entries as they are. Skips when soffice is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/strict_csv.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;
using test::TempDir;
using test::WriteFile;

// One cell of a sheet as LibreOffice writes it to HTML: its text, and its value when it holds a
// number (the sdval attribute).
struct Cell {
  std::string text;
  std::optional<std::string> value;
};

std::string DecodeEntities(std::string text) {
  static const std::pair<std::string, std::string> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, c] : kEntities) {
    for (size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, entity.size(), c);
  }
  return text;
}

// The rows of the table of an HTML file that LibreOffice wrote from a sheet.
std::vector<std::vector<Cell>> SheetRows(const std::string& html) {
  static const std::regex kRow("<tr>([\\s\\S]*?)</tr>");
  static const std::regex kCell("<td([^>]*)>([\\s\\S]*?)</td>");
  static const std::regex kValue("sdval=\"([^\"]*)\"");
  std::vector<std::vector<Cell>> rows;
  for (std::sregex_iterator r(html.begin(), html.end(), kRow), end; r != end; ++r) {
    const std::string row = (*r)[1];
    std::vector<Cell> cells;
    for (std::sregex_iterator c(row.begin(), row.end(), kCell); c != end; ++c) {
      Cell cell;
      cell.text = (*c)[2];
      if (cell.text == "<br>") cell.text.clear();
      cell.text = DecodeEntities(cell.text);
      const std::string attributes = (*c)[1];
      std::smatch value;
      if (std::regex_search(attributes, value, kValue)) cell.value = value[1];
      cells.push_back(std::move(cell));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Source files and names that a spreadsheet program takes for formulas when they reach a cell
// as they are: scanned with the default entries and X, then cross-referenced, summarized and
// counted; the four reports opened in LibreOffice must read cell for cell as they were written:
// every text as text (no formula's result, no link), every number as its value.
TEST(SpreadsheetImportTest, LibreOfficeReadsEveryFieldOfTheFourReportsAsWritten) {
  const char* exe = std::getenv("DHBATCH");
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "DHBATCH is not set";
  if (!test::OnPath("soffice")) {
    GTEST_SKIP() << "soffice is not installed (Debian: libreoffice-calc)";
  }
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  TempDir dir;
  const fs::path src = dir.path() / "src";
  const std::string data = dir / "data";
  fs::create_directories(src);
  WriteFile(src / "=1+1.cbl",
            "=TODAY()\n=HYPERLINK(\"x\")\n+1+DAY\n@SUM(1) DATE\n-1+1 DATE\n\tTAB DATE\n");
  const std::vector<std::string> names = {"=1+1.cbl", "+1.cbl", "@SUM(1).cbl", "-1+1.cbl",
                                          "entries.cbl"};
  for (size_t i = 1; i + 1 < names.size(); ++i) WriteFile(src / names[i], "DATE\n");
  const std::string criteria = ReadFile(test::SourceDir() / "data" / "criteria.txt");
  WriteFile(src / "entries.cbl", criteria);  // each default entry on a line of its own

  // dhbatch runs in SRC, so that the reports name the files as given.
  auto run = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", src.string(), exe, "--data-dir", data};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv, dir.path());
  };
  ASSERT_EQ(run({"terms", "defaults"}).code, 0);
  ASSERT_EQ(run({"terms", "add", "X"}).code, 0);
  std::vector<std::string> assess = {"assess", "--"};
  assess.insert(assess.end(), names.begin(), names.end());
  const test::CommandOutput assessed = run(assess);
  ASSERT_EQ(assessed.code, 0) << assessed.err;

  // One soffice start for the four files, with a profile of its own.
  const std::vector<std::string> reports = {"scanprt", "mapprt", "sumprt", "statprt"};
  const fs::path out = dir.path() / "html";
  std::vector<std::string> convert = {
      "soffice",    "-env:UserInstallation=file://" + (dir.path() / "profile").string(),
      "--headless", "--convert-to",
      "html",       "--outdir",
      out.string()};
  for (const std::string& r : reports) convert.push_back((fs::path(data) / (r + ".csv")).string());
  const test::CommandOutput converted = test::RunCommand(convert, dir.path());
  ASSERT_EQ(converted.code, 0) << converted.out << converted.err;

  std::set<std::string> entry_cells;  // the cells of the entry columns of scanprt and mapprt
  for (const std::string& r : reports) {
    SCOPED_TRACE(r);
    const std::vector<std::string> lines = SplitLines(ReadFile(fs::path(data) / (r + ".csv")));
    const std::string html = ReadFile(out / (r + ".html"));
    EXPECT_EQ(html.find("<a "), std::string::npos) << "a cell became a link";
    const std::vector<std::vector<Cell>> rows = SheetRows(html);
    ASSERT_EQ(rows.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto fields = test::ParseStrictCsvRow(lines[i]);
      ASSERT_TRUE(fields.has_value()) << lines[i];
      // The empty last field makes no column of the sheet.
      for (size_t j = 0; j + 1 < fields->size(); ++j) {
        const std::string& field = (*fields)[j];
        const Cell cell = j < rows[i].size() ? rows[i][j] : Cell{};
        if (AllDigits(field)) {
          EXPECT_EQ(cell.value, std::to_string(std::stoull(field))) << lines[i];
        } else {
          EXPECT_EQ(cell.text, field) << lines[i];
          EXPECT_FALSE(cell.value.has_value()) << "a formula's number: " << lines[i];
        }
        const bool entry_column = (r == "scanprt" && j == 1) || (r == "mapprt" && j == 0);
        if (entry_column && i > 0) entry_cells.insert(cell.text);
      }
    }
  }
  for (const std::string& entry : SplitLines(criteria)) {
    EXPECT_EQ(entry_cells.count(entry), 1u) << entry << " does not read as it is";
  }
  // The names and lines that look like formulas made it into the cells, as text.
  EXPECT_NE(ReadFile(out / "sumprt.html").find(">'=TODAY()<"), std::string::npos);
  EXPECT_NE(ReadFile(out / "statprt.html").find(">'=1+1.cbl<"), std::string::npos);
}

}  // namespace
}  // namespace datehunt
