/*
 * Drives a real main window through its controls, found by object name, and checks what the user
 * sees and what lands in the data directory. The fixture gives each test its own data directory
 * and work folder; a scan test writes its terms and sources there, triggers a command and then
 * turns the event loop until the run ends. Runs go on a worker thread, so a test has to wait for
 * their lines and their end. Message boxes and dialogs are modal, so a ModalCloser has to exist
 * before the action that opens one. Window and tests share the SharedItems in home_.context.
 */
#include "gui/app/main_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <thread>

#include "engine/page/html_report.h"
#include "engine/scan/scan_run.h"
#include "engine/scan/term_table.h"
#include "engine/shell/dir_lock.h"
#include "engine/shell/fixed_text.h"
#include "gui/app/file_boxes.h"
#include "gui/assess/viewer_window.h"
#include "gui/support/gui_test_support.h"
#include "support/scan_report_builder.h"

namespace datehunt {
namespace {

using test::ModalCloser;
using test::WaitUntil;
using test::WriteFile;

// The commands that a run disables and its end enables again; the tests check them as one group,
// since a run that ends early must free all five too.
constexpr const char* kRunCommands[] = {"MENU2", "MENU9", "MENU13", "MENU14", "MENU15"};
constexpr char kHitText[] = "MOVE WS-DATE TO WS-OUT.";

// A main window over its own data directory, opened with the current directory at work/start in
// the test's directory, so that its boxes begin at work/. The current directory is restored after.
class MainWindowTest : public ::testing::Test {
 protected:
  // The current directory is saved first, because the body changes it for the whole process. The
  // folders and PAY.CBL have to be there before the window is built: its boxes read the current
  // directory when they open.
  MainWindowTest() : saved_cwd_(QDir::currentPath()) {
    work_ = home_.temp.path() / "work";
    std::filesystem::create_directories(work_ / "start");
    std::filesystem::create_directories(work_ / "src");
    WriteFile(work_ / "src" / "PAY.CBL", "       PROGRAM-ID. PAY.\n");
    QDir::setCurrent(QString::fromStdString((work_ / "start").string()));
    window_ = std::make_unique<MainWindow>(home_.context);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  // The window goes first, while home_ and its context are still alive, and the current directory
  // leaves the test's folder before home_ is destroyed.
  ~MainWindowTest() override {
    window_.reset();
    QDir::setCurrent(saved_cwd_);
  }

  // Searches the window's children at any depth by type and object name. A wrong name or type
  // fails the test with that name and gives null, as an ASSERT cannot be used in a function that
  // returns a value.
  template <typename T>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QAction* Command(const char* name) { return Find<QAction>(name); }
  void Trigger(const char* name) { Command(name)->trigger(); }
  std::vector<std::string> ListLines() { return window_->list()->lines()->lines(); }
  // Sends real mouse events to the viewport, where an item view takes them. The row is scrolled
  // into view first, since visualRect of a row outside the view would give a point that no click
  // can reach.
  void DoubleClickRow(QAbstractItemView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    view->setCurrentIndex(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  // A source file in the test's directory with a hit of DATE on line 2.
  std::string WriteSource(const std::string& name) {
    const std::string path = home_.temp / name;
    WriteFile(path, std::string("       IDENTIFICATION DIVISION.\n       ") + kHitText + "\n");
    return path;
  }
  bool AllRunCommandsEnabled() {
    for (const char* name : kRunCommands) {
      if (!Command(name)->isEnabled()) return false;
    }
    return true;
  }

  // Declared before window_, which is built from home_.context and so must not outlive it.
  test::GuiHome home_;
  std::filesystem::path work_;
  QString saved_cwd_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, OpensWithItsTitleMenuAndStartValues) {
  EXPECT_EQ(window_->objectName(), "DATEHUNT");
  EXPECT_EQ(window_->windowTitle(), "DATEHUNT Modification Search and Assessment");
  QStringList captions;
  for (QAction* action : window_->menuBar()->actions()) captions << action->text();
  EXPECT_EQ(captions,
            QStringList({"Search &Terms", "A&dvanced Search", "&Options", "&Scan", "&Report",
                         "Stat&istics", "&Cross Reference", "Su&mmarize", "&Exit", "&Help"}));
  QStringList report;
  for (QAction* action : Find<QMenu>("MENU9")->actions()) report << action->text();
  EXPECT_EQ(report,
            QStringList({"&Results", "E&xport", "&Assessment (HTML)", "&Warnings", "&Hits"}));
  EXPECT_TRUE(Find<QLineEdit>("USER")->text().isEmpty());

  const SharedItems& items = home_.context.items;
  // The start values are fixed-width text, not empty strings: 120 zeros for the file name, seven
  // for the line number, five for the count, and blanks for the other two.
  EXPECT_EQ(items.save_filename, std::string(120, '0'));
  EXPECT_EQ(items.save_lineno, "0000000");
  EXPECT_EQ(items.save_count, "00000");
  EXPECT_EQ(items.comment_value, "  ");
  EXPECT_EQ(items.remarks, " ");
  // The window was opened in work/start, so opening it moves the process itself up to work, and
  // DIR1 shows that same folder.
  EXPECT_EQ(QDir::currentPath().toStdString(), work_.string());
  EXPECT_EQ(Find<DirBox>("DIR1")->Path().toStdString(), work_.string());
}

TEST_F(MainWindowTest, FitsOnA1024By768Screen) {
  // Room for the window frame and a task bar.
  const QSize least = window_->minimumSizeHint();
  // The minimum size hint has to fit as well as the resized window: a layout that needs more than
  // 1000 by 700 could not be shrunk to the screen.
  EXPECT_LE(least.width(), 1000);
  EXPECT_LE(least.height(), 700);
  window_->resize(1000, 700);
  QTest::qWait(10);
  for (const char* name : {"IMBTN9", "IMBTN10", "CHECK4", "PUSH2", "USER"}) {
    QWidget* control = Find<QWidget>(name);
    // The control's position is relative to its own parent, so it is mapped to window coordinates
    // before the two rectangles are compared.
    const QRect in_window(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
    EXPECT_TRUE(window_->rect().contains(in_window)) << name;
  }
}

// Clicks go through the boxes in the given order and the last box clicked wins: 3, 2, 1 leaves
// only CHECK2 checked. A second click on the same box leaves none, so the boxes are not plain
// radio buttons.
TEST_F(MainWindowTest, FuzzyBoxesKeepAtMostOneChecked) {
  struct Case {
    std::vector<int> clicks;  // boxes 0..3 = CHECK1..CHECK4
    std::array<bool, 4> checked;
  };
  const std::vector<Case> cases = {
      {{1, 0}, {true, false, false, false}},      // 75% then Constrained: only Constrained
      {{1, 0, 0}, {false, false, false, false}},  // clicking the checked box clears it
      {{0, 3}, {false, false, false, true}},     {{3, 2, 1}, {false, true, false, false}},
      {{2}, {false, false, true, false}},
  };
  const char* const names[] = {"CHECK1", "CHECK2", "CHECK3", "CHECK4"};
  for (const Case& c : cases) {
    // The cases share one window, so each starts with all boxes cleared; otherwise the CHECK2 left
    // by one case would still be on in the next.
    for (const char* name : names) Find<QCheckBox>(name)->setChecked(false);
    for (int click : c.clicks) QTest::mouseClick(Find<QCheckBox>(names[click]), Qt::LeftButton);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Find<QCheckBox>(names[i])->isChecked(), c.checked[static_cast<size_t>(i)])
          << "case " << (&c - cases.data()) << " box " << names[i];
    }
  }
}

TEST_F(MainWindowTest, DirectoryAndFileBoxesPutTheirPickIntoUser) {
  auto* dir = Find<DirBox>("DIR1");
  auto* files = Find<FileBox>("FILE1");
  auto* user = Find<QLineEdit>("USER");
  const QList<QListWidgetItem*> src = dir->findItems("src", Qt::MatchExactly);
  ASSERT_EQ(src.size(), 1);
  // The row is looked up because its place depends on the other entries of work. Entering src has
  // three effects, checked below: the name goes into USER, the current directory changes, and
  // FILE1 lists the new folder.
  DoubleClickRow(dir, dir->row(src[0]));
  EXPECT_EQ(user->text(), "src");
  EXPECT_EQ(QDir::currentPath().toStdString(), (work_ / "src").string());
  ASSERT_EQ(files->FileCount(), 1);
  // FileItemAt counts from 1, while the row passed to DoubleClickRow below counts from 0; both
  // mean the one file in src.
  EXPECT_EQ(files->FileItemAt(1), "PAY.CBL");

  DoubleClickRow(files, 0);
  EXPECT_EQ(user->text(), "PAY.CBL");

  DoubleClickRow(dir, 0);  // ".."
  EXPECT_EQ(user->text(), "..");
  EXPECT_EQ(QDir::currentPath().toStdString(), work_.string());
}

TEST_F(MainWindowTest, MultifileScanKeepsTheFolderAndUser) {
  // Closes the file dialog each time it opens, so that the click on PUSH2 can return, and counts
  // the openings.
  ModalCloser closer("DHFILE");
  auto* user = Find<QLineEdit>("USER");
  user->setText("PAY.CBL");
  QTest::mouseClick(Find<QPushButton>("PUSH2"), Qt::LeftButton);
  EXPECT_EQ(Find<DirBox>("DIR1")->Path().toStdString(), work_.string());
  // Opened a second time so that a folder change that needs an earlier opening to show would be
  // caught too.
  QTest::mouseClick(Find<QPushButton>("PUSH2"), Qt::LeftButton);
  EXPECT_EQ(Find<DirBox>("DIR1")->Path().toStdString(), work_.string());
  EXPECT_EQ(closer.seen(), 2);
  EXPECT_EQ(user->text(), "PAY.CBL");
}

TEST_F(MainWindowTest, ScanFillsTheListAndEnablesTheCommandsAgain) {
  // The terms file is written before the scan is triggered, as the run reads its search terms from
  // it.
  WriteFile(home_.File(kUserFile), "DATE\n");
  const std::string source = WriteSource("PAY.CBL");
  Find<QLineEdit>("USER")->setText(QString::fromStdString(source));
  QTest::mouseClick(Find<QCheckBox>("CHECK1"), Qt::LeftButton);
  Trigger("MENU2");
  // Trigger returns while the run is still going: the end is handled by the event loop, which does
  // not turn before WaitUntil. The checks here therefore see the running state.
  EXPECT_TRUE(window_->running());
  EXPECT_FALSE(Command("MENU2")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));

  const std::vector<std::string> lines = ListLines();
  // Guards the indexes below: the first line, the last but one and the last must be three
  // different lines. TrimRight allows for padding at the end of a line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(TrimRight(lines[0]), source);
  EXPECT_EQ(TrimRight(lines[lines.size() - 2]), "Completed processing " + source);
  EXPECT_EQ(lines.back(), "End Processing");
  EXPECT_TRUE(AllRunCommandsEnabled());
  // The choice of a fuzzy box holds for one run only; the end of the run clears it.
  EXPECT_FALSE(Find<QCheckBox>("CHECK1")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>("USER")->isEnabled());
  EXPECT_NE(test::ReadFile(home_.File(kScanReportFile)).find(kHitText), std::string::npos);
}

// The status line says what the next Scan will use, and after a scan what it found.
TEST_F(MainWindowTest, TheStatusLineShowsWhatTheNextScanUsesAndWhatItFound) {
  WriteFile(home_.File(kUserFile), "DATE\nYEAR\n");
  const std::string first = WriteSource("A.CBL");
  const std::string second = WriteSource("B.CBL");
  // The blank line between the two names must not count: three lines in the list, but "2 files" in
  // the status.
  WriteFile(home_.File(kScanListFile), first + "\n\n" + second + "\n");
  auto* status = Find<QLabel>("STATUS1");
  auto* user = Find<QLineEdit>("USER");
  // USER is empty already, so clearing it alone would change no text and send no signal. Typing X
  // first makes a real change, after which the status line must show the files just written.
  user->setText("X");
  user->clear();
  EXPECT_EQ(status->text(),
            "Next Scan: 2 files in scan.txt; 2 terms; no comment column; "
            "no fuzzy search; source format whole; COPY not followed");
  // The items are set directly, which tells the window nothing; the edit of USER and the click on
  // CHECK2 follow so that the line is built anew. It shows "007" as column 7 and "* " as code *.
  home_.context.items.comment_number = "007";
  home_.context.items.comment_value = "* ";
  home_.context.items.remarks = "Y";
  user->setText(QString::fromStdString(first));
  QTest::mouseClick(Find<QCheckBox>("CHECK2"), Qt::LeftButton);
  EXPECT_EQ(status->text().toStdString(),
            "Next Scan: Scan " + first +
                "; 2 terms; comments: column 7, code *; from ENVIRONMENT DIVISION; fuzzy 75%; "
                "source format whole; COPY not followed");
  // With the marker on the first line the rest are boolean phrases. The marker itself is not
  // counted, so two lines give 1 phrase.
  WriteFile(home_.File(kUserFile), std::string(kBooleanMarker) + "\nDATE AND YEAR\n");
  user->setText(QString::fromStdString(second));
  EXPECT_TRUE(status->text().contains("; 1 phrases (boolean);")) << status->text().toStdString();

  // Lifts the start at ENVIRONMENT DIVISION, which the two-line source does not have, before the
  // scan.
  home_.context.items.remarks = " ";
  Trigger("MENU2");
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));
  // Files and lines are exact, one source of two lines; the number of hits is left open.
  EXPECT_TRUE(
      QRegularExpression("^1 files, 2 lines, [0-9]+ hits$").match(status->text()).hasMatch())
      << status->text().toStdString();
}

// LIST1 follows a run to its newest line, also while one of the earlier lines is selected.
TEST_F(MainWindowTest, TheListScrollsToTheNewestLineOfARunWithALineSelected) {
  WriteFile(home_.File(kUserFile), "DATE\n");
  std::string list;
  // 150 files give far more lines than the view can show, so the last one is in view only if the
  // list has scrolled.
  for (int i = 0; i < 150; ++i) list += WriteSource("P" + std::to_string(i) + ".CBL") + "\n";
  WriteFile(home_.File(kScanListFile), list);
  auto* view = window_->list();
  // A fuzzy box is checked here as in the other scans that are started through MENU2.
  QTest::mouseClick(Find<QCheckBox>("CHECK1"), Qt::LeftButton);
  Trigger("MENU2");
  // A click on one of the first lines while the run goes on.
  ASSERT_TRUE(WaitUntil([&] { return view->model()->rowCount() > 3 || !window_->running(); }));
  // Row 1 is clicked to select it, which also makes it the current row; the lines added later must
  // still scroll the view away from it.
  const QModelIndex first = view->model()->index(1, 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));
  // Lets a scroll that was put off to the event loop take place before the position is checked.
  QCoreApplication::processEvents();
  const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
  EXPECT_EQ(ListLines().back(), "End Processing");
  // A row that is only partly visible is enough, hence intersects and not contains.
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(last)))
      << "the newest line is not in view";
}

