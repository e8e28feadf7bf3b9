// The statistics window: its masked fields, CALCULATE over scanstat.txt, the trace in LIST2.
#include "gui/assess/stats_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "gui/app/elided_text.h"
#include "gui/reports/xref_window_support.h"

namespace datehunt {
namespace {

using test::GuiHome;

// Builds one scanstat.txt record of 64 characters and a newline: the name in 50 columns, then the
// line count and the hit count in 7 digits each. The counts are cast to unsigned, so callers must
// pass no negative number.
std::string StatsRecord(const std::string& name, int lines, int hits) {
  return Fit(name, 50) + Digits(static_cast<uint64_t>(lines), 7) +
         Digits(static_cast<uint64_t>(hits), 7) + "\n";
}

// Two files with 56 hits in all, and a record with a zero name that is not counted.
void WriteWorkedExample(const GuiHome& home) {
  // The middle record is 64 zeros, as wide as a StatsRecord without its newline, so it reads as a
  // well-formed record whose name field is all zeros. The totals stay at 300 lines and 56 hits
  // over two files.
  test::WriteFile(home.File("scanstat.txt"), StatsRecord("A.CBL", 100, 30) + std::string(64, '0') +
                                                 "\n" + StatsRecord("B.CBL", 200, 26));
}

// Copies the rows of LIST2 from top to bottom, blank rows included, so that tests can compare a
// whole run or pick rows by index. The list is used unchecked, so the window must have a LIST2.
std::vector<std::string> Trace(QWidget& window) {
  auto* list = window.findChild<QListWidget*>("LIST2");
  std::vector<std::string> lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

// Gives the expected text of a file row or of the Totals row. The two figures must come already
// padded to 7 places, as in "    100", while the name is fitted here to 50 columns.
std::string FileLine(const char* lines, const char* hits, const std::string& name) {
  return std::string("# lines ") + lines + "      # matches " + hits + "  " + Fit(name, 50) + "  ";
}

// Finds QPushButton children only. The print buttons are QToolButtons, so the PDF test clicks them
// directly.
void Click(QWidget& window, const char* name) {
  QTest::mouseClick(window.findChild<QPushButton*>(name), Qt::LeftButton);
}

TEST(StatsWindow, StartsWithTheDefaultsInTheirMasks) {
  GuiHome home;
  StatsWindow window(home.context, nullptr);
  EXPECT_EQ(window.windowTitle(), "Impact Analysis Calculation");
  struct Case {
    const char* name;
    const char* mask;
    const char* text;
  };
  for (const Case c : {Case{"PIC1", "$99.99", "$01.10"}, Case{"PIC2", "$999", "$033"},
                       Case{"PIC3", "$99,999", "$02,000"}}) {
    auto* field = window.findChild<QLineEdit*>(c.name);
    ASSERT_NE(field, nullptr) << c.name;
    // Qt may return the mask followed by a semicolon and its blank character; the first section is
    // the mask alone.
    EXPECT_EQ(field->inputMask().section(';', 0, 0), c.mask) << c.name;
    EXPECT_EQ(field->text(), c.text) << c.name;
  }
  // The ampersand marks the access key in a Qt caption. Taking it out keeps the check on the
  // wording, whichever letter is underlined.
  EXPECT_EQ(window.findChild<QLabel*>("LABEL1")->text().remove(u'&'), "Cost to fix a line of code");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL2")->text().remove(u'&'), "Cost per programmer hour");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL3")->text().remove(u'&'),
            "Number of programmer hours per year");
  EXPECT_EQ(window.findChild<QPushButton*>("PUSH1")->text().remove(u'&'), "CALCULATE");
  EXPECT_EQ(window.findChild<QPushButton*>("PUSH3")->text().remove(u'&'), "EXIT");
}

// The value is read by digit position, not by parsing the text as a number: the dollar sign, point
// and comma are passed over, so $01.10 gives 110, an amount in cents. A blank position counts as
// zero, so "$ 1.1 " reads as 0, 1, 1, 0 and gives 110 too, and a field of blanks gives 0.
TEST(StatsWindow, MaskedNumberReadsTheDigitPositions) {
  struct Case {
    const char* text;
    uint64_t value;
  };
  for (const Case c : {Case{"$01.10", 110}, Case{"$033", 33}, Case{"$02,000", 2000},
                       Case{"$99.99", 9999}, Case{"$ 1.1 ", 110}, Case{"$   ", 0}}) {
    EXPECT_EQ(MaskedNumber(c.text), c.value) << c.text;
  }
}

TEST(StatsWindow, FieldsTakeDigitsOnly) {
  GuiHome home;
  StatsWindow window(home.context, nullptr);
  window.show();
  auto* rate = window.findChild<QLineEdit*>("PIC2");
  rate->setFocus();
  rate->selectAll();
  // The letters, the dash and the blank are refused, so the digits that arrive are 1, 2, 3 and 9.
  // The first three fill the mask and the 9 finds no room, which leaves $123.
  QTest::keyClicks(rate, "a1-b2 c3x9");
  EXPECT_EQ(rate->text(), "$123");
}

// A number typed into a masked field fills it from the right, as on a calculator.
TEST(StatsWindow, MaskedFieldsFillFromTheRight) {
  GuiHome home;
  StatsWindow window(home.context, nullptr);
  window.show();
  struct Case {
    const char* field;
    std::vector<int> keys;  // digits as characters, or Qt keys
    const char* shown;
  };
  // Each digit pushes the number one place to the left: 2, 5, 0 in PIC1 shows $00.02, $00.25,
  // $02.50. Backspace moves it back, from $02.50 to $00.25. A digit too many is dropped, so 1234
  // stays $123. Delete clears the 9 before the 4 comes; had it done nothing, the field would show
  // $00,094.
  const Case cases[] = {
      {"PIC3", {'1', '8', '0', '0'}, "$01,800"},
      {"PIC1", {'2', '5', '0'}, "$02.50"},
      {"PIC1", {'2', '5', '0', Qt::Key_Backspace}, "$00.25"},
      {"PIC2", {'7'}, "$007"},
      {"PIC2", {'1', '2', '3', '4'}, "$123"},
      {"PIC3", {'9', Qt::Key_Delete, '4'}, "$00,004"},
  };
  for (const Case& c : cases) {
    auto* field = window.findChild<QLineEdit*>(c.field);
    field->setFocus();
    // The cases share one window, so a field may still hold the number of an earlier case. With
    // everything selected, the first digit starts a new number instead of extending the old one.
    field->selectAll();
    for (const int key : c.keys) {
      // Digits are stored as character codes below 128, while Backspace and Delete are Qt key
      // codes far above that. The first kind is typed as text, the second sent as a key press.
      if (key < 128) {
        QTest::keyClicks(field, QString(QChar(key)));
      } else {
        QTest::keyClick(field, static_cast<Qt::Key>(key));
      }
    }
    EXPECT_EQ(field->text().toStdString(), c.shown) << c.field;
  }
  // Typing on goes on from the number there.
  auto* rate = window.findChild<QLineEdit*>("PIC2");
  rate->setFocus();
  rate->selectAll();
  QTest::keyClicks(rate, "4");
  // A digit typed over a selection starts a new number, so no selection may be left before the 2.
  // The 4 gives $004, and the 2 then pushes it to $042.
  rate->deselect();
  QTest::keyClicks(rate, "2");
  EXPECT_EQ(rate->text(), "$042");
}

// The figures follow from one another: 56 x 1.10 = 61.60, shown as $62; 62 / 33 = 1.88, cut to 1
// hour; 1 / 2000 = .0005. The last step takes the whole hour, as 1.88 / 2000 would show .0009.
TEST(StatsWindow, CalculateWithTheDefaultsGivesTheWorkedExample) {
  GuiHome home;
  WriteWorkedExample(home);
  StatsWindow window(home.context, nullptr);
  Click(window, "PUSH1");
  EXPECT_EQ(Trace(window),
            (std::vector<std::string>{
                "Start Processing", "Output also in statprt.txt", "",
                FileLine("    100", "     30", "A.CBL"), FileLine("    200", "     26", "B.CBL"),
                FileLine("    300", "     56", "Totals"),
                "              56 lines of code x  $01.10 totals a         $62 project.",
                "              $62 divided by  $33 is an           1 hour job. ",
                "                1 divided by  2000 is an          .0005 man year job.",
                "End Processing"}));
  EXPECT_TRUE(std::filesystem::exists(home.File("statprt.txt")));
  EXPECT_TRUE(std::filesystem::exists(home.File("statprt.csv")));
}

// The new factors give 56 x 2.00 = $112, then 112 / 50 = 2.24, cut to 2 hours, and 2 / 1000 =
// .0020. All three results differ from the first run, so a factor kept from before would show.
TEST(StatsWindow, CalculateReadsTheOvertypedFieldsAfreshEachTime) {
  GuiHome home;
  WriteWorkedExample(home);
  StatsWindow window(home.context, nullptr);
  window.show();
  Click(window, "PUSH1");
  struct Case {
    const char* name;
    const char* typed;
    const char* text;
  };
  for (const Case c : {Case{"PIC1", "0200", "$02.00"}, Case{"PIC2", "050", "$050"},
                       Case{"PIC3", "01000", "$01,000"}}) {
    auto* field = window.findChild<QLineEdit*>(c.name);
    field->setFocus();
    field->selectAll();
    // The typed strings have as many digits as their masks have positions, leading zeros included,
    // so the whole field is replaced.
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.text) << c.name;
  }
  Click(window, "PUSH1");
  const std::vector<std::string> trace = Trace(window);
  // The first trace stays; the second follows it with the new factors.
  ASSERT_EQ(trace.size(), 20u);
  EXPECT_EQ(trace[10], "Start Processing");
  // One run gives 10 rows here: three at the start, two files, the totals, three results and the
  // end. The second run therefore starts at index 10, and its results at 10 + 6 = 16.
  EXPECT_EQ(std::vector<std::string>(trace.begin() + 16, trace.end()),
            (std::vector<std::string>{
                "              56 lines of code x  $02.00 totals a        $112 project.",
                "             $112 divided by  $50 is an           2 hour job. ",
                "                2 divided by  1000 is an          .0020 man year job.",
                "End Processing"}));
}

