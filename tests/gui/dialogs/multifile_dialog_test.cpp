// The multifile window DHFILE: files picked by double-click and by wildcard through the real
// boxes, at any depth, saved to scan.txt as native absolute paths that the scan then reads.
#include "gui/dialogs/multifile_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "gui/dialogs/dialogs_support.h"

namespace datehunt {
namespace {

using test::Click;
using test::GuiHome;
using test::Shown;
using Lines = std::vector<std::string>;

// A source tree inside the test's home, with the program's current directory in tree/start so
// that the window opens at tree, one level above it. The current directory is restored after.
class MultifileTest : public ::testing::Test {
 protected:
  // Each COBOL source holds one of the three terms of user.txt on its first line: PAY01.CBL and
  // B.CBL have JULIAN, pay02.cbl has YEAR and A.CBL has CENTURY. A scan's hits therefore show
  // which files were read and in what order, so a change to one of these texts changes the hits
  // that the tests below expect.
  void SetUp() override {
    // Taken before anything else, since the last step of SetUp moves the current directory and
    // TearDown needs the place to go back to.
    saved_cwd_ = QDir::currentPath();
    tree_ = home_.Path("tree").toStdString();
    // Creating SRC/DEEP makes SRC as well, so both folders exist before the files are written into
    // them.
    for (const char* dir : {"start", "SRC/DEEP"})
      std::filesystem::create_directories(tree_ + "/" + dir);
    test::WriteFile(tree_ + "/PAY01.CBL", "       MOVE JULIAN-DATE TO X.\n");
    // The lower-case name and extension stand beside PAY01.CBL on purpose: the wildcard tests need
    // two files that match only when case is ignored.
    test::WriteFile(tree_ + "/pay02.cbl", "       ADD 1 TO WS-YEAR.\n");
    test::WriteFile(tree_ + "/README.txt", "JULIAN\n");
    test::WriteFile(tree_ + "/SRC/A.CBL", "       DISPLAY CENTURY.\n");
    test::WriteFile(tree_ + "/SRC/DEEP/B.CBL", "       DISPLAY JULIAN.\n");
    test::WriteFile(home_.File(kUserFile), "JULIAN\nYEAR\nCENTURY\n");
    // A fatal failure here makes gtest skip the test body, so no window opens over the wrong
    // directory; TearDown still runs.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(tree_ + "/start")));
  }
  void TearDown() override { QDir::setCurrent(saved_cwd_); }

  // Native absolute path of NAME under the tree.
  std::string InTree(const std::string& name) const {
    // The expected paths go through the same native form as the paths in the list and in scan.txt,
    // so they can be compared as plain strings.
    return QDir::toNativeSeparators(QString::fromStdString(tree_ + "/" + name)).toStdString();
  }

  // The match is exact, case included. A missing row is recorded as a failure but does not stop
  // the test: the caller goes on with row 0, so later failures in the same test may only follow
  // from this one.
  static int RowOf(QListWidget* list, const QString& text) {
    for (int k = 0; k < list->count(); ++k) {
      if (list->item(k)->text() == text) return k;
    }
    ADD_FAILURE() << "no row " << text.toStdString();
    return 0;
  }
  // Moves one level, down to a folder or up with "..", and fills the file box from there. A deeper
  // folder needs one call per level, and a following Pick finds only files of the folder entered
  // last.
  static void Enter(QWidget& window, const QString& dir) {
    auto* box = window.findChild<QListWidget*>("DIR1");
    test::DoubleClickRow(box, RowOf(box, dir));
  }
  // FILE is the bare name as the file box shows it; the window itself puts the folder in front
  // when it lists the file.
  static void Pick(QWidget& window, const QString& file) {
    auto* box = window.findChild<QListWidget*>("FILE1");
    test::DoubleClickRow(box, RowOf(box, file));
  }

