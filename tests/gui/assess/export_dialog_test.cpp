// The export dialog: the program field kept in export.txt, and each export button starting the
// program on its report without a shell.
#include "gui/assess/export_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "gui/reports/xref_window_support.h"

namespace datehunt {
namespace {

using test::GuiHome;

// A program in a folder whose name has a blank; it writes each argument it gets on a line of
// args.txt beside itself.
std::string FakeProgram(const GuiHome& home) {
  const std::filesystem::path folder = home.temp.path() / "spread sheet";
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / "record args";
  // The script collects its lines in args.tmp and renames the file when done, so a test that sees
  // args.txt finds the whole list in it. Quoting $@ keeps an argument with a blank on one line; a
  // name split on the way would show up as two lines.
  test::WriteFile(program,
                  "#!/bin/sh\n"
                  "out=\"$(dirname \"$0\")/args\"\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                  "mv \"$out.tmp\" \"$out.txt\"\n");
  // Starting the script file directly needs the execute right, which owner_all includes.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program.string();
}

// Waits up to ten seconds while events are still handled, then reads args.txt and removes it.
// Without the removal the next call would find the old file at once and return the arguments of an
// earlier start, so call this once after each click that starts the program.
std::vector<std::string> ArgumentsOfNextStart(const std::filesystem::path& program) {
  const std::filesystem::path args = program.parent_path() / "args.txt";
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(args); }, 10000));
  std::vector<std::string> lines = test::SplitLines(test::ReadFile(args));
  std::filesystem::remove(args);
  return lines;
}

QString Status(QWidget& dialog) {
  return dialog.findChild<QLabel*>("STATUS")->text();
}

TEST(ExportDialog, StartsWithTheDesktopProgramAndItsCaptions) {
  GuiHome home;
  ExportDialog dialog(home.context, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "DATEHUNT Export Dialog");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("EDIT1")->text(),
            QString::fromLatin1(kDefaultExportProgram.data(), kDefaultExportProgram.size()));
  // Qt marks a shortcut letter with an ampersand in the text; taking it out keeps the check
  // independent of which letter is chosen.
  EXPECT_EQ(dialog.findChild<QLabel*>("LABEL1")->text().remove(u'&'),
            "Enter name and path of program to export to (exporting .csv file)");
  struct Case {
    const char* name;
    const char* caption;
  };
  for (const Case c :
       {Case{"PUSH1", "Export Report"}, Case{"PUSH2", "Export XRef"}, Case{"PUSH3", "Export Stats"},
        Case{"PUSH4", "Export Summary"}, Case{"PUSH5", "Close"}}) {
    auto* button = dialog.findChild<QPushButton*>(c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(QString(button->text()).remove(u'&'), c.caption);
    // With autoDefault on, Enter in the program field could press a button of the dialog and start
    // an export.
    EXPECT_FALSE(button->autoDefault()) << c.name;
  }
}

TEST(ExportDialog, KeepsTheProgramFieldInExportTxtOnEveryChange) {
  GuiHome home;
  {
    ExportDialog dialog(home.context, nullptr);
    dialog.show();
    auto* field = dialog.findChild<QLineEdit*>("EDIT1");
    field->setFocus();
    // With the whole text selected, the first key typed replaces the default program instead of
    // adding to it.
    field->selectAll();
    QTest::keyClicks(field, "/opt/calc");
    // Read while the dialog is still open, so the file must have been written by the typing and
    // not on closing.
    EXPECT_EQ(test::ReadFile(home.File("export.txt")), "/opt/calc\n");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(test::ReadFile(home.File("export.txt")), "/opt/cal\n");
  }
  // The first dialog is gone by now, so the text here can only come from what was kept on disk.
  ExportDialog reopened(home.context, nullptr);
  EXPECT_EQ(reopened.findChild<QLineEdit*>("EDIT1")->text(), "/opt/cal");
}

TEST(ExportDialog, EachButtonStartsTheProgramOnItsReportWhole) {
  GuiHome home;
  const std::string program = FakeProgram(home);
  ExportDialog dialog(home.context, nullptr);
  // The path has a blank in the folder and another in the file name, and is entered without
  // quotes. It must still be taken as one program.
  dialog.findChild<QLineEdit*>("EDIT1")->setText(QString::fromStdString(program));
  struct Case {
    const char* button;
    const char* report;
    const char* made_by;
  };
  for (const Case c :
       {Case{"PUSH1", "scanprt.csv", "Scan"}, Case{"PUSH2", "mapprt.csv", "Cross Reference"},
        Case{"PUSH3", "statprt.csv", "Statistics"}, Case{"PUSH4", "sumprt.csv", "Summarize"}}) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(c.button), Qt::LeftButton);
    // Comparing with a list of one element also checks the count: the full path of the report is
    // the sole argument.
    EXPECT_EQ(ArgumentsOfNextStart(program), std::vector<std::string>{home.File(c.report)})
        << c.button;
    // The report does not exist yet: the program was started all the same, and the status
    // line names the file and the command that writes it.
    EXPECT_TRUE(Status(dialog).contains(QString::fromStdString(home.File(c.report))));
    EXPECT_TRUE(Status(dialog).contains(QString("run %1 first").arg(c.made_by)))
        << Status(dialog).toStdString();
  }

  test::WriteFile(home.File("mapprt.csv"), "\"A\",\"\"\n");
  // Same button as in the loop, but now its report exists, so the status must no longer speak of a
  // missing file.
  QTest::mouseClick(dialog.findChild<QPushButton*>("PUSH2"), Qt::LeftButton);
  EXPECT_EQ(ArgumentsOfNextStart(program), std::vector<std::string>{home.File("mapprt.csv")});
  EXPECT_FALSE(Status(dialog).contains("missing")) << Status(dialog).toStdString();
}

TEST(ExportDialog, SaysWhenThereIsNoProgramToStart) {
  GuiHome home;
  ExportDialog dialog(home.context, nullptr);
  auto* field = dialog.findChild<QLineEdit*>("EDIT1");
  struct Case {
    std::string field;
    std::string status;
  };
  // Blanks alone count as no program. The third name lies in an existing folder where no such file
  // was made, so that start is really tried and fails.
  const Case cases[] = {
      {"", "No program to start"},
      {"   ", "No program to start"},
      {home.File("no such program"), home.File("no such program") + " could not be started: "},
  };
  for (const Case& c : cases) {
    field->setText(QString::fromStdString(c.field));
    QTest::mouseClick(dialog.findChild<QPushButton*>("PUSH1"), Qt::LeftButton);
    // A click that tries a start sets the "Starting" text before it returns, so this wait cannot
    // end on the status left by the case before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Status(dialog).startsWith("Starting"); }, 10000));
    EXPECT_TRUE(Status(dialog).startsWith(QString::fromStdString(c.status)))
        << Status(dialog).toStdString();
  }
}

}  // namespace
}  // namespace datehunt