TEST(StatsWindow, MissingScanStatisticsSaysSoAndWritesNothing) {
  GuiHome home;
  StatsWindow window(home.context, nullptr);
  window.show();
  QString text, title;
  // The closer must exist before the click, because the message box has been shown and closed by
  // the time the click returns. Its text and title are copied inside the callback, while the box
  // is still there.
  test::ModalCloser watcher("MESSAGE", [&](QWidget* box) {
    text = static_cast<QMessageBox*>(box)->text();
    title = box->windowTitle();
  });
  Click(window, "PUSH1");
  EXPECT_EQ(watcher.seen(), 1);
  EXPECT_EQ(text, "scanstat.txt input file is missing. Ending Run.");
  EXPECT_EQ(title, "DATEHUNT : Error message");
  // The run stops after its three opening rows, without "End Processing". The row that names
  // statprt.txt is there although neither output file is made.
  EXPECT_EQ(Trace(window),
            (std::vector<std::string>{"Start Processing", "Output also in statprt.txt", ""}));
  EXPECT_FALSE(std::filesystem::exists(home.File("statprt.txt")));
  EXPECT_FALSE(std::filesystem::exists(home.File("statprt.csv")));
  // "Ending Run" ends the calculation only; the window stays open.
  EXPECT_TRUE(window.isVisible());
}

