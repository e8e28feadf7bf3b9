// DONE in a set-up window when another run has the data directory or has changed the list:
// nothing another run saved is lost without the user being asked, and a busy directory is told
// while the window stays open with its entries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <functional>
#include <memory>

#include "gui/dialogs/boolean_dialog.h"
#include "gui/dialogs/dialogs_support.h"
#include "gui/dialogs/multifile_dialog.h"
#include "gui/dialogs/terms_dialog.h"

namespace datehunt {
namespace {

using Lines = std::vector<std::string>;

struct Window {
  const char* name;
  std::string_view file;
  const char* done;
  std::function<std::unique_ptr<QDialog>(GuiContext&)> open;
  std::function<void(QDialog&)> change;
};

const Window kWindows[] = {
    {"DHENTER", kUserFile, "PUSH1",
     [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); },
     [](QDialog& w) { test::TypeAndReturn(w, "EDIT1", "year"); }},
    {"DHBOOLAN", kUserFile, "PUSH2",
     [](GuiContext& c) { return std::make_unique<BooleanDialog>(c, nullptr); },
     [](QDialog& w) { test::TypeAndReturn(w, "EDIT1", "a or b"); }},
    {"DHFILE", kScanListFile, "PUSH1",
     [](GuiContext& c) { return std::make_unique<MultifileDialog>(c, nullptr); }, [](QDialog&) {}},
};

TEST(ListLock, AListChangedOnDiskIsToldAndTheOtherEntriesAreKeptWhenWanted) {
  for (const Window& w : kWindows) {
    for (bool keep : {true, false}) {
      test::GuiHome home;
      test::WriteFile(home.File(w.file), "OLD\n");
      std::unique_ptr<QDialog> window = w.open(home.context);
      window->show();
      w.change(*window);
      // Another run adds an entry while the window is open.
      test::WriteFile(home.File(w.file), "OLD\nOTHER\n");
      test::ModalCloser watcher("CHANGED", [&](QWidget* box) {
        auto* question = static_cast<QMessageBox*>(box);
        question->button(keep ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      test::Click(*window, w.done);
      EXPECT_EQ(watcher.seen(), 1) << w.name;
      EXPECT_EQ(window->result(), QDialog::Accepted) << w.name;
      const Lines saved = ReadListFile(home.File(w.file));
      const bool has_other = std::find(saved.begin(), saved.end(), "OTHER") != saved.end();
      EXPECT_EQ(has_other, keep) << w.name;
    }
  }
}

TEST(ListLock, ABusyDataDirectoryIsToldAndTheWindowKeepsItsEntries) {
  for (const Window& w : kWindows) {
    test::GuiHome home;
    test::WriteFile(home.File(w.file), "OLD\n");
    std::unique_ptr<QDialog> window = w.open(home.context);
    window->show();
    w.change(*window);
    const Lines shown = test::Shown(*window);
    const int fd = open(home.File("datehunt.lck").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    QString text;
    test::ModalCloser watcher("MESSAGE", [&](QWidget* box) {
      text = box->findChild<QLabel*>("qt_msgbox_label")->text();
    });
    test::Click(*window, w.done);
    close(fd);
    EXPECT_EQ(watcher.seen(), 1) << w.name;
    EXPECT_TRUE(text.contains("is busy")) << w.name << ": " << text.toStdString();
    EXPECT_TRUE(window->isVisible()) << w.name;
    EXPECT_EQ(test::Shown(*window), shown) << w.name;
    EXPECT_EQ(ReadListFile(home.File(w.file)), Lines{"OLD"}) << w.name;
    // Once the other run has ended, DONE saves.
    test::Click(*window, w.done);
    EXPECT_EQ(window->result(), QDialog::Accepted) << w.name;
  }
}

}  // namespace
}  // namespace datehunt
