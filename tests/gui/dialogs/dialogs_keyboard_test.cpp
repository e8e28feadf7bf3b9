// The keyboard in the set-up windows: Tab walks the controls in form order, and Alt with the
// underlined letter of a field's caption puts the focus into that field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <map>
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

// Tab walks each window as the eye reads it: top to bottom, and left to right within a row; a
// column of boxes beside a list is read down before the list.
TEST(SetUpWindows, TabWalksTheControlsInReadingOrder) {
  using Make = std::function<std::unique_ptr<QDialog>(GuiContext&)>;
  struct Case {
    const char* window;
    Make make;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"DHENTER",
       [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); },
       {"EDIT1", "LIST1", "PUSH2", "PUSH4", "PUSH3", "PUSH5", "PUSH1"}},
      {"DHBOOLAN",
       [](GuiContext& c) { return std::make_unique<BooleanDialog>(c, nullptr); },
       {"EDIT1", "LIST1", "PUSH1", "PUSH4", "PUSH3", "PUSH2"}},
      {"DHFILE",
       [](GuiContext& c) { return std::make_unique<MultifileDialog>(c, nullptr); },
       {"DRIVE1", "DIR1", "FILE1", "EDIT4", "PUSH3", "CHECK1", "LIST1", "PUSH2", "PUSH4", "PUSH1"}},
      {"DHOPT",
       [](GuiContext& c) { return std::make_unique<OptionsDialog>(c, nullptr); },
       {"PIC1", "EDIT1", "CHECK1", "COMBO1", "CHECK2", "PIC2", "COMBO2", "PIC3", "EDIT2", "PUSH2",
        "PUSH1"}},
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

// Return on a focused button presses it, as Space does; Return in an entry field still enters
// the entry; no button is a default button that Return would press from elsewhere.
TEST(SetUpWindows, ReturnPressesTheFocusedButton) {
  using Make = std::function<std::unique_ptr<QDialog>(GuiContext&)>;
  struct Case {
    const char* window;
    Make make;
    const char* focused;  // the control that has the focus when Return is pressed
    const char* typed;    // typed into it first, when not null
    std::function<bool(QDialog&)> pressed;
  };
  auto list_count = [](QDialog& w) { return w.findChild<QListWidget*>("LIST1")->count(); };
  const Case cases[] = {
      {"DHOPT", [](GuiContext& c) { return std::make_unique<OptionsDialog>(c, nullptr); }, "PUSH1",
       nullptr, [](QDialog& w) { return !w.isVisible() && w.result() == QDialog::Accepted; }},
      {"DHENTER", [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); }, "PUSH4",
       nullptr, [&](QDialog& w) { return w.isVisible() && list_count(w) == 0; }},
      {"DHENTER", [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); }, "EDIT1",
       "JULIAN",
       [&](QDialog& w) {
         auto* list = w.findChild<QListWidget*>("LIST1");
         return w.isVisible() && list->count() > 0 &&
                list->item(list->count() - 1)->text().trimmed() == "JULIAN";
       }},
      {"DHBOOLAN", [](GuiContext& c) { return std::make_unique<BooleanDialog>(c, nullptr); },
       "PUSH4", nullptr, [&](QDialog& w) { return w.isVisible() && list_count(w) == 0; }},
      {"DHFILE", [](GuiContext& c) { return std::make_unique<MultifileDialog>(c, nullptr); },
       "PUSH1", nullptr, [](QDialog& w) { return !w.isVisible(); }},
  };
  for (const Case& c : cases) {
    test::GuiHome home;
    test::WriteFile(home.File("user.txt"), "DATE\nYEAR\n");
    const QString cwd = QDir::currentPath();
    std::unique_ptr<QDialog> window = c.make(home.context);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << c.window;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      EXPECT_FALSE(button->isDefault() || button->autoDefault())
          << c.window << " " << button->objectName().toStdString();
    }
    auto* focused = window->findChild<QWidget*>(c.focused);
    ASSERT_NE(focused, nullptr) << c.window << " " << c.focused;
    focused->setFocus();
    if (c.typed != nullptr) QTest::keyClicks(focused, c.typed);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_TRUE(c.pressed(*window)) << c.window << " " << c.focused;
    window.reset();
    QDir::setCurrent(cwd);
  }
}

// Every button with a caption has an access key, and no two captions of a window share one.
TEST(SetUpWindows, EveryCaptionedButtonHasAnAccessKey) {
  using Make = std::function<std::unique_ptr<QDialog>(GuiContext&)>;
  const std::pair<const char*, Make> windows[] = {
      {"DHENTER", [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); }},
      {"DHBOOLAN", [](GuiContext& c) { return std::make_unique<BooleanDialog>(c, nullptr); }},
      {"DHFILE", [](GuiContext& c) { return std::make_unique<MultifileDialog>(c, nullptr); }},
      {"DHOPT", [](GuiContext& c) { return std::make_unique<OptionsDialog>(c, nullptr); }},
  };
  for (const auto& [form, make] : windows) {
    test::GuiHome home;
    const QString cwd = QDir::currentPath();
    std::unique_ptr<QDialog> window = make(home.context);
    std::map<QKeySequence, QString> owners;
    // The lambda below captures this copy: clang 14 cannot capture a structured binding.
    const char* const name = form;
    auto claim = [&](const QString& caption) {
      const QKeySequence key = QKeySequence::mnemonic(caption);
      if (key.isEmpty()) return;
      const auto [at, fresh] = owners.emplace(key, caption);
      EXPECT_TRUE(fresh) << name << ": " << caption.toStdString() << " and "
                         << at->second.toStdString();
    };
    for (QLabel* label : window->findChildren<QLabel*>()) claim(label->text());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      const QString caption = button->text();
      claim(caption);
      // A caption without a letter ("-->") has no key to give.
      if (!caption.contains(QRegularExpression("[A-Za-z]"))) continue;
      EXPECT_FALSE(QKeySequence::mnemonic(caption).isEmpty())
          << name << ": " << caption.toStdString();
    }
    window.reset();
    QDir::setCurrent(cwd);
  }
}

}  // namespace
}  // namespace datehunt
