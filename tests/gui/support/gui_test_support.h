// Helpers shared by the window tests: the one application object, a data directory of the test's
// own, finding and pressing controls by name, a closer of the modal windows a test expects (a
// message box that no closer expects fails the test and is closed), waiting for the event loop,
// and the pages of a printed PDF.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/gui_context.h"
#include "support/test_support.h"

namespace datehunt::test {

// The application object of the test program. It is never destroyed: destroyed among the exit
// handlers it would outlive Qt's own globals and crash. While it runs, a message box that no
// live ModalCloser names fails the running test and is closed, so that the test goes on.
QApplication& App();

// A GuiContext over a fresh data directory, which is also DATEHUNT_HOME while the test runs and
// is removed afterwards. Prints never reach a printer: they go to PDF files in it.
struct GuiHome {
  GuiHome();
  ~GuiHome();
  GuiHome(const GuiHome&) = delete;
  GuiHome& operator=(const GuiHome&) = delete;

  // The path of NAME in the data directory.
  std::string File(std::string_view name) const { return context.data_dir.File(name); }
  QString Path(const QString& name) const;

  TempDir temp;
  GuiContext context;
};

// Closes every modal window named NAME (a message box is named MESSAGE) as soon as it is active,
// after handing it to INSPECT. While it lives, message boxes of that name are expected.
class ModalCloser {
 public:
  explicit ModalCloser(QString name, std::function<void(QWidget*)> inspect = {});
  ~ModalCloser();
  ModalCloser(const ModalCloser&) = delete;
  ModalCloser& operator=(const ModalCloser&) = delete;

  const QString& name() const { return name_; }
  int seen() const { return seen_; }                   // how many windows it closed
  const QStringList& texts() const { return texts_; }  // the texts of the message boxes closed

 private:
  QString name_;
  std::function<void(QWidget*)> inspect_;
  QTimer timer_;
  int seen_ = 0;
  QStringList texts_;
};

// Runs the event loop until DONE holds or MS milliseconds have passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);

// The control NAME of WINDOW; a test failure when there is none.
template <typename T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// Types TEXT into the edit field NAME of WINDOW and presses Return.
void TypeAndReturn(QWidget& window, const char* name, const QString& text);
void Click(QWidget& window, const char* name);
// The lines a list box shows, in order.
std::vector<std::string> Shown(QWidget& window, const char* name = "LIST1");
// Selects row ROW of the list box NAME as a click does.
void SelectRow(QWidget& window, int row, const char* name = "LIST1");
void DoubleClickRow(QListWidget* list, int row);

struct PdfPage {
  double width = 0;
  double height = 0;
};

// The pages of the PDF at PATH with their MediaBox sizes.
std::vector<PdfPage> PdfPages(const std::filesystem::path& path);
// Width and height of the first page of the PDF at PATH; {0, 0} when it has none.
std::pair<double, double> PdfPageSize(const std::string& path);

}  // namespace datehunt::test