  // TearDown runs before the members are destroyed, so the process has already left the tree when
  // home_ goes.
  GuiHome home_;
  std::string tree_;
  QString saved_cwd_;
};

TEST_F(MultifileTest, ADoubleClickedFileIsSavedWithItsFullPathAndScanned) {
  MultifileDialog window(home_.context, nullptr);
  window.show();
  EXPECT_EQ(window.objectName(), "DHFILE");
  EXPECT_EQ(window.windowTitle(), "Multifile Scan");
  EXPECT_EQ(Shown(window), Lines{});
  Pick(window, "PAY01.CBL");
  EXPECT_EQ(Shown(window), Lines{InTree("PAY01.CBL")});
  Click(window, "PUSH1");
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(ReadListFile(home_.File(kScanListFile)), Lines{InTree("PAY01.CBL")});

  // No single file is given, so the scan takes its files from the scan.txt that DONE has just
  // written; it has to come after that click.
  const test::ScanResult scan = test::Scan(home_);
  EXPECT_EQ(scan.files, Lines{InTree("PAY01.CBL")});
  EXPECT_EQ(scan.hits, (std::vector<test::Hit>{{"JULIAN", 1}}));
}

// Both the folder and the file have a space in their names, so a path cut at a space anywhere
// between the list, scan.txt and the scan would show up as a wrong name or a missing hit.
TEST_F(MultifileTest, NamesWithSpacesAreKeptWholeForTheScan) {
  std::filesystem::create_directories(tree_ + "/My Sources");
  test::WriteFile(tree_ + "/My Sources/PAY 03.CBL", "       MOVE CENTURY TO X.\n");
  MultifileDialog window(home_.context, nullptr);
  window.show();
  Enter(window, "My Sources");
  Pick(window, "PAY 03.CBL");
  Click(window, "PUSH1");
  EXPECT_EQ(ReadListFile(home_.File(kScanListFile)), Lines{InTree("My Sources/PAY 03.CBL")});
  const test::ScanResult scan = test::Scan(home_);
  EXPECT_EQ(scan.files, Lines{InTree("My Sources/PAY 03.CBL")});
  EXPECT_EQ(scan.hits, (std::vector<test::Hit>{{"CENTURY", 1}}));
}

TEST_F(MultifileTest, TheWildcardAndArrowAddEveryListedFile) {
  struct Case {
    QString typed;
    Lines added;
  };
  // In the fourth row PAY0?.CBL takes 9 characters and the three spaces fill it up to 12, so z is
  // the 13th. That the row still finds two files shows that the trailing spaces do not count
  // either.
  const Case cases[] = {
      // Names match without regard to case.
      {"*.CBL", {InTree("PAY01.CBL"), InTree("pay02.cbl")}},
      {"*.txt", {InTree("README.txt")}},
      {"*.*", {InTree("PAY01.CBL"), InTree("README.txt"), InTree("pay02.cbl")}},
      // Only the first 12 characters are the pattern: the 13th is not part of it.
      {"PAY0?.CBL   z", {InTree("PAY01.CBL"), InTree("pay02.cbl")}},
      {"*.COB", {}},
  };
  for (const Case& c : cases) {
    // A new window for each row starts with an empty list, so no row sees the files of the row
    // before it.
    MultifileDialog window(home_.context, nullptr);
    window.show();
    QTest::keyClicks(window.findChild<QLineEdit*>("EDIT4"), c.typed);
    Click(window, "PUSH3");
    std::vector<std::string> shown = Shown(window);
    // Both sides are sorted by bytes, which puts README.txt before pay02.cbl; the order in which
    // the arrow adds files is not checked here.
    std::sort(shown.begin(), shown.end());
    Lines expected = c.added;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << c.typed.toStdString();
  }
}

TEST_F(MultifileTest, AFileListedAlreadyIsNotAddedAgainAndTheWindowSaysHowMany) {
  MultifileDialog window(home_.context, nullptr);
  window.show();
  auto* note = window.findChild<QLabel*>("LABEL7");
  ASSERT_NE(note, nullptr);
  auto add_pattern = [&](const QString& pattern) {
    auto* field = window.findChild<QLineEdit*>("EDIT4");
    // keyClicks types onto whatever the field holds, so the pattern of the step before has to go
    // first.
    field->clear();
    QTest::keyClicks(field, pattern);
    Click(window, "PUSH3");
  };
  struct Step {
    const char* what;
    std::function<void()> add;
    Lines shown;
    QString told;
  };
  const Lines both = {InTree("PAY01.CBL"), InTree("pay02.cbl")};
  // The steps share one window and must run in this order: each expects the list that the earlier
  // ones left. The last step adds a new file and expects an empty note, so an old message may not
  // stay once nothing was refused.
  const Step steps[] = {
      {"*.cbl", [&] { add_pattern("*.cbl"); }, both, ""},
      // The wildcard is case-blind: *.CBL names the same two files.
      {"*.CBL", [&] { add_pattern("*.CBL"); }, both,
       "2 files were listed already and are not added again."},
      {"double-click", [&] { Pick(window, "PAY01.CBL"); }, both,
       "1 file was listed already and is not added again."},
      {"*.txt",
       [&] { add_pattern("*.txt"); },
       {InTree("PAY01.CBL"), InTree("pay02.cbl"), InTree("README.txt")},
       ""},
  };
  for (const Step& step : steps) {
    step.add();
    std::vector<std::string> shown = Shown(window);
    // Compared without regard to case, to give the order written in the steps: PAY01, pay02,
    // README. A byte sort would put README.txt before pay02.cbl.
    std::sort(shown.begin(), shown.end(), [](const std::string& x, const std::string& y) {
      return QString::fromStdString(x).compare(QString::fromStdString(y), Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(shown, step.shown) << step.what;
    EXPECT_EQ(note->text(), step.told) << step.what;
  }
  Click(window, "PUSH1");
  // Four adds named the same two files again and again, yet only PAY01.CBL, pay02.cbl and
  // README.txt reach the disk.
  EXPECT_EQ(ReadListFile(home_.File(kScanListFile)).size(), 3u);
}

TEST_F(MultifileTest, IncludeSubfoldersAddsTheMatchingFilesOfEveryFolderBelow) {
  // A folder with no files in it must neither end the walk nor add a line.
  std::filesystem::create_directories(tree_ + "/SRC/DEEP/EMPTY");
  test::WriteFile(tree_ + "/SRC/notes.txt", "JULIAN\n");
  // A link back up is not followed: the walk ends.
  std::filesystem::create_directory_symlink(tree_, tree_ + "/SRC/UP");
  struct Case {
    bool subfolders;
    QString typed;
    Lines added;
  };
  // No row expects a path through SRC/UP. If the link were followed, SRC/UP/PAY01.CBL would be
  // listed too and the walk would come round to SRC again.
  const Case cases[] = {
      {false, "*.cbl", {InTree("PAY01.CBL"), InTree("pay02.cbl")}},
      {true,
       "*.cbl",
       {InTree("PAY01.CBL"), InTree("pay02.cbl"), InTree("SRC/A.CBL"), InTree("SRC/DEEP/B.CBL")}},
      {true, "*.txt", {InTree("README.txt"), InTree("SRC/notes.txt")}},
  };
  for (const Case& c : cases) {
    MultifileDialog window(home_.context, nullptr);
    window.show();
    auto* subfolders = window.findChild<QCheckBox*>("CHECK1");
    ASSERT_NE(subfolders, nullptr);
    EXPECT_EQ(subfolders->text(), "Include &subfolders");
    subfolders->setChecked(c.subfolders);
    QTest::keyClicks(window.findChild<QLineEdit*>("EDIT4"), c.typed);
    Click(window, "PUSH3");
    // Not sorted, unlike the wildcard test above, so the order counts as well: first the files of
    // the open folder, then those of SRC, then those of SRC/DEEP.
    EXPECT_EQ(Shown(window), c.added) << c.typed.toStdString() << " " << c.subfolders;
  }
}

TEST_F(MultifileTest, PathsStayRightThroughMovesAtAnyDepth) {
  MultifileDialog window(home_.context, nullptr);
  window.show();
  auto* entered = window.findChild<QLabel*>("LABEL4");
  EXPECT_EQ(entered->text(), "Click dir to refresh");
  Enter(window, "SRC");
  EXPECT_EQ(entered->text(), "SRC");
  Enter(window, "DEEP");
  EXPECT_EQ(entered->text(), "DEEP");
  // PATH1 names the whole folder, elided in the middle when the label is narrower.
  auto* folder = window.findChild<QLabel*>("PATH1");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->toolTip().toStdString(), InTree("SRC/DEEP"));
  EXPECT_TRUE(folder->text() == folder->toolTip() ||
              (folder->text().contains(QChar(0x2026)) && folder->text().endsWith("DEEP")))
      << folder->text().toStdString();
  // Whether elided or whole, the text has to fit the label, or its end would be cut off.
  EXPECT_LE(folder->fontMetrics().horizontalAdvance(folder->text()), folder->width());
  Pick(window, "B.CBL");
  Enter(window, "..");
  EXPECT_EQ(entered->text(), "..");
  Pick(window, "A.CBL");
  Enter(window, "..");
  Pick(window, "pay02.cbl");
  // The list keeps the order of the picks, not of the names or folders, and each path belongs to
  // the folder that was open at its pick.
  EXPECT_EQ(Shown(window),
            (Lines{InTree("SRC/DEEP/B.CBL"), InTree("SRC/A.CBL"), InTree("pay02.cbl")}));

  // Far deeper than twenty levels, every name is kept.
  std::string deep = "SRC/DEEP";
  for (int level = 0; level < 24; ++level) deep += "/L" + std::to_string(level);
  std::filesystem::create_directories(tree_ + "/" + deep);
  test::WriteFile(tree_ + "/" + deep + "/C.CBL", "CENTURY\n");
  // The two ".." steps led back to the tree, so the way down starts there. The L folders were made
  // after DEEP was first entered, so the window has to read DEEP anew on this second visit.
  Enter(window, "SRC");
  Enter(window, "DEEP");
  for (int level = 0; level < 24; ++level) Enter(window, QString("L%1").arg(level));
  Pick(window, "C.CBL");
  Click(window, "PUSH1");
  const Lines saved = ReadListFile(home_.File(kScanListFile));
  // Fatal, because saved[3] below would be out of range with fewer lines.
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[3], InTree(deep + "/C.CBL"));
  // The hits follow the lines of scan.txt: B.CBL, A.CBL, pay02.cbl, then the deep C.CBL.
  EXPECT_EQ(test::Scan(home_).hits,
            (std::vector<test::Hit>{{"JULIAN", 1}, {"CENTURY", 1}, {"YEAR", 1}, {"CENTURY", 1}}));
}

// The window does not load the scan.txt of an earlier run: it starts empty, and DONE replaces the
// old entry with nothing.
TEST_F(MultifileTest, DoneAtOnceWritesAnEmptyScanTxt) {
  test::WriteFile(home_.File(kScanListFile), InTree("PAY01.CBL") + "\n");
  MultifileDialog window(home_.context, nullptr);
  window.show();
  Click(window, "PUSH1");
  EXPECT_EQ(test::ReadFile(home_.File(kScanListFile)), "");
  const test::ScanResult scan = test::Scan(home_);
  EXPECT_EQ(scan.end, ScanEnd::kError);
  // The end code alone would not tell why the run failed, so the message is checked too.
  EXPECT_EQ(scan.messages,
            Lines{"File which contains files to scan is empty or missing. Ending Run."});
}

TEST_F(MultifileTest, DeleteRemovesOnlyTheSelectedFileAndClosingKeepsScanTxt) {
  // A line that no pick could produce, so finding it later proves that the file was not written.
  test::WriteFile(home_.File(kScanListFile), "OLD\n");
  {
    MultifileDialog window(home_.context, nullptr);
    window.show();
    Pick(window, "PAY01.CBL");
    Pick(window, "PAY01.CBL");
    Pick(window, "pay02.cbl");
    // A file picked twice is listed once; DELETE with nothing selected removes nothing.
    Click(window, "PUSH2");
    EXPECT_EQ(Shown(window), (Lines{InTree("PAY01.CBL"), InTree("pay02.cbl")}));
    // Rows count from 0, so this selects pay02.cbl.
    test::SelectRow(window, 1);
    Click(window, "PUSH2");
    EXPECT_EQ(Shown(window), (Lines{InTree("PAY01.CBL")}));
    // Closed without DONE, so the picks are dropped and scan.txt stays as it was.
    window.close();
  }
  EXPECT_EQ(ReadListFile(home_.File(kScanListFile)), Lines{"OLD"});
  MultifileDialog window(home_.context, nullptr);
  window.show();
  Pick(window, "PAY01.CBL");
  // DELETE ALL needs no selection; the DONE after it saves the emptied list.
  Click(window, "PUSH4");
  Click(window, "PUSH1");
  EXPECT_EQ(test::ReadFile(home_.File(kScanListFile)), "");
}

TEST_F(MultifileTest, ANameWithALineEndIsRefusedAndNeverSplitIntoOtherFiles) {
  // Saved as it stands, "PAY\n03.CBL" would become the lines .../PAY and 03.CBL, and the scan
  // would read the file PAY, which nobody picked.
  test::WriteFile(tree_ + "/PAY\n03.CBL", "       MOVE JULIAN-DATE TO X.\n");
  // PAY really exists, so a split name would lead the scan to a readable file and not to an error
  // that someone might notice.
  test::WriteFile(tree_ + "/PAY", "       DISPLAY CENTURY.\n");
  struct Case {
    const char* how;
    std::function<void(QWidget&)> add;
  };
  const Case cases[] = {
      {"double-click", [](QWidget& window) { Pick(window, "PAY\n03.CBL"); }},
      {"-->",
       [](QWidget& window) {
         QTest::keyClicks(window.findChild<QLineEdit*>("EDIT4"), "PAY*");
         Click(window, "PUSH3");
       }},
  };
  for (const Case& c : cases) {
    MultifileDialog window(home_.context, nullptr);
    window.show();
    QString told;
    // Set up before the add, since the message box is modal and holds up the call that opens it.
    // The text is copied while the box still exists.
    test::ModalCloser watcher(
        "MESSAGE", [&told](QWidget* box) { told = static_cast<QMessageBox*>(box)->text(); });
    c.add(window);
    EXPECT_EQ(watcher.seen(), 1) << c.how;
    // The message shows the line end as a backslash and an n, so the name stays on one line and
    // the user can see what is wrong with it.
    EXPECT_TRUE(told.contains("PAY\\n03.CBL")) << c.how << ": " << told.toStdString();
    // PAY* matches four files and only the one with the line end is left out; the double-click
    // names that file alone, so nothing is listed.
    const Lines expected = std::string(c.how) == "-->"
                               ? Lines{InTree("PAY"), InTree("PAY01.CBL"), InTree("pay02.cbl")}
                               : Lines{};
    std::vector<std::string> shown = Shown(window);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected) << c.how;
    Click(window, "PUSH1");
    EXPECT_EQ(ReadListFile(home_.File(kScanListFile)), expected) << c.how;
  }
}

// The folder entered last (LABEL4) is elided in the middle, so that the end of a long name shows,
// with the whole name in its tooltip and heard whole by a screen reader.
TEST_F(MultifileTest, ALongDirectoryNameNeverWidensTheWindow) {
  // 22 characters, 180 times N and 13 more make 215, too wide for the label yet still a valid file
  // name. The start and the end differ, so the checks can tell which parts stay in view.
  const std::string name = "department-of-revenue-" + std::string(180, 'N') + "-PAYROLL-2027";
  std::filesystem::create_directories(tree_ + "/" + name);
  MultifileDialog window(home_.context, nullptr);
  window.show();
  // The sizes are only settled once the window is exposed; a width read earlier would be no fair
  // measure for the comparison at the end.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int width = window.width();
  Enter(window, QString::fromStdString(name));
  // Lets pending layout and resize events run before the label is measured.
  QApplication::processEvents();
  auto* entered = window.findChild<QLabel*>("LABEL4");
  const QString shown = entered->text();
  EXPECT_TRUE(shown.startsWith("department-of-rev")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("N-PAYROLL-2027")) << shown.toStdString();
  EXPECT_LE(entered->fontMetrics().horizontalAdvance(shown), entered->contentsRect().width());
  EXPECT_EQ(entered->toolTip().toStdString(), name);
  // Qt keeps ownership of the interface, so the test does not delete it.
  QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(entered);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), name);
  // Back to a short name, it shows whole again.
  Enter(window, "..");
  EXPECT_EQ(entered->text(), "..");
  EXPECT_EQ(entered->toolTip(), "..");
  // The window keeps its width, and DONE stays within it.
  EXPECT_EQ(window.width(), width);
  EXPECT_LE(window.minimumSizeHint().width(), width);
  auto* done = window.findChild<QPushButton*>("PUSH1");
  // Maps the button's right edge into the window's coordinates.
  EXPECT_LE(done->mapTo(&window, QPoint(done->width(), 0)).x(), window.width());
}

