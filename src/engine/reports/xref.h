// The cross-reference run: stage 1 turns scanprt.txt into map.txt (one record per hit and a count
// record), DHMAP sorts it into sortmap.txt by term, file name and line number and writes the
// printable mapprt.txt and the comma-delimited mapprt.csv (layouts in engine/formats).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reports/report_observer.h"
#include "engine/shell/result.h"

namespace datehunt {

inline constexpr std::string_view kXrefStartLine = "Start XREF processing";
inline constexpr std::string_view kXrefAlsoLine = "XREF report can also be found in mapprt.txt";
// The front end adds this line once the cross-reference window has been closed.
inline constexpr std::string_view kXrefEndLine = "End XREF Processing";
inline constexpr std::string_view kFileInUse = "File in use. Try later.";
inline constexpr std::string_view kSortFailed = "Not enough memory for sort. Reboot and retry.";

struct XrefTotals {
  uint64_t hits = 0;  // hit records with a reference: those the two reports list
  // Hit records per reference (the term's first 50 characters, trailing spaces cut), most first;
  // ties in reference order.
  std::vector<std::pair<std::string, uint64_t>> hits_per_reference;
};

// Stage 1: reads DATA_DIR/scanprt.txt and replaces DATA_DIR/map.txt, parsing the report on the
// calling thread. The error is the "missing" message when the report cannot be opened, and then
// no file is changed. Returns the number of hit records.
Result<uint64_t> XrefStage1(const std::string& data_dir);

// The sort of DHMAP alone: the records of MAP_PATH ascending by reference (1-80), file name
// (88-207) and line number (81-87), compared as unsigned characters, written to OUT_PATH, which
// is replaced only when complete. Memory grows with the number of records (8 bytes each) and the
// number of distinct references and file names, never with the size of the records. The error
// names MAP_PATH when it cannot be read.
Result<XrefTotals> SortMapFile(const std::string& map_path, const std::string& out_path);

// DHMAP: sorts DATA_DIR/map.txt into sortmap.txt and writes mapprt.txt and mapprt.csv. On any
// failure the three files keep their earlier content.
Result<XrefTotals> DhMap(const std::string& data_dir, ReportObserver& observer);

// Both stages, with the run's progress lines (all but kXrefEndLine). Faster than XrefStage1 and
// DhMap one after the other: stage 1 (the same one, on several threads) hands its records to the
// sort in memory in report order instead of DHMAP reading map.txt back, and map.txt is written
// from them beside the three sorted files. When memory runs short for that, or the records have
// too many names to keep their order, map.txt is written as the records come (on this thread
// alone when memory ran short) and the sort reads it back if it must. The same bytes as the two
// one after the other whichever way it goes.
// On an error the progress lines sent so far stand and the message is the error's. When the
// observer is Cancelled() after stage 1, the run returns empty totals and the four files keep
// their earlier content (they are one set).
Result<XrefTotals> XrefRun(const std::string& data_dir, ReportObserver& observer);

}  // namespace datehunt
