// The options of the assessment's HTML page, as `report` and `assess` take them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/page/html_report.h"

namespace datehunt::batch {

struct HtmlOptions {
  std::string output;       // --html FILE; empty: no page
  std::string baseline;     // --baseline FILE
  std::string source_root;  // of the baseline's fingerprints: scan's --source-root
  uint64_t max_hits = kDefaultHtmlMaxHits;
};

}  // namespace datehunt::batch
