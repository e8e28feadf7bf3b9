// The advanced search window DHBOOLAN and its examples window DHSAMPLE: the marker line across
// openings in one program run, and what the scan makes of the saved list. What it does as the
// terms window does (the check of a typed phrase, a pasted line end, deleting the selected line)
// is tested in entry_dialogs_test.cpp.
#include "gui/dialogs/boolean_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "gui/dialogs/dialogs_support.h"

namespace datehunt {
namespace {

using test::Click;
using test::GuiHome;
using test::Shown;
using test::TypeAndReturn;
using Lines = std::vector<std::string>;

const std::string kMarker = "BOOLEAN SEARCH";

// Whether the marker is pending is remembered beyond the window: the three windows on one home
// share it, and a new home starts afresh. The first RETURN uses it up, DONE sets it again, and
// neither closing nor DELETE ALL does.
TEST(BooleanDialog, AppendsTheMarkerAtTheFirstReturnAfterEachDone) {
  GuiHome home;
  {
    BooleanDialog window(home.context, nullptr);
    window.show();
    TypeAndReturn(window, "EDIT1", "julian");
    TypeAndReturn(window, "EDIT1", "century not year");
    EXPECT_EQ(Shown(window), (Lines{kMarker, "JULIAN", "CENTURY NOT YEAR"}));
    Click(window, "PUSH2");
  }
  EXPECT_EQ(ReadListFile(home.File(kUserFile)), (Lines{kMarker, "JULIAN", "CENTURY NOT YEAR"}));
  {
    // After DONE the marker is pending again: a second one goes below the saved list.
    BooleanDialog window(home.context, nullptr);
    window.show();
    // The phrase itself is not taken, as its two words have no operator between them, but the
    // marker has already been added by then. The list shows a second marker with nothing below it.
    TypeAndReturn(window, "EDIT1", "x y");
    EXPECT_EQ(Shown(window), (Lines{kMarker, "JULIAN", "CENTURY NOT YEAR", kMarker}));
    window.close();
  }
  // Closing drops the change, so the file still has the list from the last DONE.
  EXPECT_EQ(ReadListFile(home.File(kUserFile)), (Lines{kMarker, "JULIAN", "CENTURY NOT YEAR"}));
  {
    // Closing without DONE left the marker taken, and DELETE ALL does not bring it back.
    BooleanDialog window(home.context, nullptr);
    window.show();
    TypeAndReturn(window, "EDIT1", "month");
    // DELETE ALL empties the list while the marker counts as taken, so "day" is added alone and
    // the list is saved without a marker.
    Click(window, "PUSH4");
    TypeAndReturn(window, "EDIT1", "day");
    EXPECT_EQ(Shown(window), Lines{"DAY"});
    Click(window, "PUSH2");
  }
  EXPECT_EQ(ReadListFile(home.File(kUserFile)), Lines{"DAY"});
  // A separate program run starts with the marker pending.
  GuiHome next_run;
  BooleanDialog window(next_run.context, nullptr);
  window.show();
  TypeAndReturn(window, "EDIT1", "day");
  EXPECT_EQ(Shown(window), (Lines{kMarker, "DAY"}));
}

// The marker separates the two kinds of entry: YEAR and JULIAN above it are still searched as
// plain terms, while the lines below it are evaluated as phrases.
TEST(BooleanDialog, TurnsATermListIntoPhrasesThatTheScanEvaluates) {
  GuiHome home;
  test::WriteFile(home.File(kUserFile), "YEAR\nJULIAN\n");
  const std::string source = home.File("A.CBL");
  test::WriteFile(source, "ABC\nABC DEF\nABC GHI\nYEAR\n");
  BooleanDialog window(home.context, nullptr);
  window.show();
  EXPECT_EQ(Shown(window), (Lines{"YEAR", "JULIAN"}));
  TypeAndReturn(window, "EDIT1", "abc not def not ghi");
  TypeAndReturn(window, "EDIT1", "abc and def");
  Click(window, "PUSH2");
  EXPECT_EQ(ReadListFile(home.File(kUserFile)),
            (Lines{"YEAR", "JULIAN", kMarker, "ABC NOT DEF NOT GHI", "ABC AND DEF"}));
  EXPECT_EQ(test::Scan(home, source).hits,
            (std::vector<test::Hit>{{"ABC NOT DEF NOT GHI", 1}, {"ABC AND DEF", 2}, {"YEAR", 4}}));
}

TEST(BooleanDialog, ExamplesShowsTheSampleRecordsAndLeavesTheList) {
  GuiHome home;
  // The list has no marker, so the last check also shows that opening the window and its examples
  // adds none; that takes a RETURN in the field.
  test::WriteFile(home.File(kUserFile), "A OR B\n");
  BooleanDialog window(home.context, nullptr);
  window.show();
  EXPECT_EQ(window.objectName(), "DHBOOLAN");
  EXPECT_EQ(window.windowTitle(), "Advanced Search");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL1")->text().remove(u'&'),
            "Enter search words separated by AND, OR, NOT (i.e. Julian OR Century NOT "
            "Millenium). Search terms are not case dependent.");
  EXPECT_EQ(window.findChild<QPushButton*>("PUSH3")->text().remove(u'&'), "EXAMPLES");

  std::vector<std::pair<std::string, std::string>> labels;
  QString title;
  // The labels must be read in the callback, since the examples window has come and gone by the
  // time the click on PUSH3 returns.
  test::ModalCloser watcher("DHSAMPLE", [&](QWidget* examples) {
    title = examples->windowTitle();
    for (const char* name : {"LABEL2", "LABEL3", "LABEL4", "LABEL10", "LABEL5", "LABEL6", "LABEL7",
                             "LABEL8", "LABEL9"}) {
      auto* label = examples->findChild<QLabel*>(name);
      // A label that is not found is recorded as "<missing>", so the comparison below names it
      // instead of the test crashing on a null pointer.
      labels.emplace_back(name, label ? label->text().toStdString() : "<missing>");
    }
    EXPECT_NE(examples->findChild<QWidget*>("RECT1"), nullptr);
    EXPECT_TRUE(examples->findChildren<QPushButton*>().isEmpty());
  });
  Click(window, "PUSH3");
  EXPECT_EQ(watcher.seen(), 1);
  EXPECT_EQ(title, "Boolean Examples");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"LABEL2", "1. abc"},
      {"LABEL3", "2. abc def"},
      {"LABEL4", "3. abc ghi"},
      {"LABEL10", "FILE TO BE SCANNED"},
      {"LABEL5",
       "The records to the left are contained within the file to be scanned. If the boolean "
       "operatives entered were ABC AND DEF then only record 2 will be reported on."},
      {"LABEL6",
       "If the boolean operatives were ABC NOT DEF, then records 1 and 3 will be reported on."},
      {"LABEL7",
       "If the boolean operatives entered were ABC OR ZZZ, then records 1, 2 and 3 will be "
       "reported on."},
      {"LABEL8",
       "If the boolean operatives entered were ABC AND DEF AND GHI, then no records will be "
       "reported on."},
      {"LABEL9",
       "If the boolean operatives entered were ABC NOT DEF NOT GHI, then only record 1 will be "
       "reported on. Notice that it is incorrect to say ABC NOT DEF OR GHI. You must use NOT for "
       "each negative entry."},
  };
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(Shown(window), Lines{"A OR B"});
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace datehunt
