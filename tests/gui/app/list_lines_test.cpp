// LIST1 under a deep root: each line is kept whole, shown elided in the middle so that the file
// name's end is in view, whole in its tooltip, and a hit of the results opens its own file.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "engine/shell/fixed_text.h"
#include "gui/app/elided_text.h"
#include "gui/app/main_window.h"
#include "gui/assess/viewer_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ModalCloser;
using test::WaitUntil;

constexpr char kHitText[] = "MOVE WS-DATE TO WS-OUT.";
constexpr char kFileName[] = "PAYROLL-DAILY.CBL";

int RowOf(const LineList& list, const std::string& line) {
  for (int row = 0; row < list.ListCount(); ++row) {
    if (TrimRight(list.ListItemAt(row)) == line) return row;
  }
  return -1;
}

TEST(ListLines, ADeepFileShowsItsNameAndItsHitOpensIt) {
  test::GuiHome home;
  const QString saved_cwd = QDir::currentPath();
  // A root of more than 120 characters: deeper than a list line was, and than the name field
  // of the report's file heading.
  const fs::path root =
      home.temp.path() / "department-of-revenue" / std::string(70, 'l') / std::string(50, 's');
  fs::create_directories(root);
  const std::string source = (root / kFileName).string();
  ASSERT_GT(root.string().size(), 120u);
  test::WriteFile(source,
                  std::string("       IDENTIFICATION DIVISION.\n       ") + kHitText + "\n");
  test::WriteFile(home.File(kUserFile), "DATE\n");

  QDir::setCurrent(QString::fromStdString(home.temp.path().string()));
  {
    MainWindow window(home.context);
    window.resize(960, 540);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QLineEdit*>("USER")->setText(QString::fromStdString(source));
    window.findChild<QAction*>("MENU2")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !window.running(); }));

    LineList* list = window.list();
    const std::string completed = "Completed processing " + source;
    const int row = RowOf(*list, completed);
    ASSERT_GE(row, 0);
    const QModelIndex index = list->model()->index(row, 0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString().toStdString(), completed);
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString().toStdString(), completed);
    // Drawn elided in the middle within the list's width: its start and the file name show.
    const QString drawn = DrawnText(list, index);
    EXPECT_TRUE(drawn.startsWith("Completed processing ")) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(kFileName)) << drawn.toStdString();
    EXPECT_LE(list->visualRect(index).width(), list->viewport()->width());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);

    // The results' hit line opens the viewer on the deep file at the hit.
    window.findChild<QAction*>("MENU17")->trigger();
    const int hit = RowOf(*list, std::string("000002  ") + "       " + kHitText);
    ASSERT_GE(hit, 0);
    QString selected;
    ModalCloser closer("DHCODE", [&](QWidget* viewer) {
      selected = viewer->findChild<QComboBox*>("COMBO2")->currentText();
    });
    const QModelIndex hit_index = list->model()->index(hit, 0);
    list->scrollTo(hit_index);
    list->setCurrentIndex(hit_index);
    const QPoint at = list->visualRect(hit_index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitUntil([&] { return closer.seen() == 1; }));
    EXPECT_EQ(ViewedFileName(home.context.items), source);
    EXPECT_EQ(selected.toStdString(), std::string("0000002   ") + "       " + kHitText);
  }
  QDir::setCurrent(saved_cwd);
}

// Made narrower or wider, the list elides its lines to its new width.
TEST(ListLines, ALongLineFollowsTheListsWidth) {
  test::App();
  LineList list("LIST1", nullptr);
  const std::string line = "Completed processing /srv/estate/" + std::string(150, 'x') + "/A.CBL";
  list.ListAdd(line);
  list.ListAdd("End Processing");
  for (const int width : {800, 400, 900}) {
    list.resize(width, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::qWait(20);
    const QModelIndex index = list.model()->index(0, 0);
    EXPECT_LE(list.visualRect(index).width(), list.viewport()->width()) << width;
    const QString drawn = DrawnText(&list, index);
    EXPECT_TRUE(drawn.endsWith("/A.CBL")) << width << " " << drawn.toStdString();
    EXPECT_LE(list.fontMetrics().horizontalAdvance(drawn), list.viewport()->width()) << width;
  }
}

}  // namespace
}  // namespace datehunt
