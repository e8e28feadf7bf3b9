// Helpers of the set-up window tests over the shared window-test helpers: a scan over what the
// windows saved.
#pragma once

#include <string>
#include <vector>

#include "engine/scan/scan_run.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "gui/support/gui_test_support.h"

namespace datehunt::test {

// One hit of the scan report: the search entry and the line number it hit.
struct Hit {
  std::string entry;
  int line = 0;
  bool operator==(const Hit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Hit& hit) {
  return out << "{" << hit.entry << ", " << hit.line << "}";
}

// What a scan finds now: it runs over the data directory of HOME with the options in its shared
// items, on SINGLE_FILE or (when blank) on the files of scan.txt.
struct ScanResult {
  ScanEnd end = ScanEnd::kError;
  std::vector<std::string> files;  // the "Report for" names, in order
  std::vector<Hit> hits;
  std::vector<std::string> messages;
};

inline ScanResult Scan(GuiHome& home, const std::string& single_file = {}) {
  struct Observer : ScanObserver {
    void Message(std::string_view text, std::string_view) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
  } observer;
  const GuiContext& context = home.context;
  ScanRequest request;
  request.data_dir = context.data_dir.root().string();
  request.single_file = single_file;
  request.comment_column = context.items.CommentColumn();
  request.comment_code = context.items.CommentCode();
  request.from_environment_division = context.items.FromEnvironmentDivision();
  request.source = context.source;
  request.copybooks = context.copybooks;
  ScanResult result;
  result.end = ScanRun(request, observer);
  result.messages = observer.messages;
  const std::vector<std::string> report = ReadListFile(home.File(kScanReportFile));
  for (size_t k = 0; k < report.size(); ++k) {
    const std::string& line = report[k];
    if (line.rfind("Report for ", 0) == 0) result.files.emplace_back(TrimRight(line.substr(11)));
    if (line.rfind("Found --> ", 0) == 0 && k + 1 < report.size()) {
      result.hits.push_back(
          {std::string(TrimRight(line.substr(10))), std::stoi(report[k + 1].substr(0, 6))});
    }
  }
  return result;
}

}  // namespace datehunt::test
