// The cross-reference window over sortmap.txt made by a real cross-reference run.
#include "gui/reports/xref_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "gui/reports/summary_window.h"
#include "gui/reports/xref_window_support.h"

namespace datehunt {
namespace {

using test::GuiHome;
using test::ReportFile;
using test::Row;
using test::Rows;

// Checks the cross-reference window from the file it reads to the hit it hands on. This helper
// writes a scan report and runs the real job over it on the test's own thread, which leaves
// sortmap.txt in the home folder. It has to come before the window is constructed, because the
// constructor reads that file. Most tests then pass an opener callback in place of the viewer. The
// opener gets only the parent widget; the chosen file and line travel in the home's shared items,
// save_filename and save_lineno.
void CrossReference(const GuiHome& home, const std::vector<ReportFile>& files) {
  EXPECT_TRUE(test::RunReport(home, files, CrossReferenceJob).open_window);
}

// Clicks the middle of the row's first cell in viewport coordinates, so the row has to exist and
// be scrolled into view. The tests show the window first.
void DoubleClickRow(QTableWidget* table, int row) {
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {},
                     table->visualItemRect(table->item(row, 0)).center());
}

TEST(XrefWindow, ShowsTheHitsInSortOrderWithDuplicatesAndCaptions) {
  GuiHome home;
  // DATE is in the search list twice, so the scan reported line 20 of B.CBL twice under it.
  CrossReference(home, {{"B.CBL", {{"DATE", 20, "X"}, {"DATE", 20, "X"}, {"YEAR", 5, "Y"}}},
                        {"A.CBL", {{"DATE", 100, "Z"}, {"DATE", 99, "W"}}}});
  XrefWindow window(home.context, nullptr, [](QWidget*) {});

  // The order is by term, then file, then line as a number: the input has B.CBL first and 100
  // before 99, and 99 comes out ahead of 100, which a comparison of plain digits would reverse.
  // The repeated hit keeps both its rows.
  EXPECT_EQ(Rows(window), (std::vector<Row>{{"DATE", 99, "A.CBL"},
                                            {"DATE", 100, "A.CBL"},
                                            {"DATE", 20, "B.CBL"},
                                            {"DATE", 20, "B.CBL"},
                                            {"YEAR", 5, "B.CBL"}}));
  EXPECT_EQ(window.windowTitle(), "Cross Reference Listing");
  auto* table = window.findChild<QTableWidget*>("TABLE1");
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Found");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Line Number");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "File Name");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL1")->text(), "DATEHUNT XREF ");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL4")->text(),
            "Double-click on any line to bring up that program at that line number. ");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL5")->text(),
            "Max number of lines displayed in table is 2000. For reports over 2000 lines see "
            "mapprt.txt or mapprt.csv files.");
  // The ampersand only marks the shortcut key, so it is removed before the comparison.
  EXPECT_EQ(window.findChild<QToolButton*>("IMBTN5")->text().remove(u'&'), "Close");
  for (const char* name : {"RECT1", "RECT2", "RECT3", "DATE1", "IMBTN7", "IMBTN8"}) {
    EXPECT_NE(window.findChild<QWidget*>(name), nullptr) << name;
  }
}

TEST(XrefWindow, CellsAndTheFieldCaptionFitTheirColumnsWhole) {
  GuiHome home;
  // The widest characters of a fixed-pitch font, as many as a column shows.
  const std::string term(50, 'W');
  const std::string name = "/" + std::string(55, 'M');
  CrossReference(home, {{name, {{term, 9999999, "X"}}}});
  XrefWindow window(home.context, nullptr, [](QWidget*) {});
  window.show();
  // The columns and the corner button have their real sizes only once the window has been laid out
  // and shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* table = window.findChild<QTableWidget*>("TABLE1");
  ASSERT_EQ(table->rowCount(), 1);
  // A cell's text is drawn inside the focus frame's margin and one pixel more on each side.
  const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  for (int column : {0, 1, 2}) {
    const QString text = table->item(0, column)->text();
    EXPECT_GE(table->visualItemRect(table->item(0, column)).width(),
              table->fontMetrics().horizontalAdvance(text) + margin)
        << column << " " << text.toStdString();
  }
  // A table view's corner button, at the crossing of the two headers, is a private Qt class, so it
  // is found through its public base class.
  auto* corner = table->findChild<QAbstractButton*>();
  ASSERT_NE(corner, nullptr);
  const int header_margin = corner->style()->pixelMetric(QStyle::PM_HeaderMargin);
  // The corner's caption needs the header style's margin on both sides of its text.
  EXPECT_GE(corner->width(), corner->fontMetrics().horizontalAdvance("Field") + 2 * header_margin);
  // And the whole window still fits on a screen of 1024 by 768.
  EXPECT_LE(window.minimumSizeHint().width(), 1024);
  EXPECT_LE(window.minimumSizeHint().height(), 700);
}

