/*
 * Builds the main window and turns its menu, file boxes and buttons into dialogs, prints and
 * background runs. The state of the controls and of the shared context_ goes into a ScanRequest,
 * which feeds both the status line and the scan itself. Scans, the cross reference, the summary
 * and the assessment page go through RunInWorker: it disables the inputs, runs the job on a worker
 * under the data directory's lock, shows its events in LIST1 and the progress bar, and restores
 * the controls before it calls the command's own end function. Results pass from worker to window
 * in a shared record that the job fills and the end function reads.
 */
#include "gui/app/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/page/html_report.h"
#include "engine/page/report_folder.h"
#include "engine/page/report_folder_render.h"
#include "engine/scan/scan_run.h"
#include "engine/scan/scan_warning.h"
#include "engine/scan/term_table.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/list_file.h"
#include "engine/shell/run_clock.h"
#include "gui/app/file_boxes.h"
#include "gui/app/program_start.h"
#include "gui/app/source_status.h"
#include "gui/assess/export_dialog.h"
#include "gui/assess/stats_window.h"
#include "gui/assess/viewer_window.h"
#include "gui/dialogs/boolean_dialog.h"
#include "gui/dialogs/help_window.h"
#include "gui/dialogs/multifile_dialog.h"
#include "gui/dialogs/options_dialog.h"
#include "gui/dialogs/terms_dialog.h"
#include "gui/reports/hits_window.h"
#include "gui/reports/report_runs.h"
#include "gui/reports/results.h"
#include "gui/reports/summary_window.h"
#include "gui/reports/warnings_window.h"
#include "gui/reports/xref_window.h"

namespace datehunt {

namespace {

constexpr char kReleaseLine[] = "DATEHUNT Release 1.0";
constexpr char kCancelledLine[] = "Scan cancelled.";
constexpr char kPageStartLine[] = "Start assessment page processing";
constexpr char kPageEndLine[] = "End assessment page processing";
constexpr char kPageCancelledLine[] = "Assessment page processing cancelled.";

// What a scan's end leaves for the window: its totals, the last counts it told and its warnings.
struct ScanEndCounts {
  // Stays as constructed until the scan calls Finished.
  ScanTotals totals;
  uint64_t files_done = 0;
  uint64_t files_total = 0;
  // The warning lines in the order they came, moved into the window's warnings_ when the run ends.
  std::vector<std::string> warnings;
};

// Carries the scan's events to the window through the run's sink.
class ScanToSink : public ScanObserver {
 public:
  // Both arguments are kept by reference, so they must outlive the scan: in OnScan the sink
  // belongs to the running job and the counts to a shared pointer that the job holds.
  ScanToSink(RunSink& sink, ScanEndCounts& end) : sink_(sink), end_(end) {}

  // Clearing before adding keeps LIST1 to the file now being scanned, with its name as the first
  // line.
  void FileStarted(std::string_view name) override {
    sink_.ListClear();
    sink_.ListAdd(std::string(name));
  }
  // A warning goes both to end_ and to LIST1. The text is copied into a string each time, because
  // a string_view does not own its characters and the sink's reader may come to them later.
  void Progress(std::string_view line) override {
    // LIST1 is cleared for each file; the warnings are kept for the window's list of them.
    if (IsScanWarning(line)) end_.warnings.emplace_back(line);
    sink_.ListAdd(std::string(line));
  }
  void Message(std::string_view text, std::string_view title) override {
    sink_.Message(std::string(text), std::string(title));
  }
  // The counts are stored before they are passed on, so that a cancelled scan can still say how
  // far it came, such as 3 of 10 files.
  void Counts(uint64_t files_done, uint64_t files_total, uint64_t lines) override {
    end_.files_done = files_done;
    end_.files_total = files_total;
    sink_.Counts(files_done, files_total, lines);
  }
  // The ScanEnd is ignored here because ScanRun also returns it, and OnScan's job converts that
  // value with ToRunEnd.
  void Finished(ScanEnd, const ScanTotals& totals) override { end_.totals = totals; }

