// The options of the assessment's HTML page, as `report` and `assess` take them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/page/html_report.h"
#include "engine/page/report_folder.h"

namespace datehunt::batch {

struct HtmlOptions {
  std::string output;       // --html PATH (a page, or a folder: IsSinglePageName); empty: none
  std::string baseline;     // --baseline FILE
  std::string source_root;  // of the baseline's fingerprints: scan's --source-root
  uint64_t max_hits = kDefaultHtmlMaxHits;  // when max_hits_set; else the default of the form
  bool max_hits_set = false;

  // The limit of hits of the output asked for: the one given, else kDefaultHtmlMaxHits for the
  // page and none for the folder.
  uint64_t Limit() const {
    if (max_hits_set) return max_hits;
    return IsSinglePageName(output) ? kDefaultHtmlMaxHits : UINT64_MAX;
  }
};

}  // namespace datehunt::batch
