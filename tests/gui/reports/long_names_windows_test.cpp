// The table windows and Results over a real scan of files with long absolute names, as MULTIFILE
// SCAN stores them: each row and each hit opens its own file, also when two names share the
// characters that the fixed-width records keep, and every cell shows the whole name; a hit in a
// file deeper than the system takes a name whole opens in the viewer and in the editor.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assess/program_launch.h"
#include "engine/reports/report_observer.h"
#include "engine/reports/summary.h"
#include "engine/reports/xref.h"
#include "engine/scan/scan_run.h"
#include "engine/shell/file_walk.h"
#include "gui/app/elided_text.h"
#include "gui/assess/viewer_window.h"
#include "gui/reports/hits_window.h"
#include "gui/reports/results.h"
#include "gui/reports/summary_window.h"
#include "gui/reports/warnings_window.h"
#include "gui/reports/xref_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::GuiHome;

class LongNamesWindows : public ::testing::Test {
 protected:
  LongNamesWindows() {
    // Both names are longer than the 120 characters of a report heading and share all of them.
    const fs::path deep = home.temp.path() / "estate" / std::string(70, 'e') / std::string(50, 'f');
    fs::create_directories(deep);
    one = (deep / "COTRTUPC.cbl").string();
    two = (deep / "COTRTUPD.cbl").string();
    test::WriteFile(one, "       MOVE WS-DATE TO X.\n");
    test::WriteFile(two, "       ADD 1 TO Y.\n       MOVE WS-DATE TO Z.\n");
    test::WriteFile(home.File("user.txt"), "DATE\n");
    ScanRequest request;
    request.data_dir = data();
    request.files = std::vector<std::string>{one, two};
    ScanObserver quiet;
    EXPECT_EQ(ScanRun(request, quiet), ScanEnd::kNormal);
  }
  std::string data() const { return home.context.data_dir.root().string(); }

  // For every row of WINDOW's table: the text of its file cell, its tooltip and the file that a
  // double-click on it hands to the viewer.
  template <typename Window>
  void ExpectRowsOpen(const std::vector<std::string>& expected) {
    std::vector<std::string> opened;
    Window window(home.context, nullptr,
                  [&](QWidget*) { opened.push_back(ViewedFileName(home.context.items)); });
    window.show();
    auto* table = window.template findChild<QTableWidget*>("TABLE1");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->textElideMode(), Qt::ElideMiddle);
    ASSERT_EQ(table->rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
      EXPECT_EQ(table->item(r, 2)->text().toStdString(), expected[static_cast<size_t>(r)]);
      EXPECT_EQ(table->item(r, 2)->toolTip().toStdString(), expected[static_cast<size_t>(r)]);
      QTest::mouseDClick(table->viewport(), Qt::LeftButton, {},
                         table->visualItemRect(table->item(r, 0)).center());
    }
    EXPECT_EQ(opened, expected);
  }

  GuiHome home;
  std::string one;
  std::string two;
};

TEST_F(LongNamesWindows, EveryRowOfTheTableWindowsOpensItsOwnFile) {
  ReportObserver quiet;
  ASSERT_TRUE(XrefRun(data(), quiet).ok());
  ExpectRowsOpen<XrefWindow>({one, two});

  const Result<SummaryTotals> totals = SummaryRun(data(), quiet);
  ASSERT_TRUE(totals.ok());
  home.context.items.save_count = SaveCountOf(totals->records);
  ExpectRowsOpen<SummaryWindow>({one, two});
}