 private:
  RunSink& sink_;
  ScanEndCounts& end_;
};

// The switch has no default, so a compiler can warn when ScanEnd gains a value. The return after
// it catches a value outside the enumerators and treats it as an error.
RunEnd ToRunEnd(ScanEnd end) {
  switch (end) {
    case ScanEnd::kNormal:
      return RunEnd::kNormal;
    case ScanEnd::kError:
      return RunEnd::kError;
    case ScanEnd::kCancelled:
      return RunEnd::kCancelled;
  }
  return RunEnd::kError;
}

// The action is a child of MENU, which therefore deletes it. Taking a plain QWidget lets the same
// helper serve the menu bar and the Report menu.
QAction* AddMenuAction(QWidget* menu, const QString& caption, const char* name) {
  auto* action = new QAction(caption, menu);
  action->setObjectName(QString::fromLatin1(name));
  menu->addAction(action);
  return action;
}

// The button has a picture and no caption, so its tip also becomes its accessible name.
QToolButton* MakeImageButton(const char* name, const QString& picture, const QString& tip,
                             QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(QIcon(ShippedPicture(picture)));
  button->setIconSize(QSize(32, 32));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  // The button that hides during a print keeps its place, so the printout shows the window as
  // it is laid out.
  QSizePolicy policy = button->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  button->setSizePolicy(policy);
  return button;
}

}  // namespace

// Describes REQUEST as one line, its parts joined by semicolons, such as "Next Scan: 3 files in
// scan.txt; 5 terms; no comment column; no fuzzy search" followed by the source options. The scan
// list and the search terms are read from the data directory anew with each call, so the line
// follows changes to those files.
QString NextScanStatus(const ScanRequest& request) {
  QStringList parts;
  const DataDir dir(request.data_dir);
  // A single file that is not blank takes precedence, and the scan list is then not read at all.
  if (!IsBlank(request.single_file)) {
    parts << QStringLiteral("Scan %1").arg(DisplayText(TrimRight(request.single_file)));
  } else {
    const std::vector<std::string> list = ReadListFile(dir.File(kScanListFile));
    // Blank lines do not count as files: a list of two names with an empty line between them gives
    // 2.
    const auto files = std::count_if(list.begin(), list.end(),
                                     [](const std::string& line) { return !IsBlank(line); });
    parts << QStringLiteral("%1 files in scan.txt").arg(files);
  }
  // A table that cannot be loaded is not reported as an error here; the line just says that there
  // are no search terms. Marker entries are left out of the count.
  if (Result<TermTable> table = LoadSearchTerms(dir.File(kUserFile)); table.ok()) {
    const auto entries = std::count_if(table->entries.begin(), table->entries.end(),
                                       [](const std::string& e) { return !IsMarkerEntry(e); });
    parts << (table->boolean_mode ? QStringLiteral("%1 phrases (boolean)")
                                  : QStringLiteral("%1 terms"))
                 .arg(entries);
  } else {
    parts << QStringLiteral("no search terms");
  }
  if (request.comment_column > 0) {
    // Exactly two bytes are read, so the code must hold at least two. Trimming drops the padding:
    // an asterisk and a blank show as the asterisk alone.
    const QString code = QString::fromLatin1(request.comment_code.data(), 2).trimmed();
    parts << QStringLiteral("comments: column %1, code %2").arg(request.comment_column).arg(code);
  } else {
    parts << QStringLiteral("no comment column");
  }
  if (request.from_environment_division) parts << QStringLiteral("from ENVIRONMENT DIVISION");
  // The request holds four independent flags, so more than one would be listed with blanks
  // between, though OnFuzzyClick leaves at most one box checked.
  QStringList fuzzy;
  if (request.fuzzy.constrained) fuzzy << QStringLiteral("constrained");
  if (request.fuzzy.pct75) fuzzy << QStringLiteral("75%");
  if (request.fuzzy.pct50) fuzzy << QStringLiteral("50%");
  if (request.fuzzy.pct25) fuzzy << QStringLiteral("25%");
  parts << (fuzzy.isEmpty() ? QStringLiteral("no fuzzy search")
                            : QStringLiteral("fuzzy %1").arg(fuzzy.join(u' ')));
  parts << SourceStatus(request.source, request.copybooks);
  return QStringLiteral("Next Scan: ") + parts.join(QStringLiteral("; "));
}

MainWindow::MainWindow(GuiContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context) {
  SetUpWindow(this, "DATEHUNT", QStringLiteral("DATEHUNT Modification Search and Assessment"));
  BuildMenu();
  BuildControls();

  dir_->SetPath(QStringLiteral(".."));
  // The file box takes its folder from the folder box, not from the same literal, so that both
  // show the same place.
  file_->SetPath(dir_->Path());
  // This record is shared with the dialogs through context_, so it gets its starting values before
  // any of them can be opened. The line number starts as seven zeros, the count as five, and the
  // short file name as zeros to its full width.
  SharedItems& items = context_.items;
  items.remarks = " ";
  items.comment_value = "  ";
  items.save_filename = std::string(SharedItems::kSaveFilenameWidth, '0');
  items.save_filename_full.clear();
  items.save_lineno = "0000000";
  items.save_count = "00000";
}

MainWindow::~MainWindow() = default;

// The actions kept in members are the ones that SetRunCommandsEnabled switches. The access keys on
// the bar (T, D, O, S, R, I, C, M, E, H) do not clash with those of the controls (N, V, L, F, U,
// A); a new caption must keep to that, or Alt with the letter becomes ambiguous.
void MainWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  connect(AddMenuAction(bar, QStringLiteral("Search &Terms"), "MENU10"), &QAction::triggered, this,
          &MainWindow::OnSearchTerms);
  connect(AddMenuAction(bar, QStringLiteral("A&dvanced Search"), "MENU12"), &QAction::triggered,
          this, &MainWindow::OnAdvancedSearch);
  connect(AddMenuAction(bar, QStringLiteral("&Options"), "MENU16"), &QAction::triggered, this,
          &MainWindow::OnOptions);
  scan_ = AddMenuAction(bar, QStringLiteral("&Scan"), "MENU2");
  connect(scan_, &QAction::triggered, this, &MainWindow::OnScan);
  report_ = bar->addMenu(QStringLiteral("&Report"));
  report_->setObjectName(QStringLiteral("MENU9"));
  // The bar shows the menu through a separate action object, which needs the name as well to be
  // found by it.
  report_->menuAction()->setObjectName(QStringLiteral("MENU9"));
  connect(AddMenuAction(report_, QStringLiteral("&Results"), "MENU17"), &QAction::triggered, this,
          &MainWindow::OnResults);
  connect(AddMenuAction(report_, QStringLiteral("E&xport"), "MENU18"), &QAction::triggered, this,
          &MainWindow::OnExport);
  connect(AddMenuAction(report_, QStringLiteral("&Assessment (HTML)"), "MENU19"),
          &QAction::triggered, this, &MainWindow::OnAssessmentPage);
  connect(AddMenuAction(report_, QStringLiteral("&Warnings"), "MENU20"), &QAction::triggered, this,
          &MainWindow::OnWarnings);
  connect(AddMenuAction(report_, QStringLiteral("&Hits"), "MENU21"), &QAction::triggered, this,
          &MainWindow::OnHits);
  statistics_ = AddMenuAction(bar, QStringLiteral("Stat&istics"), "MENU13");
  connect(statistics_, &QAction::triggered, this, &MainWindow::OnStatistics);
  cross_reference_ = AddMenuAction(bar, QStringLiteral("&Cross Reference"), "MENU14");
  connect(cross_reference_, &QAction::triggered, this, &MainWindow::OnCrossReference);
  summarize_ = AddMenuAction(bar, QStringLiteral("Su&mmarize"), "MENU15");
  connect(summarize_, &QAction::triggered, this, &MainWindow::OnSummarize);
  // Exit calls close(), so it takes the same path through closeEvent as the window's own close
  // button.
  connect(AddMenuAction(bar, QStringLiteral("&Exit"), "MENU3"), &QAction::triggered, this,
          &QWidget::close);
  connect(AddMenuAction(bar, QStringLiteral("&Help"), "MENU11"), &QAction::triggered, this,
          &MainWindow::OnHelp);
}