// A file name fits the file box; a long path in the files to scan is elided in the middle, so
// that its file name stays in view, and neither list scrolls sideways; tooltips hold the whole.
TEST_F(MultifileTest, FileNamesFitAndLongPathsAreElidedInTheMiddle) {
  // SRC, three folders of 60 letters and the file name of 26 make 213 characters below the tree,
  // far more than the list can show in one row.
  std::string deep = "SRC";
  const QStringList levels = {QString(60, u'P'), QString(60, u'Q'), QString(60, u'R')};
  for (const QString& level : levels) deep += "/" + level.toStdString();
  std::filesystem::create_directories(tree_ + "/" + deep);
  const QString name = "COTRTUPC-MONTHLY-RUN-2.cbl";
  test::WriteFile(tree_ + "/" + deep + "/" + name.toStdString(), "CENTURY\n");
  MultifileDialog window(home_.context, nullptr);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Enter(window, "SRC");
  for (const QString& level : levels) Enter(window, level);
  auto* files = window.findChild<QListWidget*>("FILE1");
  auto* list = window.findChild<QListWidget*>("LIST1");
  const QString path = QString::fromStdString(InTree(deep + "/" + name.toStdString()));
  struct Case {
    QListWidget* box;
    QString text;  // the item's whole text
    bool fits;     // shown whole
  };
  Pick(window, name);
  QApplication::processEvents();
  for (const Case& c : {Case{files, name, true}, Case{list, path, false}}) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    ASSERT_GT(c.box->count(), 0);
    // value(0) gives null when nothing matches, which the next line reports. The search is for the
    // whole text, so it also shows that eliding changes only what is painted, not the item.
    QListWidgetItem* item = c.box->findItems(c.text, Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), c.text);
    const int room = c.box->visualItemRect(item).width();
    EXPECT_LE(room, c.box->viewport()->width());
    EXPECT_EQ(c.box->horizontalScrollBar()->maximum(), 0);
    // Checked both ways: the name must fit, and the path must not, for a path that fitted would
    // prove nothing about eliding.
    EXPECT_EQ(c.box->fontMetrics().horizontalAdvance(c.text) <= room, c.fits) << room;
    EXPECT_EQ(c.box->textElideMode(), Qt::ElideMiddle);
  }
  EXPECT_EQ(Shown(window), Lines{path.toStdString()});
}

