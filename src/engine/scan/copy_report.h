// What a scan that follows COPY statements learns of its files, and the copybook report made
// of it: for each copybook its hits and the programs that include it, directly or through other
// copybooks; for each program its own hits and the copybook hits it gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace datehunt {

struct CopyHit {
  uint64_t line = 0;
  uint32_t entry = 0;  // index in the term table
};

struct ScannedFile {
  std::string name;
  bool copybook = false;  // some COPY statement includes it
  uint64_t hits = 0;
  std::vector<CopyHit> hit_lines;
};

// A COPY statement of file INCLUDER that includes file COPYBOOK (indexes of
// CopyAttribution::files).
struct Inclusion {
  size_t includer = 0;
  size_t copybook = 0;
  uint64_t line = 0;
};

// A hit of a copybook's line that exists only under the REPLACING of one inclusion.
struct ReplacedHit {
  size_t inclusion = 0;  // index of CopyAttribution::inclusions
  uint64_t line = 0;     // the copybook's line
  uint32_t entry = 0;
};

struct CopyAttribution {
  std::vector<ScannedFile> files;  // in the order they were scanned
  std::vector<Inclusion> inclusions;
  std::vector<ReplacedHit> replaced;
};

struct CopyReport {
  std::string text;  // copyprt.txt
  std::string csv;   // copyprt.csv
};

// The copybook report of ATTRIBUTION; ENTRIES are the term table's entries.
CopyReport MakeCopyReport(const CopyAttribution& attribution,
                          const std::vector<std::string>& entries);

}  // namespace datehunt