// Creates the controls, lays them out, then connects them. The status line is filled near the end
// because UpdateStatus reads USER and the fuzzy boxes and writes to status_, which must exist by
// then.
void MainWindow::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);

  user_ = new QLineEdit(central);
  user_->setObjectName(QStringLiteral("USER"));
  user_->setMaxLength(256);
  auto* user_label = new QLabel(QStringLiteral("SI&NGLE FILE TO SCAN:"), central);
  user_label->setObjectName(QStringLiteral("LABEL2"));
  // The buddy makes Alt+N move to the field, and SetAccessibleNames takes the field's name from
  // this label.
  user_label->setBuddy(user_);

  drive_ = new DriveBox("DRIVE1", central);
  dir_ = new DirBox("DIR1", central);
  file_ = new FileBox("FILE1", central);
  auto* drive_label = new QLabel(QStringLiteral("Dri&ve"), central);
  drive_label->setBuddy(drive_);
  auto* dir_label = new QLabel(QStringLiteral("Fo&lders"), central);
  dir_label->setBuddy(dir_);
  auto* file_label = new QLabel(QStringLiteral("&Files"), central);
  file_label->setBuddy(file_);

  list_ = new LineList("LIST1", central);
  list_->setAccessibleName(QStringLiteral("Progress and results"));
  // In a fixed-pitch font the letter M is as wide as any other character, so 64 of them measure
  // the text of kListWidth characters; 24 pixels are added to that.
  list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QString(kListWidth, u'M')) + 24);
  auto* multifile = MakeButton(QStringLiteral("M&ULTIFILE SCAN"), "PUSH2", central);

  // The date is worked out once, in local time, so a window left open past midnight keeps the day
  // it was opened with.
  auto* date = new QDateEdit(QDateTime::fromSecsSinceEpoch(RunTime()).date(), central);
  date->setObjectName(QStringLiteral("DATE1"));
  date->setReadOnly(true);
  date->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // Only a display: Tab would otherwise stop at each of its day, month and year.
  date->setFocusPolicy(Qt::NoFocus);
  auto* date_label = new QLabel(QStringLiteral("DATE"), central);
  date_label->setBuddy(date);

  auto* fuzzy = new QGroupBox(QStringLiteral("Fuzzy Search"), central);
  fuzzy->setObjectName(QStringLiteral("GROUP3"));
  auto* fuzzy_layout = new QHBoxLayout(fuzzy);
  const char* const fuzzy_names[] = {"CHECK1", "CHECK2", "CHECK3", "CHECK4"};
  const QString fuzzy_captions[] = {QStringLiteral("Constrained Search"), QStringLiteral("75%"),
                                    QStringLiteral("50%"), QStringLiteral("25%")};
  for (int i = 0; i < 4; ++i) {
    fuzzy_[i] = new QCheckBox(fuzzy_captions[i], fuzzy);
    fuzzy_[i]->setObjectName(QString::fromLatin1(fuzzy_names[i]));
    fuzzy_layout->addWidget(fuzzy_[i]);
    // The clicked signal comes from the user's action and not from setChecked, so OnFuzzyClick can
    // clear the other boxes without being called again for them.
    connect(fuzzy_[i], &QCheckBox::clicked, this, [this, i] { OnFuzzyClick(i); });
  }

  print_portrait_ = MakeImageButton("IMBTN9", QStringLiteral("PORT.BMP"),
                                    QStringLiteral("Print portrait"), central);
  print_landscape_ = MakeImageButton("IMBTN10", QStringLiteral("LAND.BMP"),
                                     QStringLiteral("Print landscape"), central);
  auto* release = new QLabel(QString::fromLatin1(kReleaseLine), central);
  release->setObjectName(QStringLiteral("LABEL4"));
  auto* image = new QLabel(central);
  image->setObjectName(QStringLiteral("IMAGE3"));
  image->setAccessibleName(QStringLiteral("DATEHUNT picture"));
  // A picture in the data directory comes first. When it is missing or cannot be read the pixmap
  // is null, and the built-in copy is shown instead.
  QPixmap picture(context_.File(kPictureFile));
  image->setPixmap(picture.isNull() ? ShippedPicture(QStringLiteral("DATEHUNT.BMP")) : picture);

  auto* top = new QHBoxLayout;
  top->addWidget(user_label);
  top->addWidget(user_, 1);
  top->addSpacing(16);
  top->addWidget(date_label);
  top->addWidget(date);

  auto* pick = new QVBoxLayout;
  pick->addWidget(drive_label);
  pick->addWidget(drive_);
  pick->addWidget(dir_label);
  pick->addWidget(dir_->MakePathLabel("PATH1", central));
  pick->addWidget(dir_, 1);
  pick->addWidget(file_label);
  pick->addWidget(file_, 1);
  pick->addWidget(multifile);

  auto* middle = new QHBoxLayout;
  // Spare width is shared one part to three, so LIST1 gains most when the window grows.
  middle->addLayout(pick, 1);
  middle->addWidget(list_, 3);

  auto* bottom = new QHBoxLayout;
  fuzzy->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  bottom->addWidget(fuzzy, 0, Qt::AlignVCenter);
  bottom->addStretch(1);
  bottom->addWidget(image);
  bottom->addWidget(release);
  bottom->addWidget(print_portrait_);
  bottom->addWidget(print_landscape_);

  auto* layout = new QVBoxLayout(central);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("PROGRESS"));
  progress_->setMinimumWidth(280);
  progress_->hide();
  cancel_ = MakeButton(QStringLiteral("C&ancel"), "CANCEL", this);
  cancel_->hide();
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("STATUS1"));
  status_->setAccessibleName(QStringLiteral("Status"));
  statusBar()->addWidget(status_, 1);
  // Permanent widgets are not covered by showMessage, so the progress bar and Cancel stay in view
  // while a temporary message hides the status text.
  statusBar()->addPermanentWidget(progress_);
  statusBar()->addPermanentWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, &MainWindow::CancelRun);

  // The folder box must move first, because the file box is then set to the path it reports.
  connect(drive_, &DriveBox::DriveChanged, this, [this](const QString& root) {
    dir_->SetPath(root);
    file_->SetPath(dir_->Path());
  });
  // The entry goes into USER, the field that BuildScanRequest reads, just as a picked file's name
  // does below. Setting the text emits textChanged, which renews the status line.
  connect(dir_, &DirBox::Moved, this, [this](const QString& entry) {
    file_->SetPath(dir_->Path());
    user_->setText(entry);
  });
  connect(file_, &FileBox::Picked, this, [this](const QString& name) { user_->setText(name); });
  connect(multifile, &QPushButton::clicked, this, &MainWindow::OnMultifileScan);
  connect(list_, &LineList::ItemActivated, this, &MainWindow::OnListDoubleClick);
  connect(print_portrait_, &QToolButton::clicked, this, [this] { OnPrint(QPageLayout::Portrait); });
  connect(print_landscape_, &QToolButton::clicked, this,
          [this] { OnPrint(QPageLayout::Landscape); });

  const std::vector<QWidget*> form_order = {
      user_,     drive_,    dir_,      file_,     multifile,       list_,
      fuzzy_[0], fuzzy_[1], fuzzy_[2], fuzzy_[3], print_portrait_, print_landscape_};
  // Each call places the second control right after the first, so the pairs have to be linked from
  // front to back to give one chain.
  for (size_t i = 1; i < form_order.size(); ++i) setTabOrder(form_order[i - 1], form_order[i]);
  // Disabled while a run lasts. The group box stands for its four check boxes, since disabling a
  // parent disables its children. LIST1 is left out so that it can be scrolled during a run, which
  // is why OnListDoubleClick checks for a run itself.
  inputs_ = {user_, drive_, dir_, file_, multifile, fuzzy, print_portrait_, print_landscape_};
  connect(user_, &QLineEdit::textChanged, this, &MainWindow::UpdateStatus);
  // Unlike clicked, toggled also fires when the program changes a box, so the status line follows
  // the clearing done by OnFuzzyClick and by the end of a scan.
  for (QCheckBox* box : fuzzy_) connect(box, &QCheckBox::toggled, this, &MainWindow::UpdateStatus);
  UpdateStatus();
  SetAccessibleNames(this);
  resize(980, 680);
}