TEST(XrefWindow, ShowsAtMost2000Rows) {
  struct Case {
    int hits;
    int rows;
  };
  for (const Case c : {Case{1999, 1999}, Case{2000, 2000}, Case{2001, 2000}}) {
    GuiHome home;
    ReportFile file{"BIG.CBL", {}};
    for (int line = 1; line <= c.hits; ++line) file.hits.push_back({"DATE", line, "X"});
    CrossReference(home, {file});
    XrefWindow window(home.context, nullptr, [](QWidget*) {});
    const std::vector<Row> rows = Rows(window);
    // An assertion that ends the test, because back() on an empty vector is undefined.
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.rows)) << c.hits;
    EXPECT_EQ(rows.back().line, static_cast<qulonglong>(c.rows)) << c.hits;
  }
}

TEST(XrefWindow, DoubleClickHandsTheRowsHitWithItsWholeFileNameToTheViewer) {
  GuiHome home;
  // Both values are longer than what is kept of them: the term has 60 characters and 50 are shown,
  // the name has 100 and 80 are shown.
  const std::string term(60, 'T');
  const std::string long_name = "/src/" + std::string(95, 'n');
  CrossReference(home, {{long_name, {{term, 7, "X"}}}, {"A.CBL", {{"DATE", 123, "Y"}}}});
  std::vector<std::pair<std::string, std::string>> opened;
  XrefWindow window(home.context, nullptr, [&](QWidget* parent) {
    EXPECT_EQ(parent, &window);
    // Copies the shared items during the call, since the next opening overwrites them.
    opened.emplace_back(home.context.items.save_filename, home.context.items.save_lineno);
  });
  window.show();

  const std::vector<Row> rows = Rows(window);
  ASSERT_EQ(rows.size(), 2u);
  // The report lists this file second, but DATE sorts before a term made of T.
  EXPECT_EQ(rows[0], (Row{"DATE", 123, "A.CBL"}));
  // Without the whole names of the scan (a hand-made report), the cell shows all the record holds.
  EXPECT_EQ(rows[1], (Row{term.substr(0, 50), 7, long_name.substr(0, 80)}));

  auto* table = window.findChild<QTableWidget*>("TABLE1");
  DoubleClickRow(table, 1);
  table->setCurrentCell(0, 2);
  QTest::keyClick(table, Qt::Key_Return);
  // sortmap.txt holds the first 80 characters of a name; the viewer gets all of them.
  EXPECT_EQ(opened,
            (std::vector<std::pair<std::string, std::string>>{
                {Fit(long_name.substr(0, 80), 120), "0000007"}, {Fit("A.CBL", 120), "0000123"}}));
}

// Leaves out the opener, so the window uses its default and the real viewer opens. Both source
// files have the same 30 lines, so the viewer's text alone could not show which file was opened;
// the saved file name settles that.
TEST(XrefWindow, DoubleClickOnRowTwoOpensTheViewerOnThatFileAndLine) {
  GuiHome home;
  std::string source;
  for (int line = 1; line <= 30; ++line) source += "       LINE " + std::to_string(line) + "\n";
  const std::string first = home.File("first file.cbl");
  const std::string second = home.File("second.cbl");
  test::WriteFile(first, source);
  test::WriteFile(second, source);
  CrossReference(home, {{first, {{"DATE", 3, "X"}}}, {second, {{"DATE", 12, "Y"}}}});
  XrefWindow window(home.context, nullptr);
  window.show();

  QString title, selected;
  // Has to be in place before the double-click, which returns only after the viewer has been
  // closed.
  test::ModalCloser viewer("DHCODE", [&](QWidget* code) {
    title = code->windowTitle();
    selected = code->findChild<QComboBox*>("COMBO2")->currentText();
  });
  DoubleClickRow(window.findChild<QTableWidget*>("TABLE1"), 1);
  EXPECT_EQ(viewer.seen(), 1);
  EXPECT_EQ(title, "DATEHUNT File Viewer");
  EXPECT_TRUE(selected.startsWith("0000012   ")) << selected.toStdString();
  EXPECT_EQ(home.context.items.save_filename, Fit(second, 120));
  EXPECT_EQ(home.context.items.save_lineno, "0000012");
}

