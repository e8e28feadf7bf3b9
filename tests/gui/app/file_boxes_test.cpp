// The folder box lists hidden folders but never the folder where a data directory's previous
// outputs wait for their cleaner.
#include "gui/app/file_boxes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QListWidgetItem>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell/previous_files.h"
#include "gui/support/gui_test_support.h"
#include "support/test_support.h"

namespace datehunt {
namespace {

TEST(DirBoxTest, LeavesOutTheFolderOfAPreviousSet) {
  test::App();
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() /
                                    (std::string(kSetAsideFolderPrefix) + "12-Ab12Cd"));
  std::filesystem::create_directory(dir.path() / ".hidden");
  std::filesystem::create_directory(dir.path() / "src");
  const QString saved = QDir::currentPath();
  DirBox box("DIR1", nullptr);
  ASSERT_TRUE(box.SetPath(QString::fromStdString(dir.path().string())));
  std::vector<std::string> shown;
  for (int i = 0; i < box.count(); ++i) shown.push_back(box.item(i)->text().toStdString());
  QDir::setCurrent(saved);
  EXPECT_EQ(shown, (std::vector<std::string>{"..", ".hidden", "src"}));
}

}  // namespace
}  // namespace datehunt
