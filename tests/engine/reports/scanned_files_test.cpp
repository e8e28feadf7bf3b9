/*
 * Checks that the file names of a scan report are collected from its heading lines alone, in the
 * order they appear there.
 */
#include "engine/reports/scanned_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace datehunt {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(FilesOfScanReport, TheHeadingsNamesInReportOrder) {
  TempDir dir;
  const std::string long_name = "/srv/" + std::string(300, 'a') + ".cbl";
  WriteFile(dir / "scanprt.txt",
            "DATEHUNT: RESULTS OF SEARCH\n\n"
            "Report for samples/B.cbl     \n"
            "Also found in c:\\datehunt\\scanprt.txt\n"
            "Found --> DATE\n"
            "000001  Report for X.cbl\n"  // a hit whose text looks like a heading
            "Report for \r\n"             // a heading without a name
            "Report for My Program.cbl\r\n"
            "Report for " +
                long_name + "\n");
  // Blanks after a name are dropped, a heading without a name gives no entry, and the
  // 309-character name comes back whole. A missing report is nullopt, which a caller can tell from
  // a report that names no files.
  EXPECT_EQ(FilesOfScanReport(dir / "scanprt.txt"),
            (std::vector<std::string>{"samples/B.cbl", "My Program.cbl", long_name}));
  EXPECT_EQ(FilesOfScanReport(dir / "missing.txt"), std::nullopt);
}

}  // namespace
}  // namespace datehunt
