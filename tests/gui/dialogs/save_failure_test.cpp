// A DONE whose save fails, in each window that saves a list: the user is told, the old file
// stays whole, the window stays open with its list, and DONE saves once the fault is gone, the
// list flushed to disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <functional>
#include <memory>

#include "engine/shell/atomic_file.h"
#include "gui/dialogs/boolean_dialog.h"
#include "gui/dialogs/dialogs_support.h"
#include "gui/dialogs/multifile_dialog.h"
#include "gui/dialogs/terms_dialog.h"

namespace datehunt {
namespace {

using Lines = std::vector<std::string>;

std::vector<std::string> flushed;  // what commits flushed to disk, while the watcher is set

// While it lives, a plain file stands where the data directory was, so nothing can be written.
class BrokenDataDir {
 public:
  explicit BrokenDataDir(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::filesystem::rename(dir_, moved());
    test::WriteFile(dir_, "not a directory");
  }
  ~BrokenDataDir() {
    std::filesystem::remove(dir_);
    std::filesystem::rename(moved(), dir_);
  }

 private:
  std::filesystem::path moved() const { return dir_.string() + ".moved"; }
  std::filesystem::path dir_;
};

struct Case {
  const char* window;
  std::string_view file;
  const char* done;
  std::function<std::unique_ptr<QDialog>(GuiContext&)> open;
  std::function<void(QDialog&)> change;
  Lines saved;  // the list once DONE succeeds
};

TEST(SaveFailure, KeepsTheOldFileAndTheOpenList) {
  const QString cwd = QDir::currentPath();
  const Case cases[] = {
      {"DHENTER", kUserFile, "PUSH1",
       [](GuiContext& c) { return std::make_unique<TermsDialog>(c, nullptr); },
       [](QDialog& w) { test::TypeAndReturn(w, "EDIT1", "year"); }, Lines{"OLD", "YEAR"}},
      {"DHBOOLAN", kUserFile, "PUSH2",
       [](GuiContext& c) { return std::make_unique<BooleanDialog>(c, nullptr); },
       [](QDialog& w) { test::TypeAndReturn(w, "EDIT1", "a or b"); },
       Lines{"OLD", "BOOLEAN SEARCH", "A OR B"}},
      {"DHFILE", kScanListFile, "PUSH1",
       [](GuiContext& c) { return std::make_unique<MultifileDialog>(c, nullptr); },
       [](QDialog& w) { test::Click(w, "PUSH4"); }, Lines{}},
  };
  for (const Case& c : cases) {
    test::GuiHome home;
    // The multifile window opens one level above the current directory: inside the home.
    std::filesystem::create_directories(home.File("a/b"));
    QDir::setCurrent(QString::fromStdString(home.File("a/b")));
    test::WriteFile(home.File(c.file), "OLD\n");
    std::unique_ptr<QDialog> window = c.open(home.context);
    window->show();
    c.change(*window);
    const Lines shown = test::Shown(*window);
    {
      BrokenDataDir broken(home.context.data_dir.root());
      QString text;
      test::ModalCloser watcher("MESSAGE", [&](QWidget* box) {
        text = box->findChild<QLabel*>("qt_msgbox_label")->text();
      });
      test::Click(*window, c.done);
      EXPECT_EQ(watcher.seen(), 1) << c.window;
      EXPECT_TRUE(
          text.contains(QString::fromUtf8(c.file.data(), c.file.size()) + " could not be saved"))
          << c.window << ": " << text.toStdString();
      EXPECT_TRUE(window->isVisible()) << c.window;
      EXPECT_EQ(test::Shown(*window), shown) << c.window;
    }
    EXPECT_EQ(ReadListFile(home.File(c.file)), Lines{"OLD"}) << c.window;
    flushed.clear();
    AtomicFile::SetFlushWatcher([](const std::string& path) { flushed.push_back(path); });
    test::Click(*window, c.done);
    AtomicFile::SetFlushWatcher(nullptr);
    EXPECT_EQ(window->result(), QDialog::Accepted) << c.window;
    EXPECT_EQ(ReadListFile(home.File(c.file)), c.saved) << c.window;
    EXPECT_EQ(flushed, (Lines{home.File(c.file), home.context.data_dir.root().string()}))
        << c.window;
    window.reset();
    QDir::setCurrent(cwd);
  }
}

}  // namespace
}  // namespace datehunt
