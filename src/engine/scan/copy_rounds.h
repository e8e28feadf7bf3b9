// The scan of a run that follows COPY statements: the listed programs first, then round after
// round the copybooks the files of the round before include, each scanned once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan/copy_report.h"
#include "engine/scan/hit_stream.h"
#include "engine/scan/line_matcher.h"
#include "engine/scan/scan_file.h"
#include "engine/scan/scan_run.h"
#include "engine/source/copybook.h"

namespace datehunt {

// DONE gets each file's index among the names scanned, its name, its scan and its hits once its
// records are written.
using ScanDone = std::function<void(size_t, const std::string&, FileScan&, uint64_t)>;
// Scans NAMES in order, with WORKS (one for each name) when given, and writes their records;
// nullopt, or the early end of the run.
using ScanRoundFiles = std::function<std::optional<ScanEnd>(
    const std::vector<std::string>&, const std::vector<CopyWork>*, const ScanDone&)>;

// Scans the listed NAMES and the copybooks they include through SCAN_NAMES into A, and then
// matches once more the copybooks of the inclusions with REPLACING found only after their
// copybook was scanned (with MATCHER). FILES_LISTED is set to the files of the run: each listed
// file once, however often it is listed, and the copybooks found that are not listed.
// FOLDER_ERRORS: of each listed name, the error of a folder a walk could not read (none for a
// list). Nullopt, or the early end of the run.
std::optional<ScanEnd> ScanWithCopybooks(const CopybookOptions& options,
                                         const RunSettings& settings, ScanObserver& observer,
                                         const std::vector<std::string>& names,
                                         const std::vector<int>& folder_errors, CopyAttribution& a,
                                         const ScanRoundFiles& scan_names, uint64_t& files_listed,
                                         LineMatcher& matcher);

// The hits only under REPLACING, by the file and line of their COPY statement, and the figures
// of every program, handed to STREAM.
void StreamCopybookResults(const CopyAttribution& a, HitStream& stream);

}  // namespace datehunt
