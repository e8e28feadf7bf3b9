// The keyboard of the main window and of every window of the reports and the assessment: Tab
// walks the controls in form order, access keys are unique within a window, and a label's access
// key reaches its field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>

#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "gui/app/main_window.h"
#include "gui/assess/export_dialog.h"
#include "gui/assess/stats_window.h"
#include "gui/assess/viewer_window.h"
#include "gui/reports/summary_window.h"
#include "gui/reports/xref_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::WriteFile;

// The named control that has the focus: a compound control (a date field, a combo box) gives the
// focus to an inner widget of its own.
std::string FocusedControl() {
  // Climbs from the focus widget to the nearest one with a name of its own, passing over unnamed
  // widgets and those that Qt names "qt_...". If no control on the way has a name, the window's
  // own name is the result; with no focus at all it is empty.
  for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
      return w->objectName().toStdString();
    }
  }
  return {};
}

// The access key of a caption: the character after a single '&', upper case; 0 when none.
QChar AccessKey(const QString& caption) {
  // Stopping one short of the end keeps caption[i + 1] in range, so a lone '&' at the end counts
  // as no key. "Save && &Exit" skips the pair at 5 and 6, finds the '&' at 8 and gives 'E'.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      // Steps over the second '&' of a pair, which stands for a literal ampersand and would
      // otherwise be read as a marker.
      ++i;
      continue;
    }
    // Upper case makes "&e" and "&E" the same key, as they are on the keyboard.
    return caption[i + 1].toUpper();
  }
  return {};
}

// One window under test. The tests look a case up by its name and use the first and last entries
// of tab_order, so that list must not be empty.
struct WindowCase {
  const char* name;
  std::function<std::unique_ptr<QWidget>(GuiContext&)> open;
  // The controls that Tab reaches, as the eye reads the window, starting from the first.
  std::vector<std::string> tab_order;
};

// Gives each test a home with a one-line source file, and a sort map and a summary that both point
// to it. The current directory belongs to the whole process, so the destructor puts it back; its
// body runs before home_ is destroyed.
class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() : saved_cwd_(QDir::currentPath()) {
    const std::string source = home_.File("PAY.CBL");
    WriteFile(source, "       MOVE WS-DATE TO X.\n");
    // A record is the term in 80 columns, seven digits, then the path. The line with 80 blanks in
    // the term's place stands before the record in the sort map but after it in the summary.
    const std::string record = Fit("DATE", 80) + "0000001" + source;
    WriteFile(home_.File(kSortMapFile), std::string(80, ' ') + "0000001\n" + record + "\n");
    WriteFile(home_.File(kSummaryFile), record + "\n" + std::string(80, ' ') + "0000001\n");
    QDir::setCurrent(QString::fromStdString(home_.temp.path().string()));
  }
  ~KeyboardTest() override { QDir::setCurrent(saved_cwd_); }

  // The main window must stay first: two tests take it with front(). The names must match those in
  // the tables of the tests below, which look their windows up here.
  static std::vector<WindowCase> Cases() {
    return {
        {"DATEHUNT",
         [](GuiContext& c) { return std::make_unique<MainWindow>(c); },
         {"USER", "DRIVE1", "DIR1", "FILE1", "PUSH2", "LIST1", "CHECK1", "CHECK2", "CHECK3",
          "CHECK4", "IMBTN9", "IMBTN10"}},
        {"DHXREF",
         [](GuiContext& c) { return std::make_unique<XrefWindow>(c, nullptr, [](QWidget*) {}); },
         {"TABLE1", "IMBTN8", "IMBTN7", "IMBTN5"}},
        {"DHSUM",
         [](GuiContext& c) {
           // Written to the fixture's shared context, so it also holds for the windows that the
           // same test opens later.
           c.items.save_count = "00001";
           return std::make_unique<SummaryWindow>(c, nullptr, [](QWidget*) {});
         },
         {"TABLE1", "IMBTN8", "IMBTN7", "IMBTN5"}},
        {"DHSTAT",
         [](GuiContext& c) { return std::make_unique<StatsWindow>(c, nullptr); },
         {"PIC1", "PIC2", "PIC3", "PUSH1", "LIST2", "IMBTN11", "IMBTN12", "PUSH3"}},
        {"DHCODE",
         [](GuiContext& c) {
           // The constructor is given no file name: the viewer takes its file from the pick in the
           // context, so the pick must be stored first.
           StoreHitPick(c.items, c.data_dir.File("PAY.CBL"), "0000001");
           return std::make_unique<ViewerWindow>(c, nullptr);
         },
         {"COMBO2", "EDIT5", "EDIT6", "PUSH5", "PUSH6", "PUSH7", "PUSH8", "EDIT4", "PUSH3",
          "PUSH4"}},
        {"DHEXPORT",
         [](GuiContext& c) { return std::make_unique<ExportDialog>(c, nullptr); },
         {"EDIT1", "PUSH1", "PUSH2", "PUSH3", "PUSH4", "PUSH5"}},
    };
  }

  // The caller owns the window, which goes away with the pointer. Waiting until it is active
  // matters because focusWidget() gives the focus of the active window, and shortcuts work only
  // there. EXPECT is used since ASSERT cannot return from a function that has a result.
  std::unique_ptr<QWidget> Show(const WindowCase& c) {
    std::unique_ptr<QWidget> window = c.open(home_.context);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get())) << c.name;
    return window;
  }

  test::GuiHome home_;
  QString saved_cwd_;
};

