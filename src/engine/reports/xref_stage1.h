// The cross reference's first stage: the hits of scanprt.txt in the order of the report, each
// with the reference and the file name that its map record holds, handed to a sink block by block.
// The report is read in large blocks of whole lines, parsed on worker threads (or on the calling
// thread) and joined in file order; what becomes of the records is the sink's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/whole_names.h"
#include "engine/shell/result.h"

namespace datehunt {

// A reference as its records hold it: the term's first 50 characters padded to 80.
struct MapReference {
  std::string padded;
  uint32_t id = 0;  // the sink's id for it
};

// A file as its records hold it: the first 80 characters of the heading's name padded to 120,
// and the number in scan order of the first file of its whole name (SortedMap::kNoNumber when
// the whole names do not tell).
struct MapFile {
  std::string padded;
  size_t trimmed_size = 0;  // without trailing spaces, as map.txt writes it
  uint64_t number = 0;
  uint32_t id = 0;  // the sink's id for it

  std::string_view trimmed() const { return std::string_view(padded).substr(0, trimmed_size); }
};

// One hit of a block: its reference and file as indexes into the block's lists, and its line
// number's value (below 1,000,000: a hit line's six digits).
struct MapHit {
  uint32_t reference;
  uint32_t file;
  uint32_t line;
};

// The hits of one block, in report order. Index 0 of each list is the reference or file that the
// block starts with, the last one of the blocks before it (blank before the first heading and
// the first "Found" line). The lists hold each reference and file and, beside them, their ids.
struct MapHits {
  const std::vector<MapHit>& hits;
  const std::vector<const MapReference*>& references;
  const std::vector<uint32_t>& reference_ids;
  const std::vector<MapFile>& files;
  const std::vector<uint32_t>& file_ids;
};

// Where the first stage hands its records. Called on the thread that runs the stage only.
class MapRecordSink {
 public:
  virtual ~MapRecordSink() = default;
  // The sink's id of a reference (once for each distinct one) and of a file (once a heading).
  virtual uint32_t ReferenceId(std::string_view padded) = 0;
  virtual uint32_t FileId(std::string_view padded, uint64_t number) = 0;
  virtual void Take(const MapHits& block) = 0;
  // Asked after each block: true stops the stage, which then returns nothing.
  virtual bool GaveUp() const { return false; }
};

// scanprt.txt, open for the first stage.
class MapRecordReader {
 public:
  explicit MapRecordReader(const std::string& report_path);
  ~MapRecordReader();
  MapRecordReader(const MapRecordReader&) = delete;
  MapRecordReader& operator=(const MapRecordReader&) = delete;

  // False when the report could not be opened.
  bool ok() const;

  // Reads the report to its end and hands its hits to SINK. THREADS is the most worker threads
  // that parse blocks (no more are started than the report has blocks; 0, or none to be had,
  // parses each block on the calling thread, one block in memory at a time). NAMES numbers the
  // files. Returns the number of hits; the error naming scanprt.txt of a read that failed;
  // nothing when SINK gave up. Once only. std::bad_alloc and the SINK's exceptions pass through.
  std::optional<Result<uint64_t>> Read(const WholeNames& names, size_t threads,
                                       MapRecordSink& sink);

 private:
  class BlockReader;
  std::unique_ptr<BlockReader> blocks_;
};

// The number of parse threads worth having on this machine.
size_t MapParseThreads();

}  // namespace datehunt