// Under a deep root every name shares its first 50 characters and more: each row of LIST2 keeps
// its figures, shows its own file name with the middle of the path elided to the list's width,
// and has the whole line in its tooltip.
TEST(StatsWindow, EachFileRowShowsItsFiguresAndItsOwnFileName) {
  GuiHome home;
  // The part before the letters b is 49 characters long, so both names share their first 50
  // characters, and the 50-column field of scanstat.txt cannot tell them apart. The whole names
  // are in scannames.txt, in the order of the records.
  const std::string root =
      "/srv/estate/department-of-revenue/legacy-systems/" + std::string(60, 'b') + "/batch/";
  const std::vector<std::string> names = {root + "PAYROLL-DAILY.cbl", root + "LEDGER.cbl"};
  test::WriteFile(home.File("scannames.txt"), names[0] + "\n" + names[1] + "\n");
  test::WriteFile(home.File("scanstat.txt"),
                  StatsRecord(names[0], 1200, 230) + StatsRecord(names[1], 80, 3));
  StatsWindow window(home.context, nullptr);
  window.resize(800, 500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Click(window, "PUSH1");
  auto* list = window.findChild<QListWidget*>("LIST2");
  ASSERT_NE(list, nullptr);
  const struct {
    const char* figures;
    const char* file;
  } rows[] = {{"# lines   1,200      # matches     230  ", "PAYROLL-DAILY.cbl"},
              {"# lines      80      # matches       3  ", "LEDGER.cbl"}};
  int checked = 0;
  for (int row = 0; row < list->count(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    const QString whole = index.data(Qt::DisplayRole).toString();
    for (const auto& r : rows) {
      // Skips the opening rows, the totals and the results. The figures tie a row to its record,
      // so a file name put on the wrong row is not counted.
      if (!whole.startsWith(r.figures) || !whole.trimmed().endsWith(r.file)) continue;
      ++checked;
      const QString drawn = DrawnText(list, index);
      EXPECT_TRUE(drawn.startsWith(r.figures)) << drawn.toStdString();
      EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
      EXPECT_TRUE(drawn.trimmed().endsWith(QString("/") + r.file)) << drawn.toStdString();
      EXPECT_LE(list->fontMetrics().horizontalAdvance(drawn), list->viewport()->width());
      EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), whole.trimmed());
    }
  }
  // Without this count the test would pass even if no row matched and the checks in the loop never
  // ran.
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
  // The printed report keeps its columns: each name cut to its 50 characters.
  const std::string report = test::ReadFile(home.File("statprt.txt"));
  EXPECT_NE(report.find(Fit(names[0], 50) + "  "), std::string::npos);
  // The file name starts at column 117 of the path, far beyond the 50 columns the report prints,
  // so no part of it may appear there.
  EXPECT_EQ(report.find("PAYROLL-DAILY"), std::string::npos);
}