TEST_F(KeyboardTest, TabWalksTheControlsInFormOrder) {
  // Stands by for the whole walk, so that a message box raised by a change of focus is closed and
  // recorded instead of blocking the test; the last check demands that there was none.
  test::ModalCloser messages("MESSAGE");
  for (const WindowCase& c : Cases()) {
    std::unique_ptr<QWidget> window = Show(c);
    window->findChild<QWidget*>(QString::fromStdString(c.tab_order.front()))
        ->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walked = {FocusedControl()};
    // As many presses as controls, so the last one must come back to the start. DHXREF has four
    // controls: four presses give five names, with TABLE1 at both ends.
    for (size_t i = 1; i <= c.tab_order.size(); ++i) {
      // The focus widget is asked for anew each time, since the key must go to where the last Tab
      // led. A control that kept Tab for itself would show up as a repeated name.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.push_back(FocusedControl());
    }
    std::vector<std::string> expected = c.tab_order;
    expected.push_back(c.tab_order.front());  // and round again
    EXPECT_EQ(walked, expected) << c.name;
  }
  EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(KeyboardTest, AccessKeysAreUniqueAndEveryLabelKeyHasAField) {
  for (const WindowCase& c : Cases()) {
    std::unique_ptr<QWidget> window = c.open(home_.context);
    std::map<QChar, QString> owners;
    auto claim = [&](const QString& caption) {
      const QChar key = AccessKey(caption);
      if (key.isNull()) return;
      // emplace leaves an existing entry alone, so on a clash "at" is the first owner and the
      // message can name both captions.
      const auto [at, fresh] = owners.emplace(key, caption);
      EXPECT_TRUE(fresh) << c.name << ": " << caption.toStdString() << " and "
                         << at->second.toStdString() << " share Alt+" << QString(key).toStdString();
    };
    if (auto* main = qobject_cast<QMainWindow*>(window.get())) {
      for (QAction* action : main->menuBar()->actions()) claim(action->text());
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (AccessKey(label->text()).isNull()) continue;
      claim(label->text());
      // Qt makes the '&' of a label a working key only when the label has a buddy. ASSERT also
      // guards the use of the buddy on the next line.
      ASSERT_NE(label->buddy(), nullptr) << c.name << ": " << label->text().toStdString();
      EXPECT_NE(label->buddy()->focusPolicy() & Qt::TabFocus, 0) << label->text().toStdString();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) claim(button->text());
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) claim(group->title());
  }
}

