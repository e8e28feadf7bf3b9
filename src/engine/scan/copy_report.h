// What a scan that follows COPY statements learns of its files, and the copybook report made
// of it: for each copybook its hits and the programs that include it, directly or through other
// copybooks; for each program its own hits and the copybook hits it gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scan/hit.h"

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
  std::string text;  // the copybook line's program text after the replacement
  Hit hit;           // its words, in TEXT
};

// A hit of a copybook's line that the REPLACING of one inclusion (or the REPLACE statements in
// force at it) takes away.
struct DeletedHit {
  size_t inclusion = 0;  // index of CopyAttribution::inclusions
  uint64_t line = 0;     // the copybook's line
  uint32_t entry = 0;
};

struct CopyAttribution {
  std::vector<ScannedFile> files;  // in the order they were scanned
  std::vector<Inclusion> inclusions;
  std::vector<ReplacedHit> replaced;
  std::vector<DeletedHit> deleted;
};

// The files each file reaches through its COPY statements, directly or through other
// copybooks, and the programs (files no COPY includes) each copybook is reached from, in the
// order of the scan.
struct CopyReach {
  std::vector<std::vector<size_t>> reached;      // for each program, in the order first reached
  std::vector<std::vector<size_t>> programs_of;  // for each copybook
};
CopyReach ReachOf(const CopyAttribution& attribution);

// What one program gets: its own hits and hit lines, those of every copybook it reaches (each
// copybook once, however often it is included, without the hits its REPLACING takes away) and
// the hits that exist only under the REPLACING of a COPY in the program or in a copybook it
// reaches.
struct ProgramCopyFigures {
  size_t file = 0;  // index of CopyAttribution::files
  uint64_t hits = 0;
  uint64_t distinct_lines = 0;
  uint64_t copybook_hits = 0;
  uint64_t replaced_hits = 0;
  // The copybook lines that hold a hit for the program: its copybooks' hit lines and the lines
  // of its replaced hits, each (copybook, line) once.
  uint64_t copybook_distinct_lines = 0;
};

// The figures of every program of ATTRIBUTION, in the order of the scan.
std::vector<ProgramCopyFigures> ProgramFigures(const CopyAttribution& attribution,
                                               const CopyReach& reach);

struct CopyReport {
  std::string text;  // copyprt.txt
  std::string csv;   // copyprt.csv
};

// The copybook report of ATTRIBUTION; ENTRIES are the term table's entries.
CopyReport MakeCopyReport(const CopyAttribution& attribution,
                          const std::vector<std::string>& entries);

}  // namespace datehunt
