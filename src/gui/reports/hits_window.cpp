/*
 * Builds the dialog around a HitsModel and drives the walk through the hits. The constructor loads
 * the index and hands it to the model; edits of the filter go to SetFilter, and activating a row
 * or pressing Return leads to OpenAt. OpenAt puts the hit into the shared items, runs the viewer
 * modally and moves to the neighbouring file as long as the viewer's result asks for it. When the
 * report cannot be loaded, model_ stays null, the tree stays empty and showEvent brings up the
 * message.
 */
#include "gui/reports/hits_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/app/elided_text.h"
#include "gui/app/forms.h"
#include "gui/assess/viewer_window.h"
#include "gui/reports/hits_model.h"

namespace datehunt {

HitsWindow::HitsWindow(GuiContext& context, QWidget* parent, Viewer viewer)
    : QDialog(parent), context_(context), viewer_(std::move(viewer)) {
  SetUpWindow(this, "DHHITS", QStringLiteral("Hits of the Last Scan"));
  if (!viewer_) {
    viewer_ = [this](QWidget* over) {
      ViewerWindow window(context_, over);
      window.SetWalkBeyondFile(true);
      return window.exec();
    };
  }
  Result<std::unique_ptr<HitsIndex>> index = HitsIndex::Load(context_.data_dir.root().string());
  if (!index.ok()) {
    load_message_ = DisplayText(index.error().message);
    // Replaces the error with a null pointer, so that the test of *index further down is valid on
    // both paths.
    index = std::unique_ptr<HitsIndex>();
  }

  auto* filter_label = new QLabel(QStringLiteral("F&ilter files:"), this);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("EDIT1"));
  filter_->setPlaceholderText(QStringLiteral("part of a file name"));
  filter_->setClearButtonEnabled(true);
  filter_->setAccessibleName(QStringLiteral("Filter files"));
  filter_label->setBuddy(filter_);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("LABEL1"));

  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("TREE1"));
  tree_->setAccessibleName(QStringLiteral("Hits by file"));
  // Every row one line high: the view then draws only the rows in sight, whatever their number.
  tree_->setUniformRowHeights(true);
  // A file name or hit line longer than its column is elided in the middle, whole in its tooltip.
  ElideItemsInTheMiddle(tree_);
  // A double-click is to open the viewer, not to fold or unfold the file row.
  tree_->setExpandsOnDoubleClick(false);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSortingEnabled(true);
  tree_->installEventFilter(this);
  if (*index) {
    model_ = new HitsModel(std::move(*index), this);
    tree_->setModel(model_);
    // Section -1 means no sort column: with sorting enabled, the change reaches HitsModel::sort,
    // and the files stay in report order until a header is clicked.
    tree_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(HitsModel::kText, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(HitsModel::kCount, QHeaderView::Interactive);
    tree_->header()->resizeSection(HitsModel::kCount, 14 * fontMetrics().horizontalAdvance(u'M'));
    // The first two numbers are totals of the report and do not move with the filter; only the
    // third, the count of top rows, does. It is therefore called again after each SetFilter.
    const auto show_count = [this] {
      const HitsIndex& hits = model_->hits();
      count_->setText(QStringLiteral("%1 hits in %2 files; %3 files shown")
                          .arg(hits.hits().size())
                          .arg(hits.files().size())
                          .arg(model_->rowCount()));
    };
    show_count();
    connect(filter_, &QLineEdit::textChanged, this, [this, show_count](const QString& text) {
      model_->SetFilter(text);
      show_count();
    });
    connect(tree_, &QTreeView::activated, this, &HitsWindow::OpenAt);
    if (model_->rowCount() > 0) tree_->setCurrentIndex(model_->index(0, 0));
  } else {
    count_->setText(QStringLiteral("No scan report to show."));
  }

  auto* close = MakeButton(QStringLiteral("&Close"), "PUSH1", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(filter_label);
  top->addWidget(filter_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(count_, 1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tree_, 1);
  layout->addLayout(bottom);
  SetTabChain({filter_, tree_, close});
  tree_->setFocus();
  resize(900, 520);
}

// The zero timer lets the show finish before the message comes up over the window. The flag is set
// before the timer fires, so showing the window again does not repeat the message.
void HitsWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (load_message_.isEmpty() || message_shown_) return;
  message_shown_ = true;
  QTimer::singleShot(0, this, [this] { ShowMessage(this, load_message_); });
}

bool HitsWindow::eventFilter(QObject* watched, QEvent* event) {
  // Return opens the viewer at the current row, on a file row as on a hit row.
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OpenAt(tree_->currentIndex());
      // Consuming the key keeps it from the tree, and from the dialog, where Return could press a
      // default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Works with file and hit numbers rather than model indexes. The null check matters because Return
// gets here through the event filter even when no report was loaded; the row is invalid when
// nothing is current, as after a filter reset.
void HitsWindow::OpenAt(const QModelIndex& row) {
  if (model_ == nullptr || !row.isValid()) return;
  const HitsIndex& hits = model_->hits();
  std::optional<size_t> file = model_->FileOf(row);
  if (!file) return;
  std::optional<size_t> hit = model_->HitOf(row);
  if (!hit) {
    if (hits.files()[*file].count == 0) return;
    hit = hits.files()[*file].first;
  }
  for (;;) {
    // Must come before viewer_, which takes its hit from the shared items.
    StoreHitPick(context_.items, hits.files()[*file].name, hits.LineNumber(hits.hits()[*hit]));
    // The row of the hit shown stays current, so that the window shows where the walk ended.
    const QModelIndex file_row = model_->FileRow(*file);
    if (file_row.isValid()) {
      // A hit's row is its distance from the file's first hit: hit 12 with first = 10 is row 2.
      const QModelIndex hit_row =
          model_->index(static_cast<int>(*hit - hits.files()[*file].first), 0, file_row);
      tree_->setCurrentIndex(hit_row);
      // Also expands the file row when it is still collapsed.
      tree_->scrollTo(hit_row);
    }
    const int result = viewer_(this);
    if (result != kViewerNextFile && result != kViewerPreviousFile) return;
    const bool backward = result == kViewerPreviousFile;
    const std::optional<size_t> next = model_->Neighbour(*file, backward);
    // At either end of the list the walk stops, with the last hit shown still current.
    if (!next) return;
    file = next;
    const HitsIndex::File& shown = hits.files()[*file];
    // Going back enters a file at its last hit: first = 10 and count = 3 give 12, while going
    // forward gives 10. Neighbour returns only files with hits, so count - 1 cannot wrap below
    // zero.
    hit = backward ? shown.first + shown.count - 1 : shown.first;
  }
}

}  // namespace datehunt
