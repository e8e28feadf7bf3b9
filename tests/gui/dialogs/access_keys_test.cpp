// The access keys of the set-up windows: Alt and the underlined letter of a field's caption put
// the keyboard focus into that field, in every window that has an edit field or a list.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "gui/dialogs/boolean_dialog.h"
#include "gui/dialogs/dialogs_support.h"
#include "gui/dialogs/multifile_dialog.h"
#include "gui/dialogs/options_dialog.h"
#include "gui/dialogs/terms_dialog.h"

namespace datehunt {
namespace {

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
    test::DialogHome home;
    const QString cwd = QDir::currentPath();
    std::unique_ptr<QDialog> window = c.make(home.context());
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
