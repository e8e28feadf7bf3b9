// Helpers of the report-window tests: the application object, a data directory of their own,
// scan reports built line by line, a watcher that inspects and closes modal boxes, and the page
// shape of a printed PDF.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/fixed_text.h"
#include "gui/reports/report_runs.h"
#include "gui/shell/gui_context.h"
#include "support/test_support.h"

namespace datehunt::test {

// The one application object of a test program. It is never destroyed: tearing it down among
// the exit handlers, after Qt's own statics are gone, would crash.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A GuiContext over a fresh data directory, which is also DATEHUNT_HOME while the test runs and
// is removed afterwards; prints go to PDF files in it.
struct GuiHome {
  GuiHome() : context(DataDir(temp.path())) {
    App();
    qputenv("DATEHUNT_HOME", QFile::encodeName(QString::fromStdString(temp.path().string())));
    context.print_to_pdf_only = true;
  }
  ~GuiHome() { qunsetenv("DATEHUNT_HOME"); }
  GuiHome(const GuiHome&) = delete;
  GuiHome& operator=(const GuiHome&) = delete;
  std::string File(std::string_view name) const { return context.data_dir.File(name); }

  TempDir temp;
  GuiContext context;
};

struct ReportHit {
  std::string term;
  int line;
  std::string text;
};

struct ReportFile {
  std::string name;
  std::vector<ReportHit> hits;
};

// scanprt.txt as a scan writes it, for FILES in order.
inline std::string ScanReport(const std::vector<ReportFile>& files) {
  std::string out = "DATEHUNT: RESULTS OF SEARCH\n\n";
  for (const ReportFile& file : files) {
    out += "Report for " + Fit(file.name, 120) + "\n";
    out += "Also found in c:\\datehunt\\scanprt.txt\n";
    out += std::string(150, '-') + "\n";
    for (const ReportHit& hit : file.hits) {
      out += "Found --> " + Fit(hit.term, 80) + "\n";
      out += Digits(static_cast<uint64_t>(hit.line), 6) + "  " + hit.text + "\n";
      out += "\n";
    }
  }
  return out;
}

// A run's sink that keeps its LIST1 lines and messages.
class RecordingSink : public RunSink {
 public:
  // A sink whose cancel flag is CANCELLED from the start.
  explicit RecordingSink(bool cancelled = false) : cancel_(cancelled) {}
  void ListAdd(std::string line) override { lines.push_back(std::move(line)); }
  void ListClear() override { lines.clear(); }
  void Message(std::string text, std::string title) override {
    messages.push_back(title + ": " + text);
  }
  void Counts(uint64_t, uint64_t, uint64_t) override {}
  const std::atomic<bool>* cancel() const override { return &cancel_; }

  std::vector<std::string> lines;
  std::vector<std::string> messages;

 private:
  std::atomic<bool> cancel_{false};
};

// Writes FILES as scanprt.txt of HOME and runs the job that MAKE_JOB builds on this thread.
inline ReportRunOutcome RunReport(const GuiHome& home, const std::vector<ReportFile>& files,
                                  RunJob (*make_job)(std::string,
                                                     std::shared_ptr<ReportRunOutcome>)) {
  WriteFile(home.File("scanprt.txt"), ScanReport(files));
  auto outcome = std::make_shared<ReportRunOutcome>();
  RecordingSink sink;
  const RunEnd end = make_job(home.context.data_dir.root().string(), outcome)(sink);
  EXPECT_EQ(end, RunEnd::kNormal);
  EXPECT_TRUE(sink.messages.empty());
  return *outcome;
}

// Counts the paint events that WIDGET receives while the object lives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Watches for a window named NAME to become the active modal window (a message box is named
// MESSAGE), hands it to INSPECT and closes it. Stops after the first one.
class ModalWatcher {
 public:
  ModalWatcher(QString name, std::function<void(QWidget*)> inspect)
      : name_(std::move(name)), inspect_(std::move(inspect)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal->objectName() != name_) return;
      timer_.stop();
      ++seen_;
      if (inspect_) inspect_(modal);
      modal->close();
    });
    timer_.start(10);
  }
  int seen() const { return seen_; }

 private:
  QString name_;
  std::function<void(QWidget*)> inspect_;
  QTimer timer_;
  int seen_ = 0;
};

// Width and height of the first page of the PDF at PATH, from its MediaBox; {0, 0} when none.
// One row of a table window's TABLE1: found text, line number (a number), file name.
struct Row {
  std::string text;
  qulonglong line;
  std::string file;
  bool operator==(const Row&) const = default;
};

inline std::vector<Row> Rows(QWidget& window) {
  auto* table = window.findChild<QTableWidget*>("TABLE1");
  std::vector<Row> rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    rows.push_back({table->item(r, 0)->text().toStdString(),
                    table->item(r, 1)->data(Qt::DisplayRole).toULongLong(),
                    table->item(r, 2)->text().toStdString()});
  }
  return rows;
}

inline std::pair<double, double> PdfPageSize(const std::string& path) {
  const std::string pdf = ReadFile(path);
  const size_t at = pdf.find("/MediaBox");
  if (at == std::string::npos) return {0, 0};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (std::sscanf(pdf.c_str() + at, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &x1, &y1) != 4) {
    return {0, 0};
  }
  return {x1 - x0, y1 - y0};
}

}  // namespace datehunt::test
