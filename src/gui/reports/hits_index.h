// The hits of the last scan by file, for the Hits window: scanprt.txt mapped into memory and
// indexed once (each file's whole name and hits, each hit's line in the report), so that a
// million hits are indexed in a fraction of a second and a hit's text is read only when shown.
#pragma once

#include <QFile>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shell/result.h"

namespace datehunt {

class HitsIndex {
 public:
  struct File {
    std::string name;    // whole, from the whole names of the scan where they agree
    uint64_t first = 0;  // its first hit in hits()
    uint64_t count = 0;  // its hits, in report order
  };
  struct Hit {
    uint64_t at = 0;     // where its text line starts in the report
    uint32_t size = 0;   // the text line's length, without its line end
    uint32_t entry = 0;  // the entry that found it, in entries()
  };

  // Indexes DATA_DIR/scanprt.txt; the "missing" message of the results display when it cannot be
  // opened. Files without hits are left out.
  static Result<std::unique_ptr<HitsIndex>> Load(const std::string& data_dir);

  const std::vector<File>& files() const { return files_; }
  const std::vector<Hit>& hits() const { return hits_; }
  // The entries that found the hits, without trailing spaces.
  const std::vector<std::string>& entries() const { return entries_; }
  // The whole text line of HIT as the report holds it: six digits, two spaces, the line.
  std::string_view Line(const Hit& hit) const {
    return std::string_view(bytes_ + hit.at, hit.size);
  }
  // HIT's line number in its file (7 digits, as the viewer takes it).
  std::string LineNumber(const Hit& hit) const;

 private:
  HitsIndex() = default;

  QFile file_;
  const char* bytes_ = "";
  std::vector<File> files_;
  std::vector<Hit> hits_;
  std::vector<std::string> entries_;
};

}  // namespace datehunt