TEST_F(MultifileTest, ShowsItsCaptionsVerbatim) {
  MultifileDialog window(home_.context, nullptr);
  // Shown, so that each label has the room its layout gives it (LABEL4 elides to its width).
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::pair<const char*, const char*> labels[] = {
      {"LABEL1",
       "Double-click on a file on the left to move it to the \"files to scan\" box on the right "
       "or enter wildcard selection criteria below"},
      {"LABEL4", "Click dir to refresh"},
      {"LABEL5", "Files to Scan (scan.txt)"},
      {"LABEL6",
       "Note: To change drive highlight drive box and then use keyboard to type drive letter"},
  };
  for (const auto& [name, text] : labels) {
    auto* label = window.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    // The & that marks an access key is taken out, so this test fixes the wording but not the
    // choice of letter.
    EXPECT_EQ(label->text().remove(u'&').toStdString(), text) << name;
  }
  const std::pair<const char*, const char*> buttons[] = {
      {"PUSH1", "DONE"}, {"PUSH2", "DELETE"}, {"PUSH3", "-->"}, {"PUSH4", "DELETE ALL"}};
  for (const auto& [name, caption] : buttons) {
    auto* button = window.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(QString(button->text()).remove(u'&').toStdString(), caption) << name;
    // Return in EDIT4 must never press a button.
    EXPECT_FALSE(button->autoDefault()) << name;
  }
}

TEST_F(MultifileTest, TheCurrentDirectoryIsBackWhenTheWindowCloses) {
  // This is tree/start, while the window opens at tree and moves the directory of the whole
  // process with each folder entered.
  const QString before = QDir::currentPath();
  MultifileDialog window(home_.context, nullptr);
  window.show();
  Enter(window, "SRC");
  EXPECT_NE(QDir::currentPath(), before);
  Click(window, "PUSH1");
  // The window object still exists here, so the directory has to come back on closing and not only
  // on destruction.
  EXPECT_EQ(QDir::currentPath(), before);
}

}  // namespace
}  // namespace datehunt
