// The keyboard in the set-up windows: Tab walks the controls in form order, and Alt with the
// underlined letter of a field's caption puts the focus into that field.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/dialogs/boolean_dialog.h"
#include "gui/dialogs/dialogs_support.h"
#include "gui/dialogs/help_window.h"
#include "gui/dialogs/multifile_dialog.h"
#include "gui/dialogs/options_dialog.h"
#include "gui/dialogs/terms_dialog.h"

namespace datehunt {
namespace {

// The named control that has the focus: a compound control (the drive box) gives it to an inner
// widget of its own.
std::string FocusedControl() {
  for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
      return w->objectName().toStdString();
    }
  }
  return "<none>";
}

TEST(SetUpWindows, TabWalksTheControlsInFormOrder) {
  using Make = std::function<std::unique_ptr<QDialog>(GuiContext&)>;
  struct Case {
    const char* window;
    Make make;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"DHENTER",
       [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); },
       {"PUSH1", "EDIT1", "LIST1", "PUSH2", "PUSH3", "PUSH4", "PUSH5"}},
      {"DHBOOLAN",
       [](GuiContext& c) { return std::make_unique<BooleanDialog>(c, nullptr); },
       {"EDIT1", "LIST1", "PUSH1", "PUSH2", "PUSH3", "PUSH4"}},
      {"DHFILE",
       [](GuiContext& c) { return std::make_unique<MultifileDialog>(c, nullptr); },
       {"DRIVE1", "DIR1", "FILE1", "PUSH1", "LIST1", "PUSH2", "EDIT4", "PUSH3", "PUSH4"}},
      {"DHOPT",
       [](GuiContext& c) { return std::make_unique<OptionsDialog>(c, nullptr); },
       {"PIC1", "EDIT1", "PUSH1", "CHECK1", "COMBO1", "CHECK2", "PIC2", "COMBO2", "PIC3", "EDIT2"}},
      {"DHHELP",
       [](GuiContext& c) { return std::make_unique<HelpWindow>(c, nullptr); },
       {"LIST1", "IMBTN1"}},
  };
  for (const Case& c : cases) {
    test::GuiHome home;
    const QString cwd = QDir::currentPath();
    std::unique_ptr<QDialog> window = c.make(home.context);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << c.window;
    window->findChild<QWidget*>(QString::fromStdString(c.order.front()))
        ->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walked = {FocusedControl()};
    for (size_t i = 1; i <= c.order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.push_back(FocusedControl());
    }
    std::vector<std::string> expected = c.order;
    expected.push_back(c.order.front());  // and round again
    EXPECT_EQ(walked, expected) << c.window;
    window.reset();
    QDir::setCurrent(cwd);
  }
}

TEST(SetUpWindows, AccessKeysFocusTheirFields) {
  using Make = std::function<std::unique_ptr<QDialog>(GuiContext&)>;
  struct Case {
    const char* window;
    Make make;
    Qt::Key key;
    const char* focused;
  };
  const Case cases[] = {
      {"DHENTER", [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); },
       Qt::Key_S, "EDIT1"},
      {"DHBOOLAN", [](GuiContext& c) { return std::make_unique<BooleanDialog>(c, nullptr); },
       Qt::Key_S, "EDIT1"},
      {"DHFILE", [](GuiContext& c) { return std::make_unique<MultifileDialog>(c, nullptr); },
       Qt::Key_F, "LIST1"},
      {"DHOPT", [](GuiContext& c) { return std::make_unique<OptionsDialog>(c, nullptr); },
       Qt::Key_C, "EDIT1"},
      {"DHOPT", [](GuiContext& c) { return std::make_unique<OptionsDialog>(c, nullptr); },
       Qt::Key_S, "PIC1"},
  };
  for (const Case& c : cases) {
    test::GuiHome home;
    const QString cwd = QDir::currentPath();
    std::unique_ptr<QDialog> window = c.make(home.context);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << c.window;
    // Start from a control that the key does not lead to.
    window->findChildren<QPushButton*>().front()->setFocus();
    QTest::keyClick(window.get(), c.key, Qt::AltModifier);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus ? focus->objectName().toStdString() : "<none>", c.focused)
        << c.window << " Alt+" << QKeySequence(c.key).toString().toStdString();
    window.reset();
    QDir::setCurrent(cwd);
  }
}

}  // namespace
}  // namespace datehunt
