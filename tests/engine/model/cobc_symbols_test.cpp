// The data items of the model against the symbol table of GnuCOBOL: for every program of
// samples/, of the fixtures and of the public corpus that cobc -fsyntax-only accepts, each
// item's level, name, picture and size as cobc -t LISTING -ftsymbols lists them, under
// -std=ibm and -std=default. The test prints what it compared and every difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/model/model_reader.h"
#include "engine/source/source_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;

// An item as the comparison sees it. SIZE: of the whole item, as cobc gives it: a group with
// OCCURS for all its occurrences, an elementary item for one; -1 where cobc gives none (88).
struct Row {
  uint32_t level = 0;
  std::string name;
  std::string picture;  // upper case; empty: none
  int64_t size = -1;
  bool binary_bytes = false;  // a binary item of a PIC X (cobc writes its picture as digits)
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The rows of the symbol table of LISTING: after each "SIZE  TYPE" heading up to the page's end.
std::vector<Row> ListingRows(const std::string& listing) {
  static const std::regex kRow(R"(^(\d{5}| {5}) \S+ +(\d\d) +(.*)$)");
  std::vector<Row> rows;
  bool on = false;
  for (const std::string& line : test::SplitLines(listing)) {
    if (line.rfind("SIZE  TYPE", 0) == 0) {
      on = true;
      continue;
    }
    if (!on) continue;
    if (line.rfind("GnuCOBOL ", 0) == 0 || line.rfind("Error/Warning", 0) == 0) {
      on = false;
      continue;
    }
    std::smatch m;
    if (!std::regex_match(line, m, kRow)) continue;
    Row row;
    const std::string size = m[1].str();
    row.size = size == "     " ? -1 : std::stoll(size);
    row.level = static_cast<uint32_t>(std::stoul(m[2].str()));
    std::string rest = m[3].str();
    size_t i = rest.find_first_of(" ,");
    row.name = Upper(rest.substr(0, i));
    rest = i == std::string::npos ? "" : rest.substr(i);
    if (rest.rfind(", REDEFINES ", 0) == 0) {
      const size_t end = rest.find(' ', 12);
      rest = end == std::string::npos ? "" : rest.substr(end);
    }
    const size_t start = rest.find_first_not_of(' ');
    if (start != std::string::npos) {
      // A picture holds commas; ", REDEFINES X" may follow it.
      size_t end = rest.find(' ', start);
      if (end != std::string::npos && end > start && rest[end - 1] == ',') --end;
      std::string picture = rest.substr(start, end == std::string::npos ? end : end - start);
      if (picture != "OCCURS") row.picture = Upper(picture);
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<Row> ModelRows(const std::vector<ProgramModel>& programs) {
  std::vector<Row> rows;
  for (const ProgramModel& p : programs) {
    for (const DataItem& item : p.items) {
      Row row;
      row.level = item.level;
      row.name = item.name;
      row.picture = Upper(item.picture.text);
      const bool condition = item.level == 88;
      const uint64_t times = item.group && item.occurs.max > 0 ? item.occurs.max : 1;
      row.size = condition ? -1 : static_cast<int64_t>(item.size * times);
      row.binary_bytes = (item.usage == Usage::kBinary || item.usage == Usage::kComp5) &&
                         item.picture.kind == PictureClass::kAlphanumeric;
      rows.push_back(row);
    }
  }
  return rows;
}

// ROWS cut into records, each from its 01 or 77 entry on.
std::vector<std::vector<Row>> Records(const std::vector<Row>& rows) {
  std::vector<std::vector<Row>> records;
  for (const Row& r : rows) {
    if (records.empty() || r.level == 1 || r.level == 77) records.emplace_back();
    records.back().push_back(r);
  }
  return records;
}

std::string Describe(const Row& r) {
  return std::to_string(r.level) + " " + r.name + " [" + r.picture + "] " +
         (r.size < 0 ? std::string("-") : std::to_string(r.size));
}

// The differences between OURS and THEIRS, records matched by name (cobc lists the records
// of the FILE SECTION in the order of the SELECT statements), items within a record in order.
std::vector<std::string> Compare(const std::vector<Row>& ours, const std::vector<Row>& theirs) {
  std::vector<std::string> out;
  std::map<std::string, std::vector<std::vector<Row>>> by_name;
  for (auto& r : Records(theirs)) by_name[r.front().name].push_back(r);
  for (const auto& record : Records(ours)) {
    auto& candidates = by_name[record.front().name];
    if (candidates.empty()) {
      out.push_back("record " + record.front().name + " is not in cobc's table");
      continue;
    }
    const std::vector<Row> other = candidates.front();
    candidates.erase(candidates.begin());
    if (record.size() != other.size()) {
      out.push_back("record " + record.front().name + ": " + std::to_string(record.size()) +
                    " items, cobc " + std::to_string(other.size()));
    }
    for (size_t i = 0; i < std::min(record.size(), other.size()); ++i) {
      const Row& a = record[i];
      const Row& b = other[i];
      // cobc adds the usage to the picture ("S9(4) COMP"), and gives COMP-1, POINTER and the
      // like a picture of its own; a binary PIC X(n) it writes as the digits of n bytes.
      const bool picture_differs = !a.picture.empty() && b.picture != a.picture && !a.binary_bytes;
      if (a.level != b.level || a.name != b.name || picture_differs ||
          (b.size >= 0 && a.size != b.size)) {
        out.push_back(Describe(a) + ", cobc " + Describe(b));
      }
    }
  }
  for (const auto& [name, left] : by_name) {
    for (size_t i = 0; i < left.size(); ++i)
      out.push_back("cobc's record " + name + " is not ours");
  }
  return out;
}

// The files that begin a program: an IDENTIFICATION or ID DIVISION header in their first lines.
std::vector<fs::path> Programs(const std::vector<fs::path>& roots) {
  static const std::regex kHeader(R"(^[0-9 ]{0,7}\s*(IDENTIFICATION|ID)\s+DIVISION)",
                                  std::regex::icase);
  std::vector<fs::path> files;
  for (const fs::path& root : roots) {
    if (root.empty() || !fs::is_directory(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || e.file_size() > (4u << 20)) continue;
      const std::string text = test::ReadFile(e.path());
      if (text.find('\0') != std::string::npos) continue;
      size_t n = 0;
      for (const std::string& l : test::SplitLines(text)) {
        if (std::regex_search(l, kHeader)) {
          files.push_back(e.path());
          break;
        }
        if (++n > 100) break;
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class CobcSymbolsTest : public ::testing::TestWithParam<Dialect> {
 protected:
  // cobc's symbol table of PATH, copybooks in PATH's folder and in STUBS, where an empty
  // stand-in is put for each one that is missing; nullopt when cobc does not accept the program.
  std::optional<std::vector<Row>> Cobc(const fs::path& path, bool free) {
    static const std::regex kMissing(R"re(error: ([^ :/]+): No such file or directory)re");
    const std::string listing = (dir_.path() / "listing").string();
    std::vector<std::string> argv = {"cobc",
                                     GetParam() == Dialect::kIbm ? "-std=ibm" : "-std=default",
                                     "-fsyntax-only",
                                     free ? "-free" : "-fixed",
                                     "-t",
                                     listing,
                                     "-ftsymbols",
                                     "-I",
                                     path.parent_path().string(),
                                     "-I",
                                     stubs_.string(),
                                     path.string()};
    for (int attempt = 0; attempt < 20; ++attempt) {
      fs::remove(listing);
      const test::CommandOutput cobc = test::RunCommand(argv, dir_.path());
      if (cobc.code == 0) return ListingRows(test::ReadFile(listing));
      bool stubbed = false;
      for (std::sregex_iterator it(cobc.err.begin(), cobc.err.end(), kMissing), end; it != end;
           ++it) {
        test::WriteFile(stubs_ / (*it)[1].str(), "");
        stubbed = true;
      }
      if (!stubbed) return std::nullopt;
    }
    return std::nullopt;
  }

  void SetUp() override {
    stubs_ = dir_.path() / "stubs";
    fs::create_directory(stubs_);
  }

  test::TempDir dir_;
  fs::path stubs_;
};

TEST_P(CobcSymbolsTest, EveryItemHasTheLevelNamePictureAndSizeCobcGivesIt) {
  if (!test::OnPath("cobc")) GTEST_SKIP() << "cobc (Debian package gnucobol) is not installed";
  const std::vector<fs::path> files = Programs(
      {test::SourceDir() / "samples", test::SourceDir() / "tests" / "fixtures", test::CorpusDir()});
  auto reading = SourceReading::Prepare("", 0);
  ASSERT_TRUE(reading.ok());
  size_t programs = 0, items = 0, refused = 0;
  std::vector<std::string> differences;
  for (const fs::path& path : files) {
    SourceReader reader(path.string(), *reading);
    ASSERT_TRUE(reader.ok()) << path;
    const SourceFormat format = DetectSourceFormat(reader.HeadLines(200), 8);
    const auto theirs = Cobc(path, format == SourceFormat::kFree);
    if (!theirs) {
      ++refused;
      continue;
    }
    ModelOptions options;
    options.source.format = format;
    options.source.debug_lines_comment = true;
    options.dialect = GetParam();
    CopybookOptions copybooks;
    copybooks.folders = {stubs_.string()};
    CopybookFinder finder(copybooks);
    std::vector<ProgramModel> model;
    Status s = ModelFile(path.string(), options, finder,
                         [&](ProgramModel&& p) { model.push_back(std::move(p)); });
    ASSERT_TRUE(s.ok()) << s.error().message;
    ++programs;
    items += theirs->size();
    for (const std::string& d : Compare(ModelRows(model), *theirs)) {
      differences.push_back(path.filename().string() + ": " + d);
    }
  }
  std::cout << (GetParam() == Dialect::kIbm ? "-std=ibm" : "-std=default") << ": " << programs
            << " programs (" << refused << " files that cobc refused left out), " << items
            << " items compared, " << differences.size() << " differences\n";
  for (const std::string& d : differences) std::cout << "  " << d << "\n";
  RecordProperty("programs", std::to_string(programs));
  RecordProperty("items", std::to_string(items));
  EXPECT_GE(programs, 5u) << "the samples alone hold more programs than this";
  EXPECT_TRUE(differences.empty()) << differences.size() << " differences";
}

INSTANTIATE_TEST_SUITE_P(Dialects, CobcSymbolsTest,
                         ::testing::Values(Dialect::kIbm, Dialect::kDefault),
                         [](const ::testing::TestParamInfo<Dialect>& param) {
                           return std::string(param.param == Dialect::kIbm ? "Ibm" : "Default");
                         });

}  // namespace
}  // namespace datehunt
