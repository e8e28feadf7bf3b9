// The files of the last scan, as its report names them: what a measure of the search terms
// reads when it is made "for the files of the last scan".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace datehunt {

// The file names of the "Report for " headings of the scan report at PATH, in report order,
// without trailing spaces (a name is as long as the heading kept it). Nothing when the report
// cannot be opened.
std::optional<std::vector<std::string>> FilesOfScanReport(const std::string& path);

}  // namespace datehunt