// Uses the same request that OnScan would build at this moment, so the line and the scan cannot
// disagree about the controls.
void MainWindow::UpdateStatus() {
  status_->setText(NextScanStatus(BuildScanRequest()));
}

// The dialog blocks until it is closed. The status line is rebuilt afterwards whatever the user
// chose, because it draws on the shared context and on files in the data directory.
void MainWindow::OnSearchTerms() {
  TermsDialog(context_, this).exec();
  UpdateStatus();
}

void MainWindow::OnAdvancedSearch() {
  BooleanDialog(context_, this).exec();
  UpdateStatus();
}

void MainWindow::OnOptions() {
  OptionsDialog(context_, this).exec();
  UpdateStatus();
}

void MainWindow::OnExport() {
  ExportDialog(context_, this).exec();
}

void MainWindow::OnAssessmentPage() {
  // The report folder goes into the data directory, written on the worker with the data
  // directory's lock, as every long run is; its index opens in the browser.
  const std::string folder = context_.data_dir.File(kAssessmentFolder);
  const std::string page =
      context_.data_dir.File(std::string(kAssessmentFolder) + "/" + std::string(kReportIndexFile));
  // The job runs on the worker, so it captures copies of the paths and not the window. The end
  // function may use the window, since widgets belong to the GUI thread.
  RunInWorker(
      [data_dir = context_.data_dir.root().string(), folder](RunSink& sink) {
        sink.ListAdd(kPageStartLine);
        const Result<HtmlReportEnd> end =
            WriteHtmlReport({data_dir, folder, "", UINT64_MAX, "", sink.cancel()});
        if (!end.ok()) {
          sink.Message(end.error().message, std::string(kErrorTitle));
          return RunEnd::kError;
        }
        if (end->cancelled) {
          sink.ListAdd(kPageCancelledLine);
          return RunEnd::kCancelled;
        }
        if (end->refused) {
          sink.Message(HtmlLimitMessage(end->hits, kDefaultHtmlMaxHits, HtmlLimitAdvice::kWindow),
                       std::string(kErrorTitle));
          return RunEnd::kError;
        }
        // Reached only after a complete write, so a failed, cancelled or refused report removes no
        // pages here.
        RemoveStaleProgramPages(folder, *end);
        sink.ListAdd(kPageEndLine);
        return RunEnd::kNormal;
      },
      [this, page](RunEnd end) {
        if (end == RunEnd::kNormal) OpenAssessmentPage(page);
      });
}

