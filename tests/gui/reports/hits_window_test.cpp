// The Hits window DHHITS over a real scan: files with whole names and counts, each hit line
// whole, the filter and the sort, Return and a double-click opening the viewer at a hit, and the
// F8 walk from the last hit of one file into the next file of the window.
#include "gui/reports/hits_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scan/scan_run.h"
#include "engine/shell/data_dir.h"
#include "gui/app/main_window.h"
#include "gui/assess/viewer_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::WaitUntil;
using test::WriteFile;
using Picks = std::vector<std::string>;

// Three programs under a folder deep enough that their names share their first 120 characters;
// the scan for DATE reports A on lines 1 and 3, C on line 2 (a line longer than LIST1 shows), and
// nothing in B.
class HitsWindowTest : public ::testing::Test {
 protected:
  HitsWindowTest() {
    const std::filesystem::path deep =
        home_.temp.path() / std::string(70, 'd') / std::string(70, 'e');
    std::filesystem::create_directories(deep);
    a_ = (deep / "A.cbl").string();
    b_ = (deep / "B.cbl").string();
    c_ = (deep / "C.cbl").string();
    WriteFile(a_, "       MOVE WS-DATE TO X.\n       ADD 1 TO Y.\n       MOVE DATE-2 TO Z.\n");
    WriteFile(b_, "       ADD 1 TO Y.\n");
    WriteFile(c_,
              "       ADD 1 TO Y.\n       MOVE WS-DATE TO WS-A-VERY-LONG-NAME-OF-A-FIELD "
              "OF-A-RECORD-OF-THE-PAYROLL.\n");
    WriteFile(home_.File(kUserFile), "DATE\n");
    ScanRequest request;
    request.data_dir = home_.context.data_dir.root().string();
    request.files = std::vector<std::string>{c_, b_, a_};
    ScanObserver quiet;
    EXPECT_EQ(ScanRun(request, quiet), ScanEnd::kNormal);
  }

  // A window whose viewer records the pick it opens at and answers with the next of RESULTS
  // (closed, once they are used up).
  std::unique_ptr<HitsWindow> Open(std::vector<int> results = {}) {
    auto window = std::make_unique<HitsWindow>(
        home_.context, nullptr, [this, results = std::move(results)](QWidget*) mutable {
          picks_.push_back(ViewedFileName(home_.context.items) + ":" +
                           home_.context.items.save_lineno);
          if (results.empty()) return int(QDialog::Rejected);
          const int result = results.front();
          results.erase(results.begin());
          return result;
        });
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  static QTreeView* Tree(QWidget& window) { return test::Control<QTreeView>(window, "TREE1"); }
  // The top rows: each file's name and count.
  static std::vector<std::string> Files(QWidget& window) {
    QAbstractItemModel* model = Tree(window)->model();
    std::vector<std::string> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      rows.push_back(model->index(row, 0).data().toString().toStdString() + " | " +
                     model->index(row, 1).data().toString().toStdString());
    }
    return rows;
  }
  std::string Pick(const std::string& file, int line) {
    return file + ":" + QString::number(line).rightJustified(7, u'0').toStdString();
  }

  test::GuiHome home_;
  std::string a_, b_, c_;
  Picks picks_;
};

TEST_F(HitsWindowTest, FilesWithWholeNamesAndCountsEachHitLineWholeFilterAndSort) {
  auto window = Open();
  EXPECT_EQ(window->objectName(), "DHHITS");
  EXPECT_EQ(Files(*window), (std::vector<std::string>{c_ + " | 1", a_ + " | 2"}));
  QAbstractItemModel* model = Tree(*window)->model();
  const QModelIndex c_row = model->index(0, 0);
  ASSERT_EQ(model->rowCount(c_row), 1);
  const QString line = model->index(0, 0, c_row).data().toString();
  EXPECT_TRUE(line.startsWith(QStringLiteral("000002  ")));
  EXPECT_TRUE(line.endsWith(QStringLiteral("OF-A-RECORD-OF-THE-PAYROLL."))) << line.toStdString();
  EXPECT_EQ(model->index(0, 1, c_row).data().toString(), "DATE");

  // Sorted by name, by count (most first), back to ascending by name; filtered by a name's part.
  QHeaderView* header = Tree(*window)->header();
  header->setSortIndicator(0, Qt::AscendingOrder);
  EXPECT_EQ(Files(*window), (std::vector<std::string>{a_ + " | 2", c_ + " | 1"}));
  header->setSortIndicator(1, Qt::DescendingOrder);
  EXPECT_EQ(Files(*window), (std::vector<std::string>{a_ + " | 2", c_ + " | 1"}));
  header->setSortIndicator(1, Qt::AscendingOrder);
  EXPECT_EQ(Files(*window), (std::vector<std::string>{c_ + " | 1", a_ + " | 2"}));
  QTest::keyClicks(test::Control<QLineEdit>(*window, "EDIT1"), "a.CBL");
  EXPECT_EQ(Files(*window), (std::vector<std::string>{a_ + " | 2"}));
}

