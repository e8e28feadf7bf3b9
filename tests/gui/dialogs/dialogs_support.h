// Helpers of the set-up window tests: the application object, a data directory of each test's
// own (DATEHUNT_HOME), typing and clicking on controls by name, a watcher that closes modal
// boxes, and a scan over what the windows saved.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "engine/scan/scan_run.h"
#include "engine/shell/data_dir.h"
#include "engine/shell/fixed_text.h"
#include "engine/shell/list_file.h"
#include "gui/shell/gui_context.h"
#include "support/test_support.h"

namespace datehunt::test {

// The one application object of a test program. It is never destroyed: tearing it down among
// the exit handlers, after Qt's own statics are gone, would crash.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "dialogs_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A fresh data directory named by DATEHUNT_HOME for one test, and the context the windows share.
class DialogHome {
 public:
  DialogHome() : context_(MakeContext(temp_)) { context_.print_to_pdf_only = true; }
  ~DialogHome() { qunsetenv("DATEHUNT_HOME"); }

  GuiContext& context() { return context_; }
  std::string File(std::string_view name) const { return context_.data_dir.File(name); }
  QString Path(const QString& name) const { return temp_.filePath(name); }

 private:
  static GuiContext MakeContext(const QTemporaryDir& temp) {
    App();
    qputenv("DATEHUNT_HOME", QFile::encodeName(temp.path()));
    return GuiContext(DataDir(DataDirPath()));
  }

  QTemporaryDir temp_;
  GuiContext context_;
};

template <typename T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// Types TEXT into the edit field NAME of WINDOW and presses Return.
inline void TypeAndReturn(QWidget& window, const char* name, const QString& text) {
  auto* field = Control<QLineEdit>(window, name);
  field->clear();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

inline void Click(QWidget& window, const char* name) {
  QTest::mouseClick(Control<QPushButton>(window, name), Qt::LeftButton);
}

// The lines a list box shows, in order.
inline std::vector<std::string> Shown(QWidget& window, const char* name = "LIST1") {
  auto* list = Control<QListWidget>(window, name);
  std::vector<std::string> lines;
  for (int k = 0; k < list->count(); ++k) lines.push_back(list->item(k)->text().toStdString());
  return lines;
}

// Selects row ROW of the list box NAME as a click does.
inline void SelectRow(QWidget& window, int row, const char* name = "LIST1") {
  auto* list = Control<QListWidget>(window, name);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

inline void DoubleClickRow(QListWidget* list, int row) {
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Watches for the active modal window to be named NAME (a message box is named MESSAGE), hands
// it to ON_OPEN and closes it; watches for the first one only.
class ModalWatcher {
 public:
  ModalWatcher(QString name, std::function<void(QWidget*)> on_open = {})
      : name_(std::move(name)), on_open_(std::move(on_open)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal->objectName() != name_) return;
      timer_.stop();
      ++seen_;
      if (on_open_) on_open_(modal);
      modal->close();
    });
    timer_.start(10);
  }
  int seen() const { return seen_; }

 private:
  QString name_;
  std::function<void(QWidget*)> on_open_;
  QTimer timer_;
  int seen_ = 0;
};

// One hit of the scan report: the search entry and the line number it hit.
struct Hit {
  std::string entry;
  int line = 0;
  bool operator==(const Hit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Hit& hit) {
  return out << "{" << hit.entry << ", " << hit.line << "}";
}

// What a scan finds now: it runs over the data directory of HOME with the options in its shared
// items, on SINGLE_FILE or (when blank) on the files of scan.txt.
struct ScanResult {
  ScanEnd end = ScanEnd::kError;
  std::vector<std::string> files;  // the "Report for" names, in order
  std::vector<Hit> hits;
  std::vector<std::string> messages;
};

inline ScanResult Scan(DialogHome& home, const std::string& single_file = {}) {
  struct Observer : ScanObserver {
    void Message(std::string_view text, std::string_view) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
  } observer;
  const GuiContext& context = home.context();
  ScanRequest request;
  request.data_dir = context.data_dir.root().string();
  request.single_file = single_file;
  request.comment_number = context.items.comment_number;
  request.comment_value = context.items.comment_value;
  request.remarks = context.items.remarks;
  request.source = context.source;
  ScanResult result;
  result.end = ScanRun(request, observer);
  result.messages = observer.messages;
  const std::vector<std::string> report = ReadListFile(home.File(kOutFile));
  for (size_t k = 0; k < report.size(); ++k) {
    const std::string& line = report[k];
    if (line.rfind("Report for ", 0) == 0) result.files.emplace_back(TrimRight(line.substr(11)));
    if (line.rfind("Found --> ", 0) == 0 && k + 1 < report.size()) {
      result.hits.push_back(
          {std::string(TrimRight(line.substr(10))), std::stoi(report[k + 1].substr(0, 6))});
    }
  }
  return result;
}

}  // namespace datehunt::test
