// Every window on the smallest screen it must serve: 1920 by 1080 at 200%, that is 960 by 540
// logical pixels. Each one opens inside the available geometry, can be made as small as the
// screen, and keeps every control within reach (what no longer fits scrolls).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "gui/app/main_window.h"
#include "gui/assess/viewer_window.h"
#include "gui/reports/xref_window_support.h"
#include "gui/support/every_window.h"

namespace datehunt {
namespace {

using test::GuiHome;

// The test program's one screen: 960 by 540 logical pixels at a device pixel ratio of 2, set up
// before the application object exists through the offscreen platform's screen description.
const bool kSmallScreen = [] {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("datehunt-screen-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path config = folder / "screens.json";
  std::ofstream(config) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 960,)"
                        << R"( "height": 540, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                        << R"( "dpr": 2}]})";
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
  static const struct Remove {
    std::filesystem::path folder;
    ~Remove() {
      std::error_code error;
      std::filesystem::remove_all(folder, error);
    }
  } remove{folder};
  return true;
}();

using Case = test::WindowCase;

const std::vector<test::ReportFile> kReport = {
    {"/estate/app/cbl/" + std::string(90, 'D') + "/COTRTUPC.cbl",
     {{"DATE", 1, "MOVE WS-DATE TO X."}}}};

const std::vector<Case> kWindows = test::EveryWindow(kReport);

bool Inside(const QRect& outer, const QRect& inner) {
  return outer.contains(inner.topLeft()) && outer.contains(inner.bottomRight());
}

// Whether CONTROL can be seen inside WINDOW: it lies within the window, or within a scroll area
// that can bring it into view.
bool WithinReach(QWidget& window, QWidget* control) {
  for (QWidget* up = control->parentWidget(); up != nullptr && up != &window;
       up = up->parentWidget()) {
    if (qobject_cast<QScrollArea*>(up) != nullptr) return true;
  }
  const QRect where(control->mapTo(&window, QPoint(0, 0)), control->size());
  return Inside(window.rect(), where);
}

TEST(SmallScreen, EveryWindowOpensInsideTheScreenAndCanBeMadeAsSmallAsIt) {
  ASSERT_TRUE(kSmallScreen);
  test::App();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect available = screen->availableGeometry();
  ASSERT_EQ(available.size(), QSize(960, 540)) << "the offscreen screen was not set up";
  ASSERT_EQ(screen->devicePixelRatio(), 2.0);

  for (const Case& c : kWindows) {
    SCOPED_TRACE(c.name);
    GuiHome home;
    std::unique_ptr<QWidget> window = c.make(home);
    ASSERT_EQ(window->objectName(), c.name);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(Inside(available, window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    const QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint());
    EXPECT_LE(smallest.width(), available.width()) << smallest.width();
    EXPECT_LE(smallest.height(), available.height()) << smallest.height();

    // Made as small as the screen, every button and check box is still in reach.
    window->resize(available.size());
    QTest::qWait(20);
    EXPECT_LE(window->width(), available.width());
    EXPECT_LE(window->height(), available.height());
    for (QAbstractButton* control : window->findChildren<QAbstractButton*>()) {
      if (!control->isVisibleTo(window.get())) continue;
      EXPECT_TRUE(WithinReach(*window, control)) << control->objectName().toStdString();
    }
  }
}

// Every window made as small as the screen, the viewer on a file deeper than the screen is wide:
// no window scrolls sideways, every button and date lies inside it at least as wide as its
// text needs, and a table scrolls inside itself.
TEST(SmallScreen, EveryButtonIsOnTheScreenWithoutScrollingSideways) {
  ASSERT_TRUE(kSmallScreen);
  test::App();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(available.size(), QSize(960, 540));

  std::vector<Case> windows = kWindows;
  // The main window with a deep file to scan and copybook folders, which its status line names.
  windows.push_back({"DATEHUNT", [](GuiHome& home) {
                       home.context.copybooks.folders = {"/srv/estate/" + std::string(200, 'c')};
                       auto window = std::make_unique<MainWindow>(home.context);
                       window->findChild<QLineEdit*>("USER")->setText(QString::fromStdString(
                           "/srv/estate/" + std::string(200, 'd') + "/A.cbl"));
                       return window;
                     }});
  windows.push_back({"DHCODE", [](GuiHome& home) {
                       const std::filesystem::path deep = home.temp.path() / std::string(120, 'd') /
                                                          std::string(120, 'e') /
                                                          std::string(100, 'f');
                       std::filesystem::create_directories(deep);
                       const std::string source = (deep / "PAYROLL-DAILY.CBL").string();
                       test::WriteFile(source, "       MOVE WS-DATE TO X.\n");
                       StoreHitPick(home.context.items, source, "0000001");
                       return std::make_unique<ViewerWindow>(home.context, nullptr);
                     }});
  for (const Case& c : windows) {
    SCOPED_TRACE(c.name);
    GuiHome home;
    std::unique_ptr<QWidget> window = c.make(home);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->resize(available.size());
    QTest::qWait(20);
    EXPECT_LE(window->minimumSizeHint().width(), available.width());
    EXPECT_LE(window->minimumWidth(), available.width());
    for (QScrollArea* scroll : window->findChildren<QScrollArea*>()) {
      if (!scroll->isVisibleTo(window.get())) continue;
      EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << scroll->objectName().toStdString();
    }
    // The viewer's path: elided to its label's width, whole in its tooltip.
    if (auto* path = window->findChild<QLabel*>("FILENAME")) {
      const QString whole = QString::fromStdString(ViewedFileName(home.context.items));
      EXPECT_EQ(path->toolTip(), whole);
      EXPECT_LE(path->fontMetrics().horizontalAdvance(path->text()), path->width());
      if (whole.endsWith("/PAYROLL-DAILY.CBL") && whole.size() > 300) {
        EXPECT_TRUE(path->text().contains(QChar(0x2026))) << path->text().toStdString();
        EXPECT_TRUE(path->text().endsWith("/PAYROLL-DAILY.CBL")) << path->text().toStdString();
      }
    }
    // Tables lie inside the window, scrolling their columns themselves.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
      if (!view->isVisibleTo(window.get())) continue;
      const QRect where(view->mapTo(window.get(), QPoint(0, 0)), view->size());
      EXPECT_LE(where.right(), window->width() - 1) << view->objectName().toStdString();
    }
    std::vector<QWidget*> controls;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      controls.push_back(button);
    for (QDateEdit* date : window->findChildren<QDateEdit*>()) controls.push_back(date);
    for (QWidget* control : controls) {
      if (!control->isVisibleTo(window.get()) || control->parentWidget() == nullptr ||
          qobject_cast<QAbstractScrollArea*>(control->parentWidget()->parentWidget()) != nullptr) {
        continue;  // a header's corner button, the viewport's own
      }
      const std::string name = control->objectName().toStdString();
      const QRect where(control->mapTo(window.get(), QPoint(0, 0)), control->size());
      EXPECT_GE(where.left(), 0) << name;
      EXPECT_LE(where.right(), window->width() - 1) << name;
      EXPECT_GE(control->width(), control->sizeHint().width()) << name;
    }
  }
}

}  // namespace
}  // namespace datehunt
