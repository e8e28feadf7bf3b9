// The Hits window's model: the files of a HitsIndex as top rows (whole name, hit count), each
// file's hits as its children (the whole text line, the entry that found it). Nothing is copied
// per hit: a row's text is taken from the index when the view draws the row, so the view's cost
// follows the rows in sight. Filtering and sorting reorder the files only.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "gui/reports/hits_index.h"

namespace datehunt {

class HitsModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { kText = 0, kCount = 1, kColumns = 2 };

  explicit HitsModel(std::unique_ptr<HitsIndex> index, QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // By name or by hit count; the hits of a file stay in line order.
  void sort(int column, Qt::SortOrder order) override;

  // Shows only the files whose whole name holds TEXT, in any case; an empty TEXT shows all.
  void SetFilter(const QString& text);

  const HitsIndex& hits() const { return *index_; }
  // The file of a row (a file row or one of its hits), as an index into hits().files().
  std::optional<size_t> FileOf(const QModelIndex& index) const;
  // The hit of a hit row, as an index into hits().hits(); nothing for a file row.
  std::optional<size_t> HitOf(const QModelIndex& index) const;
  // The file row shown before or after FILE (BACKWARD), in the order shown; nothing at the ends
  // or when FILE is not shown.
  std::optional<size_t> Neighbour(size_t file, bool backward) const;
  // The row of FILE, or an invalid index when it is not shown.
  QModelIndex FileRow(size_t file) const;

 private:
  // Lays the shown files out again after the filter or the order changed.
  void Arrange();

  std::unique_ptr<HitsIndex> index_;
  std::vector<uint32_t> shown_;  // the files shown, in the order shown
  std::vector<int> row_of_;      // by file: its row, or -1 when not shown
  std::vector<QString> folded_;  // by file: its name in lower case, made for the first filter
  QString filter_;
  int sort_column_ = -1;  // -1: report order
  Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

}  // namespace datehunt
