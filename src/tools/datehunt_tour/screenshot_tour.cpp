#include "tools/datehunt_tour/screenshot_tour.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>

#include "gui/app/forms.h"
#include "gui/app/main_window.h"
#include "gui/reports/results.h"

namespace datehunt {

namespace {

// How long a window is left to settle before its picture is taken, and how long a step may last.
constexpr int kSettleMs = 500;
constexpr int kQuietMs = 800;
constexpr int kStepLimitMs = 120000;

// Commands the tour runs itself or must not run.
bool IsTourCommand(const QString& name) {
  return name == QLatin1String("MENU2") || name == QLatin1String("MENU3") ||
         name == QLatin1String("MENU17") || name == QLatin1String("MENU9");
}

// Report windows: the statistics window is pictured with a calculation over the tour's scan in
// its list, as a user sees it after pressing CALCULATE.
void FillReportWindow(QWidget* window) {
  if (window->objectName() != QLatin1String("DHSTAT")) return;
  if (auto* calculate = window->findChild<QPushButton*>(QStringLiteral("PUSH1"))) {
    calculate->click();
  }
}

}  // namespace

ScreenshotTour::ScreenshotTour(MainWindow& window, QString directory)
    : QObject(&window), window_(window), directory_(std::move(directory)) {
  connect(&poll_, &QTimer::timeout, this, &ScreenshotTour::Poll);
}

void ScreenshotTour::Start() {
  QDir().mkpath(directory_);
  window_.resize(1024, 720);
  // On a small or scaled screen the window stays within it, as it opens there.
  FitWindowToScreen(&window_);
  auto trigger = [this](const char* name) {
    return [this, name] {
      if (auto* action = window_.findChild<QAction*>(QString::fromLatin1(name))) action->trigger();
    };
  };
  steps_.push_back({QStringLiteral("scan"), trigger("MENU2")});
  steps_.push_back({QStringLiteral("results"), trigger("MENU17")});
  steps_.push_back(
      {QStringLiteral("main window"), [this] { Save(&window_, window_.objectName()); }});
  std::vector<QAction*> commands;
  for (QAction* action : window_.menuBar()->actions()) {
    if (action->menu()) {
      for (QAction* item : action->menu()->actions()) commands.push_back(item);
    } else {
      commands.push_back(action);
    }
  }
  for (QAction* action : commands) {
    if (IsTourCommand(action->objectName())) continue;
    steps_.push_back({action->objectName(), [action] { action->trigger(); }});
  }
  // The hit is opened before MULTIFILE SCAN moves the current directory up, so that the
  // report's relative file names still name the samples.
  steps_.push_back({QStringLiteral("hit"), [this] {
                      const std::vector<std::string>& lines = window_.list()->lines()->lines();
                      for (size_t row = 0; row < lines.size(); ++row) {
                        if (!PickHit(lines, row)) continue;
                        window_.list()->setCurrentIndex(
                            window_.list()->model()->index(static_cast<int>(row), 0));
                        emit window_.list()->ItemActivated(static_cast<int>(row));
                        return;
                      }
                    }});
  steps_.push_back({QStringLiteral("PUSH2"), [this] {
                      if (auto* button = window_.findChild<QPushButton*>(QStringLiteral("PUSH2"))) {
                        button->click();
                      }
                    }});
  poll_.start(50);
  Next();
}

void ScreenshotTour::Next() {
  if (next_ == steps_.size()) {
    poll_.stop();
    QApplication::quit();
    return;
  }
  Step& step = steps_[next_++];
  step_clock_.start();
  QTextStream(stderr) << "tour: " << step.what << "\n";
  QTimer::singleShot(0, this, [this, &step] {
    acting_ = true;
    step.act();
    acting_ = false;
    step_clock_.start();
  });
}

void ScreenshotTour::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr) {
    if (modal != modal_) {
      modal_ = modal;
      FillReportWindow(modal);
      modal_clock_.start();
      step_clock_.start();
      return;
    }
    if (modal_clock_.elapsed() < kSettleMs) return;
    // A window that opened another is pictured before it did, not again when it comes back.
    if (qobject_cast<QMessageBox*>(modal) == nullptr && !opened_.contains(modal->objectName())) {
      Save(modal, modal->objectName());
    }
    if (OpenExamples(modal)) {
      modal_ = nullptr;
      return;
    }
    modal->close();
    modal_ = nullptr;
    step_clock_.start();
    return;
  }
  modal_ = nullptr;
  const bool quiet = !acting_ && !window_.running() && step_clock_.elapsed() > kQuietMs;
  if (quiet || step_clock_.elapsed() > kStepLimitMs) Next();
}

bool ScreenshotTour::OpenExamples(QWidget* modal) {
  // Windows opened only from a button of another: DHSAMPLE from EXAMPLES in DHBOOLAN, DHNOISE
  // from MEASURE in DHENTER. Each is pictured once, then its parent closes as every other window
  // does.
  struct Opener {
    const char* parent;
    const char* button;
  };
  static constexpr Opener kOpeners[] = {{"DHBOOLAN", "PUSH3"}, {"DHENTER", "PUSH5"}};
  for (const Opener& opener : kOpeners) {
    const QString parent = QString::fromLatin1(opener.parent);
    if (modal->objectName() != parent || opened_.contains(parent)) continue;
    auto* button = modal->findChild<QPushButton*>(QString::fromLatin1(opener.button));
    if (button == nullptr) return false;
    opened_.insert(parent);
    QTimer::singleShot(0, button, &QPushButton::click);
    return true;
  }
  return false;
}

void ScreenshotTour::Save(QWidget* window, const QString& name) {
  const QString path = QDir(directory_).filePath(name + QStringLiteral(".png"));
  if (window->grab().save(path)) QTextStream(stderr) << "tour: saved " << path << "\n";
}

}  // namespace datehunt
