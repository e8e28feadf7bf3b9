/*
 * Indexes the hits of the scan report in one pass, without copying their lines. The report is
 * mapped into memory, and a hit keeps the offset and length of its line and the number of its
 * search entry. The pass carries state from line to line: a heading opens a file, a found line
 * sets the current entry, and a hit line is filed under both. The mapping belongs to the open file
 * inside the index, so text taken from it must not outlive the index.
 */
#include "gui/reports/hits_index.h"

#include <cstring>
#include <unordered_map>

#include "engine/formats/scan_report_layout.h"
#include "engine/formats/whole_names.h"
#include "engine/reports/scan_report.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"

namespace datehunt {

namespace sr = scan_report;

Result<std::unique_ptr<HitsIndex>> HitsIndex::Load(const std::string& data_dir) {
  std::unique_ptr<HitsIndex> index(new HitsIndex);
  const DataDir dir(data_dir);
  index->file_.setFileName(QFile::decodeName(QByteArray::fromStdString(dir.File(kScanReportFile))));
  if (!index->file_.open(QIODevice::ReadOnly)) return Error{std::string(kResultsInputMissing)};
  const qint64 size = index->file_.size();
  std::string_view bytes;
  // A mapping of zero bytes fails, so an empty report skips it and gives an index without files
  // instead of an error.
  if (size > 0) {
    const uchar* mapped = index->file_.map(0, size);
    if (mapped == nullptr) {
      return Error{"Cannot read " + dir.File(kScanReportFile) + ": " +
                   index->file_.errorString().toStdString()};
    }
    index->bytes_ = reinterpret_cast<const char*>(mapped);
    bytes = std::string_view(index->bytes_, static_cast<size_t>(size));
  }
  const WholeNames names = WholeNames::Load(data_dir);
  std::unordered_map<std::string, uint32_t> entry_ids;
  uint32_t entry = 0;
  bool have_entry = false;
  size_t heading_number = 0;  // of the next heading since the run title
  size_t from = 0;
  while (from < bytes.size()) {
    const size_t end = bytes.find('\n', from);
    // The last line may lack its newline. Adding 1 to npos would wrap to 0 and start the report
    // over, so the end of the bytes is taken instead.
    const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line =
        bytes.substr(from, (end == std::string_view::npos ? bytes.size() : end) - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    switch (ClassifyScanLine(line)) {
      case ScanLineKind::kFileHeading: {
        // A heading too short to reach the name column gives an empty name; substr would throw on
        // a start past the end.
        const std::string_view name =
            line.size() > sr::kFileNameAt ? line.substr(sr::kFileNameAt) : std::string_view();
        File& file = index->files_.emplace_back();
        file.name = names.size() > 0
                        ? std::string(names.Resolve(heading_number, name, sr::kFileNameWidth))
                        : std::string(TrimRight(name));
        // Hits are appended in report order, so a file's hits are the count entries from first on:
        // files with 2, 0 and 3 hits start at 0, 2 and 2. Dropping the empty one at the end moves
        // no hits, so these starts stay right.
        file.first = index->hits_.size();
        ++heading_number;
        // A hit that comes before this file's first found line must not inherit the entry of the
        // file above.
        have_entry = false;
        break;
      }
      case ScanLineKind::kFound: {
        std::string text(TrimRight(FoundEntryView(line)));
        // The number offered is the entry's future place in entries_, used only if the text is
        // new: DATE, YEAR, DATE give 0, 1, 0.
        auto [it, added] =
            entry_ids.try_emplace(text, static_cast<uint32_t>(index->entries_.size()));
        if (added) index->entries_.push_back(std::move(text));
        entry = it->second;
        have_entry = true;
        break;
      }
      case ScanLineKind::kHit:
        // A hit before any heading belongs to no file; the report never writes one.
        if (!index->files_.empty()) {
          if (!have_entry) {
            auto [it, added] =
                entry_ids.try_emplace("", static_cast<uint32_t>(index->entries_.size()));
            if (added) index->entries_.emplace_back();
            entry = it->second;
          }
          // The offset counts from the start of the report.
          index->hits_.push_back({static_cast<uint64_t>(from),
                                  static_cast<uint32_t>(std::min<size_t>(line.size(), UINT32_MAX)),
                                  entry});
          ++index->files_.back().count;
        }
        break;
      case ScanLineKind::kSkipped:
        // Heading numbers start again with each run: after a run of 3 files, the next run's first
        // heading is number 0, not 3.
        if (line.starts_with(sr::kRunTitle)) heading_number = 0;
        break;
      case ScanLineKind::kOther:
        break;
    }
    from = next;
  }
  // A file of no hits has nothing to show here.
  std::erase_if(index->files_, [](const File& file) { return file.count == 0; });
  return index;
}

// Cut from the report line at each call; the index stores no line numbers.
std::string HitsIndex::LineNumber(const Hit& hit) const {
  return HitLineNumber(Line(hit));
}

}  // namespace datehunt
