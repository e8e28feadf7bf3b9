// The parts of the assessment that the single page and the report folder's index both show: the
// facts of the run, the estimate, the charts and the filter box, with the links to a program's
// hits as each form makes them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/page/assessment.h"

namespace datehunt::page_parts {

// How a part names and links a program: the link to the hits of the program at an index of
// Assessment::programs, and, when NAMES is set, the name a chart shows of it (else the last part
// of its path), the whole path then in the bar's tooltip.
struct ProgramLinks {
  std::function<std::string(size_t)> href;
  const std::vector<std::string>* names = nullptr;
  // The link of an entry's line in the term index, by its index in Assessment::entries.
  std::function<std::string(size_t)> entry_href;
  // The charts list their bars in a table beside them instead of holding links themselves.
  bool links_beside = false;
};

// The programs that have hits to show, by file name: their indexes in Assessment::programs.
using ProgramsByName = std::unordered_map<std::string, size_t>;

// The line under a program's heading that tells what it gets from its copybooks, or which
// programs a copybook's hits reach; each program named that SECTIONS holds links to HREF of it.
void AppendCopybookNote(std::string& out, const Assessment& a, const ProgramView& p,
                        const ProgramsByName& sections,
                        const std::function<std::string(size_t)>& href);

// What the page says of a source in STATE, under its heading; empty when it is unchanged.
std::string StateNote(SourceState state);

// The facts of the scan, the warnings of what is out of step with it and the files it could not
// find, ending the page's header.
void AppendHeader(std::string& out, const Assessment& a);

// The estimate of the cost. With HITS_NOT_LINES, the row that counts every hit says so in its
// cells (hits, not lines), and the table sits in a box of its own that scrolls on a narrow screen.
void AppendEstimate(std::string& out, const Assessment& a, bool hits_not_lines = false);

// The three charts.
void AppendCharts(std::string& out, const Assessment& a, const ProgramLinks& links);

// The filter box over the programs: by part of a program's name (PLACEHOLDER, in the field,
// tells which part) and by entry.
void AppendFilter(std::string& out, const Assessment& a, std::string_view placeholder);

}  // namespace datehunt::page_parts
