// The warnings of a scan outlive LIST1, which the scan clears for each file: the status line
// counts them and Report > Warnings lists each one whole.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <string>
#include <vector>

#include "engine/shell/data_dir.h"
#include "gui/app/main_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::ModalCloser;
using test::WaitUntil;
using test::WriteFile;

// Four warnings are due from four list entries: COPIES.CBL listed twice, its unresolved COPY, the
// overlong line in WIDE.CBL and the absent MISSING.CBL. The second listing of COPIES.CBL must not
// add a second copybook warning.
TEST(ScanWarnings, EveryWarningOfTheRunIsKeptCountedAndListed) {
  test::GuiHome home;
  WriteFile(home.File(kUserFile), "DATE\n");
  const std::filesystem::path books = home.temp.path() / "books";
  std::filesystem::create_directories(books);
  // The folder exists but stays empty, so NOSUCHBOOK cannot be found in it.
  home.context.copybooks.folders = {books.string()};
  const std::string copies = home.temp / "COPIES.CBL";
  const std::string wide = home.temp / "WIDE.CBL";
  const std::string missing = home.temp / "MISSING.CBL";
  WriteFile(copies, "       COPY NOSUCHBOOK.\n       MOVE WS-DATE TO X.\n");
  // 25 characters, 9100 blanks and the Y make 9126, past the 9000 limit. The closing Y keeps the
  // blanks from being merely trailing ones.
  WriteFile(wide, "       MOVE WS-DATE TO X." + std::string(9100, ' ') + "Y\n");
  WriteFile(home.File(kScanListFile), copies + "\n" + wide + "\n" + missing + "\n" + copies + "\n");

  MainWindow window(home.context);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.findChild<QAction*>("MENU2")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !window.running(); }));

  const QString status = window.findChild<QLabel*>("STATUS1")->text();
  EXPECT_TRUE(status.endsWith(QStringLiteral("; 4 warnings (Report > Warnings)")))
      << status.toStdString();

  // Declared before the closer, whose callback fills them by reference, so they outlive it.
  QStringList listed;
  QString title;
  // Set up before the action is triggered, so that it is already waiting when the window opens.
  ModalCloser closer("DHWARN", [&](QWidget* shown) {
    title = shown->windowTitle();
    auto* list = shown->findChild<QListView*>("LIST1");
    // A failure here leaves only the callback; the test then stops at the size check below with no
    // rows.
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      listed << list->model()->index(row, 0).data().toString();
    }
  });
  QAction* warnings = window.findChild<QAction*>("MENU20");
  ASSERT_NE(warnings, nullptr) << "no Report > Warnings";
  warnings->trigger();
  ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
  EXPECT_EQ(title, "Warnings of the Last Scan");
  // Must stop the test on a wrong count, since listed[0] is read next.
  ASSERT_EQ(listed.size(), 4) << listed.join(u'\n').toStdString();
  const QString q_copies = QString::fromStdString(copies);
  EXPECT_EQ(listed[0], QStringLiteral("Warning: %1 is listed 2 times").arg(q_copies));
  // Searches every row, so the order of the other three warnings is left open.
  const auto has = [&](const QString& start, const QString& part) {
    return std::any_of(listed.begin(), listed.end(), [&](const QString& line) {
      return line.startsWith(start) && line.contains(part);
    });
  };
  EXPECT_TRUE(has(QStringLiteral("Copybook warning: "), QStringLiteral("NOSUCHBOOK")));
  EXPECT_TRUE(has(QStringLiteral("File not found: "), QString::fromStdString(missing)));
  EXPECT_TRUE(has(QStringLiteral("Warning: ") + QString::fromStdString(wide),
                  QStringLiteral("longer than 9000 characters")));
}

}  // namespace
}  // namespace datehunt
