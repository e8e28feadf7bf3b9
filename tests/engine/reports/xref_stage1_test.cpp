// The cross reference's first stage alone: the records it hands its sink, whatever the number of
// parse threads, and a sink that gives up.
#include "engine/reports/xref_stage1.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/reports/map_sort.h"
#include "engine/shell/fixed_text.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

using test::TempDir;
using test::WriteFile;

// Every record as map.txt would hold it (trailing spaces of the file name cut), with the ids the
// sink gave and the file's number.
class Recording final : public MapRecordSink {
 public:
  uint32_t ReferenceId(std::string_view padded) override {
    ids.push_back("R" + std::string(TrimRight(padded)));
    return static_cast<uint32_t>(ids.size());
  }
  uint32_t FileId(std::string_view padded, uint64_t number) override {
    ids.push_back("F" + std::string(TrimRight(padded)) + "#" + std::to_string(number));
    return static_cast<uint32_t>(ids.size());
  }
  void Take(const MapHits& block) override {
    ++blocks;
    for (const MapHit& h : block.hits) {
      const MapReference& reference = *block.references[h.reference];
      const MapFile& file = block.files[h.file];
      EXPECT_EQ(reference.id, block.reference_ids[h.reference]);
      EXPECT_EQ(file.id, block.file_ids[h.file]);
      records.push_back(reference.padded + Digits(h.line, 7) + std::string(file.trimmed()) + " " +
                        ids[reference.id - 1] + " " + ids[file.id - 1]);
    }
  }
  bool GaveUp() const override { return give_up_after != 0 && blocks >= give_up_after; }

  std::vector<std::string> ids;  // by id - 1
  std::vector<std::string> records;
  size_t blocks = 0;
  size_t give_up_after = 0;  // blocks; 0: never
};

// A report of several blocks (2 MiB each), CR LF line ends: the term of the first "Found" line
// of files 0 to 99 and of 100 to 199 stands for more than a block, and so does file 150 with its
// 100,000 hits; from file 200 on, a "Found" line every 400 hits.
constexpr uint64_t kManyBlocksHits = 299 * 1200 + 100'000;
std::string ManyBlocks() {
  std::string report = "DATEHUNT: RESULTS OF SEARCH\r\n\r\n";
  for (int f = 0; f < 300; ++f) {
    report += "Report for DIR" + std::to_string(f % 5) + "/FILE" + std::to_string(f) + ".CBL\r\n";
    const int hits = f == 150 ? 100'000 : 1200;
    for (int h = 0; h < hits; ++h) {
      if (f < 200 ? h == 0 && f % 100 == 0 : h % 400 == 0) {
        report += "Found --> TERM" + std::to_string(f < 200 ? f / 100 : 2 + (f + h) % 17) + "\r\n";
      }
      report += Digits(static_cast<uint64_t>(h) * 7 + 1, 6) + "  MOVE DATE TO X\r\n\r\n";
    }
  }
  return report;
}

TEST(MapRecordReader, HandsTheSameRecordsInReportOrderWhateverTheThreadCount) {
  TempDir dir;
  WriteFile(dir / "scanprt.txt", ManyBlocks());
  std::vector<std::string> in_turn;
  for (size_t threads : {0, 1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    MapRecordReader reader(dir / "scanprt.txt");
    ASSERT_TRUE(reader.ok());
    Recording sink;
    std::optional<Result<uint64_t>> hits = reader.Read(WholeNames(), threads, sink);
    ASSERT_TRUE(hits.has_value());
    ASSERT_TRUE(hits->ok()) << hits->error().message;
    EXPECT_EQ(**hits, kManyBlocksHits);
    ASSERT_EQ(sink.records.size(), kManyBlocksHits);
    EXPECT_GT(sink.blocks, 4u);
    const std::string none = std::to_string(SortedMap::kNoNumber);
    EXPECT_EQ(sink.records.front(),
              Fit("TERM0", 80) + "0000001DIR0/FILE0.CBL RTERM0 FDIR0/FILE0.CBL#" + none);
    // The last hit of file 150 and of the report.
    EXPECT_EQ(sink.records[150 * 1200 + 100'000 - 1],
              Fit("TERM1", 80) + "0699994DIR0/FILE150.CBL RTERM1 FDIR0/FILE150.CBL#" + none);
    EXPECT_EQ(sink.records.back(),
              Fit("TERM13", 80) + "0008394DIR4/FILE299.CBL RTERM13 FDIR4/FILE299.CBL#" + none);
    if (threads == 0) {
      in_turn = sink.records;
    } else {
      EXPECT_TRUE(sink.records == in_turn);
    }
  }
}

TEST(MapRecordReader, ASinkThatGivesUpEndsTheStageWithNothing) {
  TempDir dir;
  WriteFile(dir / "scanprt.txt", ManyBlocks());
  for (size_t threads : {0, 4}) {
    SCOPED_TRACE(threads);
    MapRecordReader reader(dir / "scanprt.txt");
    Recording sink;
    sink.give_up_after = 1;
    EXPECT_FALSE(reader.Read(WholeNames(), threads, sink).has_value());
    EXPECT_EQ(sink.blocks, 1u);
  }
}

TEST(MapRecordReader, AMissingReportDoesNotOpen) {
  TempDir dir;
  EXPECT_FALSE(MapRecordReader(dir / "scanprt.txt").ok());
}

}  // namespace
}  // namespace datehunt