void MainWindow::OpenAssessmentPage(const std::string& page) {
  // The page opens in the desktop's browser (or the program DATEHUNT_BROWSER names), started
  // as a program with the page as its one argument, never through a shell.
  const char* browser = std::getenv("DATEHUNT_BROWSER");
  // An empty DATEHUNT_BROWSER counts the same as an unset one.
  const std::string program = browser != nullptr && *browser != '\0' ? browser : "xdg-open";
  const std::optional<LaunchCommand> command = LaunchCommandFor(program, page);
  const QString shown = QFile::decodeName(QByteArray::fromStdString(page));
  const QString browser_name = QFile::decodeName(QByteArray::fromStdString(program));
  if (!command) {
    // The form of arg that takes several strings fills all places in one pass, so a path that
    // itself contains "%2" is shown unchanged.
    ShowMessage(this, QStringLiteral("The assessment page is written to %1, but %2 could not be "
                                     "started to open it.")
                          .arg(shown, browser_name));
    return;
  }
  statusBar()->showMessage(QStringLiteral("Assessment page written to %1").arg(shown));
  // The browser is watched for a moment: one that cannot start, or gives up at once, is reported
  // with its own words.
  StartAndWatch(*command, this, [this, shown, browser_name](const StartOutcome& how) {
    // This runs after the function has returned, hence the captured copies of both names. A start
    // that succeeds needs no further message.
    if (how.ok()) return;
    ShowMessage(this,
                QStringLiteral("The assessment page is written to %1, but %2")
                    .arg(shown, StartFailureText(browser_name, how)),
                windowTitle(),
                QStringLiteral("Open the page in a browser, or name the browser in "
                               "DATEHUNT_BROWSER."));
  });
}