TEST_F(MainWindowTest, CancelledScanKeepsThePreviousOutputsAndSaysSo) {
  WriteFile(home_.File(kUserFile), "DATE\n");
  // 300000 lines of 31 bytes, about 9 MB, keep the scan busy long enough for the click on CANCEL
  // to come before its end.
  std::string big;
  for (int i = 0; i < 300000; ++i) big += "       MOVE WS-DATE TO WS-OUT.\n";
  const std::string source = home_.temp / "BIG.CBL";
  WriteFile(source, big);
  // Marks the three outputs with a text no scan writes, so that a replaced, emptied or
  // half-written file shows as a difference.
  for (std::string_view output : {kScanReportFile, kScanCsvFile, kScanStatsFile}) {
    WriteFile(home_.File(output), "previous run\n");
  }
  Find<QLineEdit>("USER")->setText(QString::fromStdString(source));
  QTest::mouseClick(Find<QCheckBox>("CHECK1"), Qt::LeftButton);
  Trigger("MENU2");
  QTest::mouseClick(Find<QPushButton>("CANCEL"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));

  EXPECT_EQ(ListLines().back(), "Scan cancelled.");
  for (std::string_view output : {kScanReportFile, kScanCsvFile, kScanStatsFile}) {
    EXPECT_EQ(test::ReadFile(home_.File(output)), "previous run\n") << output;
  }
  EXPECT_TRUE(AllRunCommandsEnabled());
  EXPECT_FALSE(Find<QCheckBox>("CHECK1")->isChecked());
}

