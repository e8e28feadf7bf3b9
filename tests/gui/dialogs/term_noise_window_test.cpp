// MEASURE in the search terms window: the terms shown, measured on the files of the last scan,
// in the table of DHNOISE; without a scan a message says what to do.
#include "gui/dialogs/term_noise_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>

#include "gui/dialogs/dialogs_support.h"
#include "gui/dialogs/terms_dialog.h"

namespace datehunt {
namespace {

using test::Click;
using test::GuiHome;
using test::TypeAndReturn;

// The rows of TABLE1, each as its cells joined by "|".
std::vector<std::string> Rows(QWidget* window) {
  auto* table = window->findChild<QTableWidget*>("TABLE1");
  EXPECT_NE(table, nullptr);
  std::vector<std::string> rows;
  if (table == nullptr) return rows;
  for (int r = 0; r < table->rowCount(); ++r) {
    std::string row;
    for (int c = 0; c < table->columnCount(); ++c) {
      if (c > 0) row += "|";
      row += table->item(r, c) ? table->item(r, c)->text().toStdString() : "<none>";
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(TermNoiseWindow, MeasuresTheTermsShownOnTheFilesOfTheLastScan) {
  GuiHome home;
  const std::string source = home.Path("A.cbl").toStdString();
  test::WriteFile(source, "READ ACCTFILE\nMOVE CC TO X\nIF UPDATED OR DATE\n");
  const std::string gone = home.Path("gone.cbl").toStdString();
  test::WriteFile(home.File(kScanReportFile), "DATEHUNT: RESULTS OF SEARCH\n\nReport for " +
                                                  source +
                                                  "\nFound --> CC\n000001  READ ACCTFILE\n\n"
                                                  "Report for " +
                                                  gone + "\n");
  test::WriteFile(home.File(kUserFile), "CC\n");
  TermsDialog window(home.context, nullptr);
  window.show();
  // A term typed but not saved yet is measured too.
  TypeAndReturn(window, "EDIT1", "date");

  std::vector<std::string> rows;
  QString title, counts;
  test::ModalCloser watcher("DHNOISE", [&](QWidget* noise) {
    title = noise->windowTitle();
    rows = Rows(noise);
    counts = noise->findChild<QLabel*>("LABEL2")->text();
    EXPECT_NE(noise->findChild<QPushButton*>("PUSH1"), nullptr);
  });
  Click(window, "PUSH5");
  EXPECT_EQ(watcher.seen(), 1);
  EXPECT_EQ(title, "Search Term Noise");
  EXPECT_EQ(rows, (std::vector<std::string>{"CC|2|1|50.0%", "DATE|1|1|100.0%", "TOTAL|3|2|66.7%"}));
  EXPECT_EQ(counts, "Lines read: 3 in 1 of the 2 files; 1 could not be opened.");
  // Measuring saves nothing.
  EXPECT_EQ(test::ReadFile(home.File(kUserFile)), "CC\n");
}

TEST(TermNoiseWindow, WithoutAScanAMessageSaysToScanFirst) {
  GuiHome home;
  TermsDialog window(home.context, nullptr);
  window.show();
  QString text;
  test::ModalCloser watcher("MESSAGE",
                            [&](QWidget* box) { text = static_cast<QMessageBox*>(box)->text(); });
  Click(window, "PUSH5");
  EXPECT_EQ(watcher.seen(), 1);
  EXPECT_TRUE(text.contains("scan the files first")) << text.toStdString();
}

}  // namespace
}  // namespace datehunt
