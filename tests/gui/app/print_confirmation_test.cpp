// Every print confirms itself the same way: the window's status line names the PDF (or the
// printer), with no message box; a print that fails is said in a message box instead.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>

#include "gui/app/main_window.h"
#include "gui/assess/stats_window.h"
#include "gui/dialogs/help_window.h"
#include "gui/reports/summary_window.h"
#include "gui/reports/xref_window.h"
#include "gui/reports/xref_window_support.h"

namespace datehunt {
namespace {

using test::GuiHome;

// One print button of one window. The object name also gives the PDF its name, and make builds the
// window in a fresh home, together with the files it needs to open.
struct Case {
  const char* window;
  const char* button;
  std::function<std::unique_ptr<QWidget>(GuiHome&)> make;
};

// Main windows show the text in their status bar, the others in a label named PRINTSTATUS. A
// window with neither fails the test here, so the empty text it returns cannot pass for an
// unconfirmed print.
QString StatusLine(QWidget& window) {
  if (auto* main = qobject_cast<QMainWindow*>(&window)) return main->statusBar()->currentMessage();
  auto* line = window.findChild<QLabel*>("PRINTSTATUS");
  EXPECT_NE(line, nullptr) << window.objectName().toStdString();
  return line == nullptr ? QString() : line->text();
}

// One file with one hit, the least that gives the cross reference and the summary something to
// show.
const std::vector<test::ReportFile> kReport = {{"A.CBL", {{"DATE", 1, "MOVE DATE"}}}};

// The main window appears twice, once for each of its print buttons; both write DATEHUNT.pdf.
const Case kCases[] = {
    {"DATEHUNT", "IMBTN9",
     [](GuiHome& home) { return std::make_unique<MainWindow>(home.context); }},
    {"DATEHUNT", "IMBTN10",
     [](GuiHome& home) { return std::make_unique<MainWindow>(home.context); }},
    {"DHXREF", "IMBTN8",
     [](GuiHome& home) {
       // The job has to run before the window is built, as it leaves the output that the window
       // shows.
       EXPECT_TRUE(test::RunReport(home, kReport, CrossReferenceJob).open_window);
       return std::make_unique<XrefWindow>(home.context, nullptr, [](QWidget*) {});
     }},
    {"DHSUM", "IMBTN7",
     [](GuiHome& home) {
       const ReportRunOutcome outcome = test::RunReport(home, kReport, SummaryJob);
       // The summary window takes its count from the shared items, so the job's count is stored
       // there first, or five zeros if it gave none.
       home.context.items.save_count = outcome.save_count.value_or("00000");
       return std::make_unique<SummaryWindow>(home.context, nullptr, [](QWidget*) {});
     }},
    {"DHSTAT", "IMBTN11",
     [](GuiHome& home) { return std::make_unique<StatsWindow>(home.context, nullptr); }},
    {"DHHELP", "IMBTN1",
     [](GuiHome& home) {
       test::WriteFile(home.File("dhhelp.txt"), "DATEHUNT Quick Help\n");
       return std::make_unique<HelpWindow>(home.context, nullptr);
     }},
};

TEST(PrintConfirmation, TheStatusLineNamesThePdfAndNoBoxOpens) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.button);
    // A new home for each case, so that a PDF from the case before cannot satisfy the check.
    GuiHome home;
    std::unique_ptr<QWidget> window = c.make(home);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // No message box is expected: one that opens fails the test.
    QTest::mouseClick(test::Control<QToolButton>(*window, c.button), Qt::LeftButton);
    const std::string pdf = home.File(std::string(c.window) + ".pdf");
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(StatusLine(*window), "Printed to " + QString::fromStdString(pdf));
    // Gives a box that opens late the time to appear while the window still exists.
    QTest::qWait(50);
  }
}

TEST(PrintConfirmation, APrintThatFailsIsSaidInABoxAndNotConfirmed) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.button);
    GuiHome home;
    std::unique_ptr<QWidget> window = c.make(home);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const std::string pdf = home.File(std::string(c.window) + ".pdf");
    // A first print is confirmed; the next one, into a folder that refuses it, is not.
    QTest::mouseClick(test::Control<QToolButton>(*window, c.button), Qt::LeftButton);
    // The status line must hold a confirmation now, or its being empty after the failure would
    // prove nothing.
    ASSERT_EQ(StatusLine(*window), "Printed to " + QString::fromStdString(pdf));
    // An existing file can be overwritten even in a folder that refuses new ones, so the first PDF
    // has to go before the folder is locked.
    std::filesystem::remove(pdf);
    test::UnwritableDir locked(home.context.data_dir.root());
    // Permissions do not hold back a superuser, for example, and then the print would succeed.
    if (!locked.ok()) GTEST_SKIP() << "the data directory cannot be made unwritable here";
    test::ModalCloser closer("MESSAGE");
    QTest::mouseClick(test::Control<QToolButton>(*window, c.button), Qt::LeftButton);
    ASSERT_TRUE(test::WaitUntil([&] { return closer.seen() == 1; }));
    EXPECT_EQ(closer.texts(), QStringList{"Cannot print to " + QString::fromStdString(pdf) + "."});
    // The failed print also clears the confirmation of the first one.
    EXPECT_EQ(StatusLine(*window), "");
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

}  // namespace
}  // namespace datehunt
