// A guided tour of the program for its documentation: runs a scan, shows the results, then opens
// every window that the menu, MULTIFILE SCAN, a hit in LIST1 and the buttons EXAMPLES and MEASURE
// reach, and saves a picture of each into a folder, named by the window's object name. The
// datehunt-tour tool runs it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace datehunt {

class MainWindow;

class ScreenshotTour : public QObject {
  Q_OBJECT

 public:
  ScreenshotTour(MainWindow& window, QString directory);
  // Runs the tour; the application quits at its end.
  void Start();

 private:
  struct Step {
    QString what;
    std::function<void()> act;
  };

  void Next();
  void Poll();
  void Save(QWidget* window, const QString& name);
  // Presses EXAMPLES once when MODAL is DHBOOLAN and MEASURE once when it is DHENTER, so that
  // DHSAMPLE and DHNOISE are pictured too; true when it did, and MODAL stays open until the window
  // it opened closes.
  bool OpenExamples(QWidget* modal);

  MainWindow& window_;
  QString directory_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool acting_ = false;  // the step's action has not returned yet
  QTimer poll_;
  QElapsedTimer step_clock_;
  QElapsedTimer modal_clock_;
  QWidget* modal_ = nullptr;
  QSet<QString> opened_;  // the windows whose button OpenExamples pressed
};

}  // namespace datehunt
