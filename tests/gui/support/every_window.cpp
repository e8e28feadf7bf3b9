// Every window of the program, each made over a test's own data directory.
#include "gui/support/every_window.h"

#include <string>

#include "gui/app/main_window.h"
#include "gui/assess/export_dialog.h"
#include "gui/assess/stats_window.h"
#include "gui/assess/viewer_window.h"
#include "gui/dialogs/boolean_dialog.h"
#include "gui/dialogs/examples_window.h"
#include "gui/dialogs/help_window.h"
#include "gui/dialogs/multifile_dialog.h"
#include "gui/dialogs/options_dialog.h"
#include "gui/dialogs/term_noise_window.h"
#include "gui/dialogs/terms_dialog.h"
#include "gui/reports/hits_window.h"
#include "gui/reports/summary_window.h"
#include "gui/reports/warnings_window.h"
#include "gui/reports/xref_window.h"

namespace datehunt::test {

// Makes only the table; no window exists until a case's make is called, and the home comes in with
// that call, so one table can serve a fresh home for each window. REPORT must hold at least one
// file, because the DHWARN case reads its first element.
std::vector<WindowCase> EveryWindow(const std::vector<ReportFile>& report) {
  // The cases that need REPORT capture it by value: they run after this function has returned,
  // when the caller's vector may be gone.
  return {
      {"DATEHUNT", [](GuiHome& home) { return std::make_unique<MainWindow>(home.context); }},
      {"DHENTER",
       [](GuiHome& home) { return std::make_unique<TermsDialog>(home.context, nullptr); }},
      {"DHBOOLAN",
       [](GuiHome& home) { return std::make_unique<BooleanDialog>(home.context, nullptr); }},
      {"DHSAMPLE", [](GuiHome&) { return std::make_unique<ExamplesWindow>(nullptr); }},
      {"DHNOISE",
       [](GuiHome&) { return std::make_unique<TermNoiseWindow>(NoiseTable{}, 0, nullptr); }},
      {"DHFILE",
       [](GuiHome& home) { return std::make_unique<MultifileDialog>(home.context, nullptr); }},
      {"DHOPT",
       [](GuiHome& home) { return std::make_unique<OptionsDialog>(home.context, nullptr); }},
      {"DHHELP", [](GuiHome& home) { return std::make_unique<HelpWindow>(home.context, nullptr); }},
      {"DHSTAT",
       [](GuiHome& home) { return std::make_unique<StatsWindow>(home.context, nullptr); }},
      {"DHCODE",
       [](GuiHome& home) {
         // The source file and the pick that names it have to exist before the viewer is
         // constructed. Seven blanks put MOVE in column 8.
         const std::string source = home.temp / "PAY.CBL";
         WriteFile(source, "       MOVE WS-DATE TO X.\n");
         StoreHitPick(home.context.items, source, "0000001");
         return std::make_unique<ViewerWindow>(home.context, nullptr);
       }},
      {"DHEXPORT",
       [](GuiHome& home) { return std::make_unique<ExportDialog>(home.context, nullptr); }},
      {"DHXREF",
       [report](GuiHome& home) {
         // EXPECT rather than ASSERT, since a fatal assertion returns void and would not compile
         // in a lambda that returns a window. A failed run is recorded and the window is still
         // made.
         EXPECT_TRUE(RunReport(home, report, CrossReferenceJob).open_window);
         return std::make_unique<XrefWindow>(home.context, nullptr, [](QWidget*) {});
       }},
      {"DHSUM",
       [report](GuiHome& home) {
         const ReportRunOutcome outcome = RunReport(home, report, SummaryJob);
         // An outcome without a count becomes five zeros, set before the window is constructed.
         home.context.items.save_count = outcome.save_count.value_or("00000");
         return std::make_unique<SummaryWindow>(home.context, nullptr, [](QWidget*) {});
       }},
      {"DHHITS",
       [report](GuiHome& home) {
         // Unlike the two cases above, this one needs no run: the report text goes straight into
         // the data directory.
         WriteFile(home.File("scanprt.txt"), ScanReport(report));
         return std::make_unique<HitsWindow>(home.context, nullptr, [](QWidget*) { return 0; });
       }},
      {"DHWARN",
       [report](GuiHome&) {
         // A first file named PAY.CBL gives the single line " Copybook PAY.CBL not found", leading
         // blank included.
         return std::make_unique<WarningsWindow>(
             std::vector<std::string>{" Copybook " + report[0].name + " not found"}, nullptr);
       }},
  };
}

}  // namespace datehunt::test