TEST_F(HitsWindowTest, ReturnAndDoubleClickOpenTheViewerAtTheHit) {
  auto window = Open();
  QTreeView* tree = Tree(*window);
  QAbstractItemModel* model = tree->model();
  const QModelIndex a_row = model->index(1, 0);
  // Return on a file row opens its first hit; on a hit row, that hit.
  tree->setCurrentIndex(a_row);
  QTest::keyClick(tree, Qt::Key_Return);
  tree->expand(a_row);
  const QModelIndex second = model->index(1, 0, a_row);
  tree->setCurrentIndex(second);
  QTest::keyClick(tree, Qt::Key_Return);
  tree->scrollTo(second);
  const QPoint at = tree->visualRect(second).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(picks_, (Picks{Pick(a_, 1), Pick(a_, 3), Pick(a_, 3)}));
}

TEST_F(HitsWindowTest, TheViewerWalksOnIntoTheNextAndThePreviousFileOfTheWindow) {
  // F8 past C's hit: A at its first hit; Shift+F8 past A's first: C at its last; F8 past A's
  // last hit: no file follows, and the walk ends.
  auto window = Open({kViewerNextFile, kViewerPreviousFile, kViewerNextFile, kViewerNextFile});
  QTreeView* tree = Tree(*window);
  tree->setCurrentIndex(tree->model()->index(0, 0));
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(picks_, (Picks{Pick(c_, 2), Pick(a_, 1), Pick(c_, 2), Pick(a_, 1)}));

  // In the order the window shows: sorted by name, A comes first and C follows it.
  picks_.clear();
  auto sorted = Open({kViewerPreviousFile, kViewerNextFile});
  Tree(*sorted)->header()->setSortIndicator(0, Qt::AscendingOrder);
  Tree(*sorted)->setCurrentIndex(Tree(*sorted)->model()->index(1, 0));
  QTest::keyClick(Tree(*sorted), Qt::Key_Return);
  EXPECT_EQ(picks_, (Picks{Pick(c_, 2), Pick(a_, 3), Pick(c_, 2)}));
}

// The viewer itself: opened to walk beyond its file, F8 on the last hit and Shift+F8 on the first
// close it with the codes that ask for the next and the previous file; otherwise F8 stays within
// the file.
TEST_F(HitsWindowTest, TheViewerEndsAtTheFilesLastHitOnlyWhenItWalksBeyond) {
  struct Case {
    bool walk;
    const char* line;
    bool backward;
    int result;  // -1: the viewer stays open
  };
  const Case cases[] = {
      {true, "0000003", false, kViewerNextFile},
      {true, "0000001", true, kViewerPreviousFile},
      {false, "0000003", false, -1},
      {false, "0000001", true, -1},
  };
  for (const Case& c : cases) {
    StoreHitPick(home_.context.items, a_, c.line);
    ViewerWindow viewer(home_.context, nullptr);
    viewer.SetWalkBeyondFile(c.walk);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QApplication::setActiveWindow(&viewer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    QTest::keyClick(&viewer, Qt::Key_F8, c.backward ? Qt::ShiftModifier : Qt::NoModifier);
    if (c.result < 0) {
      EXPECT_TRUE(viewer.isVisible()) << c.line;
    } else {
      EXPECT_FALSE(viewer.isVisible()) << c.line;
      EXPECT_EQ(viewer.result(), c.result) << c.line;
    }
  }
}

// The whole walk with the program's viewer: F8 on C's only hit opens A at its first hit.
TEST_F(HitsWindowTest, F8InTheViewerOpensTheNextFileOfTheWindowAtItsFirstHit) {
  HitsWindow window(home_.context, nullptr);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Picks shown;
  test::ModalCloser closer("DHCODE", [&](QWidget* viewer) {
    shown.push_back(ViewedFileName(home_.context.items) + ":" + home_.context.items.save_lineno);
    if (shown.size() == 1) {
      // A shortcut reaches only the active window.
      QApplication::setActiveWindow(viewer);
      EXPECT_TRUE(QTest::qWaitForWindowActive(viewer));
      QTest::keyClick(viewer, Qt::Key_F8);
    }
  });
  QTreeView* tree = Tree(window);
  tree->setCurrentIndex(tree->model()->index(0, 0));
  QTest::keyClick(tree, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown, (Picks{Pick(c_, 2), Pick(a_, 1)}));
}

TEST_F(HitsWindowTest, TheMainWindowOpensItFromTheReportMenu) {
  MainWindow main(home_.context);
  main.show();
  QString title;
  test::ModalCloser closer("DHHITS", [&](QWidget* shown) { title = shown->windowTitle(); });
  QAction* hits = main.findChild<QAction*>("MENU21");
  ASSERT_NE(hits, nullptr);
  hits->trigger();
  ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
  EXPECT_EQ(title, "Hits of the Last Scan");
}

}  // namespace
}  // namespace datehunt