// A double-click where no row is current still calls the opener, but with a fixed text in place of
// a file name. The line number saved earlier stays as it was.
TEST(XrefWindow, DoubleClickWithoutACurrentRowSignalsErrorOnFile) {
  GuiHome home;
  CrossReference(home, {{"A.CBL", {{"DATE", 7, "MOVE WS-DATE TO X."}}}});
  int opened = 0;
  home.context.items.save_lineno = "0000042";
  XrefWindow window(home.context, nullptr, [&](QWidget*) { ++opened; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* table = window.findChild<QTableWidget*>("TABLE1");
  ASSERT_EQ(table->rowCount(), 1);
  // Clears the current cell, so the click cannot fall back on the only row.
  table->setCurrentIndex(QModelIndex());
  // Below the one row, where there is none.
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {},
                     QPoint(5, table->viewport()->height() - 5));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(home.context.items.save_filename, Fit("Error on File", 120));
  EXPECT_EQ(home.context.items.save_lineno, "0000042");
}

// A cross reference or summary without a hit: the table says so, and neither a double-click
// nor Return opens the viewer.
TEST(XrefWindow, AnEmptyTableSaysSoAndOpensNothing) {
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "DHSUM" : "DHXREF");
    GuiHome home;
    // The scan report has a heading for A.CBL and no hit under it, so the run ends normally and
    // leaves a table without rows.
    const ReportRunOutcome outcome =
        test::RunReport(home, {{"A.CBL", {}}}, summary ? SummaryJob : CrossReferenceJob);
    // The job knows only the data folder and its outcome, so the test moves the count into the
    // shared items itself, before the window is built. The fallback serves a run whose outcome
    // holds no count.
    home.context.items.save_count = outcome.save_count.value_or("00000");
    // A name from an earlier choice. It must survive, so neither action may write the error text
    // that a table with rows gives for a click outside them.
    home.context.items.save_filename = Fit("C:\\SRC\\PAY.CBL", 120);
    int opened = 0;
    const auto count = [&](QWidget*) { ++opened; };
    std::unique_ptr<QDialog> window;
    if (summary) {
      window = std::make_unique<SummaryWindow>(home.context, nullptr, count);
    } else {
      window = std::make_unique<XrefWindow>(home.context, nullptr, count);
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* table = window->findChild<QTableWidget*>("TABLE1");
    ASSERT_EQ(table->rowCount(), 0);
    auto* empty = window->findChild<QLabel*>("EMPTY");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "There are no hits to show.");
    // Any point will do, because there is no row to hit.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(home.context.items.save_filename, Fit("C:\\SRC\\PAY.CBL", 120));
  }
}

// No cross reference is run, so there is no sortmap.txt. The constructor meets the missing file
// and prints the status, while the message box is seen only after the window is shown.
TEST(XrefWindow, MissingSortMapSaysSoAndLeavesTheTableEmpty) {
  GuiHome home;
  // The capture spans just the constructor, which ties the printed line to it.
  testing::internal::CaptureStdout();
  XrefWindow window(home.context, nullptr, [](QWidget*) {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error is 35\n");
  QString text, title;
  // Set up after the constructor and before show(), so it is ready for the box, which then needs
  // the event loop to run.
  test::ModalCloser watcher("MESSAGE", [&](QWidget* box) {
    text = static_cast<QMessageBox*>(box)->text();
    title = box->windowTitle();
  });
  window.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.seen() == 1; }, 5000));
  EXPECT_EQ(text, "sortmap.txt is empty or missing. Ending Run.");
  EXPECT_EQ(title, "DATEHUNT : Error message");
  EXPECT_EQ(window.findChild<QTableWidget*>("TABLE1")->rowCount(), 0);
  // The window stays open in spite of the message's wording.
  EXPECT_TRUE(window.isVisible());
}

// Each button prints one orientation: IMBTN8 upright and IMBTN7 sideways. Every case gets a new
// home folder, so a PDF left by the first cannot satisfy the second.
TEST(XrefWindow, PrintsToPdfInBothOrientationsWithTheButtonsBackAfterwards) {
  struct Case {
    const char* button;
    const char* other;
    bool landscape;
  };
  for (const Case c : {Case{"IMBTN8", "IMBTN7", false}, Case{"IMBTN7", "IMBTN8", true}}) {
    GuiHome home;
    CrossReference(home, {{"A.CBL", {{"DATE", 1, "X"}}}});
    XrefWindow window(home.context, nullptr, [](QWidget*) {});
    window.show();
    // Delivers the paints that show() has queued; otherwise they would arrive later and be counted
    // as if the printing had caused them.
    QCoreApplication::processEvents();
    // Neither print button may be on paper: the other one gets no paint while the image is taken.
    test::PaintCounter other(window.findChild<QToolButton*>(c.other));
    QTest::mouseClick(window.findChild<QToolButton*>(c.button), Qt::LeftButton);
    EXPECT_EQ(other.paints, 0) << c.button;
    const std::string pdf = home.File("DHXREF.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << c.button;
    const auto [width, height] = test::PdfPageSize(pdf);
    // Guards the next check: a page of 0 by 0 is not wider than high and would pass as upright.
    EXPECT_GT(width * height, 0) << c.button;
    EXPECT_EQ(width > height, c.landscape) << c.button << " " << width << "x" << height;
    // The buttons are kept out of the printed image, so both must be visible again, including the
    // one that was clicked.
    EXPECT_TRUE(window.findChild<QToolButton*>("IMBTN8")->isVisible());
    EXPECT_TRUE(window.findChild<QToolButton*>("IMBTN7")->isVisible());
  }
}

}  // namespace
}  // namespace datehunt
