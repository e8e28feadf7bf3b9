// The assessment as a report folder: the index and a page per program (report_folder_render.h),
// written one program at a time and put in place as one set with the run's other outputs.
#pragma once

#include <string>
#include <string_view>

#include "engine/page/html_report.h"
#include "engine/shell/result.h"

namespace datehunt {

// Whether NAME asks for the single page (it ends in ".html", in any case) rather than the folder.
bool IsSinglePageName(std::string_view name);

// Whether the folder DIR may take a report: it does not exist, is empty (but for what a report
// killed before it went in place leaves), or holds a report folder (its marker file). Else the
// error says why and what to name instead.
Status CheckReportFolder(const std::string& dir);

// Writes the report folder of the last scan of REQUEST.data_dir to REQUEST.output_path, as
// WriteHtmlReport writes the page (its refusal past max_hits, its cancel), creating the folder
// when it is missing, and first removing the temporary files that a killed report left in it. The
// source lines of one program are held at a time.
Result<HtmlReportEnd> WriteReportFolder(const HtmlReportRequest& request);

// Once a report folder's set is in place: removes the program pages in FOLDER that END, the
// report just written, has not (those of an earlier report of more programs).
void RemoveStaleProgramPages(const std::string& folder, const HtmlReportEnd& end);

}  // namespace datehunt
