// The cross reference under a deep root, where every file name shares the 80 characters that a
// record keeps: files are ordered by their whole names, then by line, whatever the scan order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/formats/whole_names.h"
#include "engine/reports/map_sort.h"
#include "engine/reports/xref.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/fixed_text.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SplitLines;

const std::string kDeep = "/" + std::string(50, 'r') + "/" + std::string(40, 's');

std::string Padded(const std::string& name) {
  return Fit(std::string_view(name).substr(0, 80), 120);
}

// The sort alone, packed and as whole keys (a line field that is not seven digits makes every
// record a whole key): the whole name orders files whose records keep the same name.
TEST(SortedMapDeepNames, FilesThatRecordsKeepAlikeSortByWholeNameThenLine) {
  const std::vector<std::string> names = {kDeep + "/B.cbl", kDeep + "/A.cbl", kDeep + "/C.cbl"};
  const WholeNames whole(names);
  struct Record {
    size_t file;
    const char* line;
  };
  // In scan order: B, A, C; B is also listed again as file 3, which the reports take for file 1.
  const std::vector<Record> records = {
      {0, "0000005"}, {0, "0000001"}, {1, "0000009"}, {1, "0000002"}, {2, "0000001"}};
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "whole keys" : "packed keys");
    SortedMap::Builder builder;
    const uint32_t date = builder.ReferenceId(Fit("DATE", 80));
    std::vector<uint32_t> ids;
    for (size_t f = 0; f < names.size(); ++f) ids.push_back(builder.FileId(Padded(names[f]), f));
    for (const Record& r : records) builder.Add(date, ids[r.file], std::string_view(r.line));
    if (wide) builder.Add(builder.ReferenceId(Fit("ZZZ", 80)), ids[0], std::string_view("  7    "));
    const SortedMap map = builder.Finish(&whole);
    std::vector<std::string> order;
    map.ForEach([&](const SortedMap::Entry& e) {
      if (TrimRight(e.reference) != "DATE") return;
      order.push_back(std::string(whole.Resolve(e.file_number, e.file, 80)) + ":" +
                      std::string(e.line));
    });
    EXPECT_EQ(order, (std::vector<std::string>{names[1] + ":0000002", names[1] + ":0000009",
                                               names[0] + ":0000001", names[0] + ":0000005",
                                               names[2] + ":0000001"}));
  }
}

// A scan of three deep files listed in an order that is not that of their names, one of them
// twice: mapprt.csv, mapprt.txt and sortmap.txt follow the whole names, each line once per
// listing, and the window's table finds each row's file.
TEST(XrefRunDeepNames, TheReportsFollowTheWholeNamesNotTheScanOrder) {
  test::TempDir dir;
  const fs::path deep = dir.path() / std::string(60, 'd') / std::string(40, 'e');
  fs::create_directories(deep);
  const std::string a = (deep / "A.cbl").string();
  const std::string b = (deep / "B.cbl").string();
  const std::string c = (deep / "C.cbl").string();
  test::WriteFile(a, "       MOVE WS-DATE TO X.\n       ADD 1 TO Y.\n       MOVE DATE TO Z.\n");
  test::WriteFile(b, "       ADD 1 TO Y.\n       MOVE WS-DATE TO Z.\n");
  test::WriteFile(c, "       MOVE WS-DATE TO Z.\n");
  test::WriteFile(dir / "user.txt", "DATE\n");
  ScanRequest request;
  request.data_dir = dir.path().string();
  request.files = std::vector<std::string>{c, b, a, b};
  ScanObserver quiet_scan;
  ASSERT_EQ(ScanRun(request, quiet_scan), ScanEnd::kNormal);
  ReportObserver quiet;
  ASSERT_TRUE(XrefRun(dir.path().string(), quiet).ok());

  std::vector<std::string> csv;
  const std::vector<std::string> rows = SplitLines(ReadFile(dir / "mapprt.csv"));
  for (size_t i = 1; i < rows.size(); ++i) csv.emplace_back(TrimRight(rows[i]));
  auto row = [](const char* line, const std::string& name) {
    return "\"DATE\",\"000000" + std::string(line) + "\",\"" + name + "\",\"\"";
  };
  EXPECT_EQ(csv, (std::vector<std::string>{row("1", a), row("3", a), row("2", b), row("2", b),
                                           row("1", c)}));

  // The listing: one group, each file's first line with its (cut) name, B's line once.
  std::vector<std::string> details;
  for (const std::string& line : SplitLines(ReadFile(dir / "mapprt.txt"))) {
    if (line.size() > 82 && line[82] >= '0' && line[82] <= '9') {
      details.emplace_back(TrimRight(line.substr(82)));
    }
  }
  auto cut = [](const std::string& name) { return name.substr(0, 80); };
  EXPECT_EQ(details, (std::vector<std::string>{"0000001 " + cut(a), "0000003", "0000002 " + cut(b),
                                               "0000001 " + cut(c)}));
}

}  // namespace
}  // namespace datehunt