// USER is empty and no scan list exists, so the run has nothing to read. It ends with a message
// and writes no report, and it has to restore the window just as a finished scan does.
TEST_F(MainWindowTest, ScanWithoutFileListShowsTheMessageAndEnablesAllFive) {
  ModalCloser closer("MESSAGE");
  QTest::mouseClick(Find<QCheckBox>("CHECK1"), Qt::LeftButton);
  Trigger("MENU2");
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));
  EXPECT_EQ(closer.texts(),
            QStringList{"File which contains files to scan is empty or missing. Ending Run."});
  EXPECT_TRUE(AllRunCommandsEnabled());
  EXPECT_FALSE(Find<QCheckBox>("CHECK1")->isChecked());
  EXPECT_FALSE(std::filesystem::exists(home_.File(kScanReportFile)));
}

// Uses a job of its own instead of a scan, so that the test decides when each line and message is
// sent and the run lasts until it is cancelled.
TEST_F(MainWindowTest, WorkerRunBlocksInputKeepsOrderAndStopsOnEscape) {
  std::atomic<bool> in_message{false};
  bool line_during_message = false;
  // The callback runs while the box is open and looks at the list from there. It turns the event
  // loop for 50 ms first, giving a line that wrongly overtook the box the chance to show up.
  ModalCloser closer("MESSAGE", [&](QWidget*) {
    in_message = true;
    // Lines sent after the message must wait until its box is closed.
    QTest::qWait(50);
    const std::vector<std::string> lines = ListLines();
    line_during_message = std::find(lines.begin(), lines.end(), "after") != lines.end();
  });
  std::optional<RunEnd> ended;
  // The job sends a line, a message and a line, then holds the run open until the cancel flag is
  // set. The second function receives the job's result once the run has ended.
  ASSERT_TRUE(window_->RunInWorker(
      [](RunSink& sink) {
        sink.ListAdd("before");
        sink.Message("Note", "DATEHUNT");
        sink.ListAdd("after");
        while (!sink.cancel()->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return RunEnd::kCancelled;
      },
      [&](RunEnd end) { ended = end; }));
  // Only one run at a time: a second job is refused with false while the first still holds the
  // worker.
  EXPECT_FALSE(window_->RunInWorker([](RunSink&) { return RunEnd::kNormal; }));
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::string> lines = ListLines();
    return std::find(lines.begin(), lines.end(), "after") != lines.end();
  }));
  EXPECT_TRUE(in_message);
  EXPECT_FALSE(line_during_message);
  // The job is still waiting for the flag here, so the state of a running window can be checked
  // without a race.
  for (const char* name : kRunCommands) EXPECT_FALSE(Command(name)->isEnabled()) << name;
  EXPECT_FALSE(window_->menuBar()->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("USER")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("CANCEL")->isVisible());

  // The key goes to the window itself, since the menu bar and USER are disabled during the run.
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }));
  EXPECT_EQ(*ended, RunEnd::kCancelled);
  EXPECT_FALSE(window_->running());
  EXPECT_TRUE(AllRunCommandsEnabled());
  EXPECT_TRUE(window_->menuBar()->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("CANCEL")->isVisible());
}

