// Helpers of the report-window tests over the shared window-test helpers: scan reports built line
// by line, a sink that records a run, and the rows of a table window.
#pragma once

#include <QEvent>
#include <QTableWidget>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/shell/fixed_text.h"
#include "gui/reports/report_runs.h"
#include "gui/support/gui_test_support.h"

namespace datehunt::test {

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

}  // namespace datehunt::test
