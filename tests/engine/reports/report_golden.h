// Helpers of the report tests: golden whole-file comparison against checked-in files under
// tests/fixtures/reports (rewritten only when UPDATE_GOLDEN=1 is set), a strict reader of the
// comma-delimited rows, and a fixed run date.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/strict_csv.h"
#include "support/test_support.h"

namespace datehunt::test {

// 2023-11-14 UTC: every report of these tests carries the run date 231114.
inline void FixRunDate() {
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
}

inline std::filesystem::path ReportFixture(std::string_view name) {
  return SourceDir() / "tests" / "fixtures" / "reports" / name;
}

// Compares ACTUAL with the file EXPECTED; with UPDATE_GOLDEN=1 in the environment it writes
// ACTUAL there instead.
inline void ExpectGolden(const std::filesystem::path& expected, const std::string& actual) {
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    WriteFile(expected, actual);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
  const std::string want = ReadFile(expected);
  if (want == actual) return;
  const std::vector<std::string> a = SplitLines(actual);
  const std::vector<std::string> w = SplitLines(want);
  for (size_t i = 0; i < std::max(a.size(), w.size()); ++i) {
    const std::string got = i < a.size() ? a[i] : "<no line>";
    const std::string exp = i < w.size() ? w[i] : "<no line>";
    if (got != exp) {
      ADD_FAILURE() << expected.filename() << " line " << i + 1 << "\n  got:  [" << got
                    << "]\n  want: [" << exp << "]";
      return;
    }
  }
  ADD_FAILURE() << expected.filename() << " differs in its line ends";
}

// Every line of CSV_TEXT parses strictly into FIELD_COUNT fields, the last one empty.
inline void ExpectStrictCsv(const std::string& csv_text, size_t field_count) {
  const std::vector<std::string> lines = SplitLines(csv_text);
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i < lines.size(); ++i) {
    auto fields = ParseStrictCsvRow(lines[i]);
    ASSERT_TRUE(fields.has_value()) << "row " << i + 1 << ": " << lines[i];
    EXPECT_EQ(fields->size(), field_count) << "row " << i + 1 << ": " << lines[i];
    EXPECT_EQ(fields->back(), "") << "row " << i + 1;
  }
}

}  // namespace datehunt::test
