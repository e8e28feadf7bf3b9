// The results view of the main window's list: "&Results" appends the scan report to LIST1, and a
// double-click on a hit line finds the file it belongs to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/reports/scan_report.h"
#include "engine/shell/result.h"
#include "gui/app/forms.h"

namespace datehunt {

// Appends every line of the scan report at PATH, blank lines included, to LIST as whole lines;
// the error "scanprt.txt input file is missing. Ending Run." when it cannot be opened, and then
// LIST is unchanged. A file heading whose name the report holds cut shows the file's whole name
// (from NAMES, the whole names of the last scan, where they agree with the heading).
Status AppendScanReport(const std::string& path, LineListModel& list,
                        const WholeNames& names = WholeNames());

// The hit of the line at ROW of LINES: nothing unless that line is a hit line with a file heading
// at or above it. The nearest heading counts, and its whole file name is taken: from NAMES, the
// whole names of the last scan, where they agree with the heading.
std::optional<HitLocation> PickHit(const std::vector<std::string>& lines, size_t row,
                                   const WholeNames& names = WholeNames());

}  // namespace datehunt