TEST(StatsWindow, PrintsToPdfInBothOrientations) {
  struct Case {
    const char* button;
    const char* other;
    bool landscape;
  };
  for (const Case c : {Case{"IMBTN11", "IMBTN12", false}, Case{"IMBTN12", "IMBTN11", true}}) {
    // A new home for each orientation, so that the DHSTAT.pdf of the portrait case cannot pass for
    // the landscape one.
    GuiHome home;
    StatsWindow window(home.context, nullptr);
    window.show();
    // Lets the first painting of the window finish before the counters start. Otherwise the other
    // button's own first paint could be counted and break the check for zero.
    QCoreApplication::processEvents();
    // Only the other print button is hidden while the image is taken.
    test::PaintCounter other(window.findChild<QToolButton*>(c.other));
    test::PaintCounter window_paints(&window);
    QTest::mouseClick(window.findChild<QToolButton*>(c.button), Qt::LeftButton);
    EXPECT_EQ(other.paints, 0) << c.button;
    EXPECT_GT(window_paints.paints, 0) << c.button;
    const std::string pdf = home.File("DHSTAT.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf)) << c.button;
    const auto [width, height] = test::PdfPageSize(pdf);
    // A page size of 0 by 0 would pass the portrait comparison below, since 0 > 0 is false as
    // well.
    EXPECT_GT(width * height, 0) << c.button;
    EXPECT_EQ(width > height, c.landscape) << c.button;
    // The button hidden for the image must be back once the click returns.
    EXPECT_TRUE(window.findChild<QToolButton*>("IMBTN11")->isVisible());
    EXPECT_TRUE(window.findChild<QToolButton*>("IMBTN12")->isVisible());
  }
}

}  // namespace
}  // namespace datehunt
