// The pages of the report folder: the index (the run, the estimate, the charts, the table of
// programs and the term index) and one page per program (its hits with the lines around them,
// its copybooks), all sharing one style sheet and the index one script, inside the folder.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/page/assessment.h"

namespace datehunt {

// The files of the folder, by their paths inside it.
inline constexpr std::string_view kReportIndexFile = "index.html";
inline constexpr std::string_view kReportStyleFile = "assets/datehunt.css";
inline constexpr std::string_view kReportScriptFile = "assets/index.js";
inline constexpr std::string_view kReportProgramsFolder = "programs";
// The file that marks a folder as a report folder, which a later report may replace.
inline constexpr std::string_view kReportMarkerFile = "datehunt-report.txt";

// The path inside the folder of the page of the program at INDEX of Assessment::programs.
std::string ProgramPagePath(size_t index);

// The index of A; NAMES: the names the charts and the table show, by program.
std::string RenderReportIndex(const Assessment& a, const std::vector<std::string>& names);

// The programs of A that have a page, by file name: their indexes in Assessment::programs.
std::unordered_map<std::string, size_t> ProgramsWithPages(const Assessment& a);

// The page of the program at INDEX of A, whose lines ProgramLines has read; BY_NAME: what
// ProgramsWithPages gives, for the links to its copybooks.
std::string RenderProgramPage(const Assessment& a, size_t index,
                              const std::vector<std::string>& names,
                              const std::unordered_map<std::string, size_t>& by_name);

// The style sheet, the index's script and the marker file's text.
std::string_view ReportStyle();
std::string_view ReportIndexScript();
std::string_view ReportMarkerText();

// What the term index says of ENTRY besides its hits: how it is searched when that is not as a
// plain word (a hyphen, a second word, a phrase); empty for a plain word.
std::string EntryExplanation(std::string_view entry, bool boolean_mode);

}  // namespace datehunt
