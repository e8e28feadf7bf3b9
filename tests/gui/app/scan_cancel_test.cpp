// Cancel and Escape stop a scan of many files while it runs: the window keeps taking input during
// the run, the previous outputs stay, the progress bar shows the engine's own count, and the
// status line never shows the previous run's totals while a run lasts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <string>
#include <vector>

#include "engine/shell/data_dir.h"
#include "gui/app/main_window.h"
#include "gui/support/gui_test_support.h"

namespace datehunt {
namespace {

using test::WaitUntil;
using test::WriteFile;

// Enough listed files that the scan's events arrive faster than a window can show each of them:
// a few small files, each listed many times (a file listed twice is scanned each time), which
// the scan reads from the cache.
constexpr int kManyFiles = 60000;
constexpr int kDistinctFiles = 12;

class ScanCancelTest : public ::testing::Test {
 public:
  ScanCancelTest() {
    WriteFile(home_.File(kUserFile), "DATE\n");
    std::vector<std::string> names;
    for (int i = 0; i < kDistinctFiles; ++i) {
      names.push_back(home_.temp / ("P" + std::to_string(i) + ".CBL"));
      WriteFile(names.back(), "       MOVE WS-DATE TO WS-OUT.\n");
    }
    std::string list;
    for (int i = 0; i < kManyFiles; ++i)
      list += names[static_cast<size_t>(i % kDistinctFiles)] + "\n";
    WriteFile(home_.File(kScanListFile), list);
    window_ = std::make_unique<MainWindow>(home_.context);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  template <typename T>
  T* Find(const char* name) {
    return test::Control<T>(*window_, name);
  }
  QString Status() { return Find<QLabel>("STATUS1")->text(); }

  // Starts a scan of the many files and waits until the window has shown some of its progress;
  // false when the run ended first.
  bool StartScanAndSeeProgress() {
    for (std::string_view output : {kScanReportFile, kScanCsvFile, kScanStatsFile}) {
      WriteFile(home_.File(output), "previous run\n");
    }
    window_->findChild<QAction*>("MENU2")->trigger();
    // Each turn of the wait lets the window handle input; a window that is busy with the run's
    // events handles nothing until the run has ended.
    WaitUntil([&] { return !window_->running() || Find<QProgressBar>("PROGRESS")->value() > 0; });
    return window_->running();
  }

  void ExpectCancelledWithPreviousOutputs() {
    ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));
    EXPECT_EQ(window_->list()->lines()->lines().back(), "Scan cancelled.");
    for (std::string_view output : {kScanReportFile, kScanCsvFile, kScanStatsFile}) {
      EXPECT_EQ(test::ReadFile(home_.File(output)), "previous run\n") << output;
    }
    // The status line tells where the run stopped, by the engine's count, and the progress bar
    // showed that count last.
    const QRegularExpressionMatch stopped =
        QRegularExpression(QStringLiteral("^Scan cancelled after (\\d+) of (\\d+) files"))
            .match(Status());
    ASSERT_TRUE(stopped.hasMatch()) << Status().toStdString();
    EXPECT_LT(stopped.captured(1).toInt(), kManyFiles);
    EXPECT_EQ(stopped.captured(2).toInt(), kManyFiles);
    const QProgressBar* progress = Find<QProgressBar>("PROGRESS");
    EXPECT_EQ(progress->value(), stopped.captured(1).toInt());
    EXPECT_TRUE(progress->text().startsWith(stopped.captured(1) + QStringLiteral(" of ")))
        << progress->text().toStdString();
  }

  test::GuiHome home_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(ScanCancelTest, CancelAndEscapeStopAScanOfManyFiles) {
  struct Case {
    const char* how;
    std::function<void(ScanCancelTest&)> stop;
  };
  const std::vector<Case> cases = {
      {"Cancel",
       [](ScanCancelTest& t) { QTest::mouseClick(t.Find<QPushButton>("CANCEL"), Qt::LeftButton); }},
      {"Escape", [](ScanCancelTest& t) { QTest::keyClick(t.window_.get(), Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(StartScanAndSeeProgress()) << "the scan ended before the window showed progress";
    c.stop(*this);
    ExpectCancelledWithPreviousOutputs();
  }
}

TEST_F(ScanCancelTest, StatusLineShowsNoPreviousTotalsDuringARun) {
  // A first, short run leaves its totals on the status line.
  const std::string one = home_.temp / "ONE.CBL";
  WriteFile(one, "       MOVE WS-DATE TO WS-OUT.\n");
  Find<QLineEdit>("USER")->setText(QString::fromStdString(one));
  window_->findChild<QAction*>("MENU2")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !window_->running(); }));
  EXPECT_EQ(Status(), "1 files, 1 lines, 1 hits");

  Find<QLineEdit>("USER")->clear();
  ASSERT_TRUE(StartScanAndSeeProgress());
  EXPECT_FALSE(Status().contains(QStringLiteral("1 files, 1 lines, 1 hits")))
      << Status().toStdString();
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Scanning"))) << Status().toStdString();
  window_->CancelRun();
  ExpectCancelledWithPreviousOutputs();
}

}  // namespace
}  // namespace datehunt
