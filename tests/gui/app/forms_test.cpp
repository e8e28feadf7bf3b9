/*
 * Checks the parts that the windows are built from: the list of lines and its model, buttons and
 * accessible names, window set-up, printing a window to PDF, and message boxes. Each test first
 * calls App(), since Qt needs an application object before a widget is made, and then works on
 * objects of its own, so the tests can run in any order. Tables of cases pair an input with the
 * result expected of it. The message box test differs in its order of calls: its ModalCloser has
 * to be waiting before the modal box opens.
 */
#include "gui/app/forms.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::App;
using test::PdfPages;

// A list of whole lines shows each line whole (its view elides it); a list of a display width
// shows that many first characters. Either keeps the whole line, and its tooltip is the line.
TEST(LineListModelTest, ShowsWholeLinesOrTheirFirstCharactersAndKeepsTheWholeLine) {
  App();
  struct Case {
    std::string line;
    QString whole;
    QString first64;
  };
  // 11 + 60 + 4 = 75 characters, so the model of 64 must drop the last 11: seven of the N's and
  // ".CBL".
  const std::string long_name = "Report for " + std::string(60, 'N') + ".CBL";
  // The umlaut line has 65 characters in 68 bytes. Cut at 64 characters it keeps two umlauts; cut
  // at 64 bytes it would keep just one.
  const std::vector<Case> cases = {
      {"", "", ""},
      {"Start Processing", "Start Processing", "Start Processing"},
      {long_name, QString::fromStdString(long_name),
       QString::fromStdString(long_name.substr(0, 64))},
      // UTF-8 shows as its characters, counted as characters, not bytes.
      {std::string(62, 'A') + "\xC3\x84\xC3\x84\xC3\x84", QString(62, u'A') + QString(3, u'\u00C4'),
       QString(62, u'A') + QString(2, u'\u00C4')},
      // Bytes that are not UTF-8 show one character each.
      {"MOVE \xE4 TO X", QString::fromLatin1("MOVE \xE4 TO X"),
       QString::fromLatin1("MOVE \xE4 TO X")},
  };
  LineListModel whole;
  LineListModel first64(nullptr, 64);
  for (const Case& c : cases) {
    whole.Append(c.line);
    first64.Append(c.line);
  }
  ASSERT_EQ(whole.rowCount(), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    // Both models go through the same checks, and only the displayed text may differ: the cut must
    // not reach the tooltip or the kept line.
    for (const LineListModel* model : {&whole, &first64}) {
      const QModelIndex index = model->index(static_cast<int>(i));
      EXPECT_EQ(model->data(index, Qt::DisplayRole).toString(),
                model == &whole ? cases[i].whole : cases[i].first64)
          << i;
      EXPECT_EQ(model->data(index, Qt::ToolTipRole).toString(), cases[i].whole) << i;
      // Compared as bytes, so a lone \xE4 must come back as it went in, not as the character shown
      // for it.
      EXPECT_EQ(model->data(index, LineListModel::kWholeLineRole).toByteArray().toStdString(),
                cases[i].line)
          << i;
    }
  }
  whole.Clear();
  EXPECT_EQ(whole.rowCount(), 0);
}

TEST(LineListTest, HoldsAMillionLinesInOneModel) {
  App();
  LineList list("LIST1", nullptr);
  std::vector<std::string> lines(1'000'000, "000123  MOVE WS-DATE TO WS-OUT");
  // One vector is moved into the model and one line is added through the list. Both must land in
  // the same rows, so the added line is row 1,000,000, the last of 1,000,001.
  list.lines()->Append(std::move(lines));
  list.ListAdd("End Processing");
  EXPECT_EQ(list.ListCount(), 1'000'001);
  // With uniform sizes the view needs no measuring of each row, which a million rows would make
  // slow.
  EXPECT_TRUE(list.uniformItemSizes());
  EXPECT_EQ(list.ListItemAt(1'000'000), "End Processing");
}

TEST(FormsTest, PushButtonsAreNeverDefaultAndControlsGetAccessibleNames) {
  App();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* done = MakeButton("&DONE", "PUSH1", &window);
  auto* edit = new QLineEdit(&window);
  edit->setObjectName("EDIT1");
  auto* label = new QLabel("&Term:", &window);
  label->setBuddy(edit);
  auto* unnamed = new QLineEdit(&window);
  unnamed->setObjectName("EDIT2");
  // The casts give the braced list a single element type; the loop would not compile with the
  // differing pointer types.
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
                     static_cast<QWidget*>(unnamed), static_cast<QWidget*>(done)}) {
    layout->addWidget(w);
  }
  SetAccessibleNames(&window);
  EXPECT_FALSE(done->autoDefault());
  EXPECT_FALSE(done->isDefault());
  EXPECT_EQ(done->objectName(), "PUSH1");
  EXPECT_EQ(done->accessibleName(), "DONE");
  // The name comes from the label whose buddy is the field: the '&' goes, the colon stays.
  EXPECT_EQ(edit->accessibleName(), "Term:");
  // An object name is never what a screen reader hears.
  EXPECT_EQ(unnamed->accessibleName(), "");
}

