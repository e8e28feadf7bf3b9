// The main window's menu items and MULTIFILE SCAN open the set-up windows, each over the
// program run's shared context.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>

#include "gui/app/main_window.h"
#include "gui/dialogs/dialogs_support.h"

namespace datehunt {
namespace {

// The main window moves the current directory as its directory box moves; each test gives it
// back.
class MainWindowMenu : public ::testing::Test {
 protected:
  void TearDown() override { QDir::setCurrent(cwd_); }

  test::GuiHome home_;
  QString cwd_ = QDir::currentPath();
};

TEST_F(MainWindowMenu, OpensEachSetUpWindow) {
  MainWindow main(home_.context);
  main.show();
  const std::pair<const char*, const char*> menu[] = {
      {"MENU10", "DHENTER"}, {"MENU12", "DHBOOLAN"}, {"MENU16", "DHOPT"}, {"MENU11", "DHHELP"}};
  for (const auto& [item, window] : menu) {
    auto* action = main.findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item;
    test::ModalCloser watcher(window);
    action->trigger();
    EXPECT_EQ(watcher.seen(), 1) << item;
  }
  test::ModalCloser watcher("DHFILE");
  test::Click(main, "PUSH2");
  EXPECT_EQ(watcher.seen(), 1);
}

TEST_F(MainWindowMenu, TheMarkerRuleHoldsAcrossOpeningsFromTheMenu) {
  MainWindow main(home_.context);
  auto* advanced = main.findChild<QAction*>("MENU12");
  const auto type_and_done = [](const QString& phrase) {
    return [phrase](QWidget* window) {
      test::TypeAndReturn(*window, "EDIT1", phrase);
      test::Click(*window, "PUSH2");
    };
  };
  {
    test::ModalCloser watcher("DHBOOLAN", type_and_done("julian"));
    advanced->trigger();
  }
  {
    test::ModalCloser watcher("DHBOOLAN", type_and_done("century"));
    advanced->trigger();
  }
  EXPECT_EQ(ReadListFile(home_.File(kUserFile)),
            (std::vector<std::string>{"BOOLEAN SEARCH", "JULIAN", "BOOLEAN SEARCH", "CENTURY"}));
}

}  // namespace
}  // namespace datehunt
