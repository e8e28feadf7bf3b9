// The main window's Folders box and scan settings: the box shows the folder it is in (a long one
// elided in the middle), keeps it when the multifile window opens; Options opens over its
// parent with a Browse button for the copybook folders, and the status line names the source
// format and copybook folders in force.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "gui/app/elided_text.h"
#include "gui/app/file_boxes.h"
#include "gui/app/main_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

namespace fs = std::filesystem;
using test::ModalCloser;

// A main window opened with the current directory at work/start/here in the test's folder, which
// also holds a folder of a long name; the current directory is restored after.
class FoldersAndOptions : public ::testing::Test {
 protected:
  FoldersAndOptions() : saved_cwd_(QDir::currentPath()) {
    work_ = home_.temp.path() / "work";
    fs::create_directories(work_ / "start" / "here");
    fs::create_directories(work_ / "start" / long_folder_);
    QDir::setCurrent(QString::fromStdString((work_ / "start" / "here").string()));
    window_ = std::make_unique<MainWindow>(home_.context);
    window_->resize(900, 520);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  ~FoldersAndOptions() override {
    window_.reset();
    QDir::setCurrent(saved_cwd_);
  }

  template <typename T>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  const std::string long_folder_ = "department-of-revenue-" + std::string(80, 'x') + "-batch";
  test::GuiHome home_;
  fs::path work_;
  QString saved_cwd_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(FoldersAndOptions, TheFoldersBoxShowsItsFolderAndKeepsItForTheMultifileWindow) {
  auto* dir = Find<DirBox>("DIR1");
  auto* path = Find<QLabel>("PATH1");
  ASSERT_NE(path, nullptr);
  const QString start =
      QDir::toNativeSeparators(QString::fromStdString((work_ / "start").string()));
  EXPECT_EQ(dir->Path(), QDir::fromNativeSeparators(start));
  EXPECT_EQ(path->toolTip(), start);
  EXPECT_LE(path->fontMetrics().horizontalAdvance(path->text()), path->width());

  // The long folder's name shows its start and end, whole in its tooltip.
  const QList<QListWidgetItem*> found =
      dir->findItems(QString::fromStdString(long_folder_), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  const QModelIndex index = dir->model()->index(dir->row(found[0]), 0);
  const QString drawn = DrawnText(dir, index);
  EXPECT_TRUE(drawn.startsWith("department-of")) << drawn.toStdString();
  EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
  EXPECT_TRUE(drawn.endsWith("-batch")) << drawn.toStdString();
  EXPECT_EQ(found[0]->toolTip().toStdString(), long_folder_);

  // Opening the multifile window leaves the box where it was.
  {
    ModalCloser closer("DHFILE");
    QTest::mouseClick(Find<QPushButton>("PUSH2"), Qt::LeftButton);
    ASSERT_EQ(closer.seen(), 1);
  }
  EXPECT_EQ(dir->Path(), QDir::fromNativeSeparators(start));
  EXPECT_EQ(path->toolTip(), start);

  // Moving into a folder shows it.
  dir->Enter(dir->row(found[0]));
  EXPECT_EQ(
      path->toolTip().toStdString(),
      QDir::toNativeSeparators(QString::fromStdString((work_ / "start" / long_folder_).string()))
          .toStdString());
}

TEST_F(FoldersAndOptions, OptionsOpensOverItsParentAndBrowsesForCopybookFolders) {
  window_->move(40, 10);
  QTest::qWait(20);
  const fs::path copybooks = home_.temp.path() / "copy books";
  fs::create_directories(copybooks);
  QRect options;
  QString browsed_title;
  {
    ModalCloser browse("BROWSE", [&](QWidget* modal) {
      auto* dialog = static_cast<QFileDialog*>(modal);
      browsed_title = dialog->windowTitle();
      dialog->selectFile(QString::fromStdString(copybooks.string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    ModalCloser closer("DHOPT", [&](QWidget* dialog) {
      options = dialog->frameGeometry();
      auto* field = dialog->findChild<QLineEdit*>("EDIT2");
      ASSERT_NE(field, nullptr);
      field->setText("/srv/copy");
      auto* button = dialog->findChild<QPushButton*>("PUSH2");
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), "&Browse...");
      QTest::mouseClick(button, Qt::LeftButton);
      EXPECT_EQ(field->text().toStdString(), "/srv/copy;" + copybooks.string());
    });
    Find<QAction>("MENU16")->trigger();
    ASSERT_EQ(closer.seen(), 1);
    EXPECT_EQ(browse.seen(), 1);
  }
  EXPECT_FALSE(browsed_title.isEmpty());
  // Centred over the main window.
  const QPoint off = options.center() - window_->frameGeometry().center();
  EXPECT_LE(off.manhattanLength(), 4)
      << options.x() << "," << options.y() << " over " << window_->frameGeometry().x() << ","
      << window_->frameGeometry().y();
  ASSERT_EQ(home_.context.copybooks.folders,
            (std::vector<std::string>{"/srv/copy", copybooks.string()}));
}

TEST_F(FoldersAndOptions, TheStatusLineNamesTheSourceFormatAndCopybookFolders) {
  auto* status = Find<QLabel>("STATUS1");
  auto* user = Find<QLineEdit>("USER");
  user->setText("A.CBL");
  EXPECT_TRUE(status->text().endsWith("; source format whole; COPY not followed"))
      << status->text().toStdString();
  home_.context.source.format = SourceFormat::kFixed;
  home_.context.source.encoding = "ibm037";
  home_.context.copybooks.folders = {"/srv/copy", "/srv/more copy"};
  user->setText("B.CBL");
  EXPECT_TRUE(status->text().endsWith(
      "; source format fixed, encoding ibm037; copybooks from /srv/copy;/srv/more copy"))
      << status->text().toStdString();
}

}  // namespace
}  // namespace datehunt