TEST_F(MainWindowTest, ClosingDuringARunStopsTheRunFirst) {
  // Atomic because the worker sets it and the test thread reads it.
  std::atomic<bool> stopped{false};
  ASSERT_TRUE(window_->RunInWorker([&](RunSink& sink) {
    while (!sink.cancel()->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopped = true;
    return RunEnd::kCancelled;
  }));
  // A close during a run only asks the job to stop, and the window stays visible. It closes once
  // the job has returned, so a hidden window implies that stopped was set before.
  window_->close();
  EXPECT_TRUE(window_->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return !window_->isVisible(); }));
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(window_->running());
}

// scanprt.txt with one group per (name, line) pair, laid out as the scan writes it.
std::string ScanReport(const std::vector<std::pair<std::string, int>>& hits) {
  std::string out = test::kScanReportTitle;
  for (const auto& [name, line] : hits) {
    out +=
        test::ScanHeading(name) + test::ScanHitLines("DATE", static_cast<uint64_t>(line), kHitText);
  }
  return out;
}

TEST_F(MainWindowTest, ResultsThenDoubleClickOnAHitOpensTheViewerThere) {
  const std::string first = WriteSource("FIRST.CBL");
  const std::string second = WriteSource("SECOND.CBL");
  // The name alone has 60 characters, 56 plus ".CBL", so with its folder the path is longer than
  // 60. The heading must still lead back to the full path.
  const std::string long_name = WriteSource(std::string(56, 'L') + ".CBL");
  ASSERT_GT(long_name.size(), 60u);
  WriteFile(home_.File(kScanReportFile), ScanReport({{first, 2}, {second, 1}, {long_name, 2}}));
  Trigger("MENU17");
  Trigger("MENU17");  // twice: the nearest heading above a hit counts
  const std::vector<std::string> lines = ListLines();
  // Each trigger adds the whole report to the list, so the two copies are of equal length and the
  // second begins at half.
  ASSERT_EQ(lines.size() % 2, 0u);
  const size_t half = lines.size() / 2;

  struct Case {
    size_t row;  // in the second copy of the report
    std::string file;
    std::string lineno;
    std::string selected;
  };
  std::vector<size_t> hit_rows;
  for (size_t i = half; i < lines.size(); ++i) {
    // Hit lines begin with the line number in seven digits, such as 0000002, so this prefix picks
    // them out from the headings.
    if (lines[i].starts_with("00000")) hit_rows.push_back(i);
  }
  ASSERT_EQ(hit_rows.size(), 3u);
  const std::vector<Case> cases = {
      {hit_rows[0], first, "0000002", "0000002   " + std::string(7, ' ') + kHitText},
      {hit_rows[1], second, "0000001", "0000001          IDENTIFICATION DIVISION."},
      {hit_rows[2], long_name, "0000002", "0000002   " + std::string(7, ' ') + kHitText},
  };
  for (const Case& c : cases) {
    QString selected;
    // The selection is read inside the callback, as the viewer is closed right after it.
    ModalCloser closer("DHCODE", [&](QWidget* viewer) {
      selected = viewer->findChild<QComboBox*>("COMBO2")->currentText();
    });
    DoubleClickRow(window_->list(), static_cast<int>(c.row));
    ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; })) << c.file;
    EXPECT_EQ(selected.toStdString(), c.selected) << c.file;
    // The viewer's file and line are also left in the shared items, where they outlast the window.
    EXPECT_EQ(ViewedFileName(home_.context.items), c.file);
    EXPECT_EQ(home_.context.items.save_lineno, c.lineno);
  }
}

