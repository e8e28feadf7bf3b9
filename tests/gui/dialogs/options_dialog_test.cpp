// The options window DHOPT: its fields written into the shared items as they are edited, the
// reset at every opening, and the scan run with the options it leaves.
#include "gui/dialogs/options_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <filesystem>

#include "gui/dialogs/dialogs_support.h"

namespace datehunt {
namespace {

using test::GuiHome;

// Sends key events, so what the field refuses or has no room for is dropped as it is for a user:
// 1234 typed into PIC1 leaves 123. The text goes in where the cursor stands and does not replace
// what is there.
void Type(QWidget& window, const char* name, const QString& text) {
  QTest::keyClicks(test::Control<QLineEdit>(window, name), text);
}

// Clicks near the left edge, where the box itself is drawn. QCheckBox reacts on its box and
// caption but not on the empty space beside them, so a click in the middle of a wide control could
// miss.
void ClickCheck(QWidget& window) {
  auto* box = test::Control<QCheckBox>(window, "CHECK1");
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

TEST(OptionsDialog, OpeningResetsTheOptions) {
  GuiHome home;
  SharedItems& items = home.context.items;
  items.comment_number = "007";
  items.comment_value = "* ";
  items.remarks = "Y";
  // All three items hold other values beforehand, and the constructor alone resets them: the
  // window is never shown here.
  OptionsDialog window(home.context, nullptr);
  EXPECT_EQ(items.comment_number, "000");
  EXPECT_EQ(items.comment_value, "  ");
  EXPECT_EQ(items.remarks, " ");
  EXPECT_FALSE(window.findChild<QCheckBox*>("CHECK1")->isChecked());
}

TEST(OptionsDialog, WritesTheFieldsIntoTheSharedItemsAsTheyAreTyped) {
  struct Case {
    QString column;
    QString code;
    std::string comment_number;
    std::string comment_value;
  };
  // The column becomes three digits with leading zeros, 7 to 007, and an empty field gives 000.
  // The code becomes two characters filled up with blanks: * is stored with one blank, abc is cut
  // to ab. In 7a the letter is not taken, so 007 remains.
  const Case cases[] = {
      {"7", "*", "007", "* "}, {"7", "*>", "007", "*>"},   {"72", "abc", "072", "ab"},
      {"", "", "000", "  "},   {"1234", "/", "123", "/ "}, {"7a", "*", "007", "* "},
  };
  for (const Case& c : cases) {
    GuiHome home;
    OptionsDialog window(home.context, nullptr);
    window.show();
    Type(window, "PIC1", c.column);
    Type(window, "EDIT1", c.code);
    EXPECT_EQ(home.context.items.comment_number, c.comment_number) << c.column.toStdString();
    EXPECT_EQ(home.context.items.comment_value, c.comment_value) << c.code.toStdString();
    // Deleting the code again leaves no code behind.
    QTest::keyClick(test::Control<QLineEdit>(window, "EDIT1"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(test::Control<QLineEdit>(window, "EDIT1"), Qt::Key_Delete);
    EXPECT_EQ(home.context.items.comment_value, "  ");
  }
}

TEST(OptionsDialog, TheCheckBoxOnlySwitchesTheStartOn) {
  GuiHome home;
  SharedItems& items = home.context.items;
  {
    OptionsDialog window(home.context, nullptr);
    window.show();
    auto* box = window.findChild<QCheckBox*>("CHECK1");
    ClickCheck(window);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(items.remarks, "Y");
    // Taking the tick away does not take Y back; the start stays on until the window is opened
    // again, as the last lines show.
    ClickCheck(window);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(items.remarks, "Y");
    test::Click(window, "PUSH1");
    EXPECT_EQ(window.result(), QDialog::Accepted);
  }
  EXPECT_EQ(items.remarks, "Y");
  OptionsDialog reopened(home.context, nullptr);
  EXPECT_EQ(items.remarks, " ");
}

TEST(OptionsDialog, TheScanUsesWhatTheWindowLeft) {
  GuiHome home;
  test::WriteFile(home.File(kUserFile), "DATE\n");
  const std::string source = home.File("A.CBL");
  test::WriteFile(source,
                  "000100 MOVE DATE TO X.\n"
                  "000200*MOVE DATE TO X.\n"
                  "000300 ENVIRONMENT DIVISION.\n"
                  "000400 MOVE DATE TO Y.\n"
                  "000500*DATE COMMENT.\n");
  struct Case {
    const char* what;
    QString column;
    QString code;
    bool start_at_environment;
    std::vector<test::Hit> hits;
  };
  const Case cases[] = {
      {"no options", "", "", false, {{"DATE", 1}, {"DATE", 2}, {"DATE", 4}, {"DATE", 5}}},
      {"comment code", "7", "*", false, {{"DATE", 1}, {"DATE", 4}}},
      {"code without column", "", "*", false, {{"DATE", 1}, {"DATE", 2}, {"DATE", 4}, {"DATE", 5}}},
      {"environment start", "", "", true, {{"DATE", 4}, {"DATE", 5}}},
      {"both", "007", "*", true, {{"DATE", 4}}},
  };
  // The cases share one home. Each opens its own window, whose reset clears what the case before
  // it left.
  for (const Case& c : cases) {
    {
      OptionsDialog window(home.context, nullptr);
      window.show();
      Type(window, "PIC1", c.column);
      Type(window, "EDIT1", c.code);
      if (c.start_at_environment) ClickCheck(window);
      test::Click(window, "PUSH1");
    }
    EXPECT_EQ(test::Scan(home, source).hits, c.hits) << c.what;
  }
  // Opening the window again and leaving it at once turns every option off.
  { OptionsDialog window(home.context, nullptr); }
  EXPECT_EQ(test::Scan(home, source).hits.size(), 4u);
}

TEST(OptionsDialog, TheSourceFormatGroupSetsHowTheScanReadsFiles) {
  GuiHome home;
  SourceOptions& source = home.context.source;
  source.format = SourceFormat::kFree;
  source.encoding = "ibm037";
  source.record_length = 80;
  {
    OptionsDialog window(home.context, nullptr);
    // Opening resets the group like the other options.
    EXPECT_EQ(source.format, SourceFormat::kWhole);
    EXPECT_EQ(source.encoding, "");
    EXPECT_EQ(source.record_length, 0u);
    EXPECT_EQ(test::Control<QComboBox>(window, "COMBO1")->currentText(), "whole");
    // latin1 in the box goes with an empty encoding in the shared options, here and when it is
    // chosen again below.
    EXPECT_EQ(test::Control<QComboBox>(window, "COMBO2")->currentText(), "latin1");
    window.show();
    test::Control<QComboBox>(window, "COMBO1")->setCurrentText("fixed");
    auto* debug = test::Control<QCheckBox>(window, "CHECK2");
    QTest::mouseClick(debug, Qt::LeftButton, {}, QPoint(8, debug->height() / 2));
    Type(window, "PIC2", "4");
    auto* encoding = test::Control<QComboBox>(window, "COMBO2");
    encoding->lineEdit()->selectAll();
    QTest::keyClicks(encoding->lineEdit(), "IBM1140");
    Type(window, "PIC3", "80");
    EXPECT_EQ(source.format, SourceFormat::kFixed);
    EXPECT_TRUE(source.debug_lines_comment);
    EXPECT_EQ(source.tab_width, 4u);
    EXPECT_EQ(source.encoding, "IBM1140");
    EXPECT_EQ(source.record_length, 80u);
    // Back to Latin-1 and an empty tab width: the usual reading.
    encoding->setCurrentText("latin1");
    // One Backspace empties the field that held 4, and the tab width returns to 8, not to 0.
    QTest::keyClick(test::Control<QLineEdit>(window, "PIC2"), Qt::Key_Backspace);
    EXPECT_EQ(source.encoding, "");
    EXPECT_EQ(source.tab_width, 8u);
  }

  test::WriteFile(home.File(kUserFile), "DATE\n000000\n");
  const std::string path = home.File("A.CBL");
  test::WriteFile(
      path,
      "000100 IDENTIFICATION DIVISION.                                         01000000\n"
      "000200D    DISPLAY WS-DATE.\n"
      "000300     MOVE DATE TO X.\n");
  struct Case {
    const char* format;
    bool debug_comment;
    std::vector<test::Hit> hits;
  };
  const Case cases[] = {
      {"whole", false, {{"000000", 1}, {"DATE", 2}, {"DATE", 3}}},
      {"fixed", false, {{"DATE", 2}, {"DATE", 3}}},
      {"auto", true, {{"DATE", 3}}},
  };
  for (const Case& c : cases) {
    {
      OptionsDialog window(home.context, nullptr);
      window.show();
      test::Control<QComboBox>(window, "COMBO1")->setCurrentText(c.format);
      if (c.debug_comment) {
        auto* debug = test::Control<QCheckBox>(window, "CHECK2");
        QTest::mouseClick(debug, Qt::LeftButton, {}, QPoint(8, debug->height() / 2));
      }
      test::Click(window, "PUSH1");
    }
    EXPECT_EQ(test::Scan(home, path).hits, c.hits) << c.format;
  }
}

TEST(OptionsDialog, CopybookFoldersMakeTheScanFollowCopy) {
  GuiHome home;
  home.context.copybooks.folders = {"left over"};
  test::WriteFile(home.File(kUserFile), "DATE\n");
  const std::string books = home.File("books");
  std::filesystem::create_directory(books);
  test::WriteFile(books + "/BOOK.cpy", "       05 WS-DATE PIC X(8).\n");
  const std::string program = home.File("P.CBL");
  test::WriteFile(program, "       COPY BOOK.\n");
  {
    OptionsDialog window(home.context, nullptr);
    EXPECT_TRUE(home.context.copybooks.folders.empty());
    window.show();
    // The field is split at the semicolons, blanks around a name are dropped, and so is the empty
    // piece after the last semicolon. nowhere does not exist but is kept, and the scan goes on to
    // the next folder.
    Type(window, "EDIT2", QString::fromStdString(" nowhere ; " + books + ";"));
    EXPECT_EQ(home.context.copybooks.folders, (std::vector<std::string>{"nowhere", books}));
    test::Click(window, "PUSH1");
  }
  test::ScanResult scanned = test::Scan(home, program);
  EXPECT_EQ(scanned.files, (std::vector<std::string>{program, books + "/BOOK.cpy"}));
  EXPECT_EQ(scanned.hits, (std::vector<test::Hit>{{"DATE", 1}}));
  // Opened again and left at once: COPY is not followed.
  { OptionsDialog window(home.context, nullptr); }
  EXPECT_EQ(test::Scan(home, program).files, (std::vector<std::string>{program}));
}

TEST(OptionsDialog, ShowsItsCaptionsVerbatim) {
  GuiHome home;
  OptionsDialog window(home.context, nullptr);
  EXPECT_EQ(window.objectName(), "DHOPT");
  EXPECT_EQ(window.windowTitle(), "DH-Options");
  const std::pair<const char*, const char*> labels[] = {
      {"LABEL1", "Ignore Comments:"},
      {"LABEL3", "Starts in Column"},
      {"LABEL4", "Comment code "},
      {"LABEL5", "Lines of code with this comment tag will be bypassed"},
      {"LABEL6", "COBOL:"},
      {"LABEL7", "Note: Options are valid only until this Windows is re-opened."},
  };
  for (const auto& [name, text] : labels) {
    auto* label = window.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    // & marks a shortcut key in a caption and is removed before comparing. The blank at the end of
    // LABEL4 counts.
    EXPECT_EQ(label->text().remove(u'&'), text);
  }
  EXPECT_EQ(window.findChild<QCheckBox*>("CHECK1")->text().remove(u'&'),
            "Start at Environment Division");
  EXPECT_EQ(window.findChild<QPushButton*>("PUSH1")->text().remove(u'&'), "EXIT");
  EXPECT_EQ(window.findChild<QGroupBox*>("GROUP1")->title(), "Source format");
}

}  // namespace
}  // namespace datehunt
