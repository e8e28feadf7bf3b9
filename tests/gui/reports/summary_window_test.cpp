// The summary window over summary.txt made by a real summary run.
#include "gui/reports/summary_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "gui/reports/xref_window_support.h"

namespace datehunt {
namespace {

using test::GuiHome;
using test::ReportFile;
using test::Row;
using test::Rows;

// Runs the summary over FILES and sets WS-SAVE-COUNT as the main window does.
void Summarize(GuiHome& home, const std::vector<ReportFile>& files) {
  // RunReport writes the scan report and runs the job on this thread, so summary.txt is complete
  // when it returns.
  const ReportRunOutcome outcome = test::RunReport(home, files, SummaryJob);
  EXPECT_TRUE(outcome.open_window);
  // A failed ASSERT leaves only this helper, not the calling test. It stands before the count is
  // read because an empty optional must not be dereferenced.
  ASSERT_TRUE(outcome.save_count.has_value());
  home.context.items.save_count = *outcome.save_count;
}

TEST(SummaryWindow, ShowsEachReportedLineOnceInScanOrder) {
  GuiHome home;
  // Line 20 of B.CBL matched three terms: the scan reported it three times in a row.
  Summarize(home, {{"B.CBL",
                    {{"DATE", 20, "MOVE DATE"},
                     {"YEAR", 20, "MOVE DATE"},
                     {"YY", 20, "MOVE DATE"},
                     {"DATE", 4, "ACCEPT DATE"}}},
                   {"A.CBL", {{"DATE", 20, "DISPLAY DATE"}}}});
  EXPECT_EQ(home.context.items.save_count, "00003");
  SummaryWindow window(home.context, nullptr, [](QWidget*) {});

  EXPECT_EQ(Rows(window), (std::vector<Row>{{"MOVE DATE", 20, "B.CBL"},
                                            {"ACCEPT DATE", 4, "B.CBL"},
                                            {"DISPLAY DATE", 20, "A.CBL"}}));
  EXPECT_EQ(window.windowTitle(), "Summary Listing");
  auto* table = window.findChild<QTableWidget*>("TABLE1");
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Line contains (first 56 characters)...");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Line Number");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "File Name ");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL1")->text(), "DATEHUNT SUMMARY");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL5"), nullptr);
  EXPECT_EQ(window.findChild<QToolButton*>("IMBTN5")->text().remove(u'&'), "Close");
}

TEST(SummaryWindow, ShowsTheFirst2000LinesOfALongerSummary) {
  GuiHome home;
  ReportFile file{"BIG.CBL", {}};
  // Each hit has its own line number, so none are merged and the summary really has 2,500 rows.
  for (int line = 1; line <= 2500; ++line) file.hits.push_back({"DATE", line, "X"});
  Summarize(home, {file});
  EXPECT_EQ(home.context.items.save_count, "02500");
  SummaryWindow window(home.context, nullptr, [](QWidget*) {});
  const std::vector<Row> rows = Rows(window);
  ASSERT_EQ(rows.size(), 2000u);
  EXPECT_EQ(rows.front().line, 1u);
  EXPECT_EQ(rows.back().line, 2000u);
  // It says that these are not all the rows, and where the rest is.
  auto* note = window.findChild<QLabel*>("NOTE");
  ASSERT_NE(note, nullptr);
  // The window is never shown, so isVisible() would be false for any label in it. isHidden() tells
  // whether the label itself was hidden.
  EXPECT_FALSE(note->isHidden());
  EXPECT_EQ(note->text(), "2,000 of 2,500 rows; the whole summary is in sumprt.txt");

  // Beyond what the shared count holds, the count record of summary.txt gives the number.
  home.context.items.save_count = "99999";
  // The count record is 80 blanks followed by a seven-digit number. With the shared count at
  // 99999, the most that five digits hold, the note must take 0123456 from here and show it as
  // 123,456.
  const std::string count_record = std::string(80, ' ') + "0123456";
  test::WriteFile(home.File("summary.txt"),
                  test::ReadFile(home.File("summary.txt")) + count_record + "\n");
  // A new window is built because the note is already filled in when the constructor returns; the
  // first window was made before the record was added.
  SummaryWindow more(home.context, nullptr, [](QWidget*) {});
  EXPECT_EQ(more.findChild<QLabel*>("NOTE")->text(),
            "2,000 of 123,456 rows; the whole summary is in sumprt.txt");

  // A summary that fits says nothing of the kind.
  GuiHome small;
  // A second home keeps the large count and the added record of the first out of this check.
  Summarize(small, {{"A.CBL", {{"DATE", 5, "X"}}}});
  SummaryWindow whole(small.context, nullptr, [](QWidget*) {});
  EXPECT_TRUE(whole.findChild<QLabel*>("NOTE")->isHidden());
}