TEST_F(MainWindowTest, ResultsWithoutReportSaysSoAndLeavesTheList) {
  ModalCloser closer("MESSAGE");
  Trigger("MENU17");
  EXPECT_EQ(closer.texts(), QStringList{"scanprt.txt input file is missing. Ending Run."});
  EXPECT_EQ(window_->list()->ListCount(), 0);
}

// IMBTN10 prints across the page, so the PDF has to be wider than it is high. The portrait button
// must stay visible afterwards.
TEST_F(MainWindowTest, PrintInLandscapeWritesOneLandscapePage) {
  auto* portrait = Find<QToolButton>("IMBTN9");
  QTest::mouseClick(Find<QToolButton>("IMBTN10"), Qt::LeftButton);
  const std::vector<test::PdfPage> pages = test::PdfPages(home_.File("DATEHUNT.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_GT(pages[0].width, pages[0].height);
  EXPECT_TRUE(portrait->isVisible());
}

// The report folder of the last scan is written beside the reports and its index handed, whole,
// to the browser program; every failure is said in a message box.
TEST_F(MainWindowTest, AssessmentPageIsWrittenAndOpenedInTheBrowser) {
  const std::string page = home_.File(std::string(kAssessmentFolder) + "/index.html");
  {
    // No scan has run in this data directory, so the page cannot be made and the message asks for
    // one. The closer ends with this block and cannot swallow a box in the next part.
    ModalCloser closer("MESSAGE");
    Trigger("MENU19");
    ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));
    ASSERT_EQ(closer.texts().size(), 1);
    EXPECT_TRUE(closer.texts()[0].contains("Scan again")) << closer.texts()[0].toStdString();
  }
  WriteFile(home_.File("user.txt"), "DATE\n");
  const std::string source = (work_ / "src" / "DATES.CBL").string();
  WriteFile(source, "       MOVE WS-DATE TO X.\n");
  ScanRequest request;
  request.data_dir = home_.context.data_dir.root().string();
  request.files = std::vector<std::string>{source};
  ScanObserver quiet;
  // Runs the scan directly and to its end, without the window, to leave the data the page is built
  // from. The file is named in the request, so no scan list is needed.
  ScanRun(request, quiet);

  const std::filesystem::path browser = home_.temp.path() / "my browser";
  WriteFile(browser,
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
            "mv \"$0.tmp\" \"$0.args\"\n");
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  ::setenv("DATEHUNT_BROWSER", browser.c_str(), 1);
  Trigger("MENU19");
  const std::filesystem::path args = browser.string() + ".args";
  // The browser is a separate process that may start slowly, hence the longer wait.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(args); }, 10000));
  EXPECT_EQ(test::SplitLines(test::ReadFile(args)), std::vector<std::string>{page});
  EXPECT_NE(test::ReadFile(page).find("DATES.CBL"), std::string::npos);
  EXPECT_TRUE(window_->statusBar()->currentMessage().contains("Assessment page written"));
  ASSERT_FALSE(ListLines().empty());
  EXPECT_EQ(ListLines().back(), "End assessment page processing");

  ::setenv("DATEHUNT_BROWSER", (home_.temp.path() / "no such browser").c_str(), 1);
  {
    // The program does not exist, so the page is written but the start fails, which has to be said
    // in a box.
    ModalCloser closer("MESSAGE");
    Trigger("MENU19");
    ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
    EXPECT_TRUE(closer.texts()[0].contains("could not be started: "))
        << closer.texts()[0].toStdString();
  }
  ::unsetenv("DATEHUNT_BROWSER");
}

