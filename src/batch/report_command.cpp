// dhbatch report: the assessment of the last scan as one HTML page.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/command_registry.h"
#include "batch/data_dir_access.h"
#include "batch/html_options.h"
#include "batch/option_table.h"
#include "batch/report_steps.h"

namespace datehunt::batch {
namespace {

// Built at each call because the option lines come from the table; the synopsis above them is
// written by hand and must be kept in step with the kReport rows.
std::string ReportUsage() {
  return std::string(
             "usage: dhbatch [--data-dir DIR] report --html PATH [--baseline FILE]\n"
             "                                        [--source-root DIR] [--html-max-hits N]\n\n"
             "Writes the assessment of the last scan (its run record scanrun.txt and\n"
             "scanprt.txt, the cost factors of the last stats run) as one self-contained HTML\n"
             "page when PATH ends in .html: header, estimate, charts, program table, the hits\n"
             "of every program with the source lines around them, the term index and a filter\n"
             "box. Any other PATH gets a report folder, for an estate of any size: index.html\n"
             "(the run, the estimate, the charts, the table of programs, the term index) and a\n"
             "page per program, nothing fetched from outside the folder. The folder is created\n"
             "when missing; one that holds other files is refused with exit 2.\n\n"
             "Options:\n") +
         OptionsHelp(kReport);
}

// Help is answered before any argument is checked. The options are then parsed in full and the
// output path is checked, so a usage error is told before the data directory is touched.
int RunReport(const GlobalOptions& global, const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    PrintCommandHelp(ReportUsage());
    return kExitOk;
  }
  HtmlOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    // The other parts stay null, which holds because the call below asks for rows of the HTML
    // group alone.
    OptionTarget target{.html = &options};
    OptionParse parse = ParseOption(args, i, kReport, Fills::kHtml, target, error);
    if (parse == OptionParse::kError) return UsageError(error, ReportUsage());
    if (parse == OptionParse::kNotMine)
      return UsageError("unknown report argument " + args[i], ReportUsage());
  }
  if (options.output.empty()) return UsageError("report needs --html PATH", ReportUsage());
  // Any status but kExitOk becomes the command's exit status, with no page begun.
  if (const int usable = CheckHtmlOutput(options); usable != kExitOk) return usable;
  return WithDataDir(global, [&](const DataDir& dir) {
    HtmlReportEnd end;
    const int rc = WriteHtmlStep(dir, options, end);
    // END passes from the writing step to the telling step, which runs only when writing
    // succeeded; otherwise the write's own status is returned.
    return rc != kExitOk ? rc : TellHtmlStep(end, options);
  });
}

const CommandRegistrar kReport{
    {"report", "the assessment of the last scan as one HTML page", RunReport, 75}};

}  // namespace
}  // namespace datehunt::batch
