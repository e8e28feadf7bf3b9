/*
 * Turns a finished noise measurement into a read-only table: one row for each term, a total summed
 * while the rows are filled, and a line below that tells how much was read. All of it happens in
 * the constructor, which copies the figures into cells and labels, so the measurement is not
 * needed once the window is built. Closing the window is the one action it offers.
 */
#include "gui/dialogs/term_noise_window.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/app/forms.h"

namespace datehunt {

namespace {

// The flags leave out Qt::ItemIsEditable, so a cell can be selected but not changed. The table
// owns the item once setItem has taken it.
QTableWidgetItem* Cell(const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

TermNoiseWindow::TermNoiseWindow(const NoiseTable& noise, size_t files, QWidget* parent)
    : QDialog(parent) {
  SetUpWindow(this, "DHNOISE", "Search Term Noise");

  auto* note = new QLabel(
      "Hits of each term on the files of the last scan, with no fuzzy box checked, and how many "
      "of them stand inside a longer word (a letter or digit on both sides, as CC in ACCESS). "
      "A term whose hits mostly stand inside longer words fills the report with noise.",
      this);
  note->setObjectName("LABEL1");
  note->setWordWrap(true);

  // The extra row is for the total: 3 terms fill rows 0 to 2, and the total goes into row 3.
  auto* table = new QTableWidget(static_cast<int>(noise.rows.size()) + 1, 4, this);
  table->setObjectName("TABLE1");
  table->setAccessibleName("Noise of each search term");
  table->setFont(FixedFont());
  table->setHorizontalHeaderLabels({"Term", "Hits", "Inside longer words", "Share"});
  table->verticalHeader()->setVisible(false);
  // One line of text a row, so that most of a default list shows at once.
  table->verticalHeader()->setDefaultSectionSize(QFontMetrics(table->font()).height() + 6);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The total passes through the same add as the terms, so its share comes from the summed counts
  // and is no average of shares: 90 hits with 10 inside and 10 hits with 10 inside make 100 with
  // 20.
  EntryNoise total{"TOTAL", 0, 0};
  int row = 0;
  auto add = [&](const EntryNoise& r) {
    table->setItem(row, 0, Cell(DisplayText(r.entry), false));
    table->setItem(row, 1, Cell(QString::number(r.hits), true));
    table->setItem(row, 2, Cell(QString::number(r.inside), true));
    table->setItem(row, 3, Cell(QString::fromStdString(InsideShare(r)), true));
    ++row;
  };
  for (const EntryNoise& r : noise.rows) {
    add(r);
    total.hits += r.hits;
    total.inside += r.inside;
  }
  add(total);
  // Must follow the filling, as the widths are measured on the cells' contents.
  table->resizeColumnsToContents();

  QString read = QString("Lines read: %1 in %2 files").arg(noise.lines).arg(noise.files_read);
  if (noise.files_missing > 0) {
    read = QString("Lines read: %1 in %2 of the %3 files; %4 could not be opened")
               .arg(noise.lines)
               .arg(noise.files_read)
               .arg(files)
               .arg(noise.files_missing);
  }
  // The label gives only the number of read errors; their texts go into its tooltip, one a line.
  if (!noise.read_errors.empty()) {
    read += QString("; %1 could not be read").arg(noise.read_errors.size());
  }
  auto* counts = new QLabel(read + ".", this);
  counts->setObjectName("LABEL2");
  QStringList errors;
  for (const std::string& error : noise.read_errors) errors << QString::fromStdString(error);
  if (!errors.isEmpty()) counts->setToolTip(errors.join('\n'));

  auto* close = MakeButton("&CLOSE", "PUSH1", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(counts, 1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(table, 1);
  layout->addLayout(buttons);
  resize(560, 460);
  SetAccessibleNames(this);
}

}  // namespace datehunt