TEST_F(LongNamesWindows, EveryHitOfResultsOpensItsOwnFile) {
  LineListModel list;
  const WholeNames names = WholeNames::Load(data());
  ASSERT_TRUE(AppendScanReport(home.File("scanprt.txt"), list, names).ok());
  std::vector<std::string> picked;
  for (size_t row = 0; row < list.lines().size(); ++row) {
    if (auto hit = PickHit(list.lines(), row, names)) {
      picked.push_back(hit->file_name + ":" + hit->line_number);
    }
  }
  EXPECT_EQ(picked, (std::vector<std::string>{one + ":0000001", two + ":0000002"}));

  // Each heading shows its own file's whole name, which the report holds cut, and has it in its
  // tooltip too; other lines show as the report holds them.
  std::vector<std::string> headings;
  for (int row = 0; row < list.rowCount(); ++row) {
    const QModelIndex index = list.index(row);
    const QString shown = list.data(index, Qt::DisplayRole).toString();
    EXPECT_EQ(list.data(index, Qt::ToolTipRole).toString(), shown);
    if (!shown.startsWith("Report for ")) {
      EXPECT_EQ(shown.toStdString(), list.lines()[static_cast<size_t>(row)]);
      continue;
    }
    headings.push_back(shown.toStdString());
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Report for " + one, "Report for " + two}));
  EXPECT_EQ(ElideMiddle("/home/ann/estate/app/cbl/COTRTUPC.cbl", 28),
            QString::fromUtf8("/home/ann…p/cbl/COTRTUPC.cbl"));
  EXPECT_EQ(ElideMiddle("/app/cbl/A.cbl", 28), "/app/cbl/A.cbl");
}

// Where DHHITS and DHWARN name the files (a file row, a warning about a file), each name is drawn
// elided in the middle to the room it has, so that the two names, alike up to their last
// characters, show their own file name; nothing scrolls sideways and the whole line is the
// item's tooltip.
TEST_F(LongNamesWindows, TheHitsAndWarningsWindowsShowEachFileNameElidedInTheMiddle) {
  HitsWindow hits(home.context, nullptr, [](QWidget*) { return 0; });
  const std::vector<std::string> told = {"File not found: " + one, "Copybook warning: " + two};
  WarningsWindow warnings(told, nullptr);
  struct Case {
    QWidget* window;
    QAbstractItemView* view;
    std::vector<QString> ends;  // how each row's drawn text ends
  };
  const Case cases[] = {
      {&hits, hits.findChild<QTreeView*>("TREE1"), {"/COTRTUPC.cbl", "/COTRTUPD.cbl"}},
      {&warnings, warnings.findChild<QListView*>("LIST1"), {"/COTRTUPC.cbl", "/COTRTUPD.cbl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window->objectName().toStdString());
    ASSERT_NE(c.view, nullptr);
    c.window->resize(600, 400);
    c.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
    QTest::qWait(20);
    ASSERT_EQ(c.view->model()->rowCount(), static_cast<int>(c.ends.size()));
    for (int row = 0; row < c.view->model()->rowCount(); ++row) {
      const QModelIndex index = c.view->model()->index(row, 0);
      const QString whole = index.data(Qt::DisplayRole).toString();
      const QString drawn = DrawnText(c.view, index);
      const QRect room = c.view->visualRect(index);
      EXPECT_LE(room.right(), c.view->viewport()->width()) << row;
      EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
      EXPECT_TRUE(drawn.endsWith(c.ends[static_cast<size_t>(row)])) << drawn.toStdString();
      EXPECT_LE(c.view->fontMetrics().horizontalAdvance(drawn), room.width()) << row;
      EXPECT_TRUE(whole.endsWith(c.ends[static_cast<size_t>(row)])) << whole.toStdString();
      EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), whole) << row;
    }
    EXPECT_EQ(c.view->horizontalScrollBar()->maximum(), 0);
  }
}

// The hit lies 5,049 characters below the walked folder, past PATH_MAX: the scan's walk finds it,
// the cross reference lists it, and its row opens the viewer on the hit line, whose Open Editor
// starts the editor in a folder of the file's path with a name that the system takes.
TEST(LongNamesDeep, AHitDeeperThanPathMaxOpensInTheViewerAndTheEditor) {
  GuiHome home;
  const fs::path estate = home.temp.path() / "estate";
  fs::create_directory(estate);
  const std::string text =
      "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. DEEP.\n       MOVE WS-DATE TO X.\n";
  const std::string deep =
      test::MakeDeepFile(estate, std::string(100, 'd'), 49, std::string(96, 'P') + ".cbl", text);
  ASSERT_EQ(deep.size() - estate.string().size() - 1, 5049u);
  test::WriteFile(home.File("user.txt"), "DATE\n");
  ScanRequest request;
  request.data_dir = home.context.data_dir.root().string();
  request.walk = [&](const std::function<void(WalkedFile)>& add) {
    WalkForReader(estate.string(), {}, add);
  };
  ScanObserver quiet;
  ASSERT_EQ(ScanRun(request, quiet), ScanEnd::kNormal);
  ReportObserver no_report;
  ASSERT_TRUE(XrefRun(request.data_dir, no_report).ok());

  // A fake editor that records the folder it runs in, its arguments and what it read.
  const fs::path editor = home.temp.path() / "fake editor";
  const fs::path record = home.temp.path() / "editor.txt";
  test::WriteFile(editor, "#!/bin/sh\n{ printf '%s\\n' \"$1\"; cat \"$1\"; } > \"" +
                              record.string() + ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" +
                              record.string() + "\"\n");
  fs::permissions(editor, fs::perms::owner_all);

  std::vector<std::string> shown;
  XrefWindow window(home.context, nullptr, [&](QWidget* parent) {
    ViewerWindow viewer(home.context, parent);
    shown.push_back(viewer.load_message().toStdString());
    shown.push_back(viewer.findChild<QComboBox*>("COMBO2")->currentText().toStdString());
    viewer.findChild<QLineEdit*>("EDIT4")->setText(QString::fromStdString(editor.string()));
    QTest::mouseClick(viewer.findChild<QPushButton*>("PUSH3"), Qt::LeftButton);
    EXPECT_TRUE(test::WaitUntil([&] { return fs::exists(record); }, 10000));
  });
  window.show();
  auto* table = window.findChild<QTableWidget*>("TABLE1");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 2)->toolTip().toStdString(), deep);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {},
                     table->visualItemRect(table->item(0, 0)).center());
  EXPECT_EQ(ViewedFileName(home.context.items), deep);
  EXPECT_EQ(shown, (std::vector<std::string>{"", "0000003          MOVE WS-DATE TO X."}));

  // The editor starts in the deepest folder of the path that the system takes whole, with the
  // rest of the name, and reads the file through it.
  const std::optional<LaunchCommand> command = LaunchCommandFor(editor.string(), deep);
  ASSERT_TRUE(command.has_value());
  ASSERT_EQ(command->arguments.size(), 1u);
  const std::string& argument = command->arguments[0];
  EXPECT_LE(command->folder.size(), platform::kLongestSystemName);
  EXPECT_LE(argument.size(), platform::kLongestSystemName);
  EXPECT_EQ(command->folder + "/" + argument.substr(2), deep);
  EXPECT_EQ(argument.substr(0, 2), "./");
  EXPECT_EQ(test::ReadFile(record), argument + "\n" + text);
}

}  // namespace
}  // namespace datehunt