TEST(FormsTest, WindowsCarryNameTitleAndIcon) {
  App();
  QDialog dialog;
  SetUpWindow(&dialog, "DHCODE", "DATEHUNT File Viewer");
  EXPECT_EQ(dialog.objectName(), "DHCODE");
  EXPECT_EQ(dialog.windowTitle(), "DATEHUNT File Viewer");
  EXPECT_TRUE(dialog.isModal());
  EXPECT_FALSE(dialog.windowIcon().isNull());
  for (const char* picture : {"PORT.BMP", "LAND.BMP", "DATEHUNT.BMP", "EIMAGE.BMP"}) {
    EXPECT_FALSE(ShippedPicture(picture).isNull()) << picture;
  }
}

TEST(PrintWindowTest, WritesOnePagePdfInTheAskedOrientation) {
  App();
  test::TempDir dir;
  QWidget window;
  // The window is wider than tall, so a tall page can come only from the orientation asked for,
  // not from the window's shape.
  window.resize(400, 300);
  new QLabel("DATEHUNT", &window);
  struct Case {
    QPageLayout::Orientation orientation;
    bool wide;
  };
  for (const Case& c : {Case{QPageLayout::Landscape, true}, Case{QPageLayout::Portrait, false}}) {
    const std::string pdf = dir / (c.wide ? "wide.pdf" : "tall.pdf");
    const PrintResult printed =
        PrintWindow(&window, c.orientation, PrintTarget{QString::fromStdString(pdf), false});
    ASSERT_TRUE(printed.ok) << printed.error.toStdString();
    EXPECT_EQ(printed.where.toStdString(), pdf);
    const std::vector<test::PdfPage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u) << pdf;
    // Comparing with the flag covers both cases: wider than tall for landscape, not so for
    // portrait.
    EXPECT_EQ(pages[0].width > pages[0].height, c.wide) << pdf;
    EXPECT_FALSE(std::filesystem::exists(pdf + ".tmp"));
  }
}

TEST(PrintWindowTest, FailsClearlyWithoutPrinterOrPdfPlace) {
  App();
  QWidget window;
  const PrintResult printed = PrintWindow(&window, QPageLayout::Portrait, PrintTarget{"", false});
  EXPECT_FALSE(printed.ok);
  EXPECT_FALSE(printed.error.isEmpty());
}

// A message box keeps the system's message verbatim and says below it what to do next.
TEST(ShowMessageTest, TheNextStepStandsBelowTheVerbatimMessage) {
  App();
  struct Case {
    QString text;
    QString next;  // a part of the informative text; empty: none
  };
  const Case cases[] = {
      {"File which contains files to scan is empty or missing. Ending Run.", "MULTIFILE SCAN"},
      {"scanstat.txt input file is missing. Ending Run.", "Run Scan first"},
      {"scanprt.txt input file is missing. Ending Run.", "Run Scan first"},
      {"sortmap.txt is empty or missing. Ending Run.", "Run Cross Reference first"},
      {"summary.txt is empty or missing. Ending Run.", "Run Summarize first"},
      {"You may enter only up to 500 search terms. Ignoring excess.", ""},
  };
  for (const Case& c : cases) {
    QString text, informative;
    // The texts are copied in the callback, while the box still exists; ShowMessage returns only
    // after it is closed.
    test::ModalCloser closer("MESSAGE", [&](QWidget* box) {
      text = static_cast<QMessageBox*>(box)->text();
      informative = static_cast<QMessageBox*>(box)->informativeText();
    });
    ShowMessage(nullptr, c.text);
    EXPECT_EQ(closer.seen(), 1);
    EXPECT_EQ(text, c.text);
    if (c.next.isEmpty()) {
      EXPECT_TRUE(informative.isEmpty()) << informative.toStdString();
    } else {
      EXPECT_TRUE(informative.contains(c.next)) << informative.toStdString();
    }
  }
}

}  // namespace
}  // namespace datehunt