void MainWindow::OnStatistics() {
  StatsWindow(context_, this).exec();
}

void MainWindow::OnHelp() {
  HelpWindow(context_, this).exec();
}

// Shows the warnings of the last scan that ended, whether it completed or was cancelled; the list
// is empty before the first one.
void MainWindow::OnWarnings() {
  WarningsWindow(warnings_, this).exec();
}

void MainWindow::OnHits() {
  HitsWindow(context_, this).exec();
}

void MainWindow::OnCrossReference() {
  // Shared by the job and the end function, so the record lives until both are done with it. The
  // job fills it and the end function reads it after the run.
  auto outcome = std::make_shared<ReportRunOutcome>();
  RunInWorker(CrossReferenceJob(context_.data_dir.root().string(), outcome),
              [this, outcome](RunEnd) { FinishReportRun<XrefWindow>(*outcome); });
}

void MainWindow::OnSummarize() {
  context_.items.save_count = "00000";
  auto outcome = std::make_shared<ReportRunOutcome>();
  RunInWorker(SummaryJob(context_.data_dir.root().string(), outcome), [this, outcome](RunEnd) {
    // Stored before the summary window opens, because that window receives context_. Without a
    // count from the run, the zeros set above remain.
    if (outcome->save_count) context_.items.save_count = *outcome->save_count;
    FinishReportRun<SummaryWindow>(*outcome);
  });
}

template <typename TableWindow>
void MainWindow::FinishReportRun(const ReportRunOutcome& outcome) {
  // The table window belongs to the run: the run commands stay disabled while it is open, and
  // the run's last line follows its closing.
  if (outcome.open_window) {
    // RunInWorker has just enabled these commands again before calling the end function, so they
    // must be disabled anew for as long as the table window is open.
    SetRunCommandsEnabled(false);
    TableWindow(context_, this).exec();
    SetRunCommandsEnabled(true);
  }
  if (!outcome.end_line.empty()) list_->ListAdd(outcome.end_line);
}

void MainWindow::OnMultifileScan() {
  // The Folders box stays where the user left it.
  MultifileDialog(context_, this).exec();
  UpdateStatus();
}