// The page is written on the worker with the data directory's lock, as every long run: while
// another process holds the lock the window waits for it without writing, keeps its commands
// disabled and can cancel; once the lock is free the page is written and opened.
TEST_F(MainWindowTest, TheAssessmentPageIsWrittenOnTheWorkerUnderTheLock) {
  WriteFile(home_.File("user.txt"), "DATE\n");
  const std::string source = (work_ / "src" / "DATES.CBL").string();
  WriteFile(source, "       MOVE WS-DATE TO X.\n");
  ScanRequest request;
  request.data_dir = home_.context.data_dir.root().string();
  request.files = std::vector<std::string>{source};
  ScanObserver quiet;
  ScanRun(request, quiet);
  const std::filesystem::path browser = home_.temp.path() / "browser";
  // Records only the first argument; the rename again keeps a half-written file from being seen.
  WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  ::setenv("DATEHUNT_BROWSER", browser.c_str(), 1);
  const std::string page = home_.File(std::string(kAssessmentFolder) + "/index.html");
  const std::string lock_file = home_.File(std::string(kLockFile));

  // Another run holds the lock: a cancel ends the wait, and no page is written.
  int other = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  // A flock belongs to the open file, not to the process, so this descriptor shuts out the
  // window's own lock just as another process would.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  Trigger("MENU19");
  EXPECT_TRUE(window_->running());
  for (const char* name : kRunCommands) EXPECT_FALSE(Command(name)->isEnabled()) << name;
  QTest::qWait(100);  // the window goes on handling events meanwhile
  EXPECT_FALSE(std::filesystem::exists(page));
  // Cancel is clicked while the lock is still held. Freeing the lock first could let the run go on
  // and write the page.
  QTest::mouseClick(Find<QPushButton>("CANCEL"), Qt::LeftButton);
  ::close(other);
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));
  ASSERT_FALSE(ListLines().empty());
  EXPECT_EQ(ListLines().back(), "Assessment page processing cancelled.");
  EXPECT_FALSE(std::filesystem::exists(page));
  EXPECT_TRUE(AllRunCommandsEnabled());

  // The lock taken and freed again: the page waits for it, then is written and opened.
  other = ::open(lock_file.c_str(), O_RDWR);
  // Opened without O_CREAT this time, as the lock file exists from the first part.
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  Trigger("MENU19");
  QTest::qWait(100);
  EXPECT_TRUE(window_->running());
  // Still no page after 100 ms: the run waits before it writes, not just before it opens the
  // browser.
  EXPECT_FALSE(std::filesystem::exists(page));
  ::close(other);
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }, 15000));
  ASSERT_FALSE(ListLines().empty());
  EXPECT_EQ(ListLines().back(), "End assessment page processing");
  EXPECT_NE(test::ReadFile(page).find("DATES.CBL"), std::string::npos);
  // The cancelled run started no browser, so this file can only come from the second one.
  const std::filesystem::path args = browser.string() + ".args";
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(args); }, 10000));
  EXPECT_EQ(test::SplitLines(test::ReadFile(args)), std::vector<std::string>{page});
  ::unsetenv("DATEHUNT_BROWSER");
}

}  // namespace
}  // namespace datehunt
