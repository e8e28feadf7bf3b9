/*
 * Serves a two-level tree to the view: files on top, their hits below. Arrange lays out the file
 * rows from the filter and the sort order, keeping shown_ (row to file) and row_of_ (file to row)
 * as inverses of each other. A hit's index carries its file number, so parent, data, FileOf and
 * HitOf reach the index by arithmetic, without searching. sort and SetFilter rebuild the rows
 * inside a model reset, so a QModelIndex from before either call must not be used afterwards,
 * while file and hit numbers stay valid.
 */
#include "gui/reports/hits_model.h"

#include <algorithm>
#include <numeric>

#include "engine/shell/fixed_text.h"
#include "gui/app/forms.h"

namespace datehunt {

// A hit row's internal id is its file's number plus one; a file row's is 0.
HitsModel::HitsModel(std::unique_ptr<HitsIndex> index, QObject* parent)
    : QAbstractItemModel(parent), index_(std::move(index)) {
  // No reset is needed here, as no view can be attached yet.
  Arrange();
}

QModelIndex HitsModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumns) return {};
  if (!parent.isValid()) {
    if (static_cast<size_t>(row) >= shown_.size()) return {};
    return createIndex(row, column, quintptr{0});
  }
  // Hit rows have no children, so the tree ends at the second level.
  if (parent.internalId() != 0) return {};
  const uint32_t file = shown_[static_cast<size_t>(parent.row())];
  if (static_cast<uint64_t>(row) >= index_->files()[file].count) return {};
  // File 4 gives its hits id 5; parent() takes 5 - 1 = 4 and looks up row_of_[4].
  return createIndex(row, column, static_cast<quintptr>(file) + 1);
}

QModelIndex HitsModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  const size_t file = child.internalId() - 1;
  return createIndex(row_of_[file], 0, quintptr{0});
}

int HitsModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(shown_.size());
  // Children hang below column 0 only, as Qt's views expect, which is why parent() also answers
  // with column 0.
  if (parent.internalId() != 0 || parent.column() != 0) return 0;
  const uint64_t count = index_->files()[shown_[static_cast<size_t>(parent.row())]].count;
  return static_cast<int>(std::min<uint64_t>(count, INT32_MAX));
}

int HitsModel::columnCount(const QModelIndex&) const {
  return kColumns;
}

QVariant HitsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole) {
    return {};
  }
  if (index.internalId() == 0) {
    const HitsIndex::File& file = index_->files()[shown_[static_cast<size_t>(index.row())]];
    if (index.column() == kCount) {
      if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
      return QString::number(file.count);
    }
    if (role == Qt::TextAlignmentRole) return {};
    return DisplayText(file.name);
  }
  const HitsIndex::File& file = index_->files()[index.internalId() - 1];
  // With first = 10, row 2 is hit 12. The row is not checked here: index() has already refused
  // rows at or past the file's count.
  const HitsIndex::Hit& hit = index_->hits()[file.first + static_cast<uint64_t>(index.row())];
  if (role == Qt::TextAlignmentRole) return {};
  if (index.column() == kCount) return DisplayText(index_->entries()[hit.entry]);
  return DisplayText(index_->Line(hit));
}

QVariant HitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == kText ? QStringLiteral("File, or line of a hit") : QStringLiteral("Hits");
}

void HitsModel::sort(int column, Qt::SortOrder order) {
  sort_column_ = column;
  sort_order_ = order;
  beginResetModel();
  Arrange();
  endResetModel();
}

void HitsModel::SetFilter(const QString& text) {
  if (text == filter_) return;
  beginResetModel();
  filter_ = text;
  Arrange();
  endResetModel();
}

// Must run between beginResetModel and endResetModel once a view is attached. Each call starts
// again from report order, so the result depends only on the current filter and sort, not on
// earlier ones.
void HitsModel::Arrange() {
  const std::vector<HitsIndex::File>& files = index_->files();
  shown_.clear();
  if (filter_.isEmpty()) {
    shown_.resize(files.size());
    std::iota(shown_.begin(), shown_.end(), 0u);
  } else {
    // Made once and kept, since the names in the index do not change.
    if (folded_.empty()) {
      folded_.reserve(files.size());
      for (const HitsIndex::File& file : files) folded_.push_back(DisplayText(file.name).toLower());
    }
    const QString wanted = filter_.toLower();
    for (uint32_t f = 0; f < files.size(); ++f) {
      if (folded_[f].contains(wanted)) shown_.push_back(f);
    }
  }
  if (sort_column_ == kText) {
    std::stable_sort(shown_.begin(), shown_.end(),
                     [&](uint32_t a, uint32_t b) { return files[a].name < files[b].name; });
  } else if (sort_column_ == kCount) {
    std::stable_sort(shown_.begin(), shown_.end(),
                     [&](uint32_t a, uint32_t b) { return files[a].count < files[b].count; });
  }
  // Reversing the stable ascending order also reverses ties: counts 5, 2, 5 for files 0, 1, 2 sort
  // to 1, 0, 2 and then become 2, 0, 1. Without a sort column the direction is ignored.
  if (sort_column_ >= 0 && sort_order_ == Qt::DescendingOrder) {
    std::reverse(shown_.begin(), shown_.end());
  }
  // For three files and shown_ = {2, 0}, row_of_ becomes {1, -1, 0}.
  row_of_.assign(files.size(), -1);
  for (size_t row = 0; row < shown_.size(); ++row) row_of_[shown_[row]] = static_cast<int>(row);
}

std::optional<size_t> HitsModel::FileOf(const QModelIndex& index) const {
  if (!index.isValid()) return std::nullopt;
  if (index.internalId() != 0) return index.internalId() - 1;
  return shown_[static_cast<size_t>(index.row())];
}

std::optional<size_t> HitsModel::HitOf(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == 0) return std::nullopt;
  return index_->files()[index.internalId() - 1].first + static_cast<uint64_t>(index.row());
}

// Steps through shown_, so the walk follows the filter and the sort order on screen, not the
// report: with shown_ = {2, 0, 1}, the file before 0 is 2.
std::optional<size_t> HitsModel::Neighbour(size_t file, bool backward) const {
  if (file >= row_of_.size() || row_of_[file] < 0) return std::nullopt;
  // Files without hits are passed over: there is no hit to open in them.
  for (int row = row_of_[file] + (backward ? -1 : 1);
       row >= 0 && static_cast<size_t>(row) < shown_.size(); row += backward ? -1 : 1) {
    const uint32_t next = shown_[static_cast<size_t>(row)];
    if (index_->files()[next].count > 0) return next;
  }
  return std::nullopt;
}

QModelIndex HitsModel::FileRow(size_t file) const {
  if (file >= row_of_.size() || row_of_[file] < 0) return {};
  return createIndex(row_of_[file], 0, quintptr{0});
}

}  // namespace datehunt
