// The main window's "&Cross Reference", "Su&mmarize", "Stat&istics" and "E&xport" commands: the
// runs' LIST1 lines, the commands disabled while a run and its window last, and the windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "gui/app/main_window.h"
#include "gui/reports/xref_window_support.h"

namespace datehunt {
namespace {

using test::GuiHome;

// Drives the report commands through a real main window's actions and, for a cancelled run, calls
// the jobs directly with a recording sink. The window tests set up a ModalCloser before they
// trigger an action, read the state from its callback while the window is open, and look at the
// list and the commands again afterwards. The names here are the commands expected to be disabled
// together during a run; MENU18, which the last test triggers, is not one of them.
constexpr const char* kRunCommands[] = {"MENU2", "MENU9", "MENU13", "MENU14", "MENU15"};

// Gives null when no action has the name. The callers dereference the result at once, so NAME has
// to be the object name of an existing action.
QAction* Command(MainWindow& main, const char* name) {
  for (QAction* action : main.findChildren<QAction*>(name)) {
    if (action->objectName() == name) return action;
  }
  return nullptr;
}

// How many of the five run commands are enabled now.
int EnabledRunCommands(MainWindow& main) {
  int enabled = 0;
  for (const char* name : kRunCommands) enabled += Command(main, name)->isEnabled() ? 1 : 0;
  return enabled;
}

// Returns a reference, not a snapshot; a test that needs the lines of one moment copies them into
// its own vector, as the first test does from inside the open window.
const std::vector<std::string>& ListLines(MainWindow& main) {
  return main.list()->lines()->lines();
}

// The order of the lines matters: the first is listed even when the report is missing, and the
// last only after the window has closed.
struct RunCase {
  const char* command;
  const char* window;
  std::vector<std::string> lines;
};

const RunCase kRuns[] = {
    {"MENU14",
     "DHXREF",
     {"Start XREF processing", "XREF report can also be found in mapprt.txt",
      "End XREF Processing"}},
    {"MENU15",
     "DHSUM",
     {"Start summary processing", "Summary report can also be found in sumprt.txt",
      "End summary Processing"}},
};

TEST(ReportRuns, OpenTheirWindowFromInsideTheRunAndEndAfterItCloses) {
  for (const RunCase& c : kRuns) {
    GuiHome home;
    test::WriteFile(home.File("scanprt.txt"),
                    test::ScanReport({{"A.CBL", {{"DATE", 3, "X"}, {"YEAR", 3, "X"}}},
                                      {"B.CBL", {{"DATE", 9, "Y"}}}}));
    MainWindow main(home.context);
    main.show();
    // A value that no count can have, so the checks fail if the callback never runs.
    int enabled_while_open = -1;
    int rows = -1;
    std::vector<std::string> lines_while_open;
    std::string save_count_while_open;
    // Must exist before the trigger, because the run opens the window itself and goes on only when
    // it is closed.
    test::ModalCloser watcher(c.window, [&](QWidget* window) {
      enabled_while_open = EnabledRunCommands(main);
      rows = window->findChild<QTableWidget*>("TABLE1")->rowCount();
      lines_while_open = ListLines(main);
      save_count_while_open = home.context.items.save_count;
    });
    Command(main, c.command)->trigger();
    // The third line is the end line, so this waits for the whole run and not just for the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ListLines(main).size() == 3; }, 10000)) << c.command;

    EXPECT_EQ(watcher.seen(), 1) << c.command;
    EXPECT_EQ(enabled_while_open, 0) << c.command;
    // The end line must still be absent while the window is open.
    EXPECT_EQ(lines_while_open, std::vector<std::string>(c.lines.begin(), c.lines.end() - 1));
    EXPECT_EQ(ListLines(main), c.lines);
    EXPECT_EQ(EnabledRunCommands(main), 5) << c.command;
    if (std::string(c.window) == "DHXREF") {
      // One row for each hit: DATE 3, YEAR 3 and DATE 9.
      EXPECT_EQ(rows, 3);
    } else {
      // One row for each file, and the count that the window finds in the shared items is the same
      // number in five digits.
      EXPECT_EQ(rows, 2);
      EXPECT_EQ(save_count_while_open, "00002");
    }
  }
}

TEST(ReportRuns, WithoutAScanReportSayWhyAndEnableTheCommandsAgain) {
  for (const RunCase& c : kRuns) {
    GuiHome home;
    MainWindow main(home.context);
    main.show();
    // A leftover count from an earlier run, so that the zeros expected below can only come from
    // this one.
    home.context.items.save_count = "00042";
    QString text;
    test::ModalCloser watcher("MESSAGE",
                              [&](QWidget* box) { text = static_cast<QMessageBox*>(box)->text(); });
    Command(main, c.command)->trigger();
    // Waits for the end of the run as well as for the message, since the commands are checked next
    // and are enabled again only once the run is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.seen() == 1 && !main.running(); }, 10000));
    EXPECT_EQ(text, "scanprt.txt is missing. Ending Run.");
    EXPECT_EQ(ListLines(main), std::vector<std::string>{c.lines.front()}) << c.command;
    EXPECT_EQ(EnabledRunCommands(main), 5) << c.command;
    if (std::string(c.command) == "MENU15") {
      EXPECT_EQ(home.context.items.save_count, "00000");
    }
  }
}

// The sink's cancel flag is set before the job starts, yet the job still lists its first two lines
// before it stops. The job runs on this thread without a main window, so the outcome is what tells
// whether a window would open.
TEST(ReportRuns, ACancelStopsBetweenTheStagesAndOpensNoWindow) {
  struct Case {
    RunJob (*job)(std::string, std::shared_ptr<ReportRunOutcome>);
    const char* report;
    std::vector<std::string> lines;
  };
  for (const Case& c :
       {Case{CrossReferenceJob,
             "mapprt.txt",
             {"Start XREF processing", "XREF report can also be found in mapprt.txt",
              "XREF processing cancelled."}},
        Case{SummaryJob,
             "sumprt.txt",
             {"Start summary processing", "Summary report can also be found in sumprt.txt",
              "Summary processing cancelled."}}}) {
    GuiHome home;
    test::WriteFile(home.File("scanprt.txt"), test::ScanReport({{"A.CBL", {{"DATE", 3, "X"}}}}));
    auto outcome = std::make_shared<ReportRunOutcome>();
    test::RecordingSink sink(/*cancelled=*/true);
    EXPECT_EQ(c.job(home.context.data_dir.root().string(), outcome)(sink), RunEnd::kCancelled);
    EXPECT_EQ(sink.lines, c.lines);
    EXPECT_FALSE(outcome->open_window);
    EXPECT_FALSE(outcome->end_line.empty());
    // The report is named in the list before it is written, so a cancel at this point leaves no
    // file.
    EXPECT_FALSE(std::filesystem::exists(home.File(c.report))) << c.report;
  }
}

TEST(ReportRuns, StatisticsAndExportOpenTheirWindows) {
  struct Case {
    const char* command;
    const char* window;
  };
  for (const Case c : {Case{"MENU13", "DHSTAT"}, Case{"MENU18", "DHEXPORT"}}) {
    GuiHome home;
    MainWindow main(home.context);
    main.show();
    test::ModalCloser watcher(c.window, {});
    Command(main, c.command)->trigger();
    // There is no wait here, unlike for the runs: these windows open and close within the trigger
    // call.
    EXPECT_EQ(watcher.seen(), 1) << c.command;
  }
}

}  // namespace
}  // namespace datehunt
