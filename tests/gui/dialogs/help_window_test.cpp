// The quick help window DHHELP: every line of dhhelp.txt in the list, and a printout without the
// print button on it.
#include "gui/dialogs/help_window.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include "gui/dialogs/dialogs_support.h"

namespace datehunt {
namespace {

using test::GuiHome;
using test::Shown;
using Lines = std::vector<std::string>;

TEST(HelpWindow, ShowsEveryLineOfALongHelpFileInOrder) {
  GuiHome home;
  Lines lines;
  std::string file;
  for (int k = 1; k <= 400; ++k) {
    std::string line = k % 10 == 0 ? std::string() : "Line " + std::to_string(k);
    if (k == 7) line = "A line wider than a list entry: " + std::string(80, '=') + " end";
    lines.push_back(line);
    file += line + (k % 2 ? "\r\n" : "\n");
  }
  test::WriteFile(home.File(kHelpFile), file);
  HelpWindow window(home.context, nullptr);
  window.show();
  EXPECT_EQ(window.objectName(), "DHHELP");
  EXPECT_EQ(window.windowTitle(), "DATEHUNT Quick Help");
  EXPECT_EQ(Shown(window), lines);
  // More lines than the box is high: the box scrolls to them.
  EXPECT_GT(window.findChild<QListWidget*>("LIST1")->verticalScrollBar()->maximum(), 0);
}

TEST(HelpWindow, AMissingHelpFileShowsAnEmptyList) {
  GuiHome home;
  HelpWindow window(home.context, nullptr);
  window.show();
  EXPECT_EQ(Shown(window), Lines{});
}

TEST(HelpWindow, PrintsWithoutThePrintButtonAndShowsItAgain) {
  GuiHome home;
  test::WriteFile(home.File(kHelpFile), "DATEHUNT Quick Help\n");
  HelpWindow window(home.context, nullptr);
  window.show();
  auto* print = test::Control<QToolButton>(window, "IMBTN1");

  // Records the button's visibility changes while the window prints.
  struct Recorder : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Hide) events.push_back("hide");
      if (event->type() == QEvent::Show) events.push_back("show");
      return false;
    }
    Lines events;
  } recorder;
  print->installEventFilter(&recorder);
  QTest::mouseClick(print, Qt::LeftButton);
  EXPECT_EQ(recorder.events, (Lines{"hide", "show"}));
  EXPECT_TRUE(print->isVisible());
  const std::string pdf = home.File("DHHELP.pdf");
  EXPECT_TRUE(std::filesystem::exists(pdf));
  // The status line says where the print went.
  const QString text = test::Control<QLabel>(window, "PRINTSTATUS")->text();
  EXPECT_TRUE(text.contains(QString::fromStdString(pdf))) << text.toStdString();
  // One portrait page.
  const std::vector<test::PdfPage> pages = test::PdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_LT(pages[0].width, pages[0].height);
}

// The print holds the whole help text, not the part the window shows: a long text takes as
// many pages as it needs.
TEST(HelpWindow, PrintsTheWholeTextOnAsManyPagesAsItNeeds) {
  GuiHome home;
  std::string help;
  for (int line = 1; line <= 400; ++line) help += "Help line " + std::to_string(line) + "\n";
  test::WriteFile(home.File(kHelpFile), help);
  HelpWindow window(home.context, nullptr);
  window.show();
  QTest::mouseClick(test::Control<QToolButton>(window, "IMBTN1"), Qt::LeftButton);
  const std::vector<test::PdfPage> pages = test::PdfPages(home.File("DHHELP.pdf"));
  EXPECT_GE(pages.size(), 5u);
  for (const test::PdfPage& page : pages) EXPECT_LT(page.width, page.height);
}

}  // namespace
}  // namespace datehunt