TEST(SummaryWindow, CutsLongTextsButShowsAndHandsTheWholeFileNameToTheViewer) {
  GuiHome home;
  // 70 characters, of which the table keeps 56. The cut falls among the A's, so a B in the cell
  // would mean that too much was kept.
  const std::string text = std::string(60, 'A') + std::string(10, 'B');
  const std::string long_name = "/src/" + std::string(95, 'n');
  Summarize(home, {{"A.CBL", {{"DATE", 5, "X"}}}, {long_name, {{"DATE", 1234, text}}}});
  std::vector<std::pair<std::string, std::string>> opened;
  // The callback runs where the viewer would open, so it records the file name and line number
  // that the viewer would find in the shared items at that moment.
  SummaryWindow window(home.context, nullptr, [&](QWidget*) {
    opened.emplace_back(home.context.items.save_filename, home.context.items.save_lineno);
  });
  window.show();
  const std::vector<Row> rows = Rows(window);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (Row{text.substr(0, 56), 1234, long_name}));

  auto* table = window.findChild<QTableWidget*>("TABLE1");
  // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
  // table. The second row is used because a window that handed over the first row regardless would
  // then fail.
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {},
                     table->visualItemRect(table->item(1, 0)).center());
  EXPECT_EQ(opened,
            (std::vector<std::pair<std::string, std::string>>{{Fit(long_name, 120), "0001234"}}));
}

TEST(SummaryWindow, MissingSummarySaysSoWithoutWritingToStandardOutput) {
  GuiHome home;
  // The count promises three rows although no summary.txt exists, so the missing file has to be
  // noticed by reading it.
  home.context.items.save_count = "00003";
  testing::internal::CaptureStdout();
  SummaryWindow window(home.context, nullptr, [](QWidget*) {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  QString text, title;
  // The watcher has to exist before show(), since a modal box would otherwise wait for a user. The
  // box may come up a little later, hence the wait of up to five seconds.
  test::ModalCloser watcher("MESSAGE", [&](QWidget* box) {
    text = static_cast<QMessageBox*>(box)->text();
    title = box->windowTitle();
  });
  window.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.seen() == 1; }, 5000));
  EXPECT_EQ(text, "summary.txt is empty or missing. Ending Run.");
  EXPECT_EQ(title, "DATEHUNT : Error message");
  EXPECT_EQ(window.findChild<QTableWidget*>("TABLE1")->rowCount(), 0);
}

TEST(SummaryWindow, PrintsToPdfInBothOrientations) {
  struct Case {
    const char* button;
    bool landscape;
  };
  // Every orientation gets its own home, so the DHSUM.pdf found below can only come from the
  // button just pressed.
  for (const Case c : {Case{"IMBTN8", false}, Case{"IMBTN7", true}}) {
    GuiHome home;
    Summarize(home, {{"A.CBL", {{"DATE", 1, "X"}}}});
    SummaryWindow window(home.context, nullptr, [](QWidget*) {});
    window.show();
    QTest::mouseClick(window.findChild<QToolButton*>(c.button), Qt::LeftButton);
    const std::string pdf = home.File("DHSUM.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << c.button;
    const auto [width, height] = test::PdfPageSize(pdf);
    // A size of 0 by 0 would pass the portrait comparison on the next line, so this makes sure
    // that a page size was really read.
    EXPECT_GT(width * height, 0) << c.button;
    EXPECT_EQ(width > height, c.landscape) << c.button;
    // Both print buttons must be on screen again after either one was used, so the user can print
    // a second time.
    EXPECT_TRUE(window.findChild<QToolButton*>("IMBTN8")->isVisible());
    EXPECT_TRUE(window.findChild<QToolButton*>("IMBTN7")->isVisible());
  }
}

}  // namespace
}  // namespace datehunt