// Copies everything by value, so the worker never reads the controls or the shared record. The
// cancel flag is not set here; the job takes it from its sink.
ScanRequest MainWindow::BuildScanRequest() const {
  ScanRequest request;
  request.data_dir = context_.data_dir.root().string();
  request.single_file = QFile::encodeName(user_->text()).toStdString();
  request.comment_column = context_.items.CommentColumn();
  request.comment_code = context_.items.CommentCode();
  request.from_environment_division = context_.items.FromEnvironmentDivision();
  request.source = context_.source;
  request.copybooks = context_.copybooks;
  // The flags are filled by position, in the order of CHECK1 to CHECK4.
  request.fuzzy = {fuzzy_[0]->isChecked(), fuzzy_[1]->isChecked(), fuzzy_[2]->isChecked(),
                   fuzzy_[3]->isChecked()};
  request.jobs = DefaultScanJobs();
  return request;
}

void MainWindow::OnScan() {
  ScanRequest request = BuildScanRequest();
  // Set by the run before it ends, read once it has.
  auto counts = std::make_shared<ScanEndCounts>();
  const bool started = RunInWorker(
      [request, counts](RunSink& sink) mutable {
        // The lambda is mutable because it sets the flag in its own copy of the request; the copy
        // in OnScan stays as it was for the status line.
        request.cancel = sink.cancel();
        ScanToSink observer(sink, *counts);
        return ToRunEnd(ScanRun(request, observer));
      },
      [this, counts](RunEnd end) {
        // Replaces the previous scan's warnings, also when this scan found none.
        warnings_ = std::move(counts->warnings);
        if (end == RunEnd::kCancelled) list_->ListAdd(kCancelledLine);
        fuzzy_[0]->setChecked(false);
        // Writes the "Next Scan" line first. A normal or cancelled end then overwrites it, while a
        // failed scan leaves it standing; the warning count is appended to whichever text is
        // there, as in "3 files, 1200 lines, 7 hits; 2 warnings (Report > Warnings)".
        UpdateStatus();
        if (end == RunEnd::kNormal) {
          status_->setText(QStringLiteral("%1 files, %2 lines, %3 hits")
                               .arg(counts->totals.files_scanned)
                               .arg(counts->totals.lines)
                               .arg(counts->totals.hits));
        } else if (end == RunEnd::kCancelled) {
          status_->setText(QStringLiteral("Scan cancelled after %1 of %2 files; the previous "
                                          "reports are kept")
                               .arg(counts->files_done)
                               .arg(counts->files_total));
        }
        if (!warnings_.empty()) {
          status_->setText(
              status_->text() +
              (warnings_.size() == 1
                   ? QStringLiteral("; 1 warning (Report > Warnings)")
                   : QStringLiteral("; %1 warnings (Report > Warnings)").arg(warnings_.size())));
        }
      });
  // While the run lasts the status line tells what it scans, never an earlier run's totals.
  if (started) {
    // Swaps the prefix, so "Next Scan: 3 files in scan.txt" becomes "Scanning: 3 files in
    // scan.txt".
    const QString next = NextScanStatus(request);
    const QString prefix = QStringLiteral("Next Scan: ");
    status_->setText(QStringLiteral("Scanning: ") +
                     (next.startsWith(prefix) ? next.mid(prefix.size()) : next));
  }
}

void MainWindow::OnResults() {
  // Taken before the report is appended: with 10 lines already in the list, the first new row is
  // 10. The list is then scrolled to that row, unless nothing was added.
  const int first_new = list_->ListCount();
  const Status read = AppendScanReport(context_.data_dir.File(kScanReportFile), *list_->lines(),
                                       WholeNames::Load(context_.data_dir.root().string()));
  if (!read.ok()) {
    ShowMessage(this, QString::fromStdString(read.error().message));
    return;
  }
  if (first_new < list_->ListCount()) {
    list_->scrollTo(list_->model()->index(first_new, 0), QAbstractItemView::PositionAtTop);
  }
}

void MainWindow::OnListDoubleClick(int row) {
  if (running() || row < 0) return;
  const std::optional<HitLocation> pick =
      PickHit(list_->lines()->lines(), static_cast<size_t>(row),
              WholeNames::Load(context_.data_dir.root().string()));
  if (!pick) return;
  // The pick goes into the shared record before the viewer opens, because the viewer is given only
  // the context and the parent window.
  StoreHitPick(context_.items, pick->file_name, pick->line_number);
  OpenViewer(context_, this);
}