// Return on a focused button presses it, as Space does, picture buttons and tool buttons too.
TEST_F(KeyboardTest, ReturnPressesTheFocusedButton) {
  struct ReturnCase {
    const char* window;
    const char* button;
  };
  const std::vector<WindowCase> windows = Cases();
  // Each of these buttons closes its window, so a press shows twice: in the click count and in the
  // window being hidden.
  for (const ReturnCase k : {ReturnCase{"DHXREF", "IMBTN5"}, ReturnCase{"DHSUM", "IMBTN5"},
                             ReturnCase{"DHSTAT", "PUSH3"}, ReturnCase{"DHCODE", "PUSH4"},
                             ReturnCase{"DHEXPORT", "PUSH5"}}) {
    // Turning one side into a QString compares the text; two char pointers would be compared by
    // address.
    const auto c = std::find_if(windows.begin(), windows.end(),
                                [&](const WindowCase& w) { return w.name == QString(k.window); });
    ASSERT_NE(c, windows.end());
    std::unique_ptr<QWidget> window = Show(*c);
    auto* button = window->findChild<QAbstractButton*>(k.button);
    ASSERT_NE(button, nullptr) << k.window;
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // Exactly one: a Return that pressed the button and was then handled again by the dialog would
    // count two.
    EXPECT_EQ(clicks, 1) << k.window << " " << k.button;
    EXPECT_FALSE(window->isVisible()) << k.window << " " << k.button;
  }
  // MULTIFILE SCAN opens its window.
  std::unique_ptr<QWidget> main = Show(Cases().front());
  // Must exist before the key is sent, because the window that opens is modal and would hold up
  // the test.
  test::ModalCloser multifile("DHFILE");
  auto* button = main->findChild<QAbstractButton*>("PUSH2");
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_TRUE(test::WaitUntil([&] { return multifile.seen() == 1; }, 5000));
}

// Every button with a caption has an access key, and so has every menu of the menu bar.
TEST_F(KeyboardTest, EveryCaptionedButtonHasAnAccessKey) {
  for (const WindowCase& c : Cases()) {
    std::unique_ptr<QWidget> window = c.open(home_.context);
    QStringList captions;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      // The fuzzy boxes are check boxes, not buttons that run a command.
      if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) {
        captions << button->text();
      }
    }
    if (auto* main = qobject_cast<QMainWindow*>(window.get())) {
      for (QAction* action : main->menuBar()->actions()) captions << action->text();
    }
    for (const QString& caption : captions) {
      // Captions without a letter, such as the empty text of a picture button, have nothing to
      // mark as a key.
      if (!caption.contains(QRegularExpression("[A-Za-z]"))) continue;
      EXPECT_FALSE(AccessKey(caption).isNull()) << c.name << ": " << caption.toStdString();
    }
  }
}

TEST_F(KeyboardTest, ALabelsAccessKeyMovesTheFocusToItsField) {
  struct KeyCase {
    const char* window;
    Qt::Key key;
    std::string field;
  };
  const KeyCase keys[] = {
      {"DATEHUNT", Qt::Key_N, "USER"},  {"DATEHUNT", Qt::Key_L, "DIR1"},
      {"DATEHUNT", Qt::Key_F, "FILE1"}, {"DHSTAT", Qt::Key_P, "PIC2"},
      {"DHSTAT", Qt::Key_H, "PIC3"},    {"DHCODE", Qt::Key_E, "EDIT4"},
      {"DHCODE", Qt::Key_F, "EDIT6"},   {"DHEXPORT", Qt::Key_E, "EDIT1"},
  };
  const std::vector<WindowCase> windows = Cases();
  for (const KeyCase& k : keys) {
    const auto c = std::find_if(windows.begin(), windows.end(),
                                [&](const WindowCase& w) { return w.name == QString(k.window); });
    ASSERT_NE(c, windows.end());
    std::unique_ptr<QWidget> window = Show(*c);
    // Starts from the last control in Tab order, which is not the expected field in any case, so
    // the focus can be there only if the key moved it. In DHCODE, Alt+F must lead from PUSH4 to
    // EDIT6.
    window->findChild<QWidget*>(QString::fromStdString(c->tab_order.back()))->setFocus();
    QTest::keyClick(window.get(), k.key, Qt::AltModifier);
    EXPECT_EQ(FocusedControl(), k.field) << k.window << " Alt+" << QChar(k.key).toLatin1();
  }
}

TEST_F(KeyboardTest, MenuAccessKeysRunTheirCommands) {
  // A copy, because the vector that Cases() returns is gone after this statement.
  const WindowCase main = Cases().front();
  {
    std::unique_ptr<QWidget> window = Show(main);
    test::ModalCloser help("DHHELP");
    QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(test::WaitUntil([&] { return help.seen() == 1; }, 5000));
  }
  std::unique_ptr<QWidget> window = Show(main);
  // The help check ran in a scope of its own, so its window is gone and this key can reach only
  // the new one. Alt+E must hide it before keyClick returns, as nothing waits here.
  QTest::keyClick(window.get(), Qt::Key_E, Qt::AltModifier);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace datehunt
