// The main window DATEHUNT: the menu from which every function is reached, the single-file pick,
// the fuzzy check boxes, the print buttons and the result list LIST1.
//
// One handler per menu item; those that open another window are one or two lines each:
// OnSearchTerms (MENU10, DHENTER), OnAdvancedSearch (MENU12, DHBOOLAN), OnOptions (MENU16, DHOPT),
// OnExport (MENU18, DHEXPORT), OnAssessmentPage (MENU19, the HTML page in the browser),
// OnStatistics (MENU13, DHSTAT), OnHelp (MENU11, DHHELP), OnWarnings (MENU20, DHWARN),
// OnHits (MENU21, DHHITS), OnMultifileScan (PUSH2, DHFILE),
// OnCrossReference (MENU14, DHXREF), OnSummarize (MENU15, DHSUM). Long runs (Scan, Cross Reference,
// Summarize, the assessment page) go through RunInWorker.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/forms.h"
#include "gui/app/gui_context.h"
#include "gui/app/worker_run.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace datehunt {

class DirBox;
class DriveBox;
class FileBox;
struct ReportRunOutcome;
struct ScanRequest;

// The status line's account of what a Scan of REQUEST would use: the single file or the files of
// scan.txt, the terms or phrases of user.txt, the comment column and code, the ENVIRONMENT
// DIVISION switch, the fuzzy boxes, the source format and the copybook folders.
QString NextScanStatus(const ScanRequest& request);

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Opens the window: DIR1 one level above the current directory, the shared items of CONTEXT at
  // their start values.
  explicit MainWindow(GuiContext& context, QWidget* parent = nullptr);
  ~MainWindow() override;

  GuiContext& context() { return context_; }
  LineList* list() { return list_; }

  // Runs JOB on a worker thread: the five run commands are disabled, the progress bar and Cancel
  // show, LIST1 gets the job's lines as they come and the window takes no other input. At the end
  // the five commands are enabled again and ON_END runs on this thread. False, and nothing
  // starts, while another run lasts.
  bool RunInWorker(RunJob job, std::function<void(RunEnd)> on_end = {});
  bool running() const { return run_ != nullptr; }
  // Stops the current run at its next line.
  void CancelRun();

  // The scan request that "&Scan" would start now.
  ScanRequest BuildScanRequest() const;

 protected:
  // Closing while a run lasts stops the run; the window closes when it has ended.
  void closeEvent(QCloseEvent* event) override;
  // Escape stops a run that is going.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenu();
  void BuildControls();

  // The status line: what the next Scan will use.
  void UpdateStatus();
  void OnSearchTerms();
  void OnAdvancedSearch();
  void OnOptions();
  void OnScan();
  void OnResults();
  void OnExport();
  void OnAssessmentPage();
  // Hands the written PAGE to the browser; a browser that cannot start is told in a message box.
  void OpenAssessmentPage(const std::string& page);
  void OnStatistics();
  void OnCrossReference();
  void OnSummarize();
  void OnHelp();
  // Report > Warnings: the warnings of the last scan in DHWARN.
  void OnWarnings();
  // Report > Hits: the hits of the last scan by file in DHHITS.
  void OnHits();
  void OnMultifileScan();
  void OnListDoubleClick(int row);
  void OnFuzzyClick(int clicked);
  void OnPrint(QPageLayout::Orientation orientation);

  void SetRunCommandsEnabled(bool enabled);
  // The end of a cross-reference or summary run on this thread: its table window, then its last
  // LIST1 line.
  template <typename TableWindow>
  void FinishReportRun(const ReportRunOutcome& outcome);

  GuiContext& context_;

  QAction* scan_ = nullptr;             // MENU2
  QMenu* report_ = nullptr;             // MENU9
  QAction* statistics_ = nullptr;       // MENU13
  QAction* cross_reference_ = nullptr;  // MENU14
  QAction* summarize_ = nullptr;        // MENU15

  std::vector<QWidget*> inputs_;  // what takes no input while a run lasts
  QLineEdit* user_ = nullptr;
  DriveBox* drive_ = nullptr;
  DirBox* dir_ = nullptr;
  FileBox* file_ = nullptr;
  LineList* list_ = nullptr;
  std::array<QCheckBox*, 4> fuzzy_{};
  QToolButton* print_portrait_ = nullptr;
  QToolButton* print_landscape_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;  // STATUS1
  QPushButton* cancel_ = nullptr;

  std::vector<std::string> warnings_;  // of the last scan, as it told them
  std::unique_ptr<WorkerRun> run_;
  bool close_after_run_ = false;  // the window was closed while a run lasted
};

}  // namespace datehunt
