// What a screen reader hears of every window: each control is named by its visible label or its
// purpose, never by the object name the tests find it by, and no control that takes input is
// nameless.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <filesystem>
#include <functional>
#include <memory>

#include "gui/assess/viewer_window.h"
#include "gui/reports/xref_window_support.h"
#include "gui/support/every_window.h"

namespace datehunt {
namespace {

using test::GuiHome;

using Case = test::WindowCase;

const std::vector<test::ReportFile> kReport = {
    {"/estate/app/cbl/COTRTUPC.cbl", {{"DATE", 1, "MOVE WS-DATE TO X."}}}};

const std::vector<Case> kWindows = test::EveryWindow(kReport);

// A control the user works with: it takes the focus, or is a button, a list or a field.
bool TakesInput(const QWidget* widget) {
  return widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget) ||
         qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// A part that Qt makes inside another control (a viewport, a scroll bar, a combo box's field):
// it is named by the control it belongs to.
bool PartOfAControl(const QWidget* widget, const QWidget* window) {
  if (widget->objectName().startsWith(QLatin1String("qt_"))) return true;
  for (const QWidget* up = widget->parentWidget(); up != nullptr && up != window;
       up = up->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(up) || qobject_cast<const QComboBox*>(up) ||
        qobject_cast<const QAbstractSpinBox*>(up)) {
      if (up->objectName() != QLatin1String("SCROLL")) return true;
    }
  }
  return false;
}

TEST(AccessibleNames, EveryControlIsNamedByItsLabelOrPurpose) {
  test::App();
  // Object names in the forms' style: a kind and a number (LIST1, DIR1, STATUS1, IMAGE3).
  const QRegularExpression form_name(QStringLiteral("^[A-Z]+[0-9]+$"));
  std::vector<std::string> heard_wrong;
  for (const Case& c : kWindows) {
    GuiHome home;
    std::unique_ptr<QWidget> window = c.make(home);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << c.name;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(window.get()) || PartOfAControl(widget, window.get())) continue;
      QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(widget);
      ASSERT_NE(heard, nullptr);
      const QString name = heard->text(QAccessible::Name);
      const bool object_name =
          !name.isEmpty() && (name == widget->objectName() || form_name.match(name).hasMatch());
      const bool nameless = name.isEmpty() && TakesInput(widget) && widget->isEnabled();
      if (object_name || nameless) {
        heard_wrong.push_back(std::string(c.name) + " " + widget->objectName().toStdString() +
                              " (" + widget->metaObject()->className() + "): \"" +
                              name.toStdString() + "\"");
      }
    }
  }
  EXPECT_EQ(heard_wrong, std::vector<std::string>{});
}

// A path that shows elided is heard whole.
TEST(AccessibleNames, AnElidedPathIsHeardWhole) {
  GuiHome home;
  const std::filesystem::path deep =
      home.temp.path() / std::string(150, 'd') / std::string(90, 'e');
  std::filesystem::create_directories(deep);
  const std::string source = (deep / "PAY.CBL").string();
  test::WriteFile(source, "       MOVE WS-DATE TO X.\n");
  StoreHitPick(home.context.items, source, "0000001");
  ViewerWindow viewer(home.context, nullptr);
  viewer.resize(700, 400);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  auto* path = viewer.findChild<QLabel*>("FILENAME");
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(path->text().contains(QChar(0x2026))) << path->text().toStdString();
  QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(path);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), source);
}

}  // namespace
}  // namespace datehunt
