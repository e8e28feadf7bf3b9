#include "engine/scan/scan_pool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/scan/scan_feed.h"
#include "engine/scan/scan_file.h"
#include "engine/scan/term_table.h"
#include "engine/source/source_reader.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

// The pool hands the slots over in file order whatever order its workers finish them in: a
// first file far larger than the others is still the first one handed, and every slot holds the
// records of its own file, for one worker (the waiting thread) and for several.
TEST(ScanPool, HandsEachFilesRecordsOverInFileOrder) {
  test::TempDir dir;
  std::vector<std::string> names;
  std::vector<uint64_t> lines;
  for (int f = 0; f < 24; ++f) {
    const std::string name = dir / ("F" + std::to_string(f) + ".CBL");
    const int count = f == 0 ? 20000 : 1 + f;
    std::ofstream out(name, std::ios::binary);
    for (int i = 0; i < count; ++i) out << "MOVE DATE TO X" << f << ".\n";
    names.push_back(name);
    lines.push_back(static_cast<uint64_t>(count));
  }
  const TermTable table = TermTableOfLines({"DATE"});
  auto reading = SourceReading::Prepare("", 0);
  ASSERT_TRUE(reading);
  ScanRequest request;
  RunSettings settings = SettingsOf(request, table);
  settings.reading = &*reading;
  const LineMatcher matcher(table, settings.boxes);
  for (unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    ScanFeed feed(names, PiecesOf(names, {}, kDefaultChunkBytes));
    ScanPool pool(feed, nullptr, settings, matcher, workers, nullptr);
    for (size_t f = 0; f < names.size(); ++f) {
      Slot& slot = pool.Wait(f);
      EXPECT_EQ(slot.scan.lines, lines[f]) << f;
      EXPECT_EQ(slot.scan.hits, lines[f]) << f;
      // The heading names the file; its statistics record closes its records.
      EXPECT_NE(slot.records.report.find(names[f]), std::string::npos) << f;
      EXPECT_NE(slot.records.stats.find(names[f]), std::string::npos) << f;
      pool.Release(f);
    }
  }
}

}  // namespace
}  // namespace datehunt
