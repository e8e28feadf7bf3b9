// Helpers of the window tests: the application object, a data directory of the test's own,
// a closer for modal windows that records what they showed, waiting for the event loop, and the
// pages of a printed PDF.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "gui/shell/gui_context.h"
#include "support/test_support.h"

namespace datehunt::test {

// The application object of the test program. It is never destroyed: destroyed among the exit
// handlers it would outlive Qt's own globals and crash.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "window_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A GuiContext over a fresh data directory, which is also DATEHUNT_HOME while the test runs.
// Prints never reach a printer.
struct WindowHome {
  WindowHome() : context(DataDir(temp.path())) {
    App();
    qputenv("DATEHUNT_HOME", QByteArray::fromStdString(temp.path().string()));
    context.print_to_pdf_only = true;
  }
  ~WindowHome() { qunsetenv("DATEHUNT_HOME"); }
  std::string File(std::string_view name) const { return context.data_dir.File(name); }

  TempDir temp;
  GuiContext context;
};

// Closes every modal window named NAME (a message box is named MESSAGE) as soon as it is active,
// after handing it to INSPECT; `seen` counts them.
class ModalCloser {
 public:
  ModalCloser(QString name, std::function<void(QWidget*)> inspect = {})
      : name_(std::move(name)), inspect_(std::move(inspect)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal->objectName() != name_) return;
      ++seen;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) texts.push_back(box->text());
      if (inspect_) inspect_(modal);
      modal->close();
    });
    timer_.start(5);
  }

  int seen = 0;
  QStringList texts;  // the texts of the message boxes closed

 private:
  QString name_;
  std::function<void(QWidget*)> inspect_;
  QTimer timer_;
};

// Runs the event loop until DONE holds or MS milliseconds have passed; whether it holds.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

struct PdfPage {
  double width = 0;
  double height = 0;
};

// The pages of the PDF at PATH with their MediaBox sizes.
inline std::vector<PdfPage> PdfPages(const std::filesystem::path& path) {
  const std::string pdf = ReadFile(path);
  std::vector<PdfPage> pages;
  const std::regex page(R"(/Type\s*/Page\b[^s])");
  const std::regex box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
  const auto page_count = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), {});
  std::smatch m;
  std::string::const_iterator from = pdf.begin();
  while (std::regex_search(from, pdf.end(), m, box)) {
    pages.push_back({std::stod(m[3]) - std::stod(m[1]), std::stod(m[4]) - std::stod(m[2])});
    from = m.suffix().first;
  }
  if (static_cast<size_t>(page_count) != pages.size())
    pages.resize(static_cast<size_t>(page_count));
  return pages;
}

}  // namespace datehunt::test