void MainWindow::OnFuzzyClick(int clicked) {
  // At most one strength: the clicked box keeps the state its click gave it, the others clear.
  for (int i = 0; i < 4; ++i) {
    if (i != clicked) fuzzy_[i]->setChecked(false);
  }
}

void MainWindow::OnPrint(QPageLayout::Orientation orientation) {
  // The button for the other orientation is hidden, so the printout shows the one that was
  // pressed.
  QToolButton* other = orientation == QPageLayout::Portrait ? print_landscape_ : print_portrait_;
  PrintAndConfirm(this, {other}, [&] {
    return PrintWindow(this, orientation, context_.PrintTargetFor(objectName()));
  });
}

// Disabling the Report menu's action closes off its whole submenu, including the results and the
// export.
void MainWindow::SetRunCommandsEnabled(bool enabled) {
  for (QAction* command :
       {scan_, report_->menuAction(), statistics_, cross_reference_, summarize_}) {
    command->setEnabled(enabled);
  }
}

// Returns false and changes nothing when a run is already on, else true once the new one has
// started. ON_END is called after the controls are usable again, and not at all when the window is
// waiting to close.
bool MainWindow::RunInWorker(RunJob job, std::function<void(RunEnd)> on_end) {
  if (running()) return false;
  SetRunCommandsEnabled(false);
  for (QWidget* input : inputs_) input->setEnabled(false);
  menuBar()->setEnabled(false);
  // A range of 0 to 0 makes the bar a busy indicator until the first counts with a total arrive.
  progress_->setRange(0, 0);
  progress_->show();
  cancel_->show();
  // The other inputs are now disabled, so the focus goes to the one button that can be used.
  cancel_->setFocus();

  RunView view;
  view.list_add = [this](std::vector<std::string> lines) {
    list_->lines()->Append(std::move(lines));
    list_->scrollToBottom();
  };
  view.list_clear = [this] { list_->ListClear(); };
  view.message = [this](const std::string& text, const std::string& title) {
    ShowMessage(this, QString::fromStdString(text), QString::fromStdString(title));
  };
  view.counts = [this](uint64_t done, uint64_t total, uint64_t lines) {
    // With no total yet there is nothing to measure against, so the busy indicator stays.
    if (total == 0) return;
    // The bar works with int, so larger values are cut to 1,000,000,000: a count of 3,000,000,000
    // is drawn as that, while the text beside it gives the true number.
    const auto capped = [](uint64_t value) {
      return static_cast<int>(std::min<uint64_t>(value, 1'000'000'000));
    };
    // The range comes before the value, because the bar ignores a value outside its current range.
    progress_->setRange(0, capped(total));
    progress_->setValue(capped(done));
    progress_->setFormat(
        QStringLiteral("%1 of %2 files, %3 lines").arg(done).arg(total).arg(lines));
  };
  view.finished = [this, on_end = std::move(on_end)](RunEnd end) {
    // The run object is deleted after this call has returned to its event loop.
    run_.release()->deleteLater();
    progress_->hide();
    cancel_->hide();
    menuBar()->setEnabled(true);
    for (QWidget* input : inputs_) input->setEnabled(true);
    SetRunCommandsEnabled(true);
    // The user asked to close during the run, so ON_END is skipped and no result window opens. The
    // close waits for the event loop, so that this callback has returned before it happens.
    if (close_after_run_) {
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    }
    if (on_end) on_end(end);
  };
  // Every run holds the data directory's lock from before it reads to after it has written; it
  // waits for it on the worker thread, so the window keeps painting.
  RunJob locked = [dir = context_.data_dir.root(), job = std::move(job)](RunSink& sink) {
    // The result is kept in a named variable so that the lock lasts until the job has returned; a
    // temporary would give it up before the job began.
    Result<DirLock> lock = LockDataDir(dir);
    if (!lock.ok()) {
      sink.Message(lock.error().message, std::string(kErrorTitle));
      return RunEnd::kError;
    }
    return job(sink);
  };
  run_ = std::make_unique<WorkerRun>(std::move(locked), std::move(view), this);
  // Started only after run_ is set, because the finished callback releases that pointer.
  run_->Start();
  return true;
}

// Only asks the run to stop. The controls come back through the finished callback once the job has
// returned.
void MainWindow::CancelRun() {
  if (run_) run_->Cancel();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && running()) {
    CancelRun();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// During a run the window refuses to close, cancels the run and remembers the wish; the finished
// callback then closes it. The run's callbacks use the window's controls, so it must not go away
// under them.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (running()) {
    close_after_run_ = true;
    CancelRun();
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace datehunt
