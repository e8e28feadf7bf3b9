// The search terms window DHENTER, typed into and clicked as a user does, and what the scan
// makes of the user.txt it saves. What it does as the advanced search window does (the check of
// a typed term, a pasted line end, deleting the selected line) is tested in
// entry_dialogs_test.cpp.
#include "gui/dialogs/terms_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "engine/dialogs/entry_checks.h"
#include "gui/dialogs/dialogs_support.h"

namespace datehunt {
namespace {

using test::Click;
using test::GuiHome;
using test::Shown;
using test::TypeAndReturn;

TEST(TermsDialog, ShowsItsCaptionsVerbatim) {
  GuiHome home;
  TermsDialog window(home.context, nullptr);
  EXPECT_EQ(window.objectName(), "DHENTER");
  EXPECT_EQ(window.windowTitle(), "Enter Search Terms");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL2")->text().remove(u'&'), "Enter search terms");
  EXPECT_EQ(window.findChild<QLabel*>("LABEL4")->text(),
            "Enter up to 500 single-words (1 - 30 chartacters) for DATEHUNT to match. Pres "
            "ENTER at the end of each line. If you wish to delete a term you've already entered, "
            "select it and then press the DELETE TEXT button. When you are done press the DONE "
            "button to return to the main screen.");
  const std::pair<const char*, const char*> buttons[] = {{"PUSH1", "DONE"},
                                                         {"PUSH2", "DELETE TEXT"},
                                                         {"PUSH3", "LOAD DEFAULTS"},
                                                         {"PUSH4", "DELETE ALL"}};
  for (const auto& [name, caption] : buttons) {
    auto* button = window.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(QString(button->text()).remove(u'&'), caption);
    // Return in EDIT1 must never press a button.
    EXPECT_FALSE(button->autoDefault()) << name;
  }
  EXPECT_TRUE(window.findChild<QPushButton*>("PUSH3")->toolTip().contains("below"));
}

// Follows a term from the keyboard through user.txt into a scan. YEAR is already in the file and
// must stay first, with the typed terms after it in the order of entry.
TEST(TermsDialog, DoneSavesTheWholeListWithDuplicatesAndTheScanSearchesIt) {
  GuiHome home;
  test::WriteFile(home.File(kUserFile), "YEAR\n");
  const std::string source = home.File("PAY.CBL");
  test::WriteFile(source, "       01  WS-YEAR PIC 99.\n       MOVE JULIAN-DAY TO X.\n");
  {
    // The window is gone before the file is read, so the checks below see only what DONE left on
    // disk.
    TermsDialog window(home.context, nullptr);
    window.show();
    EXPECT_EQ(Shown(window), std::vector<std::string>{"YEAR"});
    TypeAndReturn(window, "EDIT1", "julian");
    TypeAndReturn(window, "EDIT1", "julian");
    Click(window, "PUSH1");
    EXPECT_EQ(window.result(), QDialog::Accepted);
  }
  EXPECT_EQ(ReadListFile(home.File(kUserFile)),
            (std::vector<std::string>{"YEAR", "JULIAN", "JULIAN"}));
  // Each stored entry is searched; the duplicate reports its line twice.
  EXPECT_EQ(test::Scan(home, source).hits,
            (std::vector<test::Hit>{{"YEAR", 1}, {"JULIAN", 2}, {"JULIAN", 2}}));
}

// Past the 500 entries a scan searches, LABEL5 says how many the list holds; the window still
// takes every entry and DONE saves them all. The warning follows every change of the list.
TEST(TermsDialog, WarnsWhileTheListHoldsMoreThanFiveHundredEntriesAndTakesThemAll) {
  GuiHome home;
  std::string list;
  for (int i = 0; i < 499; ++i) list += "T" + std::to_string(i) + "\n\n";  // blank lines count not
  test::WriteFile(home.File(kUserFile), list);
  test::WriteFile(home.File(kCriteriaFile), "DATE\nYEAR\n");
  TermsDialog window(home.context, nullptr);
  window.show();
  const auto* warning = window.findChild<QLabel*>("LABEL5");
  ASSERT_NE(warning, nullptr);
  EXPECT_FALSE(warning->isVisible());
  TypeAndReturn(window, "EDIT1", "julian");  // the 500th
  EXPECT_FALSE(warning->isVisible());
  TypeAndReturn(window, "EDIT1", "gregorian");
  EXPECT_TRUE(warning->isVisible());
  EXPECT_EQ(warning->text().toStdString(),
            "The list holds 501 entries: a scan searches the first 500 and ignores the rest.");
  EXPECT_EQ(window.findChild<QLineEdit*>("EDIT1")->text(), "");  // taken all the same
  Click(window, "PUSH3");                                        // LOAD DEFAULTS
  EXPECT_EQ(warning->text().toStdString(),
            "The list holds 503 entries: a scan searches the first 500 and ignores the rest.");
  test::SelectRow(window, 0);
  Click(window, "PUSH2");
  EXPECT_TRUE(warning->isVisible());
  Click(window, "PUSH1");
  EXPECT_EQ(test::SplitLines(test::ReadFile(home.File(kUserFile))).size(), 502u + 499u);

  TermsDialog again(home.context, nullptr);  // opens past the limit: warns at once
  again.show();
  EXPECT_TRUE(again.findChild<QLabel*>("LABEL5")->isVisible());
  Click(again, "PUSH4");  // DELETE ALL
  EXPECT_FALSE(again.findChild<QLabel*>("LABEL5")->isVisible());
}

TEST(TermsDialog, DeleteAllAndDoneEmptiesUserTxt) {
  GuiHome home;
  test::WriteFile(home.File(kUserFile), "DATE\nYEAR\n");
  TermsDialog window(home.context, nullptr);
  window.show();
  Click(window, "PUSH4");
  EXPECT_EQ(Shown(window), std::vector<std::string>{});
  Click(window, "PUSH1");
  // The raw file is compared, so a leftover blank line would fail here. DELETE ALL followed by
  // DONE must give a file of no bytes.
  EXPECT_EQ(test::ReadFile(home.File(kUserFile)), "");
}

// Edits live in the window until DONE. A term is added and the whole list emptied, yet closing has
// to leave the file as it was, byte for byte, with its CR LF line ends.
TEST(TermsDialog, ClosingWithoutDoneKeepsUserTxt) {
  GuiHome home;
  test::WriteFile(home.File(kUserFile), "DATE\r\nYEAR\r\n");
  {
    TermsDialog window(home.context, nullptr);
    window.show();
    TypeAndReturn(window, "EDIT1", "century");
    Click(window, "PUSH4");
    window.close();
    EXPECT_EQ(window.result(), QDialog::Rejected);
  }
  EXPECT_EQ(test::ReadFile(home.File(kUserFile)), "DATE\r\nYEAR\r\n");
}

// Loading the defaults appends and does not replace: the user's own MYDATE stays on top and the
// lines of the criteria file follow in file order. As with typed terms, DONE is what writes the
// result.
TEST(TermsDialog, LoadDefaultsAddsTheShippedTermsBelowTheList) {
  GuiHome home;
  test::WriteFile(home.File(kUserFile), "MYDATE\n");
  test::WriteFile(home.File(kCriteriaFile), "DATE\nYEAR\n");
  TermsDialog window(home.context, nullptr);
  window.show();
  Click(window, "PUSH3");
  EXPECT_EQ(Shown(window), (std::vector<std::string>{"MYDATE", "DATE", "YEAR"}));
  Click(window, "PUSH1");
  EXPECT_EQ(ReadListFile(home.File(kUserFile)),
            (std::vector<std::string>{"MYDATE", "DATE", "YEAR"}));
}

TEST(TermsDialog, ShowsAPhraseListAsItIsAndKeepsItAPhraseList) {
  GuiHome home;
  test::WriteFile(home.File(kUserFile), "BOOLEAN SEARCH\nJULIAN AND DATE\n");
  const std::string source = home.File("A.CBL");
  test::WriteFile(source, "JULIAN DATE\nJULIAN\nCENTURY\n");
  TermsDialog window(home.context, nullptr);
  window.show();
  // The marker is listed like any other line, so it is written back in first place when the list
  // is saved.
  EXPECT_EQ(Shown(window), (std::vector<std::string>{"BOOLEAN SEARCH", "JULIAN AND DATE"}));
  TypeAndReturn(window, "EDIT1", "century");
  Click(window, "PUSH1");
  EXPECT_EQ(ReadListFile(home.File(kUserFile)),
            (std::vector<std::string>{"BOOLEAN SEARCH", "JULIAN AND DATE", "CENTURY"}));
  // The marker still makes the whole list phrases: the new term is a one-word phrase.
  EXPECT_EQ(test::Scan(home, source).hits,
            (std::vector<test::Hit>{{"JULIAN AND DATE", 1}, {"CENTURY", 3}}));
}

TEST(TermsDialog, KeepsLinesLongerThanAnEntryWhole) {
  GuiHome home;
  // 72 characters in two words: too long and too many words for EDIT1. The entry rules apply to
  // typed text only, so a line loaded from user.txt must come back whole after DONE.
  const std::string long_line = std::string(70, 'A') + " B";
  test::WriteFile(home.File(kUserFile), long_line + "\n");
  TermsDialog window(home.context, nullptr);
  window.show();
  Click(window, "PUSH1");
  EXPECT_EQ(ReadListFile(home.File(kUserFile)), std::vector<std::string>{long_line});
}

}  // namespace
}  // namespace datehunt
